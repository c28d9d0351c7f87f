// The About box: its texts and version line, and the System Info button,
// which starts the program the registry stand-in names, else the desktop's
// system profiler, else says that there is none.
#include "frm_about.h"
#include "recording_desktop.h"
#include "registry.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "sys_info.h"
#include "temp_folder.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

class AboutBoxTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = program.path();
        setDesktop(&desk);
        savedPath = qgetenv("PATH");
        // A search path that holds only what a test puts there.
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        AboutBox::unload();
        setDesktop(nullptr);
        DialogTest::TearDown();
    }

    TempFolder program, bin;
    morvel::test::RecordingDesktop desk;
    QByteArray savedPath;
};

} // namespace

TEST_F(AboutBoxTest, ShowsTheRunningVersionAndItsTexts)
{
    shared().AppVersion = QStringLiteral("1.3.6");
    frmAbout &box = AboutBox::get();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Morvel"));
    EXPECT_EQ(box.lblVersion->text(), QStringLiteral("Version 1.3.6"));
    EXPECT_EQ(box.lblTitle->text(), QStringLiteral("Morvel"));
    EXPECT_EQ(box.lblTitle->font().family(), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(box.lblDescription->text().startsWith(QStringLiteral("Morvel is a utility for sending")));
    EXPECT_EQ(box.Label2->text(), QStringLiteral("Visit The Corvix Software Homepage:"));
    EXPECT_EQ(box.Label3->text(), QStringLiteral("http://morvel.invalid/"));
    EXPECT_FALSE(box.picIcon->pixmap().isNull());
    EXPECT_EQ(box.cmdSysInfo->text(), QStringLiteral("&System Info..."));
    box.cmdOK->click();
    EXPECT_FALSE(AboutBox::isLoaded());
}

TEST_F(AboutBoxTest, SystemInfoStartsTheNamedProgramOrTheProfilerOrSaysThereIsNone)
{
    const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");
    // Nothing named and no profiler: the message, and reading made no file.
    scriptedDialogs().expectMsgBox(unavailable, vbOK);
    AboutBox::get().cmdSysInfo->click();
    EXPECT_EQ(scriptedDialogs().last().style, vbOKOnly);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Morvel"));
    EXPECT_TRUE(desk.started.isEmpty());
    EXPECT_FALSE(QFile::exists(registryFile(program.path())));

    // The profiler on the search path.
    const QString profiler = bin.write("hardinfo", "#!/bin/sh\n");
    QFile::setPermissions(profiler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AboutBox::get().cmdSysInfo->click();
    ASSERT_EQ(desk.started.size(), 1);
    EXPECT_EQ(desk.started[0].program, profiler);

    // The program the registry names comes first, started as it stands.
    setRegistryValue(program.path(), SysInfoKey, SysInfoValue, QStringLiteral("/opt/tools/sys info"));
    QString value;
    EXPECT_TRUE(GetKeyValue(SysInfoKey, SysInfoValue, value));
    EXPECT_EQ(value, QStringLiteral("/opt/tools/sys info"));
    AboutBox::get().cmdSysInfo->click();
    ASSERT_EQ(desk.started.size(), 2);
    EXPECT_EQ(desk.started[1].program, QStringLiteral("/opt/tools/sys info"));
    EXPECT_TRUE(desk.started[1].arguments.isEmpty());
    EXPECT_EQ(desk.started[1].windowStyle, vbNormalFocus);

    // A named program that cannot be started ends in the message.
    desk.failStarts = true;
    scriptedDialogs().expectMsgBox(unavailable, vbOK);
    AboutBox::get().cmdSysInfo->click();

    // Another value of the key is not there: empty, false.
    value = QStringLiteral("left over");
    EXPECT_FALSE(GetKeyValue(SysInfoKey, QStringLiteral("OTHER"), value));
    EXPECT_TRUE(value.isEmpty());
}
