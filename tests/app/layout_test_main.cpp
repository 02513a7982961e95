// The layout tests run on an offscreen screen of 1366 x 768, a common laptop's.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARVIK_SCREEN_CONFIG);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
