// Shows the Stats Book window on its own, with the real dialogs, for looking
// at it on a display while the main window's menus that open it are not
// built yet. Argument: the folder that stands for the program folder (its
// page files are loaded and saved there); a second argument names the
// finger port in place of 79 (0 keeps it); further arguments "N=text" set
// entry N of the settings (the statistics sources, the Mixmaster folder).
#include "frm_stats.h"
#include "qt_dialogs.h"
#include "shared_state.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    morvel::QtDialogs dialogs;
    morvel::setDialogs(&dialogs);
    morvel::resetSharedState();
    const QStringList args = QApplication::arguments();
    morvel::shared().ProgramDir = args.value(1, QDir::currentPath());
    morvel::shared().Settings[morvel::SetUpdateURL] = QStringLiteral("http://127.0.0.1/news.html");
    if (args.size() > 2)
        morvel::StatsFetch::setFingerPort(static_cast<quint16>(args[2].toUInt()));
    for (const QString &arg : args.mid(3)) {
        const qsizetype eq = arg.indexOf(u'=');
        const int index = arg.left(eq).toInt();
        if (eq > 0 && index >= 0 && index < int(morvel::shared().Settings.size()))
            morvel::shared().Settings[index] = arg.mid(eq + 1);
    }
    morvel::StatsWindow::get().showModeless();
    return app.exec();
}
