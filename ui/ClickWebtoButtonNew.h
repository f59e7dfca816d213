#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Timers.h"
#include "engine/ui/UiRect.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class Button;
class GifPlayer;
class Image;
class Object;
class Text;
class Texture;
}  // namespace engine

/// The preference keys of the promotion servers (web addresses without a path).
namespace promo_keys {
/// The store builds' server (lists 51 and 52).
inline constexpr std::string_view kEndpoint = "Endpoint.Promotion";
inline constexpr std::string_view kEndpointDefault = "https://promo.night-checkpoint.net";
/// Every other build's server (list 122).
inline constexpr std::string_view kEndpointOther = "Endpoint.PromotionOther";
inline constexpr std::string_view kEndpointOtherDefault = "https://apps.night-checkpoint.net";
}  // namespace promo_keys

/// A picture cut from a texture: `rect` in texels, `pivot` as a fraction of it.
struct PromoSprite {
    std::shared_ptr<engine::Texture> texture;
    engine::UiRect rect;
    glm::vec2 pivot{0.0f};
};

/// The cross-promotion button: shows a picture or an animated GIF from the list a promotion
/// server publishes, with the link the player may open, and copies the remote advertising
/// settings of the same list into ExampleVi, sending the resulting frequency value to the host
/// with every showing. ExampleVi must exist before this component is enabled.
///
/// The scene sets the references before the object first becomes active (Awake reads them).
class ClickWebtoButtonNew : public engine::Component {
public:
    /// One list entry: key to text.
    using Entry = std::map<std::string, std::string>;
    using List = std::vector<Entry>;

    /// Bounds of the list the parser accepts: a longer text, more entries, more keys in an entry
    /// or a longer value fails the parse.
    static constexpr std::size_t kMaxListBytes = std::size_t{256} << 10;
    static constexpr std::size_t kMaxEntries = 256;
    static constexpr std::size_t kMaxKeys = 32;
    static constexpr std::size_t kMaxValueBytes = 8 << 10;
    /// The draw list holds at most this many entry indexes.
    static constexpr std::size_t kMaxDraws = 10;
    /// Seconds between two showings, and between two button animation changes.
    static constexpr double kRepeatSeconds = 30.0;

    std::string linkValue;
    std::string pictureValue;
    engine::Ref<engine::Button> buttonCloseWeb;
    engine::Ref<engine::Image> buttonWebImage;
    engine::Ref<engine::Object> gifWindow;
    /// GIF cache folder: the data directory followed by "/ImageCache/"; set when created.
    std::string path;
    /// When 1, the last list entry is always the one shown.
    int GamePanelCount = 0;
    engine::Ref<engine::Text> NoticeText;
    /// Not used by the code.
    engine::Ref<engine::Text> MsgText;
    std::string PicLinkStr;
    /// Build index of the scene the button animates in (its animator is looked up only there).
    int AnimSceneBuildIndex = 0;

    /// One JSON array of objects whose values are all strings, within the bounds above; nullopt
    /// for anything else.
    static std::optional<List> ParseList(std::string_view text);
    /// Stable 32-bit FNV-1a hash of the UTF-8 bytes of `text`, as a signed number.
    static std::int32_t StringHash(std::string_view text);
    /// Web address of the promotion list for an application identifier; nullopt for the vivo
    /// build, which has no promotion.
    static std::optional<std::string> ListUrlFor(std::string_view identifier);

    /// How links that are not app-store links are opened: SDL_OpenURL unless a test replaces it.
    /// Only http and https links ever reach it.
    using LinkOpener = std::function<void(const std::string&)>;
    static void SetBrowserForTesting(LinkOpener opener);

    // Bound in the scene: the promotion's click and the close button's.
    void OpenLinkUrl();
    void CloseButton();

    /// Opens an app-store link through the phone's host; the desktop has no bridge for it, so
    /// there it is logged (once) and nothing opens.
    void openAPPinMarket(const std::string& appid);
    /// The host app's package name; "" where there is no bridge to ask.
    static std::string GetPackageName();

    void DelayShowAds();
    void DecodeUriData(const std::string& url);
    void ShowAdLoop();
    /// One showing: builds the draw list from the weights, copies the remote settings into
    /// ExampleVi, sends the frequency value, then (switch on, region free) shows a drawn entry and
    /// sets the notice. A missing key in an unguarded step ends the showing there.
    void ShowAdPicFromJson();
    /// Sends the frequency value for ExampleVi's adCounttype; false when the region rule could
    /// not be applied (a region name unset), which ends the showing.
    bool setAdsFrequency();
    void LoadPicJob(const std::string& value);
    void LoadImage(engine::Ref<engine::Image> image, const std::string& url);
    static PromoSprite GetSprite(std::shared_ptr<engine::Texture> texture);
    void OnGetTitleSuccess_gif(const std::string& msg);
    void OnGetTitleSuccess_link(const std::string& msg) { linkValue = msg; }
    void getGifString(const std::string& url);
    void OnGifLoaded();
    void OnGifLoadError();
    void OnChangeBtnAnim();

    int AnimationStatus() const { return m_AnimationStatus; }
    const std::string& DesPath() const { return desPath; }
    engine::GifPlayer* GifPlayer() const;
    engine::Button* PromotionButton() const;
    /// The indexes the last showing drew from (tests).
    const std::vector<int>& LastDrawList() const { return m_LastDrawList; }
    /// Timed calls of this component still waiting.
    std::size_t PendingTimedCalls() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine GetUriData(std::string url);
    engine::Routine LoadTeture(std::string url, std::function<void(std::shared_ptr<engine::Texture>)> callback);
    /// A timed call that CancelTimedCalls drops; on real time, so a paused game still rotates.
    void Invoke(double seconds, std::function<void()> action, bool repeat = false);
    void CancelTimedCalls();
    void SetButtonsInteractable(bool interactable);

    engine::Ref<engine::GifPlayer> gifPlayer;
    int m_AnimationStatus = 0;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Animator> buttonAnim;
    std::string desPath;
    int PicsNum = -1;
    std::vector<std::string> PicLink, Pics, Links;
    std::vector<int> Pros;

    std::vector<engine::TimerHandle> m_TimedCalls;
    int m_ReadyListener = 0;
    int m_ErrorListener = 0;
    std::vector<int> m_LastDrawList;
};
