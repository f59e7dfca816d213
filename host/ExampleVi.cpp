#include "host/ExampleVi.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Utf8.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "host/SendToAndroid.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <utility>

namespace {

using Json = nlohmann::json;

/// The lookup services answer within a few hundred milliseconds; a body above the cap is not one
/// of their answers and is refused by the request itself.
engine::WebRequestOptions LookupOptions() {
    engine::WebRequestOptions options;
    options.maxBodyBytes = ExampleVi::kMaxAnswerBytes;
    return options;
}

/// The wait holds a plain pointer: the routine's frame owns the request. (g++ 12 releases a
/// shared_ptr captured in a co_await temporary once too often.)
engine::WaitUntil LookupDone(const engine::WebRequest* request) {
    return engine::WaitUntil{[request] { return request->IsDone(); }};
}

std::string Endpoint(std::string_view key, std::string_view fallback) {
    return engine::Prefs::GetString(key, std::string(fallback));
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

/// One JSON object within the size cap, or a discarded value.
Json ParseObject(std::string_view text) {
    if (text.size() > ExampleVi::kMaxAnswerBytes) return Json(Json::value_t::discarded);
    Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return Json(Json::value_t::discarded);
    return doc;
}

/// A missing key leaves `out` unset; a key of another type (null included) fails the whole parse,
/// as the records are read field by field with their declared types.
bool ReadString(const Json& doc, const char* key, std::optional<std::string>& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool ReadNumber(const Json& doc, const char* key, std::optional<double>& out) {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_number()) return false;
    out = it->get<double>();
    return true;
}

/// White space as a text trim sees it, the byte-order mark included (libcurl keeps it in a body).
bool IsSpace(char32_t c) {
    return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

/// Bytes `c` takes in UTF-8; `c` is a valid code point (the decoder replaced anything else).
std::size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

void ExampleVi::Awake() {
    _instance = this;
    if (Contains(engine::AppIdentity::Get().identifier, ".vivo")) {
        GetIP0();
        GetIP1();
    }
#ifdef NDEBUG
    // A phone's release build keeps its log to warnings and errors: a failed lookup still shows.
    // A desktop keeps its informative lines: the seed of the run, to replay it, and its timings.
    if (engine::Platform::IsAndroid()) engine::Log::SetDebugEnabled(false);
#endif
    GetScene().GetEngine().Scenes().DontDestroyOnLoad(GetObject());
    // The host's callbacks, addressed to this object by its name.
    if (engine::HostMessages* host = engine::HostMessages::Current()) {
        const std::string& name = GetObject().Name();
        engine::Ref<ExampleVi> self = this;
        m_HostCalls.push_back(host->Register(name, "ADSuccessCallBack", [self](const std::string& s) {
            if (self) self->ADSuccessCallBack(s);
        }));
        m_HostCalls.push_back(host->Register(name, "set233GameEnv", [self](const std::string& s) {
            if (self) self->set233GameEnv(s);
        }));
        m_HostCalls.push_back(host->Register(name, "setOrienTation", [self](const std::string& s) {
            if (self) self->setOrienTation(s);
        }));
        m_HostCalls.push_back(host->Register(name, "showControlRewardedAds", [self](std::int32_t v) {
            if (self) self->showControlRewardedAds(v);
        }));
    }
}

void ExampleVi::OnDestroy() {
    if (_instance == this) _instance = nullptr;
    m_HostCalls.clear();
}

void ExampleVi::ADSuccessCallBack(const std::string& /*str*/) {
    // Taken out before it runs: the action may ask for the next reward (SetADBuy), which then
    // stays pending, and a function object never runs while being replaced.
    std::function<void()> action = std::exchange(buyAction, nullptr);
    if (action) action();
}

void ExampleVi::set233GameEnv(const std::string& /*str*/) { is233Game = true; }

void ExampleVi::setOrienTation(const std::string& str) { engine::ScreenOrientation::Set(OrientationFor(str)); }

void ExampleVi::showControlRewardedAds(int strint) { rewardedIndexAD = strint; }

void ExampleVi::SetADBuy(std::function<void()> action) {
    buyAction = std::move(action);
    SendToAndroid& host = SendToAndroid::Instance();
    host.SendToAndroidWithItemInfo(host.Buy1);
}

void ExampleVi::GetIP0() { StartRoutine(GetIpInfo()); }

void ExampleVi::GetIP1() { StartRoutine(GetIpInfo1()); }

engine::Routine ExampleVi::GetIpInfo() {
    const std::string url = Endpoint(kIpLookupEndpointKey, kDefaultIpLookupEndpoint);
    const std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url, LookupOptions());
    co_await LookupDone(request.get());
    if (!request->Succeeded()) {
        engine::Log::Warning("ExampleVi '{}': IP lookup {}: {}", GetObject().Name(), url, request->Error());
        co_return;
    }
    const std::optional<IpInfo> info = ParseIpInfo(request->Text());
    if (!info || !ShowInfo(*info)) engine::Log::Warning("IP1:Error");
}

engine::Routine ExampleVi::GetIpInfo1() {
    const std::string url = Endpoint(kIpLookupChineseEndpointKey, kDefaultIpLookupChineseEndpoint);
    const std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url, LookupOptions());
    co_await LookupDone(request.get());
    if (!request->Succeeded()) {
        engine::Log::Warning("ExampleVi '{}': IP lookup {}: {}", GetObject().Name(), url, request->Error());
        StartRoutine(GetIpInfoFallback());
        co_return;
    }
    const std::optional<IpInfo1> info = ParseIpInfo1(request->Text());
    if (!info || !ShowInfo1(*info)) StartRoutine(GetIpInfoFallback());
}

engine::Routine ExampleVi::GetIpInfoFallback() {
    const std::string url = Endpoint(kIpLookupTextEndpointKey, kDefaultIpLookupTextEndpoint);
    const std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url, LookupOptions());
    co_await LookupDone(request.get());
    if (!request->Succeeded()) {
        engine::Log::Warning("ExampleVi '{}': IP lookup {}: {}", GetObject().Name(), url, request->Error());
        co_return;
    }
    if (std::optional<std::string> name = FallbackRegionName(request->Text(), BanCityList)) selfcityregionname1 = std::move(*name);
}

bool ExampleVi::ShowInfo(const IpInfo& info) {
    if (!info.regionName) return false;
    constexpr std::array<std::string_view, 3> kMunicipalities = {"Beijing", "Shanghai", "Chongqing"};
    for (std::string_view m : kMunicipalities)
        if (Contains(*info.regionName, m)) {
            selfcityregionname0 = info.regionName;
            return true;
        }
    selfcityregionname0 = info.city;
    return true;
}

bool ExampleVi::ShowInfo1(const IpInfo1& info) {
    if (!info.city) return false;
    constexpr std::array<std::string_view, 4> kMunicipalities = {"北京", "上海", "重庆", "天津"};
    for (std::string_view m : kMunicipalities)
        if (Contains(*info.city, m)) {
            selfcityregionname1 = info.province;
            return true;
        }
    selfcityregionname1 = info.city;
    return true;
}

std::optional<bool> ExampleVi::RegionRestricted() const {
    if (!selfcityregionname0 || !selfcityregionname1) return std::nullopt;
    return Contains(totalcityname, *selfcityregionname0) || Contains(totalcityname, *selfcityregionname1);
}

std::optional<IpInfo> ExampleVi::ParseIpInfo(std::string_view json) {
    const Json doc = ParseObject(json);
    if (doc.is_discarded()) return std::nullopt;
    IpInfo info;
    const bool ok = ReadString(doc, "status", info.status) && ReadString(doc, "country", info.country) &&
                    ReadString(doc, "countryCode", info.countryCode) && ReadString(doc, "region", info.region) &&
                    ReadString(doc, "regionName", info.regionName) && ReadString(doc, "city", info.city) &&
                    ReadString(doc, "zip", info.zip) && ReadNumber(doc, "lat", info.lat) && ReadNumber(doc, "lon", info.lon) &&
                    ReadString(doc, "timezone", info.timezone) && ReadString(doc, "isp", info.isp) &&
                    ReadString(doc, "org", info.org) && ReadString(doc, "query", info.query) && ReadString(doc, "as", info.as);
    if (!ok) return std::nullopt;
    return info;
}

std::optional<IpInfo1> ExampleVi::ParseIpInfo1(std::string_view json) {
    const Json doc = ParseObject(json);
    if (doc.is_discarded()) return std::nullopt;
    IpInfo1 info;
    const bool ok = ReadString(doc, "country", info.country) && ReadString(doc, "short_name", info.short_name) &&
                    ReadString(doc, "province", info.province) && ReadString(doc, "city", info.city) &&
                    ReadString(doc, "area", info.area) && ReadString(doc, "isp", info.isp) && ReadString(doc, "ip", info.ip) &&
                    ReadString(doc, "code", info.code) && ReadString(doc, "desc", info.desc);
    if (!ok) return std::nullopt;
    return info;
}

std::optional<std::string> ExampleVi::FallbackRegionName(std::string_view page, const std::vector<std::string>& banCityList) {
    if (banCityList.empty()) return std::nullopt;
    if (Contains(page, banCityList.front())) return banCityList.front();
    return RegionNameFromPage(page);
}

std::string ExampleVi::RegionNameFromPage(std::string_view page) {
    std::vector<char32_t> text;
    text.reserve(page.size());
    engine::DecodeUtf8(page, text);
    std::size_t first = 0;
    while (first < text.size() && IsSpace(text[first])) ++first;
    std::size_t end = first;
    std::size_t bytes = 0;
    while (end < text.size() && bytes + Utf8Length(text[end]) <= kMaxPageRegionBytes) bytes += Utf8Length(text[end++]);
    while (end > first && IsSpace(text[end - 1])) --end;
    std::string name;
    name.reserve(kMaxPageRegionBytes);
    for (std::size_t i = first; i < end; ++i) engine::AppendUtf8(name, text[i]);
    return name;
}

engine::Orientation ExampleVi::OrientationFor(std::string_view str) {
    return Contains(str, "landscape") ? engine::Orientation::LandscapeLeft : engine::Orientation::Portrait;
}
