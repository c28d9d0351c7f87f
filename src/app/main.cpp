// The morvel executable: loading the main window starts the program.
#include "frm_about.h"
#include "frm_dos_session.h"
#include "frm_main.h"
#include "linked_windows.h"
#include "program_run.h"
#include "qt_dialogs.h"

#include <QApplication>
#include <QTimer>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    // Files the program makes (plain temporaries among them) are its user's alone.
    ::umask(077);
    QApplication app(argc, argv);
    QApplication::setWindowIcon(morvel::programIcon());
    morvel::QtDialogs dialogs;
    morvel::setDialogs(&dialogs);
    morvel::installDOSSessionBox();
    morvel::registerLinkedWindows();
    morvel::setCommandLine(QApplication::arguments().mid(1).join(u' '));

    bool ended = false;
    morvel::setEndProgramHandler([&ended, &app] {
        ended = true;
        QCoreApplication::exit(0);
        // Ended from inside a handler that runs an event loop of its own:
        // the main loop is told again once control is back in it, so the
        // process never stays behind with no window.
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });
    morvel::frmMain &main = morvel::MainWindow::get();
    if (ended || main.isUnloaded())
        return 0;
    main.show();
    return app.exec();
}
