#pragma once
// Scanning one page into an image file, the scan with caller settings, the
// buttons and the shading file. The device work goes through the scanner
// layer; files are written to a private temporary name beside the target and
// renamed over it, so a target is never left half written.
#include "ocrelle.h"
#include "scanner/scanparams.h"

#include <filesystem>

namespace ocrelle {

// 0 the scanner layer opened (an old shading file is deleted first), −1 not.
int OpenScanner();
void CloseScanner();

// One page into a BMP file at bmpPath: 0 or −1.
int ScanToFile(const char* bmpPath, int docType);

// 0 scanned; 1 not set up, scan or conversion failed; 2 the last path
// component does not end in .bmp, .tif or .jpg (any case); 5 an existing
// target could not be removed. The target is removed only once the checks
// passed; docType 10 crops the page to the card.
int ScanPageTo(const char* path, int docType);
// 0, −1 scan failed, −3 bad ending, −4 a setting out of range, −5 file error.
int ScanPageWithSettings(const char* path, const ScanSettings* settings);
bool ScanSettingsInRange(const ScanSettings& s);

// 0 none, otherwise the code of the pressed button.
int PressedButton();

// The scanner driver's shading file in the system's temporary folder.
std::filesystem::path ShadingFilePath();
void DeleteShadingFile();

} // namespace ocrelle
