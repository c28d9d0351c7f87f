// The rich text box: its text with CR LF line ends, selections counted in
// that text, and plain-text load and save.
#include "rich_text_box.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace morvel;

// setText turns LF and lone CR into CR LF, and positions count in that text: "one\r\n" is five
// characters, so position 5 is the "t" of "two".
TEST(RichTextBox, TextAndSelectionCountLineBreaksAsTwo)
{
    RichTextBox box;
    box.setText(QStringLiteral("one\r\ntwo\nthree\rfour"));
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    box.setSelStart(5); // "t" of two
    box.setSelLength(3);
    EXPECT_EQ(box.SelStart(), 5);
    EXPECT_EQ(box.SelLength(), 3);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("two"));
    box.setSelStart(5);
    // Five characters from position 5 are "two" plus CR LF, so a line break counts as two
    // characters in SelLength.
    box.setSelLength(5); // "two" and the line break
    EXPECT_EQ(box.SelLength(), 5);
    // A start past the end is clamped to the length of Text(), not refused.
    box.setSelStart(1000);
    EXPECT_EQ(box.SelStart(), box.Text().size());
    // Text comes back as it was set, non-breaking spaces and tabs included.
    const QString odd = QStringLiteral("a\u00a0b\tc\r\n\r\n");
    box.setText(odd);
    EXPECT_EQ(box.Text(), odd);
}

// Saving writes UTF-8, so é becomes the two bytes C3 A9. Loading a file whose bytes are not valid
// UTF-8 (a lone E9) still yields é. A missing file makes LoadPlainFile return false.
TEST(RichTextBox, PlainTextLoadAndSave)
{
    test::TempFolder d;
    RichTextBox box;
    box.setText(QStringLiteral("caf\u00e9\r\nline"));
    ASSERT_TRUE(box.SavePlainFile(d.file("out.txt")));
    EXPECT_EQ(d.read("out.txt"), QByteArray("caf\xc3\xa9\r\nline"));
    RichTextBox other;
    d.write("old.txt", QByteArray("caf\xe9\r\n"));
    ASSERT_TRUE(other.LoadPlainFile(d.file("old.txt")));
    EXPECT_EQ(other.Text(), QStringLiteral("caf\u00e9\r\n"));
    EXPECT_FALSE(other.LoadPlainFile(d.file("missing.txt")));
}

// KeyDown receives the key as its vb code and may change it. Setting it to 0 swallows the key, so
// Right leaves SelStart at 0. With no handler, the same event moves it to 1.
TEST(RichTextBox, KeyDownCanSwallowAKey)
{
    RichTextBox box;
    box.setText(QStringLiteral("ab"));
    box.setSelStart(0);
    int seen = 0;
    box.KeyDown = [&](int &code, int) {
        seen = code;
        code = 0;
    };
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &right);
    EXPECT_EQ(seen, vbKeyRight);
    EXPECT_EQ(box.SelStart(), 0);
    box.KeyDown = nullptr;
    QCoreApplication::sendEvent(&box, &right);
    EXPECT_EQ(box.SelStart(), 1);
}

// restyleAll takes every property as stored text and restyles the whole document, not only the
// selection, so positions 1, 8 and 13 span both lines. It also collapses the selection. The colour
// text " 255", leading space and all, yields pure red.
TEST(RichTextBox, RestyleAllTakesTheStoredFontTexts)
{
    RichTextBox box;
    box.setText(QStringLiteral("first line\r\nsecond"));
    box.setSelStart(3);
    box.restyleAll(QStringLiteral("Serif"), QStringLiteral("14"), QStringLiteral("True"), QStringLiteral("False"),
                   QStringLiteral(" 255"));
    EXPECT_EQ(box.SelLength(), 0);
    EXPECT_EQ(box.font().family(), QStringLiteral("Serif"));
    for (int position : {1, 8, 13}) {
        QTextCursor c(box.document());
        c.setPosition(position);
        const QTextCharFormat f = c.charFormat();
        EXPECT_EQ(f.fontPointSize(), 14) << position;
        EXPECT_EQ(f.fontWeight(), QFont::Bold) << position;
        EXPECT_FALSE(f.fontItalic()) << position;
        EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0)) << position;
    }
    // A size that is not a number leaves the size; a system colour takes the palette's.
    box.restyleAll(QStringLiteral("Serif"), QStringLiteral("big"), QStringLiteral("False"), QStringLiteral("True"),
                   QStringLiteral("-2147483640"));
    // "big" is not a number, so the point size stays at the 14 set by the first call. The test
    // expects this negative number to give the same colour as
    // colorFromNumber(WindowTextColorNumber).
    QTextCursor c(box.document());
    c.setPosition(4);
    EXPECT_EQ(c.charFormat().fontPointSize(), 14);
    EXPECT_TRUE(c.charFormat().fontItalic());
    EXPECT_EQ(c.charFormat().foreground().color(), colorFromNumber(WindowTextColorNumber));
}
