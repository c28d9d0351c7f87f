// New message file names: a tag that is the base name of no file in the
// folder, whatever its extension or letter case; names handed out are not
// handed out again.
#include "new_message_name.h"
#include "temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

TEST(NewMessageNames, SkipsEveryBaseNameOfTheFolderWhateverItsExtensionOrCase)
{
    TempFolder folder;
    for (const char *name : {"aaaaaaaa.txt", "BBBBBBBB", "CCCCCCCC.ML1", "DDDDDDDD.1st.bak", ".hidden"})
        folder.write(QString::fromLatin1(name), "x");
    folder.mkdir(QStringLiteral("EEEEEEEE.d"));
    QStringList tags = {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD", "EEEEEEEE", "FFFFFFFF", "FFFFFFFF", "GGGGGGGG"};
    NewMessageNames names(folder.path(), [&tags] { return tags.takeFirst(); });

    QFile first;
    ASSERT_TRUE(names.create(first));
    EXPECT_EQ(first.fileName(), folder.file(QStringLiteral("FFFFFFFF.ML0")));
    EXPECT_TRUE(first.isOpen());
    first.close();
    // The tag just given is taken now, under another extension too.
    QFile second;
    ASSERT_TRUE(names.create(second, QStringLiteral(".TXT")));
    EXPECT_EQ(second.fileName(), folder.file(QStringLiteral("GGGGGGGG.TXT")));
    EXPECT_TRUE(tags.isEmpty());
}

TEST(NewMessageNames, AFolderThatCannotTakeTheFileFails)
{
    TempFolder folder;
    NewMessageNames names(folder.file(QStringLiteral("missing")));
    QFile file;
    const Result r = names.create(file);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.errorString.contains(QStringLiteral("Cannot create the message file"))) << r.errorString.toStdString();
}
