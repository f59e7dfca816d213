/*
 * Runs a promotion button fed by a downloaded list. Enabling it prepares the GIF player and, 0.6
 * seconds later, fetches the list unless ExampleVi already holds one. The raw text stays in
 * ExampleVi::urlJsonString and is parsed afresh at each showing. A showing sends the frequency
 * value, then hands one entry either to the image loader or to the GIF player, whose ready event
 * starts playback. The entry's url becomes linkValue, which a click opens later. Timed calls go
 * through Invoke, so OnDisable can drop them together.
 */
#include "ui/ClickWebtoButtonNew.h"

#include <optional>

#include "engine/anim/Animator.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "host/ExampleVi.h"
#include "host/LoadImageMgr.h"
#include "host/SendToAndroid.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>
#include <system_error>

namespace {

void OpenWithSdl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) engine::Log::Warning("ClickWebtoButtonNew: cannot open '{}': {}", url, SDL_GetError());
}

ClickWebtoButtonNew::LinkOpener& Browser() {
    // One opener is shared by all buttons; it is returned by reference so that
    // SetBrowserForTesting can replace it in place.
    static ClickWebtoButtonNew::LinkOpener opener = OpenWithSdl;
    return opener;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

/// A draw weight: a whole decimal number (spaces around it allowed); anything else is 0.
int ParseWeight(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // std::from_chars rejects a leading plus, so it is removed here; a minus is accepted, and a
    // negative weight adds no draws.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text: "12" gives 12, while "12a" and "1.5" give 0. Empty text
    // and numbers too large for an int set the error and also give 0.
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

/// Thrown by the unguarded reads of a showing: an entry that lacks the key ends it there.
struct MissingKey {};

// The reference points into `list`, so the list must outlive its use; ShowAdPicFromJson keeps the
// parsed list until it returns.
const std::string& Key(const ClickWebtoButtonNew::List& list, std::size_t index, const char* key) {
    if (index >= list.size()) throw MissingKey{};
    const auto it = list[index].find(key);
    if (it == list[index].end()) throw MissingKey{};
    return it->second;
}

/// The guarded copies: a missing entry or key skips only that copy.
void CopyIfPresent(const ClickWebtoButtonNew::List& list, std::size_t index, const char* key, std::string& to) {
    if (index >= list.size()) return;
    if (const auto it = list[index].find(key); it != list[index].end()) to = it->second;
}

bool IsAnimatedScene(int buildIndex) {
    const engine::Scene* active = engine::SceneManager::Get().ActiveScene();
    return active && active->BuildIndex() == buildIndex;
}

}  // namespace

std::optional<ClickWebtoButtonNew::List> ClickWebtoButtonNew::ParseList(std::string_view text) {
    if (text.size() > kMaxListBytes) return std::nullopt;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line turns into nullopt.
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_array() || doc.size() > kMaxEntries) return std::nullopt;
    List list;
    list.reserve(doc.size());
    for (const auto& item : doc) {
        // One bad entry rejects the whole list instead of being skipped. Showings read settings by
        // position (entries 0 to 3 and the last), so dropping an entry would shift them.
        if (!item.is_object() || item.size() > kMaxKeys) return std::nullopt;
        Entry entry;
        for (const auto& [key, value] : item.items()) {
            if (!value.is_string()) return std::nullopt;
            const auto& s = value.get_ref<const std::string&>();
            if (s.size() > kMaxValueBytes || key.size() > kMaxValueBytes) return std::nullopt;
            entry.emplace(key, s);
        }
        list.push_back(std::move(entry));
    }
    // An empty array is a successful parse with no entries; callers must test for it separately
    // from nullopt.
    return list;
}

std::int32_t ClickWebtoButtonNew::StringHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // The cast to an unsigned byte gives the same hash whether char is signed or not, and the
        // unsigned multiplication below wraps modulo 2^32. Cached GIF names depend on this result,
        // so a change here would orphan existing files.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    // The signed result can be negative, and the minus then appears in the file name: empty text
    // gives -2128831035.
    return static_cast<std::int32_t>(hash);
}

std::optional<std::string> ClickWebtoButtonNew::ListUrlFor(std::string_view identifier) {
    using namespace promo_keys;
    // These are substring tests in order of priority: an identifier containing both
    // ".nearme.gamecenter" and ".mi" gets list 51. The server address comes from the preferences,
    // with the built-in one as the default.
    if (Contains(identifier, ".vivo")) return std::nullopt;
    if (Contains(identifier, ".nearme.gamecenter"))
        return engine::Prefs::GetString(kEndpoint, std::string(kEndpointDefault)) + "/uppic/Home/Index/index/sid/51";
    if (Contains(identifier, ".mi"))
        return engine::Prefs::GetString(kEndpoint, std::string(kEndpointDefault)) + "/uppic/Home/Index/index/sid/52";
    return engine::Prefs::GetString(kEndpointOther, std::string(kEndpointOtherDefault)) + "/uppic/Home/Index/index/sid/122";
}

// An empty opener restores the SDL one, so a test can undo its replacement.
void ClickWebtoButtonNew::SetBrowserForTesting(LinkOpener opener) { Browser() = opener ? std::move(opener) : LinkOpener(OpenWithSdl); }

void ClickWebtoButtonNew::Awake() {
    path = engine::Platform::DataDirectory().string() + "/ImageCache/";
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) engine::Log::Warning("ClickWebtoButtonNew '{}': cannot make '{}': {}", GetObject().Name(), path, error.message());

    if (gifWindow) gifWindow->SetActive(false);
    if (buttonWebImage) {
        button = buttonWebImage->GetObject().GetComponent<engine::Button>();
        // In any other scene buttonAnim stays unset, and OnChangeBtnAnim then just picks a number.
        if (IsAnimatedScene(AnimSceneBuildIndex)) buttonAnim = buttonWebImage->GetObject().GetComponent<engine::Animator>();
    } else {
        engine::Log::Error("ClickWebtoButtonNew '{}': buttonWebImage is not set", GetObject().Name());
    }
    // Nothing can be clicked until LoadPicJob enables the buttons. The OnChangeBtnAnim call that
    // follows therefore returns at once, and the status keeps its initial 0.
    SetButtonsInteractable(false);
    OnChangeBtnAnim();
    Invoke(kRepeatSeconds, [this] { OnChangeBtnAnim(); }, true);
}

void ClickWebtoButtonNew::OnEnable() {
    PicLink.clear();
    Pics.clear();
    Links.clear();
    Pros.clear();
    if (gifWindow && !gifWindow->Children().empty()) gifPlayer = gifWindow->Children().front()->GetComponent<engine::GifPlayer>();
    if (engine::GifPlayer* player = gifPlayer.Get()) {
        player->AutoPlay = true;
        player->ThreadedDecoding = false;
        // Both listeners are added before Init, so an event raised during that call reaches them.
        // Their ids are kept because OnDisable needs them for removal.
        m_ReadyListener = player->OnReady.Add([this] { OnGifLoaded(); });
        m_ErrorListener = player->OnLoadError.Add([this] { OnGifLoadError(); });
        player->Init();
    } else {
        engine::Log::Error("ClickWebtoButtonNew '{}': gifWindow's first child has no GifPlayer", GetObject().Name());
    }
    Invoke(0.6, [this] { DelayShowAds(); });
}

void ClickWebtoButtonNew::OnDisable() {
    // The listeners capture `this`, so they are removed here; OnEnable adds new ones, and without
    // the removal each enabling would add another pair.
    if (engine::GifPlayer* player = gifPlayer.Get()) {
        player->OnReady.Remove(m_ReadyListener);
        player->OnLoadError.Remove(m_ErrorListener);
    }
    CancelTimedCalls();
}

void ClickWebtoButtonNew::Invoke(double seconds, std::function<void()> action, bool repeat) {
    // Handles of finished calls are dropped first, so the vector doesn't grow with every one-shot
    // call.
    std::erase_if(m_TimedCalls, [](const engine::TimerHandle& t) { return !t.IsPending(); });
    m_TimedCalls.push_back(engine::Timers::Delay(seconds, std::move(action), {.realTime = true, .repeat = repeat, .owner = &GetObject()}));
}

void ClickWebtoButtonNew::CancelTimedCalls() {
    for (const engine::TimerHandle& t : m_TimedCalls) t.Cancel();
    m_TimedCalls.clear();
}

std::size_t ClickWebtoButtonNew::PendingTimedCalls() const {
    std::size_t n = 0;
    for (const engine::TimerHandle& t : m_TimedCalls) n += t.IsPending() ? 1 : 0;
    return n;
}

engine::GifPlayer* ClickWebtoButtonNew::GifPlayer() const { return gifPlayer.Get(); }
engine::Button* ClickWebtoButtonNew::PromotionButton() const { return button.Get(); }

void ClickWebtoButtonNew::SetButtonsInteractable(bool interactable) {
    if (button) button->SetInteractable(interactable);
    if (buttonCloseWeb) buttonCloseWeb->SetInteractable(interactable);
}

// A stored text containing "jifen" is taken as an already downloaded list: it is shown once,
// directly, with no new request and no loop.
void ClickWebtoButtonNew::DelayShowAds() {
    ExampleVi* vi = ExampleVi::_instance;
    if (!vi) {
        engine::Log::Error("ClickWebtoButtonNew '{}': no ExampleVi, no promotion", GetObject().Name());
        return;
    }
    if (Contains(vi->urlJsonString, "jifen")) {
        ShowAdPicFromJson();
        return;
    }
    const auto url = ListUrlFor(engine::AppIdentity::Get().identifier);
    if (!url) return;
    DecodeUriData(*url);
}

void ClickWebtoButtonNew::DecodeUriData(const std::string& url) { StartRoutine(GetUriData(url)); }

// The address is taken by value because the routine outlives its caller: DelayShowAds passes a
// local that is gone while the request is still pending.
engine::Routine ClickWebtoButtonNew::GetUriData(std::string url) {
    auto request = engine::WebRequest::Get(url);
    // A named awaiter: g++ 12 destroys a braced temporary awaiter twice at the routine's end.
    engine::WaitUntil done{[request] { return request->IsDone(); }};
    co_await done;
    if (!request->Succeeded()) {
        engine::Log::Warning("ClickWebtoButtonNew: promotion list '{}': {}", url, request->Error());
        co_return;
    }
    // The server starts its body with a byte-order mark, always three bytes.
    const std::string_view body = request->Text();
    // This check keeps substr(3) below within range. A body of exactly three bytes passes and
    // stores an empty text, which ShowAdPicFromJson skips.
    if (body.size() < 3) {
        engine::Log::Warning("ClickWebtoButtonNew: promotion list '{}' has a body of {} bytes", url, body.size());
        co_return;
    }
    // The instance is looked up after the wait, since it may have changed while the request ran.
    ExampleVi* vi = ExampleVi::_instance;
    if (!vi) co_return;
    vi->urlJsonString = std::string(body.substr(3));
    ShowAdLoop();
}

void ClickWebtoButtonNew::ShowAdLoop() {
    // Cancelling first keeps a second call from running two loops side by side. It also ends the
    // animation repeat started in Awake; from then on LoadPicJob changes the animation with each
    // picture. Showings fall about 1, 31 and 61 seconds after this call.
    CancelTimedCalls();
    Invoke(1.0, [this] {
        ShowAdPicFromJson();
        Invoke(kRepeatSeconds, [this] { ShowAdPicFromJson(); }, true);
    });
}

bool ClickWebtoButtonNew::setAdsFrequency() {
    // The caller must have checked that ExampleVi exists; the pointer is dereferenced without a
    // test.
    const ExampleVi& vi = *ExampleVi::_instance;
    const std::string& type = vi.adCounttype;
    int n = 20;
    // "6" is tested before the region, so it gives 180 even when the region name is unset.
    // Otherwise a restricted region gives 180, and in a free one the highest digit found wins:
    // "12" gives 40. A type with none of these digits keeps 20.
    if (Contains(type, "6")) {
        n = 180;
    } else {
        const std::optional<bool> restricted = vi.RegionRestricted();
        if (!restricted) return false;
        if (*restricted) n = 180;
        else if (Contains(type, "5")) n = 120;
        else if (Contains(type, "4")) n = 80;
        else if (Contains(type, "3")) n = 60;
        else if (Contains(type, "2")) n = 40;
        else if (Contains(type, "1")) n = 30;
        else if (Contains(type, "0")) n = 15;
    }
    SendToAndroid::Instance().SendToAndroidWithStatisticInfo(n, n);
    return true;
}

void ClickWebtoButtonNew::ShowAdPicFromJson() {
    ExampleVi* vi = ExampleVi::_instance;
    if (!vi || vi->urlJsonString.empty()) return;
    const std::optional<List> parsed = ParseList(vi->urlJsonString);
    if (!parsed || parsed->empty()) {
        if (!parsed) engine::Log::Warning("ClickWebtoButtonNew: the promotion list is not a list of string maps");
        return;
    }
    const List& list = *parsed;
    try {
        std::vector<int> draws;
        for (std::size_t i = 0; i < list.size() && draws.size() < kMaxDraws; ++i) {
            const int k = ParseWeight(Key(list, i, "jifen"));
            // Each entry index is repeated by its weight, so weights 2, 0, 3 give {0, 0, 2, 2, 2}
            // and entry 2 is drawn three times in five. The cap favours early entries: weights 8,
            // 5, 1 give eight 0s and two 1s, and entry 2 can't be drawn.
            for (int j = 0; j < k && draws.size() < kMaxDraws; ++j) draws.push_back(static_cast<int>(i));
        }
        m_LastDrawList = draws;

        CopyIfPresent(list, 3, "desc", vi->totalcityname);
        // This copy must come before setAdsFrequency, which reads adCounttype.
        CopyIfPresent(list, 0, "type", vi->adCounttype);
        CopyIfPresent(list, 1, "name", vi->name1);
        if (!setAdsFrequency()) return;
        CopyIfPresent(list, 2, "type", vi->AdsPercentStr);

        // The last entry carries the on/off switch in its "type". The region is asked only if the
        // switch is on.
        const bool switchOn = Contains(Key(list, list.size() - 1, "type"), "true");
        auto restricted = [vi] {
            const std::optional<bool> r = vi->RegionRestricted();
            if (!r) throw MissingKey{};  // an unset region name cannot be tested: the showing ends
            return *r;
        };
        if (switchOn && !restricted()) {
            // With no positive weight the showing ends here, before the notice, even when
            // GamePanelCount is 1 and the draw would not decide the entry.
            if (draws.empty()) return;
            const int drawn = draws[engine::Random::Index(draws.size())];
            const std::size_t chosen = GamePanelCount == 1 ? list.size() - 1 : static_cast<std::size_t>(drawn);
            const std::string& desc = Key(list, chosen, "desc");
            if (Contains(desc, ".gif")) OnGetTitleSuccess_gif(desc);
            else LoadPicJob(desc);
            linkValue = Key(list, chosen, "url");
        }
        const std::string& name = Key(list, 0, "name");
        // The leading 'T' marks a notice and is cut off: "TSale" shows "Sale". The switch doesn't
        // matter here, but the region must still be free.
        if (!name.empty() && name.front() == 'T' && NoticeText && !restricted()) NoticeText->SetText(std::string_view(name).substr(1));
    } catch (const MissingKey&) {
        // Ends this showing; the next one tries again with the same list.
    }
}

void ClickWebtoButtonNew::LoadPicJob(const std::string& value) {
    LoadImage(buttonWebImage, value);
    // The buttons must be enabled before OnChangeBtnAnim, which does nothing while the promotion
    // button is not interactable. The picture itself may arrive later.
    SetButtonsInteractable(true);
    OnChangeBtnAnim();
    if (gifWindow) gifWindow->SetActive(false);
}

void ClickWebtoButtonNew::LoadImage(engine::Ref<engine::Image> image, const std::string& url) {
    // The callback holds a Ref instead of a pointer and resolves it when the texture arrives,
    // because the image may be gone by then.
    StartRoutine(LoadTeture(url, [image](std::shared_ptr<engine::Texture> texture) {
        engine::Image* target = image.Get();
        if (!target || !texture) return;
        const PromoSprite sprite = GetSprite(std::move(texture));
        const glm::vec2 size{static_cast<float>(sprite.texture->Width()), static_cast<float>(sprite.texture->Height())};
        target->SetTexture(sprite.texture);
        // Dividing texels by the texture size gives fractions: for 256 by 128, the corner (256,
        // 128) becomes (1, 1), the whole picture.
        target->SetUvRect({sprite.rect.min / size, sprite.rect.max / size});
    }));
}

engine::Routine ClickWebtoButtonNew::LoadTeture(std::string url, std::function<void(std::shared_ptr<engine::Texture>)> callback) {
    return LoadImageMgr::instance().LoadImage(std::move(url), std::move(callback));
}

PromoSprite ClickWebtoButtonNew::GetSprite(std::shared_ptr<engine::Texture> texture) {
    // The size is read before the texture is moved into the result; a null texture gives an empty
    // rectangle.
    const glm::vec2 size = texture ? glm::vec2{static_cast<float>(texture->Width()), static_cast<float>(texture->Height())} : glm::vec2{0.0f};
    return {std::move(texture), {{0.0f, 0.0f}, size}, {0.0f, 0.0f}};
}

void ClickWebtoButtonNew::OnGetTitleSuccess_gif(const std::string& msg) {
    pictureValue = msg;
    // The cache name is the hash of the address, so the same address leads to the same file.
    // desPath keeps this plain path when the file is absent, and the GIF is then loaded from `msg`
    // itself.
    desPath = path + std::to_string(StringHash(msg)) + ".gif";
    std::error_code error;
    if (std::filesystem::is_regular_file(desPath, error)) {
        // `path` is absolute, so this reads "file:///...".
        desPath = "file://" + desPath;
        getGifString(desPath);
    } else {
        getGifString(msg);
    }
}

void ClickWebtoButtonNew::getGifString(const std::string& url) {
    if (gifWindow) gifWindow->SetActive(true);
    // While a GIF is shown the promotion button is not interactable, which also stops its
    // animation changes until LoadPicJob enables it again.
    if (button) button->SetInteractable(false);
    if (engine::GifPlayer* player = gifPlayer.Get()) {
        player->FileName = url;
        // Play is not called here: OnGifLoaded does that once the player reports that it is ready.
        player->Init();
    }
}

void ClickWebtoButtonNew::OnGifLoaded() {
    if (engine::GifPlayer* player = gifPlayer.Get()) player->Play();
}

void ClickWebtoButtonNew::OnGifLoadError() { engine::Log::Warning("Error Loading GIF"); }

void ClickWebtoButtonNew::OnChangeBtnAnim() {
    if (!button || !button->Interactable()) return;
    m_AnimationStatus = engine::Random::Range(0, 3);
    // The scene is checked again because the active one may have changed since Awake looked up the
    // animator.
    if (buttonAnim && IsAnimatedScene(AnimSceneBuildIndex)) buttonAnim->SetInteger("AnimStatus", m_AnimationStatus);
}

void ClickWebtoButtonNew::OpenLinkUrl() {
    if (Contains(linkValue, "//details")) {
        openAPPinMarket(linkValue);
        return;
    }
    if (!engine::WebRequest::IsWebAddress(linkValue)) {
        engine::Log::Warning("ClickWebtoButtonNew: refused to open '{}': not an http or https link", linkValue);
        return;
    }
    Browser()(linkValue);
}

void ClickWebtoButtonNew::openAPPinMarket(const std::string& appid) {
    // The store's view intent needs the phone's activity; no bridge to it exists on this platform.
    static bool logged = false;
    // The flag is shared by all buttons, so only the first link of the run is logged.
    if (!logged) engine::Log::Warning("ClickWebtoButtonNew: no app store on this platform; '{}' not opened", appid);
    logged = true;
}

std::string ClickWebtoButtonNew::GetPackageName() { return {}; }

void ClickWebtoButtonNew::CloseButton() {
    // Each object is hidden separately and skipped when unset; the timed calls are not cancelled
    // here.
    if (buttonCloseWeb) buttonCloseWeb->GetObject().SetActive(false);
    if (buttonWebImage) buttonWebImage->GetObject().SetActive(false);
    if (gifWindow) gifWindow->SetActive(false);
}
