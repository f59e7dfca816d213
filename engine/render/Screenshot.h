#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// PNG files of frames.
class Screenshot {
public:
    /// Writes RGBA8 pixels (rows top first) as an opaque PNG, creating the folder if needed. The
    /// file appears whole or not at all (written beside it, then renamed). False with `error` set
    /// when it could not be written.
    static bool WritePng(const std::filesystem::path& file, const std::vector<std::uint8_t>& rgba, glm::ivec2 size, std::string& error);
    /// A new file name under DataDirectory()/screenshots, from the local time.
    static std::filesystem::path NextFileName();
};

}  // namespace engine
