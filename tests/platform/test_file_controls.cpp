// The folder list, the file list and the tab strip on their own: the folder
// chain and when Change fires, the file list's events and its current file,
// and the tab strip's pages.
#include "file_controls.h"
#include "tab_strip.h"
#include "temp_folder.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::TempFolder;

TEST(FileControls, FolderListShowsTheChainAndTheSubfoldersAndRefusesWhatItCannotRead)
{
    TempFolder t;
    t.mkdir("b folder");
    t.mkdir("a");
    t.mkdir(".hidden");
    t.write("file.txt", "x");
    DirListBox dir;
    int changes = 0;
    dir.Change = [&] { ++changes; };
    ASSERT_TRUE(dir.setPath(t.path() + QStringLiteral("/a/..")));
    EXPECT_EQ(dir.Path(), t.path());
    EXPECT_EQ(changes, 1);
    QStringList shown;
    for (int i = 0; i < dir.count(); ++i)
        shown.append(dir.item(i)->text());
    const int depth = static_cast<int>(t.path().count(u'/'));
    EXPECT_EQ(shown.first(), QStringLiteral("/"));
    EXPECT_EQ(shown.mid(depth + 1), (QStringList{"a", "b folder"}));
    EXPECT_EQ(dir.currentRow(), depth);

    EXPECT_TRUE(dir.setPath(t.path() + u'/'));
    EXPECT_EQ(changes, 1); // the same folder: no Change
    EXPECT_FALSE(dir.setPath(t.file("missing")));
    EXPECT_FALSE(dir.setPath(t.file("file.txt")));
    EXPECT_EQ(dir.Path(), t.path());
    EXPECT_EQ(changes, 1);

    // Enter goes into the highlighted folder.
    dir.setCurrentRow(depth + 2);
    QTest::keyClick(&dir, Qt::Key_Return);
    EXPECT_EQ(dir.Path(), t.file("b folder"));
    EXPECT_EQ(changes, 2);
}

TEST(FileControls, FileListRaisesClickForEveryChangeOfTheSelectionButNotWhenItFills)
{
    TempFolder t;
    for (const char *name : {"a.bk", "B.BK", "c.bk_", "d.txt"})
        t.write(name, "x");
    FileListBox list;
    int clicks = 0;
    list.Click = [&] { ++clicks; };
    list.setPath(t.path());
    list.setPattern(QStringLiteral("*.bk; *.BK_"));
    ASSERT_EQ(list.ListCount(), 3);
    EXPECT_EQ(clicks, 0);

    list.setSelected(2, true);
    list.setSelected(0, true);
    EXPECT_EQ(clicks, 2);
    // The current entry is not selected: the file is the first selected one.
    EXPECT_EQ(list.FileName(), QStringLiteral("a.bk"));
    list.setListIndex(1);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(list.FileName(), QStringLiteral("B.BK"));
    EXPECT_FALSE(list.Selected(0));
    list.setListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_FALSE(list.anySelected());
    EXPECT_EQ(list.FileName(), QString());

    t.write("e.BK", "x");
    list.setSelected(0, true);
    const int before = clicks;
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 4);
    EXPECT_FALSE(list.anySelected());
    EXPECT_EQ(clicks, before);
}

TEST(FileControls, TabStripShowsThePageOfItsTab)
{
    TabStrip tabs;
    tabs.resize(300, 200);
    tabs.addTab(QStringLiteral("&Message Folder"));
    tabs.addTab(QStringLiteral("&Nym Folder"));
    tabs.show();
    int clicks = 0;
    tabs.Click = [&] { ++clicks; };
    EXPECT_EQ(tabs.Tab(), 0);
    EXPECT_TRUE(tabs.page(0)->isVisible());
    EXPECT_FALSE(tabs.page(1)->isVisible());
    EXPECT_EQ(tabs.page(1)->geometry(), tabs.rect());
    tabs.setTab(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tabs.page(0)->isVisible());
    EXPECT_TRUE(tabs.page(1)->isVisible());
    EXPECT_EQ(tabs.TabCaption(1), QStringLiteral("&Nym Folder"));
    EXPECT_EQ(tabs.page(2), nullptr);
}

// A drive list reads the mounted volumes only once the user opens it: until
// then it holds the volume of the folder it shows.
TEST(FileControls, DriveListReadsTheVolumesWhenFirstOpened)
{
    TempFolder t;
    DriveListBox drive;
    drive.showDriveOf(t.path());
    EXPECT_EQ(drive.count(), 1);
    const QString shown = drive.Drive();
    EXPECT_TRUE(t.path().startsWith(shown)) << shown.toStdString();
    const QStringList all = mountedRoots();
    if (all.size() < 2)
        GTEST_SKIP() << "one volume here: the test cannot tell";

    drive.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drive));
    QTest::mouseClick(&drive, Qt::LeftButton);
    EXPECT_EQ(drive.count(), all.size());
    EXPECT_EQ(drive.roots(), all);
    EXPECT_EQ(drive.Drive(), shown);
    drive.hidePopup();
}
