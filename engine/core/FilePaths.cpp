/*
 * Walks a path through its symlinks one hop at a time, then judges by the type of what lies at the
 * end whether it may be replaced.
 */
#include "engine/core/FilePaths.h"

#include <system_error>

namespace engine {
namespace {
/// Links followed before giving up on a loop.
constexpr int kMaxLinkHops = 32;
}  // namespace

std::filesystem::path FollowLinks(std::filesystem::path file) {
    std::error_code ec;
    for (int hop = 0; hop < kMaxLinkHops && std::filesystem::is_symlink(file, ec); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
        if (ec) break;
        // A relative target hangs off the link's folder: /a/link pointing to b/c gives /a/b/c.
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

bool MayReplaceFile(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    // Asks about the path itself, not through links: after 32 hops of a loop it is still a
    // symlink, which falls to the default case and is refused.
    const std::filesystem::file_status status = std::filesystem::symlink_status(FollowLinks(file), ec);
    switch (status.type()) {
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::regular:
            return true;
        case std::filesystem::file_type::directory: why = "it is a folder"; return false;
        case std::filesystem::file_type::fifo: why = "it is a FIFO"; return false;
        case std::filesystem::file_type::character:
        case std::filesystem::file_type::block: why = "it is a device"; return false;
        case std::filesystem::file_type::socket: why = "it is a socket"; return false;
        // The status query itself failed, so ec usually holds the reason.
        case std::filesystem::file_type::none: why = ec ? ec.message() : "it cannot be looked at"; return false;
        default: why = "it is not a regular file"; return false;
    }
}

}  // namespace engine
