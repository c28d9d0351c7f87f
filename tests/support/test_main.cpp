// Entry point of every test program: a QApplication (offscreen in CI), the
// scripted dialogs installed so that no real box can open, LANG pinned.
#include "scripted_dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("LANG", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new morvel::test::ScriptedDialogsEnvironment);
    return RUN_ALL_TESTS();
}
