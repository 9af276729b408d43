#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "platform/SuiteFonts.h"

int main(int argc, char **argv)
{
    // Tests never need a display; a developer may still override the platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    LoadSuiteFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
