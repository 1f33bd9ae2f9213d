// Shared test entry: a QApplication for widget tests. Ordinary tests run on
// the offscreen platform; X11 tests need the display the test command starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#ifdef QUILLOR_TEST_X11
// Read by AddressSanitizer before main; ASAN_OPTIONS still wins for its keys.
extern "C" const char* __asan_default_options() { return "suppressions=" QUILLOR_ASAN_SUPPRESSIONS; }
#endif

int main(int argc, char** argv)
{
#ifdef QUILLOR_TEST_X11
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "this test needs an X display (run it through scripts/test.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The programs these tests start run on the display too.
    QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "suppressions=" QUILLOR_ASAN_SUPPRESSIONS);
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // No printer of the machine, for the tests and the programs they start:
    // the printing library reads its server once, at its first use.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
