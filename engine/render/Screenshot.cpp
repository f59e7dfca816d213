/*
 * Saves a frame's pixels as an opaque PNG and proposes time-stamped names for such files. Writing
 * goes through checks, a temporary file and a rename, so a failed encode leaves an existing
 * picture untouched. Choosing a name creates neither file nor folder; the folder is made when the
 * picture is written.
 */
#include "engine/render/Screenshot.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/FilePaths.h"
#include "engine/platform/Platform.h"

#include <stb_image_write.h>

#include <ctime>
#include <system_error>

namespace engine {

bool Screenshot::WritePng(const std::filesystem::path& file, const std::vector<std::uint8_t>& rgba, glm::ivec2 size, std::string& error) {
    // Four bytes per pixel: a 2 x 3 image needs exactly 24. A negative size wraps to a huge number
    // here, but the sign tests below reject it first.
    const std::size_t expected = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4;
    if (size.x <= 0 || size.y <= 0 || rgba.size() != expected) {
        error = "no image";
        return false;
    }
    // Only a regular file is replaced (a device node or a FIFO at the path stays as it is), and
    // a symlink is written through to its target.
    std::string why;
    if (!MayReplaceFile(file, why)) {
        error = file.string() + " is not a regular file (" + why + "); a screenshot replaces only a regular file";
        return false;
    }
    const std::filesystem::path target = FollowLinks(file);
    std::error_code ec;
    // The result is not tested here: if the folder is still absent, opening the partial file fails
    // and that is reported.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // A frame's alpha is whatever blending left there; a screenshot is opaque.
    std::vector<std::uint8_t> opaque = rgba;
    // Alpha is the fourth byte of each pixel: indices 3, 7, 11 and so on.
    for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    // Appended to the full name ("a.png" becomes "a.png.partial"), so it stays in the target's
    // folder and the rename does not cross file systems.
    std::filesystem::path partial = target;
    partial += ".partial";
    if (!stbi_write_png(partial.c_str(), size.x, size.y, 4, opaque.data(), size.x * 4)) {
        error = "cannot write " + partial.string();
        return false;
    }
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        error = "cannot rename to " + target.string();
        return false;
    }
    return true;
}

std::filesystem::path Screenshot::NextFileName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path folder = Platform::DataDirectory() / "screenshots";
    const std::string prefix = AppIdentity::Get().name + "-";
    std::filesystem::path file = folder / (prefix + stamp + ".png");
    // Names have a resolution of one second: if the plain name exists, "-2" is tried, then "-3",
    // until one is free.
    for (int n = 2; std::filesystem::exists(file); ++n) file = folder / (prefix + stamp + "-" + std::to_string(n) + ".png");
    return file;
}

}  // namespace engine
