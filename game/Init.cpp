/*
 * Sorts the device into a high, middle or low tier by parts of its model and graphics names, sets
 * frame rate, quality level and resolution to suit, then loads the main menu. Start runs
 * InitQuality when runQuality is set, and InitQuality ends in setDesignContentScale with the
 * design size of the chosen tier. Without a device profile both leave the settings alone and the
 * menu is still loaded.
 */
#include "game/Init.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DeviceProfile.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace {

constexpr int kTargetFrameRate = 60;

constexpr int kHighQuality = 2;
constexpr int kMiddleQuality = 1;
constexpr int kLowQuality = 0;
constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 720;
/// The cheap tier draws fewer pixels at the same 16:9 shape.
constexpr int kLowDesignWidth = 1024;
constexpr int kLowDesignHeight = 576;

// Device names are matched as case-sensitive substrings, as the platforms report them.
constexpr std::array<std::string_view, 8> kHighEndModels = {"iPhone15", "iPhone14", "iPhone13", "iPhone12",
                                                            "iPhone11", "iPhone10", "iPad7",    "iPad8"};
constexpr std::array<std::string_view, 2> kOldModels = {"iPhone5", "iPhone4"};
constexpr std::array<std::string_view, 10> kHighEndAdreno = {"750", "740", "730", "680", "660",
                                                             "650", "640", "630", "540", "530"};
constexpr std::array<std::string_view, 18> kOldAdreno = {"618", "615", "612", "610", "506", "505",
                                                         "504", "405", "320", "308", "306", "305",
                                                         "304", "302", "205", "225", "203", "200"};
constexpr std::array<std::string_view, 4> kHighEndMali = {"G610", "G710", "G78", "G77"};
// "G71" is also a part of "G710" in the list above, so the high-end list has to be tested first:
// "Mali-G710" matches both and belongs to the high tier.
constexpr std::array<std::string_view, 8> kMidEndMali = {"G76", "G75", "G74", "G73", "G72", "G71", "G68", "G57"};

bool Contains(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// An empty device name matches none of the lists, so it raises no flag by itself.
template <std::size_t N>
bool ContainsAny(std::string_view name, const std::array<std::string_view, N>& parts) {
    for (std::string_view part : parts)
        if (Contains(name, part)) return true;
    return false;
}

}  // namespace

void Init::Start() {
    if (runQuality) InitQuality();
    engine::SceneManager::Get().LoadSceneAsync("MainMenu");
}

engine::DeviceProfile* Init::Profile() {
    engine::DeviceProfile* profile = engine::DeviceProfile::Current();
    // The flag limits the warning to one for each Init object, however often Profile is called.
    if (!profile && !m_ReportedNoProfile) {
        m_ReportedNoProfile = true;
        engine::Log::Warning("Init '{}': no device profile installed; quality and resolution left as they are",
                             GetObject().Name());
    }
    return profile;
}

void Init::InitQuality() {
    engine::DeviceProfile* profile = Profile();
    if (!profile) return;
    profile->SetTargetFrameRate(kTargetFrameRate);

    const std::string model = profile->DeviceModel();
    const std::string graphics = profile->GraphicsDeviceName();
    const bool instancing = profile->SupportsInstancing();

    // The flags are only raised in this method, not lowered, and several can be raised together;
    // the order of the tests at the end settles which one counts.
    if (ContainsAny(model, kHighEndModels)) HighEndModels = true;
    // Missing instancing alone is enough to raise this flag, whatever the model is.
    if (ContainsAny(model, kOldModels) || !instancing) isOldAndCheapDevice = true;

    if (Contains(graphics, "Adreno")) {
        if (ContainsAny(graphics, kHighEndAdreno)) HighEndModels = true;
        if (ContainsAny(graphics, kOldAdreno) || !instancing) isOldAndCheapDevice = true;
    }
    if (Contains(graphics, "Mali")) {
        if (ContainsAny(graphics, kHighEndMali))
            HighEndModels = true;
        else if (ContainsAny(graphics, kMidEndMali))
            MidEndModels = true;
        else
            isOldAndCheapDevice = true;
    }
    if (profile->IsAndroid() && Contains(graphics, "PowerVR")) isOldAndCheapDevice = true;
    const bool xclipse = Contains(graphics, "Xclipse");
    if (xclipse) HighEndModels = true;

    // Middle-end Mali keeps the middle tier: the flag records what was found, the tier needs none.
    if (xclipse || HighEndModels) {
        // High is tested before low: a model from the high-end list without instancing has both
        // flags and still gets this tier.
        profile->SetQualityLevel(kHighQuality);
        setDesignContentScale(kDesignWidth, kDesignHeight);
    } else if (isOldAndCheapDevice) {
        profile->SetQualityLevel(kLowQuality);
        setDesignContentScale(kLowDesignWidth, kLowDesignHeight);
    } else {
        profile->SetQualityLevel(kMiddleQuality);
        setDesignContentScale(kDesignWidth, kDesignHeight);
    }
}

// Fits the design size to the screen's shape and keeps it in scaleWidth and scaleHeight. If either
// is already non-zero, the calculation is skipped and the arguments have no effect. On a 2000x1000
// screen the aspect is 2, so 1280x720 becomes 1440x720; on 1600x1280 it is 1.25 and the height
// grows instead, giving 1280x1024.
void Init::setDesignContentScale(int _designWidth, int _designHeight) {
    engine::DeviceProfile* profile = Profile();
    if (!profile) return;
    if (scaleWidth == 0 && scaleHeight == 0) {
        const engine::ScreenResolution screen = profile->CurrentResolution();
        // Rules out a division by zero in the aspect ratios below.
        if (screen.width <= 0 || screen.height <= 0 || _designHeight <= 0) {
            engine::Log::Warning("Init '{}': screen {}x{} or design {}x{} has no size; resolution left as it is",
                                 GetObject().Name(), screen.width, screen.height, _designWidth, _designHeight);
            return;
        }
        // Single precision, kept on purpose: on some screens the floors below land a pixel under
        // the exact ratio (2460x1080 gives 1639, not 1640).
        const float designAspect = static_cast<float>(_designWidth) / static_cast<float>(_designHeight);
        const float screenAspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
        // Stretch the design to the screen's shape along the axis the screen has more of.
        if (designAspect < screenAspect)
            _designWidth = static_cast<int>(std::floor(screenAspect * static_cast<float>(_designHeight)));
        else if (designAspect > screenAspect)
            _designHeight = static_cast<int>(std::floor(static_cast<float>(_designWidth) / screenAspect));
        // Only ever lowers the resolution: a screen no wider than the design keeps its own.
        if (static_cast<float>(_designWidth) / static_cast<float>(screen.width) < 1.0f) {
            scaleWidth = _designWidth;
            scaleHeight = _designHeight;
        }
    }
    if (scaleWidth == 0 && scaleHeight != 0) return;
    // Both values are still zero when the screen is no wider than the design, as with 1280x720 on
    // a 1280x720 screen, where the ratio is exactly 1; the resolution is then left alone.
    if (scaleWidth >= 1 && scaleHeight >= 1) {
        scaleWidth += scaleWidth % 2 == 1 ? -1 : 1;
        profile->SetResolution(scaleWidth, scaleHeight, true);
    }
}
