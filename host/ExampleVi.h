#pragma once

#include "engine/core/Component.h"
#include "engine/platform/HostMessages.h"
#include "engine/core/Routine.h"
#include "engine/platform/ScreenOrientation.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What the first lookup service answers (English names); a key missing from the answer leaves
/// its field unset.
struct IpInfo {
    std::optional<std::string> status, country, countryCode, region, regionName, city, zip;
    std::optional<double> lat, lon;
    std::optional<std::string> timezone, isp, org, query, as;
};

/// What the second lookup service answers (Chinese names).
struct IpInfo1 {
    std::optional<std::string> country, short_name, province, city, area, isp, ip, code, desc;
};

/// The advertising control: the receiver of the host's callbacks, the pending reward action, the
/// remote advertising settings the cross-promotion writes into it, and (in the vivo build) the
/// player's region looked up from the public IP address. Kept across scene loads.
class ExampleVi : public engine::Component {
public:
    /// The newest live instance; cleared when that one is destroyed. Valid for the current call only.
    static inline ExampleVi* _instance = nullptr;

    /// Preference keys of the three lookup services' addresses (tests point them at a local server).
    static constexpr std::string_view kIpLookupEndpointKey = "Endpoint.IpLookup";
    static constexpr std::string_view kIpLookupChineseEndpointKey = "Endpoint.IpLookupChinese";
    static constexpr std::string_view kIpLookupTextEndpointKey = "Endpoint.IpLookupText";
    /// Answers one JSON object of the IpInfo keys, English place names.
    static constexpr std::string_view kDefaultIpLookupEndpoint = "http://ip-api.com/json/?lang=en";
    /// Answers one JSON object of the IpInfo1 keys, Chinese place names.
    static constexpr std::string_view kDefaultIpLookupChineseEndpoint = "https://ip.useragentinfo.com/json";
    /// Answers a short plain-text line naming the address's place.
    static constexpr std::string_view kDefaultIpLookupTextEndpoint = "https://myip.ipip.net";

    /// The lookup answers are a few hundred bytes; anything above this is not one of them.
    static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
    /// The most of the text page kept as a region name, in bytes of UTF-8.
    static constexpr std::size_t kMaxPageRegionBytes = 256;

    int MenuAdsCount = 0;
    std::string AdsPercentStr = "single";
    std::string adsType = "ocean";
    std::string name1 = "test1";
    int AdsPercentInt = 50;
    int rewardedIndexAD = 16;
    std::string urlJsonString = "xdsd";
    std::string totalcityname = "BeijingXiamenChengdu";
    /// Unset when a lookup answer lacked the field its picker took (see RegionRestricted).
    std::optional<std::string> selfcityregionname0 = "xxx";
    std::optional<std::string> selfcityregionname1 = "xxx";
    std::vector<std::string> BanCityList = {"北京", "厦门", "成都"};
    std::string adCounttype = "6";
    int time_interval = 15;
    bool is233Game = true;
    std::function<void()> buyAction;

    // The host's callbacks, by name.
    void ADSuccessCallBack(const std::string& str);
    void set233GameEnv(const std::string& str);
    void setOrienTation(const std::string& str);
    void showControlRewardedAds(int strint);

    /// Keeps `action` as the pending reward and asks the host for a rewarded advertisement.
    void SetADBuy(std::function<void()> action);
    void GetIP0();
    void GetIP1();
    int getScreenOrientationConfig() const { return 1; }

    // Advertisements are loaded and shown by the host; these stay for the host's interface.
    void LoadRewardAd() {}
    void LoadFullScreenVideoAd() {}
    void LoadExpressBannerAd() {}
    void LoadExpressInterstitialAd() {}
    void LoadExpressFullScreenVideoAd() {}
    void LoadExpressRewardAd() {}

    /// The three lookups, one attempt each; run on this component (GetIP0, GetIP1).
    engine::Routine GetIpInfo();
    engine::Routine GetIpInfo1();
    engine::Routine GetIpInfoFallback();

    /// Pick the region name out of an answer. False (nothing changed) when the field the picker
    /// tests is missing.
    bool ShowInfo(const IpInfo& info);
    bool ShowInfo1(const IpInfo1& info);
    /// Whether totalcityname contains either region name; nullopt when a name is unset (then it
    /// cannot be tested).
    std::optional<bool> RegionRestricted() const;

    /// Parsers of the lookup answers: nullopt for anything that is not one JSON object of strings
    /// (numbers for lat and lon) within the size cap.
    static std::optional<IpInfo> ParseIpInfo(std::string_view json);
    static std::optional<IpInfo1> ParseIpInfo1(std::string_view json);
    /// What the text page sets selfcityregionname1 to: the first entry of `banCityList` when the
    /// page names it, else the page as a region name (RegionNameFromPage); nullopt with an empty
    /// list (nothing is set).
    static std::optional<std::string> FallbackRegionName(std::string_view page, const std::vector<std::string>& banCityList);
    /// The page trimmed of white space at both ends, invalid UTF-8 replaced by U+FFFD and cut to at
    /// most kMaxPageRegionBytes on a character boundary: outside text, never stored whole.
    static std::string RegionNameFromPage(std::string_view page);
    /// "landscape" (case-sensitive) anywhere in the host's text turns to landscape-left.
    static engine::Orientation OrientationFor(std::string_view str);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    /// The host's four callbacks, registered under this object's name while it lives.
    std::vector<engine::HostMessages::Registration> m_HostCalls;
    // Listed by the scene's data, read by nothing.
    int adscountint = 0;
    float Timer = 8.0f;
    bool CanShowVideo = true;
};
