// The attachment list of the book window: the entry format, Add and Set
// with their refusals and the "was not found" question, the selection
// split, Remove, Clear, and the clear of the extra headers.
#include "attachment_entry.h"
#include "run_fixture.h"

using namespace morvel;
using namespace morvel::test;

namespace {

class AttachmentListTest : public BookRunTest {
protected:
    // Window 0 is activated and its list cleared on the first call only. The flag stops later
    // calls from wiping a list the test has already built.
    frmMBook &w()
    {
        frmMBook &win = frmMBook0::get();
        if (!opened) {
            win.setFormTag(QStringLiteral("0"));
            win.Form_Activate();
            win.cmdAttachClear_Click(); // the list as a book leaves it: one empty line
            opened = true;
        }
        return win;
    }
    // Fills the path, encrypt, sign and encode fields as a user would type them. The encoding's
    // current index is also moved when the text is one of the combo's items, so both the edit text
    // and the selection agree. A text that is not an item, such as "MIME Auto   remark", only sets
    // the edit text.
    void setFields(const QString &path, const QString &encrypt, const QString &sign, const QString &encode)
    {
        w().txtAttach->setText(path);
        w().cboEncrypt[1]->setEditText(encrypt);
        w().cboSign[1]->setEditText(sign);
        w().cboEncode->setEditText(encode);
        const int i = w().cboEncode->findText(encode);
        if (i >= 0)
            w().cboEncode->setCurrentIndex(i);
    }
    QStringList entries()
    {
        QStringList out;
        for (int i = 0; i < w().lstAttach->count(); ++i)
            out << w().lstAttach->item(i)->text();
        return out;
    }
    // The index picks which of the button pair is pressed. The tests pass 0 for Add and 1 for Set.
    int add(int index = 0)
    {
        w().cmdAttachAdd_Click(index);
        return index;
    }
    bool opened = false;
};

// Each case checks the layout: the path, then five blanks, a semicolon and a label for each
// non-empty field, in the order Encrypt, Sign, Encode. Each field value is cut at its first run of
// three blanks, so "alice   my friend" becomes "alice". A single blank inside the path ("a b.txt")
// is kept, and an empty encoding leaves no Encode part.
TEST(AttachmentEntry, IsBuiltFromTheFieldsWithKeyFieldsCutAtThreeBlanks)
{
    struct Case {
        AttachmentFields fields;
        QString entry;
    } cases[] = {
        {{"/d/notes.txt", "", "", "MIME Auto"}, "/d/notes.txt     ;Encode: MIME Auto"},
        {{"/d/notes.txt", "alice   my friend", "", "None"}, "/d/notes.txt     ;Encrypt: alice     ;Encode: None"},
        {{"/d/a b.txt", "alice", "0x1234ABCD   nym key", ""}, "/d/a b.txt     ;Encrypt: alice     ;Sign: 0x1234ABCD"},
        {{"/d/x", "", "", "MIME Auto   remark"}, "/d/x     ;Encode: MIME Auto"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(attachmentEntry(c.fields.path, c.fields), c.entry);
}

// The refusal needs encrypt or sign to be non-empty and an exact-case encoding. "PGP Conv" and
// "PGP Armor" give PgpEncoding, and "UUEncode" gives UuEncode. Lower-case spellings, and a PGP
// encoding with neither encrypt nor sign, give None.
TEST(AttachmentEntry, RefusesSigningOrEncryptingOnlyWithExactPgpOrUuEncodings)
{
    struct Case {
        QString encrypt, sign, encode;
        AttachRefusal refusal;
    } cases[] = {
        {"", "nym", "PGP Conv", AttachRefusal::PgpEncoding},
        {"bob", "", "PGP Armor", AttachRefusal::PgpEncoding},
        {"bob", "", "UUEncode", AttachRefusal::UuEncode},
        {"", "nym", "MIME Auto", AttachRefusal::None},
        {"", "nym", "None", AttachRefusal::None},
        {"bob", "", "uuencode", AttachRefusal::None},
        {"bob", "", "pgp armor", AttachRefusal::None},
        {"", "", "PGP Conv", AttachRefusal::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(attachRefusal({"/f", c.encrypt, c.sign, c.encode}), c.refusal) << c.encode.toStdString();
}

// Only the first three options after the path are read, and an unknown label like "Other" still
// uses up one of the three. That is why the Encode in fifth place is not picked up.
TEST(AttachmentEntry, SplitsIntoPathAndUpToThreeOptions)
{
    const SplitAttachment s =
        splitAttachmentEntry("/d/f.bin     ;Sign: nym     ;Encrypt: bob     ;Other: x     ;Encode: None");
    EXPECT_EQ(s.path, "/d/f.bin");
    EXPECT_EQ(s.sign, std::optional<QString>("nym"));
    EXPECT_EQ(s.encrypt, std::optional<QString>("bob"));
    EXPECT_FALSE(s.encode); // the fourth option is past the three read
    // An entry with no option separator is all path, and every option stays empty.
    const SplitAttachment bare = splitAttachmentEntry("/d/plain");
    EXPECT_EQ(bare.path, "/d/plain");
    EXPECT_FALSE(bare.encrypt || bare.sign || bare.encode);
}

// Walks Add through four cases: an empty path, both refusal boxes, an accepted entry, then an
// insert before a selected line.
TEST_F(AttachmentListTest, AddChecksItsFieldsAndInsertsBeforeTheSelectedLine)
{
    const QString a = d.write("a.txt", "a"), b = d.write("b.txt", "b");
    // An empty path does nothing, whatever the other fields hold.
    setFields("", "bob", "", "MIME Auto");
    add();
    EXPECT_EQ(entries(), QStringList{""});

    // The refusals leave the list as it was.
    setFields(a, "", "nym", "PGP Conv");
    scriptedDialogs().expectMsgBox("You cannot encrypt or sign with PGP conventional encryption or armor", vbOK);
    add();
    setFields(a, "bob", "", "UUEncode");
    scriptedDialogs().expectMsgBox("You cannot encrypt or sign a UUEncoded attachment.\r\nUse MIME Auto or None.", vbOK);
    add();
    EXPECT_EQ(entries(), QStringList{""});
    // last() is the most recent box, so only the UUEncode refusal's title is checked here.
    EXPECT_EQ(scriptedDialogs().last().title, "Encode Error");

    // "bob   friend" is cut at its three blanks, so the entry keeps "bob" alone.
    setFields(a, "bob   friend", "", "MIME Auto");
    add();
    w().lstAttach->setCurrentRow(0); // the split puts the entry back into the fields
    setFields(b, "", "", "None");
    add(); // before the selected line
    // Row 0 was selected, so b is inserted at row 0 and pushes a down, while the empty line stays
    // last.
    EXPECT_EQ(entries(), (QStringList{b + "     ;Encode: None", a + "     ;Encrypt: bob     ;Encode: MIME Auto", ""}));
    // The marker of the attachments tab names it once the list holds an entry.
    EXPECT_EQ(w().lblPlus[1]->text(), "Attachment");
}

// Cancel on the not-found box leaves the list unchanged. OK adds the missing path exactly as
// typed, with its case and blank.
TEST_F(AttachmentListTest, AMissingFileIsAskedAboutAndKeptAsTyped)
{
    const QString missing = d.file("Not There.TXT");
    setFields(missing, "", "", "None");
    scriptedDialogs().expectMsgBox("The attachment " + missing + " was not found.", vbCancel);
    add();
    EXPECT_EQ(entries(), QStringList{""});
    scriptedDialogs().expectMsgBox("was not found", vbOK);
    add();
    EXPECT_EQ(entries(), (QStringList{missing + "     ;Encode: None", ""}));
    EXPECT_EQ(scriptedDialogs().last().title, "File Not Found");
}

// Set with no selection, or with the trailing empty line selected, adds before the empty line.
// With a real entry selected, it replaces that entry in place.
TEST_F(AttachmentListTest, SetReplacesTheSelectedEntryAndBecomesAddOnNothing)
{
    const QString a = d.write("a.txt", "a"), b = d.write("b.txt", "b");
    // Nothing selected, and the empty line selected: Set adds.
    w().lstAttach->setCurrentRow(-1);
    setFields(a, "", "", "None");
    EXPECT_EQ(add(1), 0);
    w().lstAttach->setCurrentRow(w().lstAttach->count() - 1);
    setFields(b, "", "", "None");
    EXPECT_EQ(add(1), 0);
    EXPECT_EQ(entries(), (QStringList{a + "     ;Encode: None", b + "     ;Encode: None", ""}));
    w().lstAttach->setCurrentRow(0);
    setFields(b, "", "nym", "MIME Auto");
    // Row 0 holds a's entry; Set overwrites it with b's new fields and leaves the count unchanged.
    EXPECT_EQ(add(1), 1);
    EXPECT_EQ(entries(), (QStringList{b + "     ;Sign: nym     ;Encode: MIME Auto", b + "     ;Encode: None", ""}));
}

// Selecting a row copies its parts back into the fields. A row without an Encode part leaves the
// encoding combo as it was. Selecting the empty line changes none of the fields.
TEST_F(AttachmentListTest, SelectingALineSplitsItButTheEmptyLineAndAMissingEncodingChangeNothing)
{
    w().lstAttach->clear();
    w().lstAttach->addItems({"/d/one     ;Encrypt: bob     ;Encode: UUEncode", "/d/two     ;Sign: nym", ""});
    w().lstAttach->setCurrentRow(0);
    EXPECT_EQ(w().txtAttach->text(), "/d/one");
    EXPECT_EQ(w().cboEncrypt[1]->currentText(), "bob");
    EXPECT_EQ(w().cboEncode->currentText(), "UUEncode");
    w().lstAttach->setCurrentRow(1); // no Encode: the encoding stays
    EXPECT_EQ(w().txtAttach->text(), "/d/two");
    EXPECT_EQ(w().cboEncrypt[1]->currentText(), "");
    EXPECT_EQ(w().cboSign[1]->currentText(), "nym");
    EXPECT_EQ(w().cboEncode->currentText(), "UUEncode");
    w().lstAttach->setCurrentRow(2); // the empty line
    EXPECT_EQ(w().txtAttach->text(), "/d/two");
    EXPECT_EQ(w().cboSign[1]->currentText(), "nym");
}

// Remove ignores the empty line. On a real row it deletes the row and clears the selection, but
// leaves the fields showing what was removed.
TEST_F(AttachmentListTest, RemoveTakesTheSelectedEntryButNeverTheEmptyLine)
{
    const QString a = d.write("a.txt", "a");
    w().lstAttach->clear();
    w().lstAttach->addItems({"/d/one     ;Encode: None", "/d/two     ;Encode: None", ""});
    w().lstAttach->setCurrentRow(2);
    w().cmdAttachRemove_Click();
    EXPECT_EQ(w().lstAttach->count(), 3);
    w().lstAttach->setCurrentRow(0);
    w().cmdAttachRemove_Click();
    EXPECT_EQ(entries(), (QStringList{"/d/two     ;Encode: None", ""}));
    EXPECT_EQ(w().lstAttach->currentRow(), -1);
    EXPECT_EQ(w().txtAttach->text(), "/d/one"); // the fields still show it
    setFields(a, "", "", "None");
    add(); // nothing selected: before the empty line
    EXPECT_EQ(entries(), (QStringList{"/d/two     ;Encode: None", a + "     ;Encode: None", ""}));
}

// Clear through the menu resets the list to one selected empty line. It blanks the fields and
// returns the encoding to MIME Auto.
TEST_F(AttachmentListTest, ClearLeavesOneSelectedEmptyLineAndMimeAuto)
{
    w().lstAttach->clear();
    w().lstAttach->addItems({"/d/one     ;Encode: None", ""});
    setFields("/d/x", "bob", "nym", "PGP Armor");
    w().txtHeaders->setPlainText("X-One: 1");
    // Showing the Headers marker before the clear proves that clearing attachments leaves that
    // marker, and only the headers clear removes it.
    w().UpdateTabMarkers();
    w().mnuClearAttach->trigger();
    EXPECT_EQ(entries(), QStringList{""});
    EXPECT_EQ(w().lstAttach->currentRow(), 0);
    EXPECT_EQ(w().txtAttach->text(), "");
    EXPECT_EQ(w().cboEncrypt[1]->currentText(), "");
    EXPECT_EQ(w().cboSign[1]->currentText(), "");
    EXPECT_EQ(w().cboEncode->currentText(), "MIME Auto");
    EXPECT_EQ(w().lblPlus[1]->text(), "");
    EXPECT_EQ(w().lblPlus[0]->text(), "Headers");
    w().mnuClearHeaders->trigger();
    EXPECT_EQ(w().txtHeaders->toPlainText(), "");
    EXPECT_EQ(w().lblPlus[0]->text(), "");
}

// MaxAttachLines - 1 entries plus the empty line make a full list. Add must then keep the count at
// MaxAttachLines.
TEST_F(AttachmentListTest, AFullListTakesNoMoreEntries)
{
    const QString a = d.write("a.txt", "a");
    w().lstAttach->clear();
    for (int i = 0; i < MaxAttachLines - 1; ++i)
        w().lstAttach->addItem(QStringLiteral("/d/%1").arg(i));
    w().lstAttach->addItem(QString());
    setFields(a, "", "", "None");
    add();
    EXPECT_EQ(w().lstAttach->count(), MaxAttachLines);
}

} // namespace
