#include "host/LoadImageMgr.h"

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"

#include <openssl/evp.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kFileScheme = "file://";

/// The biggest body taken from the web, and so the biggest cache file read back.
std::size_t MaxBodyBytes() { return engine::WebRequestOptions{}.maxBodyBytes; }

bool IsPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

bool IsJpeg(std::span<const std::uint8_t> bytes) { return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff; }

/// A cache file's name: the 32 lowercase hexadecimal digits of an MD5 and ".png".
bool IsCacheFileName(const std::string& name) {
    constexpr std::size_t kDigits = 32;
    if (name.size() != kDigits + 4 || name.compare(kDigits, 4, ".png") != 0) return false;
    return std::all_of(name.begin(), name.begin() + kDigits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// Reads a "file://" URL of the cache, and nothing else: the path (taken as it is, the way the
/// cache writes it) must name a regular cache file right inside the cache folder once links are
/// resolved, so no address can lead the read anywhere else. Bounded like a web body.
bool ReadCacheFile(std::string_view url, const std::filesystem::path& folder, std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::filesystem::path asked = std::filesystem::path(std::string(url.substr(kFileScheme.size()))).lexically_normal();
    std::error_code fileError, folderError;
    const std::filesystem::path file = std::filesystem::weakly_canonical(asked, fileError);
    const std::filesystem::path home = std::filesystem::weakly_canonical(folder, folderError);
    if (fileError || folderError || !asked.is_absolute() || file.parent_path() != home || !IsCacheFileName(file.filename().string())) {
        error = "not a file of the picture cache";
        return false;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("cannot open the cached picture: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        error = "the cached picture is not a regular file";
    } else if (static_cast<std::uintmax_t>(info.st_size) > MaxBodyBytes()) {
        ok = false;
        error = "the cached picture is larger than " + std::to_string(MaxBodyBytes()) + " bytes";
    } else {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

/// Runs `inner` inside the routine that awaits it, resuming it whenever its own wait is over, as
/// the runner would; stopping the outer routine destroys the inner one with it.
class NestedRoutine {
public:
    explicit NestedRoutine(engine::Routine routine) : m_Handle(routine.Release()) {}
    NestedRoutine(const NestedRoutine&) = delete;
    NestedRoutine& operator=(const NestedRoutine&) = delete;
    ~NestedRoutine() {
        if (m_Handle) m_Handle.destroy();
    }
    bool Done() const { return !m_Handle || m_Handle.done(); }
    void Resume() { m_Handle.resume(); }
    const engine::RoutineWait& Wait() const { return m_Handle.promise().wait; }

private:
    engine::Routine::Handle m_Handle;
};

/// Stops a transfer nobody will read any more (its routine was stopped) and lets go of it.
struct RequestRelease {
    std::shared_ptr<engine::WebRequest> request;
    ~RequestRelease() {
        if (request && !request->IsDone()) request->Cancel();
    }
};

}  // namespace

LoadImageMgr& LoadImageMgr::instance() {
    // Never destroyed: textures may outlive the statics, and nothing needs the cache at exit.
    static auto* manager = new LoadImageMgr();
    return *manager;
}

std::string LoadImageMgr::GetMD5(const std::string& msg) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(msg.data(), msg.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 || length != 16)
        throw std::runtime_error("MD5 is not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0f];
    }
    return text;
}

std::string LoadImageMgr::GetLocalPath() {
    const std::filesystem::path folder = engine::Platform::DataDirectory() / "pics";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) engine::Log::Error("Cannot make the picture cache {}: {}", folder.string(), ec.message());
    }
    return folder.string();
}

LoadImageMgr::Texture LoadImageMgr::DecodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() > MaxBodyBytes() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "the picture is larger than " + std::to_string(MaxBodyBytes()) + " bytes";
        return nullptr;
    }
    if (!IsPng(bytes) && !IsJpeg(bytes)) {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header first, so an oversize picture is refused before its pixels are allocated.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = std::string("cannot read the picture: ") + stbi_failure_reason();
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "the picture is " + std::to_string(width) + "x" + std::to_string(height) + ", over " + std::to_string(kMaxSide) + " a side";
        return nullptr;
    }
    // stb gives rows top row first, as engine textures keep them.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) {
        error = std::string("cannot decode the picture: ") + stbi_failure_reason();
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        stbi_image_free(pixels);
        error = "the picture's size changed while decoding";
        return nullptr;
    }
    auto texture = std::make_shared<engine::Texture>(width, height, engine::Texture::Format::RGBA8);
    std::vector<std::uint8_t>& out = texture->MutablePixels();
    std::memcpy(out.data(), pixels, out.size());
    stbi_image_free(pixels);
    texture->MarkChanged();
    return texture;
}

engine::Routine LoadImageMgr::DownloadImage(std::string url, std::function<void(bool, Texture)> downloadEnd) {
    std::string error;
    Texture texture;
    std::vector<std::uint8_t> fromFile;
    RequestRelease held;
    // A "file://" URL is the disk cache, read directly (requests fetch the web only); anything
    // else goes to the web, which refuses whatever is not http or https.
    const bool cacheFile = url.size() >= kFileScheme.size() &&
                           std::equal(kFileScheme.begin(), kFileScheme.end(), url.begin(),
                                      [](char a, char b) { return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b))); });
    if (cacheFile) {
        if (ReadCacheFile(url, GetLocalPath(), fromFile, error)) texture = DecodeImage(fromFile, error);
    } else {
        held.request = engine::WebRequest::Get(url);
        const std::shared_ptr<engine::WebRequest> request = held.request;
        // A plain pointer in the wait: g++ 12 may destroy a co_await's temporary twice, which
        // would drop a shared handle's count under it. `held` keeps the request alive.
        co_await engine::WaitUntil{[raw = request.get()] { return raw->IsDone(); }};
        if (request->Succeeded()) {
            texture = DecodeImage(request->Body(), error);
        } else {
            error = request->Error().empty() ? std::string("the request failed") : request->Error();
        }
    }
    if (!texture && error.empty()) error = "no picture";
    if (error.empty()) {
        downloadEnd(true, std::move(texture));
    } else {
        // The log line comes after the callback, as the caller's own handling may log too.
        try {
            downloadEnd(false, nullptr);
        } catch (...) {
            engine::Log::Warning("{}: {}", error, url);
            throw;
        }
        engine::Log::Warning("{}: {}", error, url);
    }
}

engine::Routine LoadImageMgr::LoadImage(std::string url, std::function<void(Texture)> loadEnd) {
    if (const auto found = imageDic.find(url); found != imageDic.end()) {
        loadEnd(found->second);
        co_return;
    }
    const std::string localPath = GetLocalPath() + "/" + GetMD5(url) + ".png";
    const std::string localUrl = std::string(kFileScheme) + localPath;
    bool loaded = false;
    bool ok = false;
    Texture texture;
    const auto keep = [&ok, &texture](bool success, Texture t) {
        ok = success;
        texture = std::move(t);
    };

    std::error_code ec;
    if (std::filesystem::exists(localPath, ec)) {
        NestedRoutine fromDisk(DownloadImage(localUrl, keep));
        for (fromDisk.Resume(); !fromDisk.Done(); fromDisk.Resume())
            co_await engine::WaitUntil{[&fromDisk] {
                const engine::RoutineWait& wait = fromDisk.Wait();
                return !wait.until || wait.until();
            }};
        if (ok) {
            loaded = true;
            loadEnd(texture);
            imageDic.try_emplace(url, texture);
        } else {
            loaded = false;
        }
    }
    if (!loaded) {
        ok = false;
        texture = nullptr;
        NestedRoutine fromWeb(DownloadImage(url, keep));
        for (fromWeb.Resume(); !fromWeb.Done(); fromWeb.Resume())
            co_await engine::WaitUntil{[&fromWeb] {
                const engine::RoutineWait& wait = fromWeb.Wait();
                return !wait.until || wait.until();
            }};
        if (ok) {
            loaded = true;
            loadEnd(texture);
            imageDic.try_emplace(url, texture);
            Save2LocalPath(url, *texture);
        }
    }
}

void LoadImageMgr::Save2LocalPath(const std::string& url, const engine::Texture& texture) {
    try {
        const int channels = texture.BytesPerPixel();
        const std::size_t expected =
            static_cast<std::size_t>(texture.Width()) * static_cast<std::size_t>(texture.Height()) * static_cast<std::size_t>(channels);
        if (texture.Width() <= 0 || texture.Height() <= 0 || texture.Pixels().size() != expected)
            throw std::runtime_error("the texture holds no picture");
        std::vector<std::uint8_t> png;
        const auto append = [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        };
        if (!stbi_write_png_to_func(append, &png, texture.Width(), texture.Height(), channels, texture.Pixels().data(),
                                    texture.Width() * channels))
            throw std::runtime_error("cannot encode the picture as PNG");

        // A new file renamed over the old one: a crash mid-write never leaves half a picture
        // under the real name. The name is a digest, so the file stays in the folder whatever
        // the address, and a link in its place is replaced, not written through.
        const std::filesystem::path file = std::filesystem::path(GetLocalPath()) / (GetMD5(url) + ".png");
        std::filesystem::path partial = file;
        partial += ".partial";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            if (!out) throw std::system_error(errno, std::generic_category(), "cannot open " + partial.string());
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            out.flush();
            if (!out) {
                const int why = errno;
                out.close();
                std::error_code ignored;
                std::filesystem::remove(partial, ignored);
                throw std::system_error(why, std::generic_category(), "cannot write " + partial.string());
            }
        }
        std::error_code ec;
        std::filesystem::rename(partial, file, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw std::filesystem::filesystem_error("cannot replace the cached picture", partial, file, ec);
        }
    } catch (const std::exception& e) {
        engine::Log::Error("Cannot save the picture of {}: {}", url, e.what());
    }
}
