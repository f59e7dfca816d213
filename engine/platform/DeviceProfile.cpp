#include "engine/platform/DeviceProfile.h"

#include <fstream>
#include <string_view>

namespace engine {

std::string ReadProductName(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string name(kMaxProductNameBytes, '\0');
    in.read(name.data(), static_cast<std::streamsize>(name.size()));
    name.resize(static_cast<std::size_t>(in.gcount()));
    // sysfs ends the value with a newline; firmware may pad it with spaces or NULs.
    constexpr std::string_view kBlankOrNul{" \t\r\n\v\f\0", 7};
    const std::size_t first = name.find_first_not_of(kBlankOrNul);
    if (first == std::string::npos) return {};
    const std::size_t last = name.find_last_not_of(kBlankOrNul);
    return name.substr(first, last - first + 1);
}

}  // namespace engine
