// Probe: the own folder and the province count after loading the list found there.
#include "layers.h"
#include "province.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) int OcrelleProbe(char* folder, int size)
{
    const auto f = ocrelle::LibraryFolder();
    if (!f || int(f->size()) >= size)
        return -1;
    std::memcpy(folder, f->c_str(), f->size() + 1);
    if (!ocrelle::Provinces().LoadProvinceList(*f + "/ProvName.txt"))
        return -2;
    return ocrelle::Provinces().ProvinceCount();
}
