#pragma once

#include "engine/core/Routine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

namespace engine {
class Texture;
}

/// Pictures by web address, kept in memory for the process and on disk as PNG under the data
/// folder's "pics", named by the MD5 of the address, so a picture seen once shows again without
/// the network, after a restart too. Main thread only; one instance for the process.
class LoadImageMgr {
public:
    using Texture = std::shared_ptr<engine::Texture>;

    /// Widest and tallest picture decoded, in pixels: a promotion button needs far less, and a
    /// bigger one would only cost memory (4096 x 4096 RGBA is 64 MiB already).
    static constexpr int kMaxSide = 4096;

    static LoadImageMgr& instance();

    /// Calls `loadEnd` once with the picture when it is available (from memory at once, else from
    /// the disk cache, else from the web, which then fills the caches), never when it is not.
    /// Start the returned routine on a component's routine runner.
    engine::Routine LoadImage(std::string url, std::function<void(Texture)> loadEnd);
    /// Fetches `url` (an http or https address, or a "file://" URL of a cache file) and decodes it
    /// (PNG or JPEG); calls `downloadEnd` exactly once: true and the texture, or false and null.
    engine::Routine DownloadImage(std::string url, std::function<void(bool, Texture)> downloadEnd);
    /// Lower-case hexadecimal MD5 of the UTF-8 bytes of `msg` (32 digits).
    static std::string GetMD5(const std::string& msg);
    /// Writes `texture` as PNG to the cache file of `url`, replacing an earlier one; failures are
    /// logged.
    void Save2LocalPath(const std::string& url, const engine::Texture& texture);
    /// The cache folder, created when missing.
    std::string GetLocalPath();

    /// Decodes a PNG or JPEG body into an RGBA8 texture, top row first; null with `error` set for
    /// anything else, a body over the web request's cap, or a picture over kMaxSide either way.
    static Texture DecodeImage(std::span<const std::uint8_t> bytes, std::string& error);

    /// The memory cache (tests).
    const std::map<std::string, Texture>& Cached() const { return imageDic; }
    /// Forgets the memory cache as a new run of the game would (tests).
    void ClearMemoryCacheForTesting() { imageDic.clear(); }

private:
    std::map<std::string, Texture> imageDic;
};
