// The reader's photo block through the photo decoder, as the card cycle
// hands it over: saved as a .wlt file, decoded into photo.bmp beside it.
#include "dewlt.h"
#include "fuzzinput.h"
#include "wlt.h"

#include <QByteArray>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)wlt::unwrap(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::string path = fuzzinput::writeFile("photo.wlt", data, size);
    const int result = dewlt(path.c_str());
    const std::string bmp = fuzzinput::folder() + "/photo.bmp";
    FILE* f = std::fopen(bmp.c_str(), "rb");
    // Any answer but success leaves no photo.
    if ((f != nullptr) != (result == DEWLT_OK))
        __builtin_trap();
    if (f)
        std::fclose(f);
    std::remove(bmp.c_str());
    return 0;
}
