#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>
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
    static inline ExampleVi* _instance = nullptr;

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

    void ShowInfo(const IpInfo& info);
    void ShowInfo1(const IpInfo1& info);
    /// Whether totalcityname contains either region name; nullopt when a name is unset (then it
    /// cannot be tested).
    std::optional<bool> RegionRestricted() const;

    /// Parsers of the lookup answers: nullopt for anything that is not one JSON object of strings
    /// (numbers for lat and lon) within the size cap.
    static std::optional<IpInfo> ParseIpInfo(std::string_view json);
    static std::optional<IpInfo1> ParseIpInfo1(std::string_view json);

protected:
    void Awake() override;
    void OnDestroy() override;
};
