#pragma once
// The template file the build renders once: class codes, the surname list,
// the character templates (sorted by class) and the OCR-B templates of the
// machine-readable lines, with a checksum over all of it.
#include "engine.h"
#include "features.h"

#include <string>
#include <vector>

namespace ocrelle {

// The identity number's 'X', ranked only by the number operation.
inline constexpr int NumberXClass = EngineClassCount;
inline constexpr int TemplateClassCount = EngineClassCount + 1;

struct TemplateSet {
    std::vector<uint16_t> codes;          // per class, TemplateClassCount
    std::vector<uint16_t> surnames;       // class indexes
    std::vector<uint16_t> charClass;      // per character template, ascending
    std::vector<uint8_t> charFeatures;    // FeatureDim bytes per template
    std::vector<uint8_t> mrzChars;        // per line template, its ASCII character
    std::vector<uint8_t> mrzFeatures;
    std::vector<uint32_t> classStart;     // TemplateClassCount + 1, built on load
    std::vector<uint8_t> coarseFeatures;  // CoarseDim bytes per template, built on load
    std::vector<int32_t> coarseNorms;     // squared length of each coarse feature, built on load
    std::vector<uint32_t> coarseWide;     // templates with a coarse value above 127, ascending

    std::size_t charCount() const { return charClass.size(); }
    const uint8_t* charFeature(std::size_t i) const { return charFeatures.data() + i * FeatureDim; }
    const uint8_t* charCoarse(std::size_t i) const { return coarseFeatures.data() + i * CoarseDim; }
    std::size_t mrzCount() const { return mrzChars.size(); }
    const uint8_t* mrzFeature(std::size_t i) const { return mrzFeatures.data() + i * FeatureDim; }
};

bool WriteTemplateFile(const std::string& path, const TemplateSet& set);
// Missing when the file cannot be opened; Corrupt when its size, counts,
// order or checksum do not hold.
EngineStatus ReadTemplateFile(const std::string& path, TemplateSet& set);

// The loaded set, shared by the character engine and the line recogniser;
// each user acquires and releases it.
EngineStatus AcquireTemplates(const std::string& path);
void ReleaseTemplates();
const TemplateSet* LoadedTemplates();
// The template file beside the library, or the bare name when no folder.
std::string DefaultTemplatePath();

} // namespace ocrelle
