// The nym book file: writer and reader. The reader parses into a copy of the
// window's book, so a refused or failed read leaves the window as it was.
#include "nym_book.h"

#include "date_forms.h"
#include "line_forms.h"
#include "shared_state.h"
#include "text_file.h"
#include "vb_number.h"

#include <QFileInfo>
#include <cmath>

namespace morvel {

const std::array<QString, NymBlockColumns> BlockColumnKeys = {
    QStringLiteral("Active"),    QStringLiteral("Prob"),      QStringLiteral("ToHead"),
    QStringLiteral("To"),        QStringLiteral("XHead0"),    QStringLiteral("XHead1"),
    QStringLiteral("XHeadVal0"), QStringLiteral("XHeadVal1"), QStringLiteral("XXHead0"),
    QStringLiteral("XXHead1"),   QStringLiteral("Comment"),
};

const std::array<QString, NymSwitchCount> NymSwitchWords = {
    QStringLiteral("acksend"),   QStringLiteral("signsend"), QStringLiteral("cryptrecv"),
    QStringLiteral("fixedsize"), QStringLiteral("fingerkey"), QStringLiteral("nobcc"),
    QStringLiteral("disable"),
};

namespace {

const QString InputPastEnd = QStringLiteral("Input past end of file");
const QString InvalidPropertyValue = QStringLiteral("Invalid property value");
const QString TypeMismatch = QStringLiteral("Type mismatch");

struct ReadFailure {
    QString why;
};

// Reads the next line; the end of the file inside a section is a read error.
QString requireLine(LineCursor &in)
{
    if (in.atEnd())
        throw ReadFailure{InputPastEnd};
    return in.next();
}

// The value of a check box as the file holds it: 0, 1 or 2.
int checkValue(const QString &value)
{
    const double v = std::nearbyint(vbVal(value));
    if (v != 0 && v != 1 && v != 2)
        throw ReadFailure{InvalidPropertyValue};
    return static_cast<int>(v);
}

bool booleanValue(const QString &value)
{
    const QString t = value.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw ReadFailure{TypeMismatch};
    return v != 0;
}

// Key and value of a "Key: value" line; false when it has no ": ".
bool splitKeyValue(const QString &line, QString &key, QString &value)
{
    const qsizetype at = line.indexOf(QStringLiteral(": "));
    if (at < 0)
        return false;
    key = line.left(at);
    value = line.mid(at + 2);
    return true;
}

// The switches stand before the name, which is quoted text of its own.
void readSwitches(const QString &value, NymBook &book)
{
    const qsizetype nameAt = value.indexOf(QStringLiteral(" name=\""));
    const QString switches = nameAt < 0 ? value : value.left(nameAt);
    for (int i = 0; i < NymSwitchCount; ++i)
        if (switches.contains(u'+' + NymSwitchWords[i]))
            book.Switches[i] = 1;
}

// The settings keywords in the order they are written.
struct SettingWord {
    const char *word;
    bool NymBookSettings::*on;
};
constexpr SettingWord SettingWords[] = {
    {"Replay", &NymBookSettings::Replay}, {"Min", &NymBookSettings::Min},     {"Diag", &NymBookSettings::Diag},
    {"Mix", &NymBookSettings::Mix},       {"Queue", &NymBookSettings::Queue}, {"Remix", &NymBookSettings::Remix},
    {"Enum", &NymBookSettings::Enum},
};

void readSettings(LineCursor &in, NymBookSettings &s)
{
    s = NymBookSettings{};
    for (;;) {
        const QString line = requireLine(in);
        if (line == PartMarker)
            return;
        for (const SettingWord &w : SettingWords)
            if (line == QLatin1StringView(w.word))
                s.*w.on = true;
    }
}

// Reads the "Key: value" lines of a section up to the empty line that ends
// it; lines without ": " are skipped.
template <class Take>
void readKeyValues(LineCursor &in, Take &&take)
{
    for (;;) {
        const QString line = requireLine(in);
        if (line.isEmpty())
            return;
        QString key, value;
        if (splitKeyValue(line, key, value))
            take(key, value);
    }
}

void readHeader(LineCursor &in, NymBook &book)
{
    readKeyValues(in, [&](const QString &key, const QString &value) {
        if (key == u"From")
            book.From = value;
        else if (key == u"UserID")
            book.UserID = value;
        else if (key == u"SendKey")
            book.SendKey = checkValue(value);
        else if (key == u"NymComm")
            book.NymComm = checkValue(value);
        else if (key == u"Reply-Block")
            book.ReplyBlock = checkValue(value);
        else if (key == u"Delete")
            book.Delete = booleanValue(value);
        else if (key == u"Name")
            book.Name = value;
        else if (key == u"N-C")
            book.NC = value;
        else if (key == u"Nym-Commands")
            readSwitches(value, book);
    });
}

void readBlock(LineCursor &in, NymBook &book)
{
    const QString numberLine = requireLine(in);
    if (!numberLine.startsWith(QStringLiteral("Number: ")))
        return;
    const double n = std::nearbyint(vbVal(numberLine.mid(8)));
    if (!(n > 0 && n <= NymBlockCount))
        return;
    const int b = static_cast<int>(n);
    readKeyValues(in, [&](const QString &key, const QString &value) {
        if (key == u"Active") {
            book.BlockFields[b][ColActive] = vbStr(vbVal(value)).trimmed();
        } else if (key == u"Remailers") {
            // The chain ends after an empty line or the 50th entry.
            for (int j = 0; j < NymChainLength; ++j) {
                book.BlockChains[b][j] = requireLine(in);
                if (book.BlockChains[b][j].isEmpty())
                    break;
            }
        } else {
            for (int c = ColProb; c < NymBlockColumns; ++c)
                if (key == BlockColumnKeys[c])
                    book.BlockFields[b][c] = value;
        }
    });
}

} // namespace

bool blockIsActive(const QString &activeText)
{
    return vbVal(activeText) == 1;
}

QStringList blockChain(const NymBook &book, int block)
{
    QStringList chain;
    for (const QString &entry : book.BlockChains[block]) {
        if (entry.isEmpty())
            break;
        chain.append(entry);
    }
    return chain;
}

QString nymCommandsText(const NymBook &book)
{
    QString text = book.Delete ? QStringLiteral("delete ") : QStringLiteral("create? ");
    for (int i = 0; i < NymSwitchCount; ++i)
        text += (book.Switches[i] == 1 ? u'+' : u'-') + NymSwitchWords[i] + u' ';
    text += QStringLiteral("name=\"") + singleLine(book.Name) + u'"';
    const QString more = singleLine(book.NC);
    if (!more.trimmed().isEmpty()) {
        qsizetype lead = 0;
        while (lead < more.size() && more.at(lead) == u' ')
            ++lead;
        text += u' ' + more.mid(lead);
    }
    return text;
}

QByteArray nymBookBytes(const NymBook &book, bool wipeTemp, const QString &version, const QDate &created)
{
    CrLfWriter out;
    out.line(NymBookTag)
        .line(QStringLiteral("Morvel Nym Book - DO NOT EDIT THIS FILE"))
        .line(QStringLiteral("Delete this file if necessary."))
        .line(QStringLiteral("Version ") + singleLine(version))
        .line(QStringLiteral("Created ") + mediumDate(created))
        .line(QStringLiteral("---Settings"));
    for (const SettingWord &w : SettingWords)
        if (book.settings.*w.on)
            out.line(QString::fromLatin1(w.word));
    if (wipeTemp)
        out.line(QStringLiteral("WipeTemp"));
    out.line(PartMarker)
        .line(QStringLiteral("---Header"))
        .line(QStringLiteral("From: ") + singleLine(book.From))
        .line(QStringLiteral("UserID: ") + singleLine(book.UserID))
        .line(QStringLiteral("SendKey: ") + vbFileNumber(book.SendKey))
        .line(QStringLiteral("NymComm: ") + vbFileNumber(book.NymComm))
        .line(QStringLiteral("Delete: ") + (book.Delete ? QStringLiteral("True") : QStringLiteral("False")))
        .line(QStringLiteral("Name: ") + singleLine(book.Name))
        .line(QStringLiteral("N-C: ") + singleLine(book.NC))
        .line(QStringLiteral("Nym-Commands: ") + nymCommandsText(book))
        .line(QStringLiteral("Reply-Block: ") + vbFileNumber(book.ReplyBlock))
        .line();
    for (int n = 1; n <= NymBlockCount; ++n) {
        out.line(QStringLiteral("---Reply-Block"))
            .line(QStringLiteral("Number: ") + vbFileNumber(n))
            .line(QStringLiteral("Active: ") + singleLine(book.BlockFields[n][ColActive]));
        for (int c = ColProb; c < NymBlockColumns; ++c) {
            const QString value = singleLine(book.BlockFields[n][c]);
            if (!value.isEmpty())
                out.line(BlockColumnKeys[c] + QStringLiteral(": ") + value);
        }
        // A line break inside an entry would end the chain there; the
        // reader would see the same, so the chain is cut at that entry.
        QStringList chain;
        for (const QString &entry : book.BlockChains[n]) {
            const QString line = singleLine(entry);
            if (line.isEmpty())
                break;
            chain.append(line);
        }
        if (!chain.isEmpty()) {
            out.line(QStringLiteral("Remailers: ")).lines(chain);
            out.line();
        }
        out.line();
    }
    return out.bytes();
}

Result writeNymBookFile(const QString &path, const QByteArray &bytes)
{
    return savePrivateAtomically(path, bytes);
}

NymBookReadResult parseNymBook(const QStringList &lines, const NymBook &current, bool keepFields)
{
    NymBookReadResult result;
    LineCursor in(lines);
    if (in.atEnd() || in.next() != NymBookTag) {
        result.status = NymBookReadStatus::NotANymBook;
        return result;
    }
    NymBook book = current;
    if (!keepFields)
        resetAccountFields(book);
    in.skip(3);
    try {
        while (!in.atEnd()) {
            const QString line = in.next();
            if (line == u"---Settings")
                readSettings(in, book.settings);
            else if (line == u"---Header")
                readHeader(in, book);
            else if (line == u"---Reply-Block")
                readBlock(in, book);
        }
    } catch (const ReadFailure &failure) {
        result.status = NymBookReadStatus::Failed;
        result.error = failure.why;
        return result;
    }
    result.book = std::move(book);
    return result;
}

NymBookReadResult readNymBookFile(const QString &path, const NymBook &current, bool keepFields)
{
    if (!QFileInfo(path).isFile()) {
        NymBookReadResult missing;
        missing.status = NymBookReadStatus::Missing;
        return missing;
    }
    QString why;
    const std::optional<QStringList> lines = readTextLines(path, &why);
    if (!lines) {
        NymBookReadResult failed;
        failed.status = NymBookReadStatus::Failed;
        failed.error = why;
        return failed;
    }
    return parseNymBook(*lines, current, keepFields);
}

void resetAccountFields(NymBook &book)
{
    book.From.clear();
    book.UserID.clear();
    book.Name.clear();
    book.NC.clear();
    book.SendKey = 0;
    book.Delete = false;
    book.Switches.fill(0);
    for (int b = 1; b <= NymBlockCount; ++b) {
        for (QString &field : book.BlockFields[b])
            field.clear();
        book.BlockChains[b][0].clear();
    }
}

QString nymBookNotFoundText(const QString &path)
{
    return QStringLiteral("Nym Book ") + path + QStringLiteral(" was not found.");
}

QString nymBookNotCompatibleText(const QString &path)
{
    return u'\'' + path + QStringLiteral("' is not a Nym Book");
}

QString nymBookReadErrorText(const QString &path, const QString &error)
{
    return QStringLiteral("An error occurred reading Nym Book ") + path + QStringLiteral("\r\n") + error;
}

QString nymBookWriteErrorText(const QString &path, const QString &error)
{
    return QStringLiteral("An error occurred writing Nym Book ") + path + QStringLiteral("\r\n") + error;
}

} // namespace morvel
