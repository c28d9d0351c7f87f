// The morvel executable.
#include "qt_dialogs.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    morvel::QtDialogs dialogs;
    morvel::setDialogs(&dialogs);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvel"));
    window.show();
    return app.exec();
}
