// The user profile reader: the header, then a loop over section headers,
// each section read by its own routine that consumes its lines. A file that
// ends inside a section stops that section; nothing further is stored.
#include "user_profile_reader.h"

#include "line_forms.h"
#include "text_file.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace morvel {

namespace {

// An error that ends the read with "Read Error"; the text is the error's own.
struct ReadFailure {
    QString text;
};

const QString InputPastEnd = QStringLiteral("Input past end of file");
const QString TypeMismatch = QStringLiteral("Type mismatch");
const QString Overflow = QStringLiteral("Overflow");

// Reads through a cursor over the lines and writes straight into the shared state and the
// main-window part, so a read that fails part way keeps what it already stored.
class ProfileReader {
public:
    ProfileReader(const QStringList &lines, SharedState &s, MainWindowPart &window)
        : in_(lines), s_(s), w_(window)
    {
    }

    // The first line must equal ProfileTag, else the result is NotProfile and nothing is stored. A
    // ReadFailure returns Failed with no defaults applied.
    ProfileReadResult run()
    {
        ProfileReadResult result;
        if (in_.atEnd() || in_.next() != ProfileTag) {
            result.status = ProfileReadResult::Status::NotProfile;
            return result;
        }
        try {
            result.version = readVersion();
            // Lines that are not a known section header are consumed one by one and passed over,
            // so stray text between sections is ignored.
            while (has()) {
                if (const auto section = sectionOfLine(line()))
                    readSection(*section);
            }
        } catch (const ReadFailure &f) {
            result.status = ProfileReadResult::Status::Failed;
            result.error = f.text;
            return result;
        }
        // Defaults run after every section and fill only what is still empty, so a non-empty value
        // from the file is kept.
        applyProfileDefaults(s_);
        if (result.version == QStringLiteral("1.3.2"))
            s_.Options[8] = QStringLiteral("0"); // "Alter PGP Time-stamp" meant otherwise before 1.3.3
        result.status = ProfileReadResult::Status::Read;
        return result;
    }

private:
    bool has() const { return !in_.atEnd(); }
    // Consumes one line; callers test has() first.
    QString line() { return in_.next(); }
    // A read the format does not guard: the file must have the line.
    QString mustRead()
    {
        // Unlike the has() checks that quietly stop a section, a missing line here fails the whole
        // read.
        if (!has())
            throw ReadFailure{InputPastEnd};
        return line();
    }
    template <class T>
    T number(const QString &text)
    {
        // Throws Overflow when roundedNumber gives no value within T's range, for example "40000"
        // read as a qint16.
        const auto v = roundedNumber(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        if (!v)
            throw ReadFailure{Overflow};
        return static_cast<T>(*v);
    }

    QString readVersion()
    {
        // Lines 2 to 4 while the file has them; the version comes from the
        // last of them read, line 5 (the created date) is not checked.
        QString last = ProfileTag;
        // Up to three lines are consumed. Example: a last line "Version 1.3.2" loses its first
        // seven characters and is trimmed to "1.3.2".
        for (int i = 0; i < 3 && has(); ++i)
            last = line();
        if (has())
            line();
        // A last line shorter than seven characters fails the read before any section is looked
        // at.
        if (last.size() < 7)
            throw ReadFailure{QStringLiteral("Invalid procedure call or argument")};
        return last.mid(7).trimmed();
    }

    void readSection(ProfileSection section)
    {
        switch (section) {
        case ProfileSection::Position: readPosition(); break;
        // This section has no body; its header alone sets the flag.
        case ProfileSection::BrandNew: w_.BrandNewFile = true; break;
        case ProfileSection::Global: readGlobal(); break;
        // The two SMTP headers differ only in how many fields each server record holds.
        case ProfileSection::UserSMTP: readSmtp(SmtpFieldsOld); break;
        case ProfileSection::UserSMTP12: readSmtp(SmtpFieldsNew); break;
        case ProfileSection::UserPOP3: readPop3(); break;
        case ProfileSection::MsgList: readMsgLists(); break;
        case ProfileSection::MsgOpts:
            readValues(s_.Options, 0, 49);
            s_.Options[SignatureOption].clear(); // no "---MsgSig" after this: no signature
            break;
        case ProfileSection::MsgSig: readMultiLine(s_.Options[SignatureOption], false); break;
        case ProfileSection::AutoOpts:
            readValues(s_.AutoOpts, 0, 4);
            // The exclude and define lists are cleared here and refilled only if their own
            // sections follow.
            s_.AutoOpts[5].clear();
            s_.AutoOpts[6].clear();
            break;
        case ProfileSection::AutoExclude: readMultiLine(s_.AutoOpts[5], false); break;
        case ProfileSection::AutoDefine: readMultiLine(s_.AutoOpts[6], false); break;
        case ProfileSection::StatsDate: {
            // The date line is required. A missing one fails with "Input past end of file", and
            // one that cannot be parsed fails with "Type mismatch".
            const auto d = parsePrintedDate(mustRead());
            if (!d)
                throw ReadFailure{TypeMismatch};
            s_.StatsDate = *d;
            break;
        }
        case ProfileSection::RetOpts:
            // Entries 1 to 7 come from this section. Entry 0 is cleared and set only by a later
            // RetOpt0 section.
            readValues(s_.RetText, 1, 7);
            s_.RetText[0].clear();
            break;
        case ProfileSection::RetOpt0: readMultiLine(s_.RetText[0], false); break;
        case ProfileSection::RetCheck: readNumbers(s_.RetCheck); break;
        case ProfileSection::NymOptions: readValues(s_.NymOptions, 0, 30); break;
        case ProfileSection::Nyms: readNyms(); break;
        case ProfileSection::Alias: readAliases(); break;
        case ProfileSection::Addr: readAddresses(); break;
        case ProfileSection::Keys: readKeys(); break;
        }
    }

    // Keys and their numbers alternate until an empty key line or the end of the file. An end in
    // the middle keeps the numbers already stored.
    void readPosition()
    {
        if (!has())
            return;
        QString key = line();
        while (has() && !key.isEmpty()) {
            for (int k = 0; k < int(PositionKeys.size()); ++k) {
                if (key != QLatin1StringView(PositionKeys[k].name))
                    continue;
                // The key's targets decide how many number lines follow it, for example both
                // message book arrays for key 8.
                for (qint32 *target : positionTargets(k, s_, w_.MainWindowRect)) {
                    if (!has())
                        return;
                    *target = number<qint32>(line());
                }
                // This is set only after all four rectangle numbers were read, since an early end
                // returns above.
                if (k == 0)
                    w_.rectRead = true;
                break;
            }
            // An unknown key is skipped; its numbers then pass as unknown keys.
            if (!has())
                return;
            key = line();
        }
    }

    // Lines up to the marker or the array's end; false when the file ended.
    template <class Array, class Store>
    bool readUntilMarker(Array &array, Store store)
    {
        // Stops at the array's size even without a marker, leaving the following lines for the
        // next read. The marker itself is consumed when found.
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (!has())
                return false;
            const QString l = line();
            if (l == PartMarker)
                break;
            store(array[i], l);
        }
        return true;
    }

    void readGlobal()
    {
        // IntSettings are read only if Settings ended by a marker or by filling the array. A file
        // that ends inside Settings leaves them untouched.
        if (!readUntilMarker(s_.Settings, [](QString &v, const QString &l) { v = l; }))
            return;
        readNumbers(s_.IntSettings);
    }

    template <class Array>
    void readNumbers(Array &array)
    {
        using T = typename Array::value_type;
        readUntilMarker(array, [this](T &v, const QString &l) {
            // IntSettings are Integers in the file whatever the array holds.
            if constexpr (std::is_same_v<T, int>)
                v = number<qint16>(l);
            else
                v = number<T>(l);
        });
    }

    void readSmtp(int fields)
    {
        for (auto &profile : s_.SMTPServers)
            for (int c = 0; c < fields; ++c) {
                if (!has())
                    return;
                profile[c] = line();
            }
        // An early end inside the server records returns before ActiveSMTP. Otherwise the line
        // after the last record sets it.
        if (has())
            s_.ActiveSMTP = number<qint16>(line());
    }

    void readPop3()
    {
        // Reads every field of every account in order with no marker. An early end leaves the
        // remaining fields as they were.
        for (auto &account : s_.POPAccounts)
            for (QString &field : account) {
                if (!has())
                    return;
                field = line();
            }
    }

    void readMsgLists()
    {
        for (auto &list : s_.MsgLists)
            for (QString &entry : list) {
                if (!has())
                    return;
                entry = line();
                // The empty line is stored and then ends that list; the next list starts on the
                // following line.
                if (entry.isEmpty())
                    break;
            }
    }

    // Values one a line into array(from..to) until the marker.
    template <std::size_t N>
    void readValues(std::array<QString, N> &array, int from, int to)
    {
        QString last;
        // Example: readValues(Options, 0, 49) over "a", "b", marker stores Options[0] and [1],
        // consumes the marker and leaves 2 to 49 unchanged. With all 50 values present, it stops
        // without consuming a marker.
        for (int i = from; has() && last != PartMarker && i <= to;) {
            last = line();
            if (last != PartMarker)
                array[i++] = last;
        }
    }

    // Lines up to the marker joined with CR LF, less one trailing CR LF. A
    // passphrase field keeps a lone CR LF, the form of a field written empty.
    // False when the file ended before the marker.
    bool readMultiLine(QString &target, bool passphrase)
    {
        // With no line left, the target keeps its value and the result is false.
        if (!has())
            return false;
        QString value;
        bool closed = false;
        while (has()) {
            const QString l = line();
            if (l == PartMarker) {
                closed = true;
                break;
            }
            value += l + QStringLiteral("\r\n");
        }
        // Example: "x", "y", marker gives "x\r\ny". A single empty line reads as "\r\n": a plain
        // field chops it to "", while a passphrase field keeps it.
        if (value.size() > (passphrase ? 2 : 1) && value.endsWith(QStringLiteral("\r\n")))
            value.chop(2);
        target = value;
        return closed;
    }

    void readNyms()
    {
        if (!has())
            return;
        QString account = line();
        // Each record is the account line, then the other columns one per line, then two
        // passphrase fields each closed by the marker, then filler lines up to another marker. A
        // marker where an account is due ends the table.
        for (std::size_t n = 0; account != PartMarker && n < s_.NymTable.size(); ++n) {
            auto &row = s_.NymTable[n];
            row[0] = account;
            for (std::size_t c = 1; c < row.size(); ++c) {
                if (!has())
                    return;
                row[c] = line();
            }
            // A file ending inside either passphrase stops the table; the second is not read when
            // the first ran out.
            if (!readMultiLine(s_.NymConvPass[n][0], true) || !readMultiLine(s_.NymConvPass[n][1], true))
                return;
            while (has() && line() != PartMarker) {
                // the filler lines of the record
            }
            if (!has())
                return;
            account = line();
        }
    }

    void readAliases()
    {
        std::size_t a = 0;
        // Aliases are pairs of lines. A marker in either place ends the list, and a pair cut short
        // keeps its slot index for the clear below.
        for (; has() && a < s_.Aliases.size(); ++a) {
            QString l = line();
            if (l == PartMarker)
                break;
            s_.Aliases[a][0] = l;
            if (!has())
                break;
            l = line();
            if (l == PartMarker)
                break;
            s_.Aliases[a][1] = l;
        }
        // The slot after the last complete pair is emptied to mark the end, so a half-read pair is
        // cleared too. A full array gets no mark.
        if (a < s_.Aliases.size())
            s_.Aliases[a][0].clear(); // the end of the alias list
    }

    void readAddresses()
    {
        std::size_t i = 0;
        if (has()) {
            // The closing marker is consumed. Without a marker, the loop runs until the array is
            // full or the lines run out.
            for (QString l = line(); l != PartMarker && i < s_.AddressList.size();) {
                s_.AddressList[i++] = l;
                if (!has())
                    break;
                l = line();
            }
        }
        // AddressListEnd follows the last address unless every slot was filled.
        if (i < s_.AddressList.size())
            s_.AddressList[i] = AddressListEnd;
    }

    void readKeys()
    {
        // Each of the first four lines is required; a missing one fails the read with "Input past
        // end of file".
        s_.KeyRingName = mustRead();
        const auto date = parseWrittenDate(mustRead());
        if (!date)
            throw ReadFailure{TypeMismatch};
        s_.KeyListDate = *date;
        // The count comes from the file: keep it within the array and within
        // the lines that are left, so a wrong count cannot overrun either.
        const int count = std::clamp<int>(number<qint16>(mustRead()), 0, KeyLinesMax);
        // The line after the count is consumed and ignored.
        mustRead();
        // Example: if the clamped count is 40 and 25 lines are left, 25 lines are read and
        // KeyLineCount becomes 25.
        const int n = static_cast<int>(std::min<qsizetype>(count, in_.size() - in_.position()));
        // The list has one slot past the lines read, left as an empty string.
        s_.KeyLines = QStringList(n + 1);
        for (int k = 0; k < n; ++k)
            s_.KeyLines[k] = line();
        s_.KeyLineCount = n;
    }

    LineCursor in_;
    SharedState &s_;
    MainWindowPart &w_;
};

void defaultIfEmpty(QString &value, const QString &fallback)
{
    if (value.isEmpty())
        value = fallback;
}

} // namespace

// Fills only empty fields, mostly with folders under ProgramDir.
void applyProfileDefaults(SharedState &s)
{
    const QString &dir = s.ProgramDir;
    defaultIfEmpty(s.Settings[SetBooksFolder], dir + QStringLiteral("/Books"));
    defaultIfEmpty(s.Settings[SetNymBooksFolder], dir + QStringLiteral("/NymBooks"));
    defaultIfEmpty(s.Settings[SetWorkPath], dir);
    defaultIfEmpty(s.Settings[SetQueueFolder], dir + QStringLiteral("/Queue"));
    defaultIfEmpty(s.RetText[1], dir + QStringLiteral("/Inbox"));
    defaultIfEmpty(s.RetText[2], dir + QStringLiteral("/Attach"));
    defaultIfEmpty(s.RetText[3], dir + QStringLiteral("/Inbox/Mail.txt"));
    defaultIfEmpty(s.RetText[4], dir + QStringLiteral("/Inbox/Dec.txt"));
    // The work path is defaulted above before it serves as this fallback, so the order of these
    // lines matters.
    defaultIfEmpty(s.RetText[5], s.Settings[SetWorkPath]);
    defaultIfEmpty(s.RetText[6], QStringLiteral("pgp"));
    defaultIfEmpty(s.AutoOpts[0], QStringLiteral("99"));
    defaultIfEmpty(s.AutoOpts[1], QStringLiteral("8:00"));
    defaultIfEmpty(s.AutoOpts[2], QStringLiteral("3"));
    defaultIfEmpty(s.AutoOpts[3], QStringLiteral("1"));
}

// Reads lines already in memory; readUserProfile obtains them from a file.
ProfileReadResult readUserProfileLines(const QStringList &lines, SharedState &s, MainWindowPart &window)
{
    return ProfileReader(lines, s, window).run();
}

ProfileReadResult readUserProfile(const QString &path, SharedState &s, MainWindowPart &window)
{
    // A missing file returns a default result and touches no state. A file that cannot be read
    // returns Failed with the loader's error text.
    if (!QFileInfo::exists(path))
        return {};
    QString error;
    const auto lines = readTextLines(path, &error);
    if (!lines)
        return {ProfileReadResult::Status::Failed, error, {}};
    return readUserProfileLines(*lines, s, window);
}

} // namespace morvel
