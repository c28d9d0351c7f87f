// The registry stand-in, short names, the clock and the real desktop's
// program start (argument vector and standard input, no shell).
#include "clock.h"
#include "desktop.h"
#include "registry.h"
#include "short_path.h"
#include "temp_folder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

using namespace morvel;

TEST(System, RegistryStandInAndShortNames)
{
    test::TempFolder d;
    // A value that was never set reads back as an empty QString.
    EXPECT_EQ(registryValue(d.path(), "Tools", "SysInfo"), QString());
    setRegistryValue(d.path(), "Tools", "SysInfo", "/usr/bin/true");
    EXPECT_EQ(registryValue(d.path(), "Tools", "SysInfo"), QStringLiteral("/usr/bin/true"));
    // Writing the first value creates the registry file under the given folder.
    EXPECT_TRUE(QFileInfo::exists(registryFile(d.path())));
    // Rewritten owner-only, even over a file that others could read.
    QFile::setPermissions(registryFile(d.path()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    setRegistryValue(d.path(), "Tools", "SysInfo", "/bin/true");
    // The mask 0x7077 keeps Qt's Owner, Group and Other bits and drops the User bits (0x0700),
    // which follow the current user. 0x6000 is ReadOwner plus WriteOwner.
    EXPECT_EQ(QFile::permissions(registryFile(d.path())).toInt() & 0x7077, 0x6000); // rw for the owner alone

    // An existing path comes back unchanged, and a path that does not exist gives an empty string.
    EXPECT_EQ(shortPathName(d.path()), d.path());
    EXPECT_EQ(shortPathName(d.file("missing")), QString());
}

TEST(System, PinnedClock)
{
    const QDateTime t(QDate(2026, 12, 9), QTime(10, 15, 30));
    setFixedNow(t);
    EXPECT_EQ(now(), t);
    // A default, invalid QDateTime unpins the clock, so now() reads real time again and differs
    // from t.
    setFixedNow({});
    EXPECT_NE(now(), t);
}

TEST(System, StartsAProgramWithItsInputAndStopsItsGroup)
{
    test::TempFolder d;
    StartRequest r;
    r.program = "/bin/sh";
    // The program itself is a shell here only to observe what it got.
    r.arguments = {"-c", "cat > got.txt; echo \"$MRV_ONE|$HOME\" > env.txt; echo \"$1\" > arg.txt", "sh", "a b;c"};
    r.workingDirectory = d.path();
    // cat must see end of input before the script can go on to write arg.txt, so this input has to
    // be closed after it is written.
    r.standardInput = "m1ABCDEFG secret";
    // Set on top of the inherited environment, which stays.
    r.environment = {"MRV_ONE=x=y z"};
    const auto id = systemDesktop().startProgram(r);
    ASSERT_TRUE(id);
    // Polls for up to about 2 s (100 rounds of 20 ms) for arg.txt. The script writes it last, so
    // the other two files are complete once it exists.
    for (int i = 0; i < 100 && !d.exists("arg.txt"); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_EQ(d.read("got.txt"), QByteArray("m1ABCDEFG secret"));
    EXPECT_EQ(d.read("arg.txt"), QByteArray("a b;c\n"));
    // The value keeps its own '=' and space, and HOME still comes from the inherited environment.
    EXPECT_EQ(d.read("env.txt"), "x=y z|" + qgetenv("HOME") + "\n");

    StartRequest sleeper;
    sleeper.program = "/bin/sleep";
    sleeper.arguments = {"30"};
    const auto sid = systemDesktop().startProgram(sleeper);
    ASSERT_TRUE(sid);
    systemDesktop().stopProgram(*sid);
    // kill with signal 0 only tests whether the process exists. A nonzero result right after
    // stopProgram means it is already gone.
    EXPECT_NE(::kill(static_cast<pid_t>(*sid), 0), 0 /* gone */);

    StartRequest missing;
    missing.program = d.file("no-such-program");
    // A program that does not exist gives an empty id rather than a started process.
    EXPECT_FALSE(systemDesktop().startProgram(missing));
}

// A terminal window needs a display and a terminal program, in the started
// program's folder or on its search path.
TEST(System, KnowsWhetherAStartedProgramCanOpenATerminalWindow)
{
    test::TempFolder withTerminal, without;
    // Only this folder gets an executable terminal. The other folder's x-terminal-emulator has no
    // execute bit, so it must not count.
    const QString xterm = withTerminal.write("xterm", "#!/bin/sh\n");
    QFile::setPermissions(xterm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    without.write("x-terminal-emulator", "not executable");
    struct Case {
        QString folder;
        QStringList environment;
        bool expected;
    };
    // The rows cover these cases: DISPLAY set; Wayland used when DISPLAY is empty; neither
    // display; a terminal that is not executable; and a terminal found only through PATH.
    // PATH=/nonexistent keeps the machine's own terminals out of the result.
    const QList<Case> cases = {
        {withTerminal.path(), {"DISPLAY=:5", "PATH=/nonexistent"}, true},
        {withTerminal.path(), {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0", "PATH=/nonexistent"}, true},
        {withTerminal.path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "PATH=/nonexistent"}, false},
        {without.path(), {"DISPLAY=:5", "PATH=/nonexistent"}, false},
        {without.path(), {"DISPLAY=:5", "PATH=/nonexistent:" + withTerminal.path()}, true},
    };
    for (const Case &c : cases) {
        StartRequest r;
        r.program = c.folder + "/MRVWin.pif";
        r.workingDirectory = c.folder;
        r.environment = c.environment;
        // On failure, the row's environment is printed so the failing case can be identified.
        EXPECT_EQ(systemDesktop().canOpenTerminal(r), c.expected) << c.environment.join(u' ').toStdString();
    }
}

TEST(System, ClipboardIsSavedAndPutBackInAllItsFormats)
{
    using namespace morvel;
    // QClipboard::setMimeData takes ownership of data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(QStringLiteral("text"));
    data->setHtml(QStringLiteral("<b>text</b>"));
    // A private MIME type with raw bytes checks that formats beyond text and HTML survive the save
    // and restore.
    data->setData(QStringLiteral("application/x-morvel-test"), QByteArray("\x01\x02", 2));
    QGuiApplication::clipboard()->setMimeData(data);

    Desktop &desk = systemDesktop();
    const ClipboardContents saved = desk.saveClipboard();
    desk.clearClipboard();
    desk.setClipboardText(QStringLiteral("for a while"));
    desk.restoreClipboard(saved);
    const QMimeData *back = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("text"));
    EXPECT_EQ(back->html(), QStringLiteral("<b>text</b>"));
    EXPECT_EQ(back->data(QStringLiteral("application/x-morvel-test")), QByteArray("\x01\x02", 2));

    // An empty clipboard comes back empty.
    desk.clearClipboard();
    // A snapshot of an empty clipboard must clear the text set in between when it is restored.
    const ClipboardContents empty = desk.saveClipboard();
    desk.setClipboardText(QStringLiteral("for a while"));
    desk.restoreClipboard(empty);
    EXPECT_TRUE(desk.clipboardText().isEmpty());
}
