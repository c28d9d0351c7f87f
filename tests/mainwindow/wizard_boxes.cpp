// Shows the install wizards' real boxes, for looking at them on a display
// until the main window's menus reach them: wizard_boxes PROGRAMDIR pgp|mix.
#include "frm_main.h"
#include "qt_dialogs.h"
#include "shared_state.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    morvel::QtDialogs dialogs;
    morvel::setDialogs(&dialogs);
    morvel::shared().ProgramDir = QString::fromLocal8Bit(argv[1]);
    morvel::frmMain main;
    main.mnuWiz_Click(QByteArray(argv[2]) == "mix" ? 1 : 0);
    return 0;
}
