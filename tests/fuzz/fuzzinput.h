#pragma once
// Helpers of the fuzz targets: the input as files in a folder of this
// process, and the input cut into parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzinput {

// A folder of this process under the temporary folder, made on first use.
const std::string& folder();
// Writes the bytes as folder()/name and returns the path.
std::string writeFile(const std::string& name, const uint8_t* data, std::size_t size);
std::string writeFile(const std::string& name, std::string_view bytes);

// The input cut at every occurrence of the separator (seeds are written
// the same way, see seeds.cpp).
inline constexpr std::string_view Separator = "\n--8<--\n";
std::vector<std::string_view> parts(const uint8_t* data, std::size_t size);
std::string joinParts(const std::vector<std::string>& parts);

} // namespace fuzzinput
