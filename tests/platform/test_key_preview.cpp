// The window's key preview: what it sees, what it swallows, and that a key
// travelling up to the parents is seen once.
#include "key_preview.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace morvel;

namespace {
struct Rig {
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QWidget *plain = new QWidget(&window); // takes no keys: they go up to the window
    QWidget other;                         // another window
    QLineEdit *otherEdit = new QLineEdit(&other);
    QList<int> seen;
    int swallow = -1;
    Rig()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(plain);
        plain->setFocusPolicy(Qt::StrongFocus);
        new KeyPreview(&window, [this](int &key) {
            seen.append(key);
            if (key == swallow)
                key = 0;
        });
        window.show();
        other.show();
    }
};
} // namespace

TEST(KeyPreview, SeesCharactersBeforeTheControlAndMaySwallowThem)
{
    Rig r;
    r.edit->setFocus();
    r.swallow = 'b';
    QTest::keyClicks(r.edit, QStringLiteral("abc"));
    EXPECT_EQ(r.edit->text(), QStringLiteral("ac"));
    EXPECT_EQ(r.seen, (QList<int>{'a', 'b', 'c'}));

    // Modifier, function and arrow keys make no character and pass unseen;
    // Ctrl and Esc keys make control characters and are seen.
    r.seen.clear();
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_F5, Qt::Key_Left})
        QTest::keyClick(r.edit, key);
    QTest::keyClick(r.edit, Qt::Key_Escape);
    QTest::keyClick(r.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(r.seen, (QList<int>{27, 26}));
}

TEST(KeyPreview, AKeyPassedUpToTheParentsIsSeenOnceAndOtherWindowsAreNotWatched)
{
    Rig r;
    r.plain->setFocus();
    QTest::keyClick(r.plain, Qt::Key_Q);
    EXPECT_EQ(r.seen, (QList<int>{'q'}));

    r.otherEdit->setFocus();
    QTest::keyClick(r.otherEdit, Qt::Key_W);
    EXPECT_EQ(r.seen, (QList<int>{'q'}));
    EXPECT_EQ(r.otherEdit->text(), QStringLiteral("w"));
}

// The key itself, with its modifiers, also one that makes no character; a
// swallowed key reaches neither the character handler nor the control.
TEST(KeyPreview, SeesKeysDownWithTheirModifiersAndMaySwallowThem)
{
    QWidget window;
    auto *edit = new QLineEdit(QStringLiteral("ab"), &window);
    QList<std::pair<int, int>> down;
    QList<int> chars;
    new KeyPreview(
        &window, [&](int &key) { chars.append(key); },
        [&](int &keyCode, int shift) {
            // The modifier keys themselves go down too; they are left out here.
            if (keyCode != Qt::Key_Shift && keyCode != Qt::Key_Control && keyCode != Qt::Key_Alt)
                down.append({keyCode, shift});
            if (keyCode == Qt::Key_Delete && shift == 0)
                keyCode = 0;
        });
    window.show();
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(down, (QList<std::pair<int, int>>{
                        {Qt::Key_Delete, 0}, {Qt::Key_Delete, 3}, {Qt::Key_X, 4}, {Qt::Key_C, 0}}));
    EXPECT_EQ(chars.back(), int('c'));
}
