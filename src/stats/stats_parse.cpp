// Reading a remailer statistics page.
#include "stats_parse.h"

#include "stats_text.h"
#include "vb_number.h"

#include <algorithm>

namespace morvel {

namespace {
const QString CrLf = QStringLiteral("\r\n");

// At most 80 characters from p, cut before the first line feed; p moves
// past the piece and one more character.
QString readLine(const QString &text, qsizetype &p)
{
    // E.g. text "abc\ndef" with p at 0 gives "abc" and leaves p at 4, the start of "def". A line
    // longer than 80 characters loses its 81st character, because p skips one past the piece.
    QString piece = text.mid(p, 80);
    const qsizetype lf = piece.indexOf(u'\n');
    if (lf >= 0)
        piece.truncate(lf);
    p += piece.size() + 1;
    return piece;
}

// The first paragraph of a text that is no statistics page.
QString firstParagraph(const QString &text)
{
    QString out;
    qsizetype pos = 0;
    // Lines are gathered only while more than 160 characters remain past pos, so a text of 160
    // characters or fewer gives an empty result.
    while (pos + 160 < text.size()) {
        qsizetype lf = text.indexOf(u'\n', pos);
        if (lf < 0)
            lf = text.size();
        const QString line = text.mid(pos, lf - pos);
        out += line + CrLf;
        // The empty line that ends the paragraph is kept, as a last CR LF.
        if (line.isEmpty())
            break;
        pos = lf + 1;
    }
    return out;
}

QString padTo(const QString &text, int width)
{
    // Pads with blanks but never shortens; callers cut the result themselves.
    return text.size() >= width ? text : text + QString(width - text.size(), u' ');
}

// Reads the "$remailer{" lines into the rows they name.
void readCapabilities(const QString &text, ParsedStats &parsed, const QString &newsPage)
{
    static const QString mark = QStringLiteral("$remailer{");
    qsizetype at = 0;
    while ((at = text.indexOf(mark, at)) >= 0) {
        qsizetype lf = text.indexOf(u'\n', at);
        if (lf < 0)
            lf = text.size();
        const QString raw = text.mid(at, lf - at);
        // Every such line is kept exactly as found, even when it names no row or has no address.
        parsed.capabilityLines.append(raw);
        // The next search starts one character past this mark.
        ++at;

        // Pages served as HTML quote the name as &quot;.
        const QString line = QString(raw).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        // Skips the ten characters of the mark and the quote after it, then cuts at "}" and drops
        // the closing quote. E.g. $remailer{"alpha"} = "<a@b> cpunk mix"; gives the name alpha.
        QString name = line.mid(11);
        const qsizetype brace = name.indexOf(u'}');
        if (brace >= 0)
            name.truncate(brace);
        name.chop(1);

        QString open = QStringLiteral("<"), close = QStringLiteral(">");
        // Without a literal "<", the address is looked for between the HTML forms &lt; and &gt;.
        if (!line.contains(open)) {
            open = QStringLiteral("&lt;");
            close = QStringLiteral("&gt;");
        }
        const qsizetype start = line.indexOf(open);
        if (start < 0)
            continue;
        const qsizetype end = line.indexOf(close, start + open.size());
        if (end < 0)
            continue;
        const QString address = line.mid(start + open.size(), end - start - open.size());
        // The capability text runs from after the closing bracket to the first single or double
        // quote, whichever comes first. In the example above it is " cpunk mix".
        QString caps = line.mid(end + close.size());
        for (const QChar stop : {QChar(u'\''), QChar(u'"')}) {
            const qsizetype cut = caps.indexOf(stop);
            if (cut >= 0)
                caps.truncate(cut);
        }
        // Only the first row whose name matches, ignoring case, takes the line. Rows that no line
        // names keep empty options.
        for (RemailerRow &row : parsed.rows) {
            if (row.name.compare(name, Qt::CaseInsensitive) == 0) {
                row.address = address;
                row.caps = caps;
                row.options = optionLetters(caps, row.name, newsPage);
                break;
            }
        }
    }
}
} // namespace

QString convertHistory(const QString &history)
{
    static const QString from = QStringLiteral(" #*+-._");
    static const QString to = QStringLiteral(".123456");
    QString out;
    // The result is always 12 characters. Missing places count as blanks and become "."; e.g.
    // "#*+" gives "123.........".
    for (int i = 0; i < 12; ++i) {
        const QChar c = i < history.size() ? history.at(i) : QChar(u' ');
        const qsizetype place = from.indexOf(c);
        out += place < 0 ? QChar(u'?') : to.at(place);
    }
    return out;
}

QString convertLatency(const QString &latency)
{
    if (latency.contains(u':'))
        return latency;
    // The number is read by vbValInt; e.g. 7 gives "  :07", 45 gives "  :45" and 130 gives "
    // :130", always the last five characters.
    const long long minutes = vbValInt(latency);
    QString digits = QString::number(minutes);
    if (minutes < 10)
        digits.prepend(u'0');
    return (QStringLiteral("       :") + digits).right(5);
}

QChar sizeDigit(const QString &name, const QString &newsPage)
{
    const qsizetype section = newsPage.indexOf(QStringLiteral("\r\nMessage Length Remailer Stats"));
    if (section < 0 || name.isEmpty())
        return u' ';
    // Takes the first occurrence of the name, ignoring case, anywhere after the section heading.
    const qsizetype at = newsPage.indexOf(name, section, Qt::CaseInsensitive);
    if (at < 0)
        return u' ';
    // Reads a number from up to 20 characters after the name and uses hundreds of kilobytes,
    // clamped to 0 to 9; e.g. 550 gives '5', 2000 gives '9' and a negative value gives '0'.
    const long long kilobytes = vbValInt(newsPage.mid(at + name.size(), 20));
    return QChar(u'0' + static_cast<int>(std::clamp<long long>(kilobytes / 100, 0, 9)));
}

QString optionLetters(const QString &caps, const QString &name, const QString &newsPage)
{
    QString out(7, u' ');
    // These are substring tests. "remix" also contains "mix", so the mix check picks X for
    // "remix2", R for "remix" and M otherwise.
    const auto has = [&](const char *word) { return caps.contains(QLatin1String(word)); };
    if (has("middle"))
        out[0] = u'D';
    if (has("latent"))
        out[1] = u'L';
    if (has("cut"))
        out[2] = u'C';
    if (has("post"))
        out[3] = u'P';
    if (has("ek"))
        out[4] = u'E';
    if (has("mix"))
        out[5] = has("remix2") ? u'X' : has("remix") ? u'R' : u'M';
    out[6] = sizeDigit(name, newsPage);
    return out;
}

bool isSavedStatsPage(const QByteArray &bytes)
{
    // Checks the raw bytes for both sequences, with no decoding.
    return bytes.contains("\r\n") && bytes.contains("\nLast update: ");
}

ParsedStats parseStatsText(QString text, StatsPass pass, bool aborted, bool capabilities, const QString &newsPage)
{
    ParsedStats parsed;
    // Finger replies and files come with CR LF; the rules below read lines
    // ended by a line feed alone.
    text.replace(CrLf, QStringLiteral("\n"));
    const QString fetched = text;
    // A text that begins with "last update: " gets a line feed in front, so the search for "\nLast
    // update: " also finds it at the very start. fetched keeps the text from before this change.
    if (text.left(13).compare(QStringLiteral("last update: "), Qt::CaseInsensitive) == 0)
        text.prepend(u'\n');

    qsizetype p = text.indexOf(QStringLiteral("\nLast update: "), 0, Qt::CaseInsensitive);
    QString word;
    if (p >= 0) {
        qsizetype q = p + 1;
        parsed.headerLine = readLine(text, q);
        const qsizetype lf = text.indexOf(u'\n', p + 1);
        // p moves to the start of the next line. That line must begin with the pass's lower-case
        // word exactly, or the block counts as the wrong kind.
        p = lf < 0 ? text.size() : lf + 1;
        const QString expected = pass == StatsPass::Cypherpunk ? QStringLiteral("remailer") : QStringLiteral("mixmaster");
        if (text.mid(p, expected.size()) != expected) {
            p = -1;
            // Setting word marks a block of the wrong kind. The message then names the pass, and
            // no first paragraph is added.
            word = pass == StatsPass::Cypherpunk ? QStringLiteral("Cypherpunk ") : QStringLiteral("Mixmaster ");
        }
    }
    if (p < 0) {
        parsed.outcome = ParsedStats::Outcome::NoStatistics;
        if (aborted)
            parsed.message = QStringLiteral("<<<Connection aborted.>>>\r\n\r\n");
        else
            parsed.message = QStringLiteral("<<<No ") + word + QStringLiteral("statistics found.>>>\r\n\r\n");
        // word is empty only when no block was found at all. In that case the first paragraph
        // follows the message, whether or not the fetch was aborted.
        if (word.isEmpty())
            parsed.message += firstParagraph(text);
        return parsed;
    }

    const QString header = readLine(text, p);
    const auto column = [&](const char *name, int back) {
        const qsizetype at = header.indexOf(QLatin1String(name), 0, Qt::CaseInsensitive);
        // A missing heading word gives a negative column, so the check below rejects the header.
        return at < 0 ? qsizetype(-1 - back) : at - back; // 0-based; 1-based is one more
    };
    // History data starts five characters before its heading word; latency and uptime start one
    // character before theirs.
    const qsizetype history = column("history", 5);
    const qsizetype latency = column("latency", 1);
    const qsizetype uptime = column("uptime", 1);
    readLine(text, p); // the rule under the header
    // Any column whose 1-based start is below 10, or no text after the rule, means the format is
    // unknown. E.g. "history" at 0-based 14 gives column 9, which is 10 counted from 1 and passes.
    if (std::min({history, latency, uptime}) + 1 < 10 || p >= text.size()) {
        parsed.outcome = ParsedStats::Outcome::FormatUnknown;
        // The message shows the fetched text with CR LF ends, up to the first blank line.
        const QString fixed = FixLineEnds(fetched);
        const qsizetype blank = fixed.indexOf(QStringLiteral("\r\n\r\n"));
        parsed.message = QStringLiteral("<<<Format not recognized>>>\r\n\r\n\r\n") +
                         (blank < 0 ? fixed : fixed.left(blank)) + CrLf;
        return parsed;
    }

    while (p < text.size()) {
        QString line = readLine(text, p);
        // A line that starts with "</pre>" in any case ends the table, just as an empty line does.
        if (line.size() > 5 && line.left(6).toLower() == u"</pre>")
            line.clear();
        if (line.isEmpty())
            break;
        // A 102nd row ends parsing with TooManyRows. The 101 rows already read stay in parsed, and
        // the capability lines are not read.
        if (parsed.rows.size() == MaxRemailerRows) {
            parsed.outcome = ParsedStats::Outcome::TooManyRows;
            return parsed;
        }
        RemailerRow row;
        const qsizetype blank = line.indexOf(u' ');
        row.name = blank < 0 ? line : line.left(blank);
        // Columns come from the header's positions; a short line gives short or empty pieces, and
        // convertHistory pads its piece.
        row.history = convertHistory(line.mid(history, 12));
        row.latency = convertLatency(line.mid(latency, 5));
        row.uptime = line.mid(uptime, 3);
        parsed.rows.append(row);
    }
    parsed.outcome = ParsedStats::Outcome::Table;
    if (capabilities)
        readCapabilities(text, parsed, newsPage);
    return parsed;
}

QString statsPageTable(const ParsedStats &parsed, StatsPass pass, bool withOptions)
{
    QString out = parsed.headerLine + CrLf;
    // Both labels are nine characters wide, so the columns of the title line stay in place.
    out += pass == StatsPass::Mixmaster ? QStringLiteral("Mixmaster") : QStringLiteral("Remailer ");
    out += QStringLiteral("     History       Latency  Up");
    if (withOptions)
        out += QStringLiteral(" Options");
    // With the Options column the rule is 47 dashes long, without it 39.
    out += CrLf + QString(withOptions ? 47 : 39, u'-') + CrLf;
    for (const RemailerRow &row : parsed.rows) {
        // Names are padded or cut to 14 characters, and their first letter is put in upper case;
        // e.g. "alpha" becomes "Alpha" followed by nine blanks.
        QString name = padTo(row.name, 14).left(14);
        name[0] = name[0].toUpper();
        out += name + row.history + QStringLiteral("  ") + row.latency + QStringLiteral("  ") + row.uptime + u'%';
        // A row's options are added whenever it has them, whatever withOptions says.
        if (!row.options.isEmpty())
            out += u' ' + row.options;
        out += CrLf;
    }
    return out + CrLf + CrLf;
}

bool isValidRemailerName(const QString &name)
{
    if (name.isEmpty() || name.size() > 20)
        return false;
    // Only ASCII letters and digits pass, along with the three marks.
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
               c == u'_' || c == u'.';
    });
}

bool isValidRemailerAddress(const QString &address)
{
    static const QString forbidden = QStringLiteral("<>()[]\",;:\\");
    // Exactly one "@" is required, so "a@b@c" and "ab" both fail.
    if (address.count(u'@') != 1)
        return false;
    return std::none_of(address.begin(), address.end(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control || c.unicode() < 32 || c.unicode() == 127 ||
               forbidden.contains(c);
    });
}

} // namespace morvel
