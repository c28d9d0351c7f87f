// Shows the settings dialogs filled with the full sample profile, for
// looking at them on a display until the main window's Options menu reaches
// them: settings_boxes PROGRAMDIR user|global|retrieval|book [TAB].
#include "frm_main.h"
#include "frm_msg_opts.h"
#include "profile_sample.h"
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
    morvel::SharedState &s = morvel::shared();
    morvel::test::fillSampleProfile(s);
    morvel::test::addDialogPitfalls(s);
    s.ProgramDir = QString::fromLocal8Bit(argv[1]);
    s.UserDataPath = s.ProgramDir + QStringLiteral("/User.MRV");
    for (int i : {0, 1, 2, 17})
        s.Settings[i] = s.ProgramDir + QStringLiteral("/Books%1").arg(i);
    s.Options[20] = QStringLiteral("Arial");
    s.Options[21] = QStringLiteral("10");
    s.Options[22] = QStringLiteral("True");
    s.Options[23] = QStringLiteral("False");
    s.Options[24] = QStringLiteral("-2147483640");
    s.PosMsgOpt = {0, 0};
    const QByteArray which = argv[2];
    morvel::frmMain main;
    if (which == "user") {
        main.mnuUserProfile_Click();
    } else if (which == "global") {
        main.mnuGlobal_Click();
    } else if (which == "retrieval") {
        main.mnuRetrieval_Click();
    } else {
        morvel::frmMsgOpts &options = morvel::MsgOptsWindow::get();
        options.showOnTab(argc > 3 ? QByteArray(argv[3]).toInt() : 0);
        return app.exec();
    }
    return 0;
}
