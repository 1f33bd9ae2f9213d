// Shared test entry: a QApplication for widget tests. Ordinary tests run on
// the offscreen platform; X11 tests need the display the test command starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#ifdef QUILLOR_TEST_X11
// Read by AddressSanitizer before main; ASAN_OPTIONS still wins for its keys.
extern "C" const char* __asan_default_options() { return "suppressions=" QUILLOR_ASAN_SUPPRESSIONS; }
#endif
// The known leaks of system libraries, for this test and (through
// LSAN_OPTIONS) for every program it starts.
extern "C" const char* __lsan_default_options() { return "suppressions=" QUILLOR_LSAN_SUPPRESSIONS; }

// No test sees the machine's printers: the CUPS client of Qt's print
// support (and of every program a test starts) asks a server at a socket
// that does not exist, so the system has no printers at all. Tests print to
// PDF files of their own.
static void usePrintingOfOurOwn()
{
    const QString socket = QDir::tempPath() + QStringLiteral("/quillor-no-cups-%1/cups.sock").arg(getpid());
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

int main(int argc, char** argv)
{
    usePrintingOfOurOwn();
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
    QByteArray lsan = qgetenv("LSAN_OPTIONS");
    if (!lsan.contains("suppressions="))
        qputenv("LSAN_OPTIONS", lsan + (lsan.isEmpty() ? "" : ":") + "suppressions=" QUILLOR_LSAN_SUPPRESSIONS);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
