/*
 * Puts the bytes of one fuzz run on disk and cuts one input into several. The first file written
 * makes the folder, which then serves the whole process and is removed at exit; writing a name
 * again replaces the earlier file. Cutting undoes joining as long as there is at least one part
 * and none holds the separator.
 */
#include "fuzzinput.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <unistd.h>

namespace fuzzinput {

const std::string& folder()
{
    // Never destroyed: the removal at exit still needs it.
    static const std::string* dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* path = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/quillor-fuzz-XXXXXX");
        // mkdtemp fills in the six X in place, so the string ends up holding the real folder name.
        if (!mkdtemp(path->data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder(), ignored);
        });
        return path;
    }();
    return *dir;
}

std::string writeFile(const std::string& name, const uint8_t* data, std::size_t size)
{
    const std::string path = folder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

std::string writeFile(const std::string& name, std::string_view bytes)
{
    return writeFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::string_view> parts(const uint8_t* data, std::size_t size)
{
    std::vector<std::string_view> out;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const std::size_t at = rest.find(Separator);
        // Without a further separator this takes all that is left, so even an empty input gives
        // one part.
        out.push_back(rest.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        rest.remove_prefix(at + Separator.size());
    }
}

std::string joinParts(const std::vector<std::string>& parts)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? std::string(Separator) : std::string()) + parts[i];
    return out;
}

} // namespace fuzzinput
