// The web window tests' own main: the web engine needs its settings before the
// application exists (the shared test main knows nothing of it).
#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code (Chromium inside libQt6WebEngineCore, and the fontconfig it
// drives) frees some objects with a size other than the one allocated and keeps some
// allocations to the end of the process. Neither is ours nor fixable here: the size
// check is off and those two libraries' leaks are not reported, in this binary only.
// Leaks allocated from any other code, ours included, are still reported.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without the engine's sandbox in every run (root cannot have it): the window's
    // tests see the same restriction whoever runs them.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
