#pragma once
// The library set up to read pages from files, without a scanner, with the
// clock at the year the generator's holders were made in.
#include "clock.h"
#include "layers.h"
#include "ocrelle.h"

#include <memory>

namespace benchpages {

// Set-up needs a scanner; the pages come from files here.
class NoDeviceScanner : public ocrelle::Scanner {
public:
    bool open() override { return true; }
    void close() override {}
};

inline bool SetUpForFiles()
{
    ocrelle::SetCurrentYear(2025);
    ocrelle::Layers layers = ocrelle::ProductionLayers();
    layers.scanner = std::make_unique<NoDeviceScanner>();
    ocrelle::InstallLayers(std::move(layers));
    return LoadIdcardLibrary() == 0;
}

} // namespace benchpages
