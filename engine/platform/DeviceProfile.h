#pragma once

#include "engine/platform/Platform.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

/// A screen size in pixels.
struct ScreenResolution {
    int width = 0;
    int height = 0;
};

/// What the boot step's quality rule learns of the device and the settings it picks: names the
/// platform reports, whether the GPU can instance, the screen, and the frame rate, quality level
/// and resolution it asks for. Each platform (the desktop window, a phone) implements it; tests
/// pretend to be a device with a fake one.
class DeviceProfile {
public:
    virtual ~DeviceProfile() = default;

    /// The maker's model name ("iPhone14,2", a desktop's product name); may be empty.
    virtual std::string DeviceModel() const = 0;
    /// The renderer's name as the graphics driver reports it ("Mali-G57", "llvmpipe (...)").
    virtual std::string GraphicsDeviceName() const = 0;
    virtual bool SupportsInstancing() const = 0;
    /// The platform kind; the engine's own unless a platform knows better.
    virtual bool IsAndroid() const { return Platform::IsAndroid(); }
    /// The screen's resolution as it is now, in pixels (not the window's).
    virtual ScreenResolution CurrentResolution() const = 0;

    /// Frames per second the game aims for.
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    /// 0 is the cheapest tier; higher levels cost more per frame.
    virtual void SetQualityLevel(int level) = 0;
    virtual void SetResolution(int width, int height, bool fullScreen) = 0;

    /// The device of this process, or null before the platform installed one. Not owned.
    static DeviceProfile* Current() { return s_Current; }
    static void Install(DeviceProfile* profile) { s_Current = profile; }

private:
    static inline DeviceProfile* s_Current = nullptr;
};

/// Where Linux publishes the machine's product name.
inline constexpr const char* kDmiProductNameFile = "/sys/class/dmi/id/product_name";
/// Longer names are cut here: the file is outside data and a model name needs no more.
inline constexpr std::size_t kMaxProductNameBytes = 256;

/// The machine's product name from `file` (the desktop's model name), without surrounding
/// whitespace; empty when the file cannot be read. Reads at most kMaxProductNameBytes.
std::string ReadProductName(const std::filesystem::path& file = kDmiProductNameFile);

}  // namespace engine
