#include "scanner/scan.h"

#include "cardcrop.h"
#include "imagefile.h"
#include "layers.h"
#include "setup.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ocrelle {
namespace {

namespace fs = std::filesystem;

// The lower-cased extension of the path's last component.
std::string endingOf(const char* path)
{
    std::string ext = fs::path(path).filename().extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

bool acceptedEnding(const std::string& e) { return e == ".bmp" || e == ".tif" || e == ".jpg"; }

// A new, private file beside the target; removed on destruction unless kept.
class TempFile {
public:
    TempFile(const fs::path& beside, const std::string& ending)
    {
        const fs::path dir = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
        std::string pattern = (dir / ("." + beside.filename().string() + ".XXXXXX")).string() + ending;
        const int fd = ::mkstemps(pattern.data(), int(ending.size()));
        if (fd >= 0) {
            ::close(fd);
            path_ = pattern;
        }
    }
    ~TempFile()
    {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool ok() const { return !path_.empty(); }
    const char* c_str() const { return path_.c_str(); }
    // Renames the file over the target; it is then no longer ours to remove.
    bool moveTo(const fs::path& target)
    {
        std::error_code ec;
        fs::rename(path_, target, ec);
        if (ec)
            return false;
        path_.clear();
        return true;
    }

private:
    std::string path_;
};

// Removes an existing target; false when it stays.
bool removeTarget(const char* path)
{
    std::error_code ec;
    fs::remove(path, ec);
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}

// The page cropped to the card in place; the scanned page stays when the
// crop fails or the cropped image cannot be written.
void cropToCard(TempFile& scanned, const fs::path& target)
{
    Bitmap page;
    if (!ReadImageFile(scanned.c_str(), page))
        return;
    WorkImage image;
    CardLayout layout;
    InitWorkImage(image, layout);
    if (LoadWorkImage(image, layout, page) && CropToCard(image, layout.CardRect)) {
        Bitmap card;
        card.allocate(image.width(), image.height(), 24);
        for (int y = 0; y < card.height; ++y)
            std::memcpy(card.row(y), image.ColourRows.rows[std::size_t(y)], 3 * std::size_t(card.width));
        TempFile cropped(target, ".bmp");
        if (cropped.ok() && WriteImageFile(card, cropped.c_str()))
            cropped.moveTo(scanned.c_str());
    }
    ResetWorkImage(image);
}

enum class Outcome { Done, Failed, FileError };

// Scans into a private BMP, crops when asked, converts to the target's
// format and renames the result over the target once it loads.
Outcome scanInto(const char* path, int docType, bool crop)
{
    if (!IsSetUp())
        return Outcome::Failed;
    if (!removeTarget(path))
        return Outcome::FileError;
    const fs::path target(path);
    TempFile scanned(target, ".bmp");
    if (!scanned.ok())
        return Outcome::FileError;
    if (ScanToFile(scanned.c_str(), docType) != 0)
        return Outcome::Failed;
    if (crop)
        cropToCard(scanned, target);
    const std::string ending = endingOf(path);
    std::optional<TempFile> converted;
    TempFile* result = &scanned;
    if (ending != ".bmp") {
        converted.emplace(target, ending);
        if (!converted->ok())
            return Outcome::FileError;
        CurrentLayers().converter->convert(scanned.c_str(), converted->c_str());
        result = &*converted;
    }
    Bitmap check;
    if (!ReadImageFile(result->c_str(), check))
        return Outcome::Failed;
    return result->moveTo(target) ? Outcome::Done : Outcome::FileError;
}

} // namespace

int OpenScanner()
{
    DeleteShadingFile();
    return CurrentLayers().scanner->open() ? 0 : -1;
}

void CloseScanner() { CurrentLayers().scanner->close(); }

int ScanToFile(const char* bmpPath, int docType)
{
    Bitmap page;
    if (!CurrentLayers().scanner->scan(ScanParamsFor(docType), page))
        return -1;
    return WriteImageFile(page, bmpPath) ? 0 : -1;
}

int ScanPageTo(const char* path, int docType)
{
    if (!path || !acceptedEnding(endingOf(path)))
        return OCRELLE_BAD_IMAGE;
    const int type = static_cast<int16_t>(docType & 0xFFFF);
    switch (scanInto(path, type, type == 10)) {
    case Outcome::Done: return OCRELLE_OK;
    case Outcome::Failed: return OCRELLE_NO_FILE;
    default: return OCRELLE_FILE_ERROR;
    }
}

bool ScanSettingsInRange(const ScanSettings& s)
{
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    return s.Left >= 0 && s.Top >= 0 && s.Right >= 0 && s.Right >= s.Left && s.Bottom >= 0 && s.Bottom >= s.Top
           && in(s.LevelA, -100, 100) && in(s.LevelB, -100, 100) && in(s.Percent, 1, 99) && in(s.Level255, 1, 255)
           && in(s.Switch, 0, 1);
}

int ScanPageWithSettings(const char* path, const ScanSettings* settings)
{
    if (!path || !acceptedEnding(endingOf(path)))
        return OCRELLE_SCAN_BAD_PATH;
    if (!settings || !ScanSettingsInRange(*settings))
        return OCRELLE_SCAN_BAD_SETTING;
    switch (scanInto(path, 10, false)) {
    case Outcome::Done: return OCRELLE_OK;
    case Outcome::Failed: return OCRELLE_SCAN_FAILED;
    default: return OCRELLE_SCAN_FILE_ERROR;
    }
}

int PressedButton() { return IsSetUp() ? CurrentLayers().scanner->pressedButton() : 0; }

fs::path ShadingFilePath()
{
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    return dir / "A6P.shd";
}

void DeleteShadingFile()
{
    std::error_code ec;
    fs::remove(ShadingFilePath(), ec);
}

} // namespace ocrelle
