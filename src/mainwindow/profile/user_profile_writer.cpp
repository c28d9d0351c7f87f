// The user profile writer. Every value goes on a line of its own; values
// that must fill exactly one line are cut to their first line and never
// equal the part marker, so a pasted line break cannot shift later values.
#include "user_profile_writer.h"

#include "clock.h"
#include "date_forms.h"
#include "line_forms.h"
#include "text_file.h"

namespace morvel {

namespace {

// Builds the whole profile in out_; formatUserProfile creates one as a temporary for a single run
// call.
class ProfileWriter {
public:
    // Keeps references to the state and the rectangle, so both must outlive the writer.
    ProfileWriter(const SharedState &s, const std::array<qint32, 4> &rect) : s_(s), rect_(rect) {}

    // Five fixed opening lines, then each section whose ProfileSections entry is marked written,
    // in table order; the creation date comes from the caller, not the clock.
    QByteArray run(const QDate &created)
    {
        out_.line(ProfileTag)
            .line(ProfileTitle)
            .line(ProfileHint)
            .line(QStringLiteral("Version ") + s_.AppVersion)
            .line(QStringLiteral("Created ") + mediumDate(created));
        for (const SectionEntry &e : ProfileSections)
            if (e.written)
                writeSection(e.section);
        return out_.bytes();
    }

private:
    // Every one-line value goes through singleLine, so a line break, or a value equal to the part
    // marker, cannot shift the values after it.
    void value(const QString &text) { out_.line(singleLine(text)); }
    void number(qint64 v) { out_.line(numberLine(v)); }
    void marker() { out_.line(PartMarker); }
    void header(ProfileSection section) { out_.line(sectionHeader(section)); }
    // The part marker after the lines is how the end of a multi-line value is found.
    void multiLine(const QString &text)
    {
        out_.lines(valueLines(text));
        marker();
    }
    void filler()
    {
        for (int i = 0; i < SectionFillerLines; ++i)
            out_.line();
    }

    // The first fields entries of each server profile, then the active index and the filler.
    // UserSMTP and UserSMTP12 both call this, so the servers appear twice in the file, once per
    // layout.
    void writeSmtp(ProfileSection section, int fields)
    {
        header(section);
        for (const auto &profile : s_.SMTPServers)
            for (int c = 0; c < fields; ++c)
                value(profile[c]);
        number(s_.ActiveSMTP);
        filler();
    }

    void writeSection(ProfileSection section)
    {
        switch (section) {
        case ProfileSection::Position: writePosition(); break;
        case ProfileSection::Global:
            header(section);
            // Only the first GlobalSettingsWritten settings; IntSettings[0] follows the marker and
            // has a marker of its own.
            for (int i = 0; i < GlobalSettingsWritten; ++i)
                value(s_.Settings[i]);
            marker();
            number(s_.IntSettings[0]);
            marker();
            break;
        // Not even a header: this section never appears in a written file.
        case ProfileSection::BrandNew:
            break; // read only
        case ProfileSection::UserSMTP:
            // The older layout too, for older programs reading the file.
            writeSmtp(section, SmtpFieldsOld);
            break;
        case ProfileSection::UserSMTP12:
            writeSmtp(section, SmtpFieldsNew);
            break;
        case ProfileSection::UserPOP3:
            header(section);
            for (const auto &account : s_.POPAccounts)
                for (const QString &field : account)
                    value(field);
            filler();
            break;
        case ProfileSection::MsgList:
            header(section);
            for (const auto &list : s_.MsgLists)
                writeList(list);
            break;
        case ProfileSection::MsgOpts:
            header(section);
            for (int i = 0; i < MsgOptsWritten; ++i)
                value(s_.Options[i]);
            marker();
            break;
        case ProfileSection::MsgSig: optionalMultiLine(section, s_.Options[SignatureOption]); break;
        case ProfileSection::AutoOpts:
            header(section);
            for (int i = 0; i < AutoOptsWritten; ++i)
                value(s_.AutoOpts[i]);
            marker();
            break;
        case ProfileSection::AutoExclude: optionalMultiLine(section, s_.AutoOpts[5]); break;
        case ProfileSection::AutoDefine: optionalMultiLine(section, s_.AutoOpts[6]); break;
        case ProfileSection::StatsDate:
            header(section);
            out_.line(printedDate(s_.StatsDate));
            out_.line();
            break;
        case ProfileSection::RetOpts:
            header(section);
            // Entries 1 to 7 only; entry 0 may span lines and goes into the RetOpt0 section.
            for (int i = 1; i <= 7; ++i)
                value(s_.RetText[i]);
            marker();
            break;
        case ProfileSection::RetOpt0: optionalMultiLine(section, s_.RetText[0]); break;
        case ProfileSection::RetCheck:
            header(section);
            for (quint8 v : s_.RetCheck)
                number(v);
            marker();
            break;
        case ProfileSection::NymOptions:
            header(section);
            for (int i = 0; i < NymOptionsWritten; ++i)
                value(s_.NymOptions[i]);
            marker();
            break;
        case ProfileSection::Nyms: writeNyms(); break;
        case ProfileSection::Alias:
            header(section);
            // The first pair with an empty name ends the list; later pairs are not written.
            for (const auto &pair : s_.Aliases) {
                if (pair[0].isEmpty())
                    break;
                if (singleLine(pair[0]).isEmpty())
                    continue; // a name that is only a line break or the marker would end the list
                value(pair[0]);
                value(pair[1]);
            }
            marker();
            break;
        case ProfileSection::Addr:
            header(section);
            for (const QString &address : s_.AddressList) {
                // The AddressListEnd entry ends the list and is not written; the marker stands in
                // its place.
                if (address == AddressListEnd)
                    break;
                value(address);
            }
            marker();
            break;
        case ProfileSection::Keys: writeKeys(); break;
        }
    }

    void writePosition()
    {
        header(ProfileSection::Position);
        // For each key: its name line, then the numbers positionTargets yields from the state and
        // the rectangle.
        for (int k = 0; k < int(PositionKeys.size()); ++k) {
            out_.line(QString::fromLatin1(PositionKeys[k].name));
            for (const qint32 *v : positionTargets(k, s_, rect_))
                number(*v);
        }
        out_.line();
    }

    // Entries up to and including the first empty one; all 101 with no
    // closing empty line when none is empty.
    void writeList(const std::array<QString, 101> &list)
    {
        for (const QString &entry : list) {
            // The first empty entry becomes the empty line that ends the list for the reader;
            // entries after it are dropped.
            if (entry.isEmpty()) {
                out_.line();
                return;
            }
            if (singleLine(entry).isEmpty())
                continue; // written empty it would end the list early
            value(entry);
        }
    }

    void optionalMultiLine(ProfileSection section, const QString &text)
    {
        // An empty text leaves out the header too, so the section is absent rather than empty.
        if (text.isEmpty())
            return;
        header(section);
        multiLine(text);
    }

    void writeNyms()
    {
        header(ProfileSection::Nyms);
        for (std::size_t n = 0; n < s_.NymTable.size(); ++n) {
            const auto &row = s_.NymTable[n];
            // Rows with an empty first field are skipped; an empty table gives the header and one
            // closing marker.
            if (row[0].isEmpty())
                continue;
            for (const QString &field : row)
                value(field);
            multiLine(s_.NymConvPass[n][0]);
            multiLine(s_.NymConvPass[n][1]);
            filler();
            marker();
        }
        marker();
    }

    void writeKeys()
    {
        // The smallest of the stored count, the lines held and KeyLinesMax keeps at(k) in range: a
        // count of 40 with 25 lines held writes 25.
        const int count = std::min<qsizetype>({qsizetype(s_.KeyLineCount), s_.KeyLines.size(), KeyLinesMax});
        // With no ring name or nothing to write, the section is left out, header included.
        if (s_.KeyRingName.isEmpty() || count <= 0)
            return;
        header(ProfileSection::Keys);
        value(s_.KeyRingName);
        out_.line(writtenDate(s_.KeyListDate));
        number(count);
        out_.line();
        for (int k = 0; k < count; ++k)
            value(s_.KeyLines.at(k));
        marker();
    }

    const SharedState &s_;
    const std::array<qint32, 4> &rect_;
    CrLfWriter out_;
};

} // namespace

void clearUnsavedEntries(SharedState &s)
{
    // Emptying entry 0 makes writeList stop at once, so each of these two lists is written as a
    // single empty line.
    s.MsgLists[22][0].clear();
    s.MsgLists[23][0].clear();
    s.NymOptions[1].clear();
}

// The date is a parameter, so the same state, rectangle and date give the same bytes.
QByteArray formatUserProfile(const SharedState &s, const std::array<qint32, 4> &mainWindowRect, const QDate &created)
{
    return ProfileWriter(s, mainWindowRect).run(created);
}

Result writeUserProfile(const QString &path, SharedState &s, const std::array<qint32, 4> &mainWindowRect)
{
    // Clears the entries in s itself, so after a save they are gone from memory as well.
    clearUnsavedEntries(s);
    return savePrivateAtomically(path, formatUserProfile(s, mainWindowRect, now().date()));
}

} // namespace morvel
