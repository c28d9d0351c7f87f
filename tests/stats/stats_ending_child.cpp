// A program that ends while its Stats Book waits on a web fetch, for
// test_stats_program_end: set up as the morvel executable sets itself up
// (a QApplication, the program's end handler), it opens the Stats Book on
// the program folder given, starts the statistics update against a local
// server that takes the connection and never answers, and once the fetch
// waits for the answer it either ends the program ("quit": the end every
// way out of the main window takes) or closes the Stats Book ("close") and
// then ends the program. It returns from main, so that everything after it
// runs as it does at the end of the real program: the application, the
// window and the control library are taken down, and a sanitizer build
// checks the whole way for bad accesses and leaks.
//
// Exit code 0 when it ended so, the fetch ended as an abort; 3 when a
// message box was shown, 4 when the closed window stayed loaded, 5 when the
// update's page does not show the fetch aborted, 2 on bad arguments.
#include "frm_stats.h"
#include "program_run.h"
#include "raw_server.h"
#include "shared_state.h"
#include "stderr_dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

using namespace morvel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 || (args[1] != u"quit" && args[1] != u"close"))
        return 2;
    const bool quit = args[1] == u"quit";
    test::StderrDialogs dialogs;
    setDialogs(&dialogs);
    setEndProgramHandler([] { QCoreApplication::exit(0); });

    // Takes the connection into its queue and never answers.
    const RawServer stalled = RawServer::neverAccepting();
    resetSharedState();
    SharedState &s = shared();
    s.ProgramDir = args[2];
    s.Settings[7] = QStringLiteral("http://127.0.0.1:%1/cpunk.html").arg(stalled.port());

    frmStats *window = &StatsWindow::get();
    window->show();
    // The fetch waits for its answer once its connection is in the queue.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!stalled.connectionWaiting())
            return;
        watch.stop();
        if (quit)
            EndProgram();
        else
            window->close();
    });
    watch.start(20);
    QString page;
    QTimer::singleShot(0, window, [window, quit, &page] {
        QPointer<frmStats> alive = window;
        window->cmdUpdate_Click();
        if (alive)
            page = alive->txtStats[0]->Text();
        // Closed: the window went when the update returned; the program ends
        // as the user would end it next.
        if (!quit)
            EndProgram();
    });
    int code = app.exec();
    if (dialogs.boxes > 0)
        code = 3;
    else if (!page.contains(QStringLiteral("cpunk.html\r\n<<<Connection aborted.>>>")))
        code = 5;
    else if (!quit && StatsWindow::isLoaded())
        code = 4;
    setDialogs(nullptr);
    return code;
}
