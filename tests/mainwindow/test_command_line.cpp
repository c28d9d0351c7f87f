// Tools, Command Line: the prompt and what it starts. Through the real
// launcher and worker, the command reaches the program split into words
// by the worker, with no shell between: nothing else is run or created.
#include "dos_run.h"
#include "frm_main.h"
#include "real_programs_desktop.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"

#include <QDir>
#include <QTest>

using namespace morvel;
using morvel::test::scriptedDialogs;

namespace {

class CommandLineTest : public morvel::test::DialogTest {
protected:
    void TearDown() override
    {
        setDesktop(nullptr);
        DialogTest::TearDown();
    }
};

} // namespace

TEST_F(CommandLineTest, RunsTheCommandAsTheWorkerSplitsItWithNoShell)
{
    morvel::test::ProgramFolder pf;
    resetSharedState();
    shared().ProgramDir = pf.path();
    // No display: the worker runs the command itself, not in a terminal.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    morvel::test::RealProgramsDesktop desk;
    setDesktop(&desk);
    const QStringList before = QDir(pf.path()).entryList(QDir::Files);

    frmMain main;
    scriptedDialogs().expectInputBox(QStringLiteral("Enter DOS command:"),
                                     QStringLiteral("recorder one;two $(touch Y) > out \"a b\""));
    main.mnuCommLine->trigger();
    EXPECT_TRUE(shared().DOSTagFile.isEmpty()); // no session lock is taken

    // The worker leaves its marker last, whatever happened.
    const auto marker = [&] { return QDir(pf.path()).entryList({QStringLiteral("*.TAG")}, QDir::Files); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !marker().isEmpty(); }, 20000));
    EXPECT_EQ(pf.read("args.out"), QByteArray("one;two\n$(touch\nY)\n>\nout\na b\n"));
    QStringList added = QDir(pf.path()).entryList(QDir::Files);
    for (const QString &name : before)
        added.removeOne(name);
    added.sort();
    EXPECT_EQ(added, (QStringList{marker().front(), QStringLiteral("args.out")}));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Y"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("out"))));
}

// Cancel or an empty answer starts nothing; the next prompt offers the last
// command; the windowed launcher gets the mode, a fresh tag and the command.
TEST_F(CommandLineTest, PromptAnswersAndTheLastCommand)
{
    resetSharedState();
    morvel::test::TempFolder folder;
    shared().ProgramDir = folder.path();
    morvel::test::RecordingDesktop desk;
    setDesktop(&desk);
    frmMain main;

    struct Case {
        std::optional<QString> answer;
        QString offered; // the text the prompt starts with
        bool starts;
    };
    const Case cases[] = {
        {std::nullopt, {}, false},
        {QString(), {}, false},
        {QStringLiteral("recorder first"), {}, true},
        {std::nullopt, QStringLiteral("recorder first"), false},
        {QStringLiteral("recorder second"), QStringLiteral("recorder first"), true},
        {QString(), QStringLiteral("recorder second"), false},
    };
    int starts = 0;
    for (const Case &c : cases) {
        scriptedDialogs().expectInputBox(QStringLiteral("Enter DOS command:"), c.answer);
        main.mnuCommLine_Click();
        const auto &box = scriptedDialogs().last();
        EXPECT_EQ(box.title, QStringLiteral("Command Line"));
        EXPECT_EQ(box.defaultText, c.offered);
        starts += c.starts ? 1 : 0;
        ASSERT_EQ(desk.started.size(), starts);
        if (c.starts) {
            const StartRequest &r = desk.started.last();
            EXPECT_TRUE(r.program.endsWith(QStringLiteral("/MRVWin.pif")));
            EXPECT_EQ(r.windowStyle, vbNormalFocus);
            const QString input = QString::fromUtf8(r.standardInput);
            EXPECT_TRUE(input.startsWith(u'P'));
            EXPECT_EQ(input.mid(9), *c.answer);
        }
    }
    // Each run has a tag of its own.
    EXPECT_NE(desk.started[0].standardInput.mid(1, 8), desk.started[1].standardInput.mid(1, 8));
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}
