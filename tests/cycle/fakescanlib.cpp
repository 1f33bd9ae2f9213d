// A recognition library for the scan command's tests: the sixteen entry
// points, the three recognitions answering from files the test wrote.
//   FAKE_SCAN_DIR/result      the result code (missing: 0)
//   FAKE_SCAN_DIR/load        LoadIdcardLibrary's answer (missing: 0)
//   FAKE_SCAN_DIR/block       the 520-byte text block
//   FAKE_SCAN_DIR/page.bmp    copied to the image path
//   FAKE_SCAN_DIR/head.bmp    copied to the portrait path
//   FAKE_SCAN_DIR/calls       every call appended as a line
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

// C linkage keeps the names unmangled, so they can be looked up by plain name; default visibility
// exports them even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string dir()
{
    // Read anew on each call. When the variable is unset the prefix is empty and the files are
    // sought in the working directory.
    const char* d = std::getenv("FAKE_SCAN_DIR");
    return d ? std::string(d) + "/" : std::string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int number(const char* name)
{
    const std::string text = readFile(dir() + name);
    return text.empty() ? 0 : std::atoi(text.c_str());
}

void log(const std::string& line)
{
    // The temporary stream closes at the end of the statement, so the line is written out before
    // the caller goes on.
    std::ofstream(dir() + "calls", std::ios::app) << line << "\n";
}

void copy(const std::string& from, const char* to)
{
    const std::string bytes = readFile(from);
    // With a missing or empty source the destination is left untouched, not truncated.
    if (!bytes.empty() && to)
        std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
}

int recognise(const char* image, char* out, const char* head)
{
    const int result = number("result");
    // The caller's buffer must hold 520 bytes. It is zeroed before the result is checked, so a
    // failing recognition hands back a blank block and writes no images.
    std::memset(out, 0, 520);
    if (result != 0)
        return result;
    const std::string block = readFile(dir() + "block");
    // Copies at most 520 bytes: a 100-byte file leaves 420 zero bytes behind it, a 600-byte file
    // loses its last 80.
    std::memcpy(out, block.data(), block.size() < 520 ? block.size() : 520);
    copy(dir() + "page.bmp", image);
    copy(dir() + "head.bmp", head);
    return 0;
}

// Both paths must be non-null. The write flag arrives as a char and is widened to int, so a value
// of 1 is logged as the digit 1.
std::string args(const char* image, int write, int mask, const char* head)
{
    return std::string(image) + " " + std::to_string(write) + " " + std::to_string(mask) + " " + head;
}

} // namespace

FAKE_EXPORT int LoadIdcardLibrary()
{
    log("LoadIdcardLibrary");
    return number("load");
}
FAKE_EXPORT int RecogIdcardExALL(const char* image, char* out, char write, int reserved, int mask, const char* head,
                                 short profile)
{
    // The reserved value and the profile come last in the log line, after the portrait path,
    // unlike their places in the parameter list.
    log("RecogIdcardExALL " + args(image, write, mask, head) + " " + std::to_string(reserved) + " "
        + std::to_string(profile));
    return recognise(image, out, head);
}
FAKE_EXPORT int RecogDPALL(const char* image, char* out, char write, int mask, const char* head)
{
    log("RecogDPALL " + args(image, write, mask, head));
    return recognise(image, out, head);
}
FAKE_EXPORT int RecogPassPortALL(const char* image, char* out, char write, int mask, const char* head)
{
    log("RecogPassPortALL " + args(image, write, mask, head));
    return recognise(image, out, head);
}
// This stub and those below return a constant and write no line to the calls file.
FAKE_EXPORT int FreeIdcardLibrary() { return 0; }
FAKE_EXPORT int RecogIdcardOnlyALL() { return 1; }
FAKE_EXPORT int RecogNewIdcardALL() { return 1; }
FAKE_EXPORT int RecogIdcardEx() { return 1; }
FAKE_EXPORT int RecogDrivePermit() { return 1; }
FAKE_EXPORT int RecogPassPort() { return 1; }
FAKE_EXPORT int RecogNewIdcardOnly() { return 1; }
FAKE_EXPORT int RecogNewIdcard() { return 1; }
FAKE_EXPORT int GetPassPortInfo() { return 1; }
FAKE_EXPORT int GetIDInfo() { return 1; }
FAKE_EXPORT int ScanImageEx() { return 1; }
FAKE_EXPORT int GetButtonDownType() { return 0; }
