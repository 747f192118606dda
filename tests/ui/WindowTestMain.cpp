#include <QApplication>

#include <gtest/gtest.h>

// The window tests drive real widgets, which need an application object; the offscreen
// platform provides one without a display.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zeltorav"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
