#pragma once

#include <cstdint>

/// The game's side of the host channel: the table of item codes and the two sends. One instance
/// for the whole process, made on first use; the codes never change.
class SendToAndroid {
public:
    static SendToAndroid& Instance();

    std::int32_t MenuScene = 0;
    std::int32_t OptionScene = 1;
    std::int32_t ShopScene = 2;
    std::int32_t UpgradeScene = 3;
    std::int32_t SelectLevelScene = 4;
    std::int32_t GameScene = 5;
    std::int32_t PauseScene = 6;
    std::int32_t MissionFailScene = 7;
    std::int32_t MissionCompleteScene = 8;
    std::int32_t BattleModeBtn = 9;
    std::int32_t MissionModeBtn = 10;
    std::int32_t ParchuteView = 11;
    std::int32_t PauseBtn = 12;
    std::int32_t ResumeBtn = 13;
    std::int32_t BackBtn = 14;
    std::int32_t RestartBtn = 15;
    std::int32_t Buy1 = 16;
    std::int32_t Buy2 = 17;
    std::int32_t Buy3 = 18;
    std::int32_t Buy4 = 19;
    std::int32_t Buy5 = 20;
    std::int32_t Buy6 = 21;
    std::int32_t Buy7 = 22;
    std::int32_t ExitBtn = 23;
    std::int32_t PauseMoreBtn = 24;
    std::int32_t RemoveAds = 25;
    std::int32_t Char20 = 30;
    std::int32_t Char21 = 31;
    std::int32_t Char22 = 32;
    std::int32_t Char23 = 33;
    std::int32_t Char24 = 34;
    std::int32_t Restorebtn = 51;

    /// Logs "Call Android : <item>" everywhere; on Android also hands the code to the host.
    void SendToAndroidWithItemInfo(std::int32_t item);
    /// Android only: hands the two values to the host's statistic entry point.
    void SendToAndroidWithStatisticInfo(std::int32_t kill, std::int32_t headshoots);
    /// Android only, no log line: the menu's literal codes (back key 23, privacy 52, more games 53).
    static void SendLiteralItem(std::int32_t item);

private:
    SendToAndroid() = default;
};
