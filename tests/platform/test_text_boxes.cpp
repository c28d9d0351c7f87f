// Text boxes of the settings dialogs: a stored value is never cut by the
// typing limit, multi-line text goes out with CR LF and any line break
// comes in as one, and typing and pasting stop at the limit.
#include "color_number.h"
#include "text_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvel;

TEST(TextBoxes, FillingNeverCutsButTypingStopsAtTheLimit)
{
    QLineEdit box;
    setTypingLimit(&box, 3);
    fillLineBox(&box, QStringLiteral("12345"));
    EXPECT_EQ(box.text(), QStringLiteral("12345"));
    fillLineBox(&box, QString());
    QTest::keyClicks(&box, QStringLiteral("98765"));
    EXPECT_EQ(box.text(), QStringLiteral("987"));
}

TEST(TextBoxes, MultiLineTextKeepsCrLfAndTakesAnyLineBreak)
{
    MultiLineBox box;
    box.setText(QStringLiteral("a\r\n\r\nb\rc\nd\r\n"));
    EXPECT_EQ(box.Text(), QStringLiteral("a\r\n\r\nb\r\nc\r\nd\r\n"));

    QApplication::clipboard()->setText(QStringLiteral("x\ry\r\nz"));
    box.setText(QString());
    box.paste();
    EXPECT_EQ(box.Text(), QStringLiteral("x\r\ny\r\nz"));

    // Line breaks count two towards the limit; a paste is cut to what fits.
    box.setText(QString());
    box.MaxLength = 6;
    QTest::keyClicks(&box, QStringLiteral("ab"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("cdef"));
    EXPECT_EQ(box.Text(), QStringLiteral("ab\r\ncd"));
    box.setText(QString());
    box.MaxLength = 5;
    QApplication::clipboard()->setText(QStringLiteral("abcd\nefgh"));
    box.paste();
    EXPECT_EQ(box.Text(), QStringLiteral("abcd")); // not half a line break
    // Filling from a stored value is never cut.
    box.setText(QStringLiteral("0123456789"));
    EXPECT_EQ(box.Text(), QStringLiteral("0123456789"));
}

TEST(ColorNumbers, PlainAndSystemColours)
{
    EXPECT_EQ(colorFromNumber(0), QColor(0, 0, 0));
    EXPECT_EQ(colorFromNumber(0x0000FF), QColor(255, 0, 0)); // red in the low byte
    EXPECT_EQ(colorFromNumber(0xFF8000), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(colorFromNumber(WindowTextColorNumber), QPalette().color(QPalette::Active, QPalette::WindowText));
    EXPECT_EQ(colorFromNumber(-2147483643), QPalette().color(QPalette::Active, QPalette::Base)); // 0x80000005
    EXPECT_EQ(numberFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}
