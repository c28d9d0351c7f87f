// Listing a folder: the index serves known files, new files are read, the
// decrypted copy names a message, text files follow the messages, and a
// folder past its limits lists its newest messages.
#include "folder_index.h"
#include "folder_load.h"
#include "scripted_dialogs.h"
#include "viewer_fixtures.h"

#include <gtest/gtest.h>
#include <functional>

using namespace morvel;
using namespace morvel::test;

namespace {

const QDateTime Day(QDate(2026, 12, 1), QTime(8, 0));

class FolderLoad : public testing::Test {
protected:
    FolderLoadContext context() const
    {
        FolderLoadContext c;
        c.currentFolder = folder.path();
        c.inboxFolder = folder.path();
        return c;
    }
    QString message(const QString &name, const QByteArray &subject, int minutes)
    {
        const QString path = folder.write(name, retrievedMessage(subject));
        setModified(path, Day.addSecs(60 * minutes));
        return path;
    }
    QStringList names(const FolderStore &store) const
    {
        QStringList out;
        for (const MessageRecord &r : store.MessageList)
            out.append(r.FileName);
        return out;
    }
    TempFolder folder;
};

TEST_F(FolderLoad, IndexServesKnownFilesAndNewestComeFirst)
{
    message(QStringLiteral("AAA.ML0"), "oldest", 1);
    message(QStringLiteral("BBB.ML0"), "newest", 3);
    message(QStringLiteral("CCC.ML0"), "middle", 2);
    folder.write(QStringLiteral("notes.txt"), "text");
    folder.write(QStringLiteral("log.1"), "text");

    FolderStore first;
    const FolderLoadOutcome fresh = first.LoadFolder(1, context());
    EXPECT_TRUE(fresh.changed);
    EXPECT_TRUE(fresh.notices.isEmpty());
    EXPECT_EQ(names(first), (QStringList{"BBB.ML0", "CCC.ML0", "AAA.ML0", "notes.txt", "log.1"}));
    EXPECT_EQ(first.headerReads, 3);
    EXPECT_EQ(first.MessageList[0].Flags, "*"); // new in the Inbox root
    EXPECT_EQ(first.MessageList[3].Flags, " "); // text files never unread
    EXPECT_EQ(first.MessageList[3].FileDate, TextFileDate);
    ASSERT_TRUE(first.SaveIndex(folder.path(), QStringLiteral("1.0")).success);

    FolderStore second;
    second.LoadFolder(1, context());
    EXPECT_EQ(second.headerReads, 0); // the index alone served
    EXPECT_EQ(second.MessageList, first.MessageList);

    // An update finds nothing new and leaves the list as it is.
    const FolderLoadOutcome update = second.LoadFolder(0, context());
    EXPECT_FALSE(update.changed);
    EXPECT_EQ(second.headerReads, 0);
}

TEST_F(FolderLoad, DecryptedCopyNamesTheMessage)
{
    message(QStringLiteral("X.ML0"), "raw", 5);
    FolderStore store;
    store.LoadFolder(1, context());
    ASSERT_EQ(store.MessageCount(), 1);
    store.MessageList[0].Flags = " "; // read
    ASSERT_TRUE(store.SaveIndex(folder.path(), QStringLiteral("1.0")).success);

    // The decrypted copy shows up: an update reads the message again at once.
    setModified(folder.write(QStringLiteral("X.ML1"), "Subject: clear\r\n\r\ntext\r\n"), Day.addSecs(3600));
    const FolderLoadOutcome update = store.LoadFolder(0, context());
    EXPECT_FALSE(update.changed);
    EXPECT_EQ(update.redrawn, QList<int>{0});
    EXPECT_EQ(store.MessageList[0].FileName, "X.ML1");
    EXPECT_EQ(store.MessageList[0].MsgType, "Dec");
    EXPECT_EQ(store.MessageList[0].Subject, "clear");
    EXPECT_EQ(store.MessageList[0].Flags, "*");

    // A fresh load does not take the index record of X.ML0 for X.ML1, and
    // the message keeps the raw file's date.
    FolderStore fresh;
    fresh.LoadFolder(1, context());
    ASSERT_EQ(fresh.MessageCount(), 1);
    EXPECT_EQ(fresh.headerReads, 1);
    EXPECT_EQ(fresh.MessageList[0].MsgType, "Dec");
    EXPECT_EQ(fresh.MessageList[0].FileDate, Day.addSecs(300));
}

TEST_F(FolderLoad, UpdatesMergeNewFilesAndMarkTheDecryptionSession)
{
    message(QStringLiteral("A.ML0"), "a", 1);
    FolderStore store;
    FolderLoadContext c = context();
    c.inboxFolder = folder.path() + QStringLiteral("/elsewhere");
    store.LoadFolder(1, c);
    message(QStringLiteral("B.ML0"), "b", 2);
    message(QStringLiteral("W.ML0"), "being written", 3);
    c.retrievalRunning = true;
    c.retrievalFile = folder.file(QStringLiteral("w.ml0"));
    c.decryptSessionTag = QStringLiteral("T1");
    c.decryptOutput = {folder.file(QStringLiteral("a.ml1"))};
    c.decryptOutputCount = 1;
    const FolderLoadOutcome update = store.LoadFolder(0, c);
    EXPECT_TRUE(update.changed);
    EXPECT_EQ(names(store), (QStringList{"B.ML0", "A.ML0"}));
    EXPECT_EQ(store.MessageList[0].Flags, " "); // not the Inbox root
    EXPECT_EQ(store.MessageList[1].Flags, "!");
}

TEST_F(FolderLoad, FullFolderListsItsNewest)
{
    struct Case {
        int files;
        QStringList titles;
    } cases[] = {
        {800, {"Unable to Display All Messages"}},
        {1600, {"Unable to Read All Messages", "Unable to Display All Messages"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files);
        TempFolder many;
        for (int i = 0; i < c.files; ++i)
            setModified(many.write(QStringLiteral("M%1.ML0").arg(i, 5, 10, QChar(u'0')), retrievedMessage("m")),
                        Day.addSecs(i));
        const auto before = folderState(many.path());
        FolderLoadContext ctx;
        ctx.currentFolder = ctx.inboxFolder = many.path();
        FolderStore store;
        const FolderLoadOutcome out = store.LoadFolder(1, ctx);
        QStringList titles;
        for (const LoadNotice &n : out.notices)
            titles.append(n.title);
        EXPECT_EQ(titles, c.titles);
        ASSERT_EQ(store.MessageCount(), MaxListedMessages);
        EXPECT_EQ(store.MessageList.first().FileName, QStringLiteral("M%1.ML0").arg(c.files - 1, 5, 10, QChar(u'0')));
        EXPECT_EQ(store.MessageList.last().FileName,
                  QStringLiteral("M%1.ML0").arg(c.files - MaxListedMessages, 5, 10, QChar(u'0')));
        EXPECT_EQ(folderState(many.path()), before); // no file changed
    }
}

// A damaged or stale index never shows a message wrongly or hides one.
TEST_F(FolderLoad, DamagedIndexes)
{
    const QByteArray head = "MRV_MAILINDEX\r\nMorvel Mail Index - DO NOT EDIT THIS FILE\r\nx\r\ny\r\nVersion 1\r\n"
                            "Created today\r\n\r\n";
    const auto block = [](const QByteArray &name, const QByteArray &subject, const QByteArray &size,
                          const QByteArray &date = "#2026-12-01 08:01:00#") {
        return "---\r\n" + name + "\r\nMsg\r\n" + subject + "\r\nsender\r\ndate\r\n \r\n" + size + "\r\n" + date
               + "\r\n:::\r\n";
    };
    const QByteArray a = retrievedMessage("real a");
    const QByteArray b = retrievedMessage("real b");
    const QByteArray sa = " " + QByteArray::number(a.size()) + " ";
    const QByteArray sb = " " + QByteArray::number(b.size()) + " ";
    struct Case {
        const char *what;
        QByteArray index;
        QStringList subjects; // of A and B in list order
        int reads;
    } cases[] = {
        {"good", head + block("A.ML0", "index a", sa) + block("B.ML0", "index b", sb, "#2026-12-01 08:02:00#"), {"index b", "index a"}, 0},
        {"blank first line", "\r\n" + head + block("A.ML0", "index a", sa), {"real b", "real a"}, 2},
        {"cut mid-block", head + block("A.ML0", "index a", sa) + block("B.ML0", "index b", sb, "#2026-12-01 08:02:00#").left(30),
         {"real b", "index a"}, 1},
        {"\"---\" as a subject", head + block("A.ML0", "---", sa) + block("B.ML0", "index b", sb, "#2026-12-01 08:02:00#"), {"index b", "---"}, 0},
        {"bad size", head + block("A.ML0", "index a", "lots") + block("B.ML0", "index b", sb, "#2026-12-01 08:02:00#"), {"index b", "real a"}, 1},
        {"bad date", head + block("A.ML0", "index a", sa, "#yesterday#") + block("B.ML0", "index b", sb, "#2026-12-01 08:02:00#"),
         {"index b", "real a"}, 1},
        {"records of missing files", head + block("GONE.ML0", "gone", " 5 ") + block("A.ML0", "index a", sa),
         {"real b", "index a"}, 1},
        {"garbage between blocks", head + "junk\r\n:::\r\n---\r\n" + block("A.ML0", "index a", sa),
         {"real b", "index a"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder f;
        setModified(f.write(QStringLiteral("A.ML0"), a), Day.addSecs(60));
        setModified(f.write(QStringLiteral("B.ML0"), b), Day.addSecs(120));
        f.write(QStringLiteral("MRVMail.IDX"), c.index);
        FolderLoadContext ctx;
        ctx.currentFolder = ctx.inboxFolder = f.path();
        FolderStore store;
        store.LoadFolder(1, ctx);
        QStringList subjects;
        for (const MessageRecord &r : store.MessageList)
            subjects.append(r.Subject);
        EXPECT_EQ(subjects, c.subjects);
        EXPECT_EQ(store.headerReads, c.reads);
        for (const MessageRecord &r : store.MessageList)
            EXPECT_EQ(r.Size, double(a.size()));
    }
}

// With a whole index a load opens no message file: the records are taken as
// they are (not checked against the files), and only a file no record names
// is read.
TEST_F(FolderLoad, AValidIndexIsTrustedAndOnlyNewFilesAreRead)
{
    message(QStringLiteral("AAA.ML0"), "first", 1);
    message(QStringLiteral("BBB.ML0"), "second", 2);
    FolderStore first;
    first.LoadFolder(1, context());
    ASSERT_TRUE(first.SaveIndex(folder.path(), QStringLiteral("1.0")).success);

    // The record stays in force even when the file no longer matches it:
    // the subject shows that the file was not read again.
    const QString a = folder.write(QStringLiteral("AAA.ML0"), retrievedMessage("rewritten", "b@example.org",
                                                                               QByteArray(900, 'x')));
    setModified(a, Day.addSecs(60));
    message(QStringLiteral("CCC.ML0"), "new", 3);

    FolderStore second;
    second.LoadFolder(1, context());
    QStringList subjects;
    for (const MessageRecord &r : second.MessageList)
        subjects.append(r.Subject);
    EXPECT_EQ(subjects, (QStringList{"new", "second", "first"}));
    EXPECT_EQ(second.headerReads, 1);
    EXPECT_EQ(second.MessageList[2].Size, first.MessageList[1].Size);
}

// A folder past its limit whose index was written from a ranking of every
// file, with nothing changed since, lists from the index alone: no file is
// read or looked at. Whatever changed in between is found all the same.
TEST_F(FolderLoad, AFullIndexVouchesOnlyForAnUnchangedFolder)
{
    const QString newest = QStringLiteral("NEWEST.ML0");
    const auto addNewest = [&](TempFolder &f) {
        setModified(f.write(newest, retrievedMessage("newest")), Day.addSecs(100000));
    };
    struct Case {
        const char *what;
        // Runs on the folder and the first store after its fresh load, and
        // writes the index; then runs again before the next fresh load.
        std::function<void(TempFolder &, FolderStore &, FolderLoadContext &)> beforeSave, afterSave;
        QString expectedFirst;
    };
    const auto save = [](TempFolder &f, FolderStore &s) {
        ASSERT_TRUE(s.SaveIndex(f.path(), QStringLiteral("1.0")).success);
    };
    const auto nothing = [](TempFolder &, FolderStore &, FolderLoadContext &) {};
    const Case cases[] = {
        {"unchanged", nothing, nothing, QStringLiteral("M00799.ML0")},
        {"a message comes after the save", nothing,
         [&](TempFolder &f, FolderStore &, FolderLoadContext &) { addNewest(f); }, newest},
        {"a message comes between the load and the save",
         [&](TempFolder &f, FolderStore &, FolderLoadContext &) { addNewest(f); }, nothing, newest},
        {"a merge after a message came leaves the list full",
         [&](TempFolder &f, FolderStore &s, FolderLoadContext &c) {
             addNewest(f);
             s.LoadFolder(0, c);
         },
         nothing, newest},
        {"the newest listed message is removed after the save", nothing,
         [](TempFolder &f, FolderStore &, FolderLoadContext &) { QFile::remove(f.file(QStringLiteral("M00799.ML0"))); },
         QStringLiteral("M00798.ML0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder many;
        for (int i = 0; i < 800; ++i)
            setModified(many.write(QStringLiteral("M%1.ML0").arg(i, 5, 10, QChar(u'0')), retrievedMessage("m")),
                        Day.addSecs(i));
        FolderLoadContext ctx;
        ctx.currentFolder = ctx.inboxFolder = many.path();
        FolderStore first;
        first.LoadFolder(1, ctx);
        c.beforeSave(many, first, ctx);
        save(many, first);
        c.afterSave(many, first, ctx);

        FolderStore second;
        second.LoadFolder(1, ctx);
        ASSERT_EQ(second.MessageCount(), MaxListedMessages);
        EXPECT_EQ(second.MessageList.first().FileName, c.expectedFirst);
        if (c.expectedFirst == u"M00799.ML0") {
            EXPECT_EQ(second.fileLooks, 0);
            EXPECT_EQ(second.headerReads, 0);
            EXPECT_EQ(second.MessageList.last().FileName, QStringLiteral("M00050.ML0"));
        }
    }

    // A message that a retrieval was still writing at the load is not
    // ranked: once the retrieval is done it is listed.
    TempFolder many;
    for (int i = 0; i < 800; ++i)
        setModified(many.write(QStringLiteral("M%1.ML0").arg(i, 5, 10, QChar(u'0')), retrievedMessage("m")),
                    Day.addSecs(i));
    addNewest(many);
    FolderLoadContext ctx;
    ctx.currentFolder = ctx.inboxFolder = many.path();
    ctx.retrievalRunning = true;
    ctx.retrievalFile = many.file(newest);
    FolderStore first;
    first.LoadFolder(1, ctx);
    ASSERT_NE(first.MessageList.first().FileName, newest);
    save(many, first);
    ctx.retrievalRunning = false;
    FolderStore second;
    second.LoadFolder(1, ctx);
    EXPECT_EQ(second.MessageList.first().FileName, newest);
}

} // namespace
