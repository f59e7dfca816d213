#pragma once

#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/GameMode.h"
#include "game/RunRecords.h"

namespace testing_support {

/// Keeps the game's process-wide state (the mode, the run flag, the cached sensitivity) and puts
/// it back when it goes, and clears a kind asked for the first night, a pending run seed, a test's
/// clock and play time not yet stored: a member of a game fixture,
/// so a test that plays hard mode, or fails halfway, leaves the next test a fresh process as far
/// as the game can tell.
class GameStateGuard {
public:
    GameStateGuard() : m_Mode(GameData::GameMode), m_InGame(GameData::InGame) {}
    ~GameStateGuard() {
        GameData::GameMode = m_Mode;
        GameData::InGame = m_InGame;
        GameData::ResetCacheForTesting();
        GameManager::FirstNightKind.reset();
        RunRecords::ResetForTesting();
    }
    GameStateGuard(const GameStateGuard&) = delete;
    GameStateGuard& operator=(const GameStateGuard&) = delete;

private:
    GameMode m_Mode;
    bool m_InGame;
};

}  // namespace testing_support
