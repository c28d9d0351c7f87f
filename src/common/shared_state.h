// The program's whole working state, shared by every window: global
// settings, message and retrieval options, SMTP profiles and POP3 accounts,
// the nym registry, the address book, and the flags through which windows
// coordinate (the DOS-session lock, the retrieval flag, the last dialog's
// result). One struct, one accessor, one reset.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace morvel {

template <class T, std::size_t Rows, std::size_t Fields>
using Table = std::array<std::array<T, Fields>, Rows>;

// The line that ends multi-line values in the program's files and opens a
// command on the notification channel.
inline const QString PartMarker = QStringLiteral("=============================================Next_Part===");
// Joins the options of a chain, attachment or reply-block entry.
inline const QString OptionSeparator = QStringLiteral("     ;");
// The end mark of the address book: the one-character string of code 0.
inline const QString AddressListEnd = QString(QChar(0));

struct ClockShiftRecord {
    QDateTime RealTime;
    QDateTime ShiftedTime;
    float Offset = 0; // days
    bool Shifted = false;
};

// The wipe program's default command line, for the settings and secure mode.
inline const QString DefaultWipeCommand = QStringLiteral("zapfile /3");

struct SharedState {
    // Scalars
    QString AppVersion;
    bool DialogOK = false;
    QString ProgramDir;   // without a trailing "/"
    QString ProgramDrive; // empty on this platform
    QString UserDataPath;
    bool UserDataChanged = false;
    int DOSTimerInterval = 1000;
    QString DOSTagFile; // "<tag>.TAG" of the running DOS session; empty = none
    bool SaidNoTerminal = false; // a windowed start without a terminal was noted this session
    QString InsertPath;
    bool QueueWindowOpen = false;
    bool ViewerLoaded = false;
    QString ReplyText;
    QString PGPScratch1, PGPScratch2;
    bool ViewerFontFlag = false;
    int ActiveSMTP = 0;
    bool RetrievalRunning = false;
    QString RetrievalLog;
    int NewMailCount = 0;
    bool QueueSending = false;
    bool AbortRetrieval = false;
    int DecryptCount = 0;
    int DecryptOutputCount = 0;
    QString DecryptSessionTag;
    QString PassFileName;
    QString RetrievalFile;
    quint8 DecryptSource = 0;
    quint8 DecryptTarget = 0;
    QString DecryptFolder;
    // The decryption session's process side: the main window's timer that
    // watches it, whether diagnostics are on, and the decryptor's process.
    struct DecryptProcessState {
        QPointer<QTimer> timer;
        std::function<bool()> diagnostic;
        std::optional<qint64> decryptor;
    } DecryptProcess;
    bool HostLookupDone = false;
    qint32 HostLookupRequest = 0;
    int KeyLineCount = 0;
    QString KeyRingName;
    QDateTime KeyListDate;
    QDateTime StatsDate;
    QDateTime StatsFailedAt; // the last automatic update that got no table, kept in memory only
    ClockShiftRecord ClockShiftState;

    // Window positions in twips: Left, Top, Width, Height (or Left, Top).
    std::array<qint32, 4> PosAddr{}, PosQueue{}, PosStat{}, PosKeys{}, PosView{}, PosNBook{};
    std::array<qint32, 2> PosNyms{}, PosMsgOpt{};
    Table<qint32, 2, 4> PosMBook{};

    std::array<bool, 2> BookFontFlag{};
    Table<QString, 5, 5> SMTPServers;  // (profile, field): e-mail, name, server, nickname, header
    Table<QString, 5, 7> POPAccounts;  // (account, field): server, user, password, active, auto, interval, delete
    std::array<bool, 2> BookSending{};
    std::array<int, 5> POPMinutes{};
    std::array<QString, 501> DecryptInput;
    QStringList DecryptOutput;         // dynamic
    QStringList KeyLines;              // dynamic, at most 1001 lines (0 To 1000)
    std::array<QString, 31> Settings;
    std::array<int, 21> IntSettings{};
    Table<QString, 41, 101> MsgLists;
    std::array<QString, 51> Options;
    std::array<QString, 31> NymOptions;
    std::array<QString, 7> AutoOpts;
    Table<QString, 201, 7> NymTable;   // (nym, field)
    Table<QString, 201, 2> NymConvPass;
    std::array<QString, 6> BookPaths;
    std::array<QString, 3> NymBookPaths;
    std::array<QString, 1001> AddressList;
    std::array<QString, 8> RetText;
    std::array<quint8, 20> RetCheck{};
    Table<QString, 101, 2> Aliases;
};

// Index names of Settings, for readability where it matters.
enum SettingIndex : int {
    SetBooksFolder = 0,
    SetNymBooksFolder = 1,
    SetWorkPath = 2,
    SetWipeCommand = 3,
    SetPGPCommand = 4,
    SetUpdateURL = 5,
    SetMixmasterPath = 6,
    SetQueueFolder = 17,
    SetStatsInterval = 18,
};

// The shared state of this run.
SharedState &shared();

// Stores a window's place in twips: Left and Top, and Width and Height where
// the array has room. A place that differs from the one stored makes the
// profile differ from its file, so that the next shut-down writes it.
template <std::size_t N>
void storeWindowPlace(std::array<qint32, N> &stored, const QRect &twips)
{
    static_assert(N == 2 || N == 4);
    const qint32 values[4] = {twips.x(), twips.y(), twips.width(), twips.height()};
    std::array<qint32, N> place{};
    for (std::size_t i = 0; i < N; ++i)
        place[i] = values[i];
    if (place == stored)
        return;
    stored = place;
    shared().UserDataChanged = true;
}

// Sets every variable back to its initial, empty value (a fresh run).
void resetSharedState();

// Defaults put in before a profile is read. At start-up the book colour is
// black ("0"); "Load User Data" uses the system window-text colour.
enum class DefaultsFor { StartUp, LoadUserData };
void putDefaults(DefaultsFor when);

// What "Load User Data" empties before it puts in the defaults.
void clearProfileState();

// The default address of the maker's update file.
inline const QString DefaultUpdateURL = QStringLiteral("http://morvel.invalid/Update.txt");

} // namespace morvel
