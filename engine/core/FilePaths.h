#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Where `file` leads through its symlinks (a relative link resolves against its own folder);
/// `file` itself when it is none. A dangling link leads to the file it names. Writers that replace
/// a file by renaming a new one over it write here, so a link stays a link.
std::filesystem::path FollowLinks(std::filesystem::path file);

/// Whether a writer that replaces `file` may do so: nothing is there yet, or a regular file is
/// (symlinks followed). Anything else (a FIFO, a device, a folder) is left alone; `why` then says
/// what is there.
bool MayReplaceFile(const std::filesystem::path& file, std::string& why);

}  // namespace engine
