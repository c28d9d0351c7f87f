// Book runs with real programs: an abort stops a worker that is still
// running (a small shell launcher that writes late), and a run goes through
// the real MRVMin.pif and mrvdos, which answer with the result block when
// the book worker is missing.
#include "run_fixture.h"

#include "real_programs_desktop.h"

#include <QFileInfo>
#include <csignal>
#include <sys/types.h>

using namespace morvel;
using namespace morvel::test;

namespace {

bool processGone(qint64 id)
{
    return ::kill(static_cast<pid_t>(id), 0) != 0;
}

class BookRunProgramsTest : public BookRunTest {
protected:
    RealProgramsDesktop real;
    void SetUp() override
    {
        BookRunTest::SetUp();
        setDesktop(&real);
    }
};

} // namespace

TEST_F(BookRunProgramsTest, AbortStopsTheWorkerBeforeTheLockIsFreed)
{
    // The launcher reads its argument string, waits, then writes a mail file,
    // its result and the marker, as a slow worker would.
    const QString mail = books + QStringLiteral("/late.bk0");
    const QByteArray script = "#!/bin/sh\n"
                              "read -r line\n"
                              "tag=$(printf '%s' \"$line\" | cut -c2-9)\n"
                              "sleep \"$(cat delay)\"\n"
                              "echo mail > '" + mail.toUtf8() + "'\n"
                              "printf '%s\\r\\nMRV_BOOKSUCCESS\\r\\n1\\r\\n2\\r\\nslow worker done\\r\\n' '" +
                              PartMarker.toUtf8() + "' >> \"$tag.RUN\"\n"
                              ": > \"$tag.TAG\"\n";
    const QString pif = d.write(QStringLiteral("MRVMin.pif"), script);
    QFile::setPermissions(pif, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    d.write(QStringLiteral("delay"), "2");

    frmMBook &w = openRunnable(0);
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive);
    ASSERT_TRUE(w.RunProcess.has_value());
    const qint64 id = *w.RunProcess;
    EXPECT_FALSE(processGone(id));
    w.barStat_click();
    EXPECT_TRUE(processGone(id));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Run aborted."));
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    // Nothing the stopped worker would have written turns up later.
    BookRunTest::waitFor([] { return false; }, 2500);
    EXPECT_FALSE(QFileInfo::exists(mail));
    EXPECT_TRUE(runFiles().isEmpty());

    // The next run works.
    d.write(QStringLiteral("delay"), "0");
    w.cmdRunBook_Click();
    ASSERT_TRUE(BookRunTest::waitFor([&] { return idle(w); }, 10000));
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("slow worker done"));
    EXPECT_TRUE(QFileInfo::exists(mail));
    EXPECT_TRUE(runFiles().isEmpty());
}

TEST_F(BookRunProgramsTest, TheRealLauncherAndDosWorkerAnswerTheJob)
{
    for (const char *name : {"MRVMin.pif", "MRVWin.pif", "mrvdos"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR) + u'/' + QLatin1String(name),
                                d.file(QLatin1String(name))))
            << name;
    frmMBook &w = openRunnable(0);
    // Without the book worker in the program folder the DOS worker reports
    // so in the result block, and the window shows it.
    scriptedDialogs().expectMsgBox(QStringLiteral("Run Error"), vbOK);
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive);
    ASSERT_TRUE(BookRunTest::waitFor([&] { return idle(w); }, 15000));
    EXPECT_EQ(scriptedDialogs().last().text,
              QStringLiteral("The book worker is not installed, so the book was not run.\r\n"
                             "(book worker not installed [mrvdos])"));
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(BookRunProgramsTest, ThePassphraseIsInNoCommandLineOrEnvironment)
{
    // The launcher keeps its argument string to itself for a second, as a
    // worker busy with PGP would.
    const QByteArray script = "#!/bin/sh\n"
                              "read -r line\n"
                              "tag=$(printf '%s' \"$line\" | cut -c2-9)\n"
                              "printf '%s' \"$line\" > seen\n"
                              "sleep 1\n"
                              "printf '%s\\r\\nMRV_BOOKSUCCESS\\r\\n1\\r\\n2\\r\\nsigned\\r\\n' '" +
                              PartMarker.toUtf8() + "' >> \"$tag.RUN\"\n"
                              ": > \"$tag.TAG\"\n";
    const QString pif = d.write(QStringLiteral("MRVMin.pif"), script);
    QFile::setPermissions(pif, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray secret = "Xq7-unique-passphrase-" + QByteArray::number(QCoreApplication::applicationPid());
    shared().NymTable[0] = {QStringLiteral("me@nym.invalid"), QString::fromUtf8(secret), QStringLiteral("0xAB12"),
                            {}, {}, {}, QStringLiteral("True")};
    frmMBook &w = openRunnable(0);
    w.cboFrom->setEditText(QStringLiteral("me@nym.invalid"));
    w.cmdRunBook_Click();
    ASSERT_TRUE(w.RunActive);
    QStringList found;
    int scans = 0;
    ASSERT_TRUE(BookRunTest::waitFor(
        [&] {
            ++scans;
            for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
                for (const char *what : {"cmdline", "environ"}) {
                    QFile f(QStringLiteral("/proc/") + pid + u'/' + QLatin1String(what));
                    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(secret))
                        found.append(pid + u'/' + QLatin1String(what));
                }
            return idle(w);
        },
        10000));
    EXPECT_GT(scans, 3);
    EXPECT_TRUE(found.isEmpty()) << found.join(u' ').toStdString();
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("signed"));
    // It did reach the worker, on its standard input.
    EXPECT_TRUE(d.read(QStringLiteral("seen")).contains(secret + "\"0xAB12"));
    EXPECT_TRUE(d.read(QStringLiteral("seen")).startsWith("m"));
}
