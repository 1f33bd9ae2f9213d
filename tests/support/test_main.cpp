// Shared test entry: a QApplication for widget tests. Ordinary tests run on
// the offscreen platform; X11 tests need the display the test command starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
#ifdef QUILLOR_TEST_X11
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "this test needs an X display (run it through scripts/test.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
