// The statistics window with the real HTTP control, laid into the test's
// program folder as in an installed program (the control library and the
// socket library beside the registry file): web sources from python's
// server and nginx, an abort from the status bar, HTTP errors, the
// Mixmaster update, a missing socket library and closing during a fetch.
#include "clock.h"
#include "finger_server.h"
#include "frm_stats.h"
#include "com_registry.h"
#include "http_peers.h"
#include "linked_windows_double.h"
#include "local_port.h"
#include "msgwin.h"
#include "raw_server.h"
#include "scripted_http_server.h"
#include "stats_test_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

QByteArray crlf(QByteArray text)
{
    // The text is taken by value, so replace() works on a copy and the caller's array stays as it
    // was. A text that already holds CRLF would come out with a doubled CR, so fixtures passed
    // here use bare LF.
    return text.replace("\n", "\r\n");
}

// Each test gets a frmStats built after two things are in place: the control library and the
// socket library are copied into the test folder, and python's server is up. TearDown destroys
// that window before it clears the fixed clock and the registry folder.
class StatsWebTest : public StatsTest {
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        // A fixed clock keeps any time the window writes the same on every run, so written text
        // can be compared byte for byte.
        setFixedNow(QDateTime(QDate(2026, 12, 12), QTime(20, 30, 5)));
        // The control library is copied beside the registry file, so its first use registers it in
        // the test's folder. WebSourcesMakeTheGoldenList checks for this in Registry.ini.
        QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/libwebpull.so"), folder.file(QStringLiteral("libwebpull.so")));
        // WithoutTheSocketLibraryTheFetchFailsAndTheProgramStaysUp removes this copy again before
        // it fetches.
        QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/WSOCK32.DLL"), folder.file(QStringLiteral("WSOCK32.DLL")));
        // MixmasterUpdateOverHttp expects type2.lis and pubring.mix to be written into this fresh
        // "mix" folder.
        shared().Settings[SetMixmasterPath] = folder.mkdir(QStringLiteral("mix"));
        // A failed ASSERT here ends SetUp before the window is made. TearDown still runs, and
        // w.reset() on an empty pointer does nothing.
        ASSERT_TRUE(python.start()) << python.error().toStdString();
        w = std::make_unique<frmStats>();
    }
    void TearDown() override
    {
        // The window goes first, so its fetch and control end before the clock and registry folder
        // are reset.
        w.reset();
        setFixedNow({});
        morvel::com::CoSetRegistryFolder({});
        StatsTest::TearDown();
    }
    QString url(const HttpPeer &peer, const char *name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(peer.port()).arg(QLatin1String(name));
    }

    // Started in SetUp for every test, even those that never ask it for a page.
    PythonHttpServer python;
    std::unique_ptr<frmStats> w;
    LinkedWindowDoubles windows{{WindowKind::MessageBook0, QStringLiteral("book0")}};
};

} // namespace

// One page comes from nginx and one from python, and pages 3 and 4 are filled by hand. Together
// they must give exactly the golden remailer.txt, with no dialog shown.
TEST_F(StatsWebTest, WebSourcesMakeTheGoldenList)
{
    NginxServer nginx;
    ASSERT_TRUE(nginx.start()) << nginx.error().toStdString();
    nginx.serve(QStringLiteral("cpunk.html"), statsFixture("cpunk.html"));
    python.serve(QStringLiteral("mix.txt"), statsFixture("mix.txt"));
    // The size digits come from the news page, the added remailer from page 3.
    w->txtStats[3]->setText(QStringLiteral("added@example.com (zulu)      111111111111  1:00 100        "));
    w->txtStats[4]->setText(QStringLiteral("News\r\nMessage Length Remailer Stats\r\nalpha      512 kb\r\nbravo     1024 kb\r\n"));
    SharedState &s = shared();
    s.Settings[7] = url(nginx, "cpunk.html");
    s.Settings[10] = url(python, "mix.txt");
    // The whole update runs inside this call, so the results can be checked as soon as it returns.
    w->cmdUpdate_Click();
    // An empty list means neither web source ended in an HTTP error box.
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("remailer.txt")), statsFixture("remailer_golden.txt"));
    // The control was registered from the program folder on first use.
    EXPECT_TRUE(folder.read(QStringLiteral("Registry.ini")).contains("libwebpull.so"));
}

// A server that never replies is clicked away through the status bar 500 ms in. The finger source
// and the python page must still be fetched afterwards.
TEST_F(StatsWebTest, StatusBarClickEndsAStalledFetchAndTheRunGoesOn)
{
    QTcpServer stalled; // takes connections and never answers
    // Port 0 lets the system choose a free port, which serverPort() reads back.
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    FingerServer finger;
    finger.replies["cpunk"] = crlf(statsFixture("cpunk.txt"));
    StatsFetch::setFingerPort(finger.port());
    python.serve(QStringLiteral("mix.txt"), statsFixture("mix.txt"));
    SharedState &s = shared();
    s.Settings[7] = QStringLiteral("http://127.0.0.1:%1/cpunk.html").arg(stalled.serverPort());
    s.Settings[8] = QStringLiteral("cpunk@127.0.0.1");
    s.Settings[10] = url(python, "mix.txt");
    // The window is the timer's context, and the shot can only fire while cmdUpdate_Click lets
    // events run during its fetch.
    QTimer::singleShot(500, w.get(), [&] { w->barStat_click(); });
    QElapsedTimer took;
    took.start();
    w->cmdUpdate_Click();
    // The stalled server alone would keep the fetch waiting, so returning under 20 s shows the
    // click ended it.
    EXPECT_LT(took.elapsed(), 20000);
    // The stalled page's address with the abort marker comes first, then the finger source with
    // its time stamp. This shows the run carried on past the abort.
    EXPECT_TRUE(w->txtStats[0]->Text().contains(QStringLiteral("cpunk.html\r\n<<<Connection aborted.>>>\r\n\r\n"
                                                               "cpunk@127.0.0.1\r\nLast update: ")))
        << w->txtStats[0]->Text().toStdString();
    // Exactly one query was made, for "cpunk".
    EXPECT_EQ(finger.queries, QList<QByteArray>{"cpunk"});
    // "Mixone " on page 1 shows that the python page was fetched and parsed after the abort.
    EXPECT_TRUE(w->txtStats[1]->Text().contains(QStringLiteral("Mixone ")));
    // An aborted run leaves the list as it was.
    EXPECT_FALSE(folder.exists(QStringLiteral("remailer.txt")));
}

// Each case floods without end, and the control must stop reading on its own. It then either shows
// an HTTP Error box or cuts the text, and the python source still runs afterwards.
TEST_F(StatsWebTest, HostileServersEndTheFetchByThemselvesAndTheRunGoesOn)
{
    const std::string head = "HTTP/1.0 200 OK\r\n";
    struct Case {
        const char *name;
        HttpServerScript script;
        const char *box;  // the HTTP Error text, or null
        const char *page; // a piece of the page, or null
    };
    // Three floods: endless header lines, one header line that never ends, and an endless body.
    // The first two end in header-limit error boxes; the third is cut at 31,000 bytes with no box.
    const Case cases[] = {
        {"header lines without end",
         {HttpStep::request(), HttpStep::send(head), HttpStep::repeat("X-Flood: more and more\r\n")},
         "An HTTP error has occurred.\r\nResponse header too long.", nullptr},
        {"one header line without end",
         {HttpStep::request(), HttpStep::send(head + "X-Long: "), HttpStep::repeat("a")},
         "An HTTP error has occurred.\r\nResponse header line too long.", nullptr},
        {"a body without end",
         {HttpStep::request(), HttpStep::send(head + "\r\n"), HttpStep::repeat("no statistics here\r\n")}, nullptr,
         "<<<Text cut at 31,000 bytes.>>>"},
    };
    python.serve(QStringLiteral("mix.txt"), statsFixture("mix.txt"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server, on a new port, for each case; the settings below are rewritten to match it
        // on every pass.
        ScriptedHttpServer server({c.script});
        SharedState &s = shared();
        s.Settings[7] = QStringLiteral("http://127.0.0.1:%1/cpunk.html").arg(server.port());
        s.Settings[10] = url(python, "mix.txt");
        // The scripted answer to the expected error box is vbOK. Cases with a null box expect no
        // dialog at all.
        if (c.box)
            scriptedDialogs().expectMsgBox(QLatin1String(c.box), vbOK);
        // What the window and the control hold, looked at while they run.
        qsizetype mostReceived = 0;
        std::size_t mostQueued = 0;
        // Polls every 2 ms while the update runs. Polls happen only when the fetch lets events
        // run, so they sample the largest receive buffer and message queue seen mid-transfer.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            mostReceived = std::max(mostReceived, w->fetch.ReceiveBuffer.size());
            mostQueued = std::max(mostQueued, msgwin::QueuedMessages());
        });
        watch.start(2);
        w->cmdUpdate_Click();
        if (c.box) {
            ASSERT_EQ(scriptedDialogs().shown().size(), 1);
            EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("HTTP Error"));
        }
        if (c.page) {
            EXPECT_TRUE(w->txtStats[0]->Text().contains(QLatin1String(c.page))) << w->txtStats[0]->Text().toStdString();
        }
        // The buffer stayed under the cut size at every poll, so the data was trimmed while it
        // arrived.
        EXPECT_LT(mostReceived, 31000);
        // No more than three messages were ever waiting in the queue, so the flood did not pile up
        // events.
        EXPECT_LE(mostQueued, 3u);
        // The connection was ended, not read to a time-out.
        EXPECT_LT(server.repeatedBytes(), 8u * 1024 * 1024);
        EXPECT_TRUE(w->txtStats[1]->Text().contains(QStringLiteral("Mixone "))) << w->txtStats[1]->Text().toStdString();
        scriptedDialogs().verifyAndReset();
    }
}

// The server sends one byte at a time, first in the header and then in the body. A real mouse
// click on the status bar, once three bytes have gone out, must end the fetch within 5 s with no
// dialog.
TEST_F(StatsWebTest, AClickOnTheStatusBarEndsAFloodingOrDrippingFetchAtOnce)
{
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
    const HttpServerScript scripts[] = {
        {HttpStep::request(), HttpStep::repeat("H", 200)},                    // a header a byte at a time
        {HttpStep::request(), HttpStep::send(head), HttpStep::repeat("b", 200)}, // a body a byte at a time
    };
    for (const HttpServerScript &script : scripts) {
        ScriptedHttpServer server({script});
        shared().Settings[7] = QStringLiteral("http://127.0.0.1:%1/cpunk.html").arg(server.port());
        // The click comes once the server has dripped a few bytes.
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, w.get(), [&] {
            if (server.repeatedBytes() < 3)
                return;
            clicker.stop();
            // Sends a real press and release to the status bar, so the abort goes through its
            // mouse handling rather than a direct call to barStat_click.
            QTest::mouseClick(w->barStat, Qt::LeftButton);
        });
        clicker.start(20);
        QElapsedTimer took;
        took.start();
        w->cmdUpdate_Click();
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
        EXPECT_TRUE(w->txtStats[0]->Text().contains(QStringLiteral("cpunk.html\r\n<<<Connection aborted.>>>")))
            << w->txtStats[0]->Text().toStdString();
    }
}

// The finger reply arrives in two halves, 400 ms apart, while the fetch waits only 200 ms. The
// late half must never show up in the receive buffer used for the web page that follows.
TEST_F(StatsWebTest, AFingerReplyLeftOpenPutsNothingInTheNextPage)
{
    const QByteArray reply = "finger reply, first half\r\nLATE FINGER BYTES\r\n";
    FingerServer finger(FingerServer::Mode::Later);
    finger.replies["cpunk"] = reply;
    finger.laterMs = 400;
    StatsFetch::setFingerPort(finger.port());
    // The 200 ms wait is shorter than the 400 ms delay, so the fetch moves on before the second
    // half is sent.
    StatsFetch::setFingerWaitMs(200);
    // The web page comes only after the finger server sent its late half.
    ScriptedHttpServer slow({{HttpStep::request(), HttpStep::pause(600),
                              HttpStep::send("HTTP/1.0 200 OK\r\n\r\n" + statsFixture("mix.txt").toStdString())}});
    SharedState &s = shared();
    s.Settings[8] = QStringLiteral("cpunk@127.0.0.1");
    s.Settings[10] = QStringLiteral("http://127.0.0.1:%1/mix.txt").arg(slow.port());
    // The pages show what was parsed, so the buffer is looked at as it fills.
    bool lateBytesTaken = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once set, the flag stays true even if the buffer is cleared later, so a brief appearance
        // of the late bytes is not missed.
        lateBytesTaken = lateBytesTaken || w->fetch.ReceiveBuffer.contains("LATE FINGER");
    });
    watch.start(5);
    w->cmdUpdate_Click();
    EXPECT_EQ(finger.queries, QList<QByteArray>{"cpunk"});
    // Waits for the finger server to see its peer close. Otherwise the late half could still sit
    // in a socket left open.
    EXPECT_TRUE(runUntil([&] { return finger.peerClosed; })) << "the finger connection was left open";
    EXPECT_FALSE(lateBytesTaken);
    EXPECT_TRUE(w->txtStats[1]->Text().contains(QStringLiteral("Mixone "))) << w->txtStats[1]->Text().toStdString();
}

TEST_F(StatsWebTest, AClickBeforeTheExchangeStartsAbortsThatSourceOnly)
{
    // A connection made to this server would wait in its queue, so the test
    // sees whether the exchange started at all.
    const RawServer stalled = RawServer::neverAccepting();
    python.serve(QStringLiteral("mix.txt"), statsFixture("mix.txt"));
    SharedState &s = shared();
    s.Settings[7] = QStringLiteral("http://127.0.0.1:%1/cpunk.html").arg(stalled.port());
    s.Settings[10] = url(python, "mix.txt");
    // The click waits in the event queue until the fetch first lets events
    // run: the fetch has begun, the control's exchange has not.
    bool clickedDuringFetch = false;
    // The posted lambda cannot run until cmdUpdate_Click first processes events, which happens
    // inside the fetch.
    QMetaObject::invokeMethod(
        w.get(),
        [&] {
            // Records the state at the moment of the click: the fetch is busy and HTTP1 already
            // exists.
            clickedDuringFetch = w->fetch.HTTPBusy && w->fetch.HTTP1.isCreated();
            w->barStat_click();
        },
        Qt::QueuedConnection);
    w->cmdUpdate_Click();
    EXPECT_TRUE(clickedDuringFetch);
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
    EXPECT_TRUE(w->txtStats[0]->Text().contains(QStringLiteral("cpunk.html\r\n<<<Connection aborted.>>>")))
        << w->txtStats[0]->Text().toStdString();
    // No connection waits in the listener's queue, so the aborted source never connected at all.
    EXPECT_FALSE(stalled.connectionWaiting()) << "the aborted source was still asked for";
    // The next source runs whole.
    EXPECT_TRUE(w->txtStats[1]->Text().contains(QStringLiteral("Mixone "))) << w->txtStats[1]->Text().toStdString();
}

// Two HTTP Error boxes must appear in order: the refused connection with its number 10061, then
// the 404 from python's server. Neither source yields a page, so no remailer.txt is written.
TEST_F(StatsWebTest, RefusedPortAndMissingPageShowHttpErrors)
{
    SharedState &s = shared();
    // No listener has this port, so the connection is refused.
    s.Settings[7] = QStringLiteral("http://127.0.0.1:%1/cpunk.html").arg(freeLocalPort());
    s.Settings[10] = url(python, "missing.txt");
    scriptedDialogs().expectMsgBox(QStringLiteral("An HTTP error has occurred.\r\n[10061] Connection refused."), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("An HTTP error has occurred.\r\n404 File not found"), vbOK);
    w->cmdUpdate_Click();
    ASSERT_EQ(scriptedDialogs().shown().size(), 2);
    for (const ShownBox &box : scriptedDialogs().shown())
        EXPECT_EQ(box.title, QStringLiteral("HTTP Error"));
    EXPECT_FALSE(folder.exists(QStringLiteral("remailer.txt")));
}

// Both files come from python and are saved into the mix folder with CRLF line ends and one
// trailing CRLF. The status bar then reports the update.
TEST_F(StatsWebTest, MixmasterUpdateOverHttp)
{
    python.serve(QStringLiteral("type2.list.html"), statsFixture("type2.list.html"));
    python.serve(QStringLiteral("pubring.mix"), statsFixture("pubring.mix"));
    SharedState &s = shared();
    s.Settings[13] = url(python, "type2.list.html");
    s.Settings[14] = url(python, "pubring.mix");
    w->mnuUpdateMix_Click();
    // The expected text is the type2.list fixture, not the html page that was served, and it is
    // saved under the name type2.lis.
    EXPECT_EQ(folder.read(QStringLiteral("mix/type2.lis")), crlf(statsFixture("type2.list")) + "\r\n");
    EXPECT_EQ(folder.read(QStringLiteral("mix/pubring.mix")), crlf(statsFixture("pubring.mix")) + "\r\n");
    EXPECT_EQ(w->barStat->currentMessage(), QStringLiteral("Mixmaster files updated."));
}

// Without the socket library, the error box carries nothing after its CRLF, and the control
// reports the failure through its WinsockInfo and WinsockLoaded properties.
TEST_F(StatsWebTest, WithoutTheSocketLibraryTheFetchFailsAndTheProgramStaysUp)
{
    QFile::remove(folder.file(QStringLiteral("WSOCK32.DLL")));
    python.serve(QStringLiteral("mix.txt"), statsFixture("mix.txt"));
    shared().Settings[10] = url(python, "mix.txt");
    scriptedDialogs().expectMsgBox(QStringLiteral("An HTTP error has occurred.\r\n"), vbOK);
    w->cmdUpdate_Click();
    ASSERT_EQ(scriptedDialogs().shown().size(), 1);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("HTTP Error"));
    bool ok = false;
    // Reads the property by name; ok comes back true only if the read went through.
    EXPECT_EQ(w->fetch.HTTP1.get(QStringLiteral("WinsockInfo"), &ok).toString(),
              QStringLiteral("Could not load Winsock DLL."));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(w->fetch.HTTP1.get(QStringLiteral("WinsockLoaded")).toBool());
}

// The listener is filled and never accepts, so the control's connect is still pending when the
// click 300 ms in ends it. No error box may appear, only the abort marker.
TEST_F(StatsWebTest, AbortWhileConnectingIsNoError)
{
    // A listener whose queue is full takes no more connections: the
    // control's connection is still being made when the status bar is
    // clicked.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zero-initialised port lets bind pick a free loopback port, which getsockname reads back
    // below.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
    // The listener is never accepted on; a backlog of 0 and the three filler connections below
    // take up its queue.
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const quint16 port = ntohs(address.sin_port);
    QTcpSocket fillers[3];
    for (QTcpSocket &f : fillers)
        f.connectToHost(QHostAddress::LocalHost, port);
    // Waits up to 2 s for the first filler, so the queue is taken before the control connects.
    runUntil([&] { return fillers[0].state() == QAbstractSocket::ConnectedState; }, 2000);
    shared().Settings[7] = QStringLiteral("http://127.0.0.1:%1/cpunk.html").arg(port);
    QTimer::singleShot(300, w.get(), [&] { w->barStat_click(); });
    w->cmdUpdate_Click();
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
    EXPECT_TRUE(w->txtStats[0]->Text().contains(QStringLiteral("cpunk.html\r\n<<<Connection aborted.>>>")))
        << w->txtStats[0]->Text().toStdString();
    ::close(listener);
}

TEST_F(StatsWebTest, ClosingTheWindowDuringAStalledFetch)
{
    QTcpServer stalled;
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    // The fixture's own window is dropped; this test uses the one StatsWindow::get returns.
    w.reset();
    shared().Settings[SetUpdateURL] = QStringLiteral("http://127.0.0.1:%1/news").arg(stalled.serverPort());
    // The QPointer turns null once the window is deleted, which the last check relies on.
    QPointer<frmStats> window = &StatsWindow::get();
    window->show();
    // The lambda captures the QPointer by value, and the window is the timer's context, so the
    // close cannot fire on a deleted window.
    QTimer::singleShot(400, window, [window] { window->close(); });
    QElapsedTimer took;
    took.start();
    // Closing the window during this fetch must make the command return, well under the 20 s bound
    // checked below.
    window->cmdCorvix_Click();
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_FALSE(StatsWindow::isLoaded());
    // The window is deleted by a deferred delete; running those posted events now lets the
    // QPointer go null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
