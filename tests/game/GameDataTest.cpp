/*
 * Exercises the static GameData settings and helpers against a preference store, a mixer, a phrase
 * table and simulated input. Settings go through engine::Prefs, and tests write that store
 * directly to tell a cached value (sensitivity) from one read afresh (volumes, render scale,
 * quality). The fixture resets the cache before each test and supplies the scene's mixer, so a
 * volume change can be read back in decibels. The last tests cover the Tools and Rotator
 * components on objects created in the test scene.
 */
#include "audio/AudioManager.h"
#include "content/GameMixer.h"
#include "content/PhraseTable.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/i18n/Phrase.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameData.h"
#include "game/Rotator.h"
#include "game/Tools.h"
#include "tests/support/SceneTest.h"

#include <nlohmann/json.hpp>

#include <cmath>

using testing_support::SceneTest;

namespace {

class GameDataTest : public SceneTest {
protected:
    void SetUp() override {
        // The sensitivity cache is static state that outlives a test, so it is dropped before the
        // scene is set up; otherwise a value from one test could be read in the next.
        GameData::ResetCacheForTesting();
        SceneTest::SetUp();
        engine::Localization::Clear();
        engine::Localization::LoadPhrases(PhraseTableJson());
    }
    void BuildScene(engine::Scene& scene) override {
        auto* audio = scene.CreateObject("AudioManager")->AddComponent<AudioManager>();
        // The fixture keeps a shared handle to the mixer it gives the audio manager, so MixerDb
        // reads the same object that the volume setters write.
        m_Mixer = CreateGameMixer();
        audio->m_AudioMixer = m_Mixer;
    }
    float MixerDb(const char* name) const {
        // Starts at a level that no test expects, so a lookup that fails without writing db cannot
        // pass as a real reading.
        float db = 1234.0f;
        EXPECT_TRUE(m_Mixer->GetFloat(name, db));
        return db;
    }
    std::shared_ptr<engine::AudioMixer> m_Mixer;
};

}  // namespace

TEST_F(GameDataTest, FreshInstallReadsTheDefaults) {
    EXPECT_FLOAT_EQ(GameData::Sensitivity(), 1.0f);
    EXPECT_FLOAT_EQ(GameData::BGMVolume(), 1.0f);
    EXPECT_FLOAT_EQ(GameData::SFXVolume(), 1.0f);
    EXPECT_EQ(engine::Prefs::GetInt("NormalBest", -1), -1);
    EXPECT_EQ(engine::Prefs::GetInt("HardBest", -1), -1);
    EXPECT_FALSE(GameData::InGame);
    EXPECT_EQ(GameData::GameMode, GameMode::Normal);
}

TEST_F(GameDataTest, SensitivityIsCachedAfterTheFirstReadAndPersistsForTheNextProcess) {
    GameData::SetSensitivity(0.4f);
    // Whatever the store says now, this process keeps its cached value.
    engine::Prefs::SetFloat("SensitivityKey", 2.5f);
    EXPECT_FLOAT_EQ(GameData::Sensitivity(), 0.4f);

    GameData::SetSensitivity(0.7f);
    ASSERT_TRUE(engine::Prefs::Save());
    // A second store opened on the saved file plays the next process: it has only what Save wrote,
    // and -1 would show that the key is missing.
    engine::PrefsStore nextProcess(PrefsFile());
    EXPECT_FLOAT_EQ(nextProcess.GetFloat("SensitivityKey", -1.0f), 0.7f);

    // Dropping the cache makes the next read go to the store, which then holds 1.8 rather than the
    // 0.7 set last.
    GameData::ResetCacheForTesting();
    engine::Prefs::SetFloat("SensitivityKey", 1.8f);
    EXPECT_FLOAT_EQ(GameData::Sensitivity(), 1.8f) << "a new process loads from the store once";
}

// A gain g maps to 20 * log10(g), so 0.5 gives 20 * -0.30103 = -6.0206 and 2.0 gives the same
// amount above zero. Zero has no logarithm and takes the fixed floor of -144.
TEST_F(GameDataTest, LinearToDecibelFollowsTheDecibelRuleWithSilenceAtZero) {
    const struct {
        float linear;
        float db;
    } cases[] = {{0.0f, -144.0f}, {1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}, {2.0f, 6.0206f}};
    for (auto [linear, db] : cases) EXPECT_NEAR(GameData::LinearToDecibel(linear), db, 1e-3f) << linear;
}

TEST_F(GameDataTest, VolumeSettersStoreTheGainAndWriteTheMixerInDecibels) {
    GameData::SetBGMVolume(0.0f);
    EXPECT_FLOAT_EQ(GameData::BGMVolume(), 0.0f);
    EXPECT_FLOAT_EQ(MixerDb("BGMVolume"), -144.0f);
    EXPECT_FLOAT_EQ(MixerDb("SFXVolume"), 0.0f) << "the other parameter is untouched";

    GameData::SetSFXVolume(0.5f);
    EXPECT_FLOAT_EQ(GameData::SFXVolume(), 0.5f);
    EXPECT_NEAR(MixerDb("SFXVolume"), -6.02f, 0.01f);
    // Volumes are read from the store each time, not cached.
    engine::Prefs::SetFloat("SFXVolume", 0.25f);
    EXPECT_FLOAT_EQ(GameData::SFXVolume(), 0.25f);
}

TEST_F(GameDataTest, GetLanguageTranslatesAndFallsBackToTheKey) {
    engine::Localization::SetCurrentLanguage("English");
    EXPECT_EQ(GameData::GetLanguage("Pause"), "Pause");
    engine::Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(GameData::GetLanguage("Pause"), "暂停");
    EXPECT_EQ(GameData::GetLanguage("NoSuchPhrase"), "NoSuchPhrase");
}

TEST_F(GameDataTest, EveryShippedPhraseHasEnglishAndChinese) {
    const auto table = nlohmann::json::parse(PhraseTableJson());
    ASSERT_TRUE(table.is_object());
    for (const auto& [key, languages] : table.items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(languages.is_object());
        EXPECT_FALSE(languages.value("English", "").empty());
        EXPECT_FALSE(languages.value("Chinese", "").empty());
    }
}

TEST_F(GameDataTest, DelayEventRunsAfterRealSecondsWhateverTheTimeScale) {
    for (float scale : {1.0f, 3.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::SetTimeScale(scale);
        bool fired = false;
        // The callback writes to this pass's local, so it has to run before the pass ends; 2.95 +
        // 0.1 = 3.05 seconds carries it just past the delay. At scale 0 game time stands still,
        // which shows that the delay counts real time.
        GameData::DelayEvent(3.0f, [&] { fired = true; });
        Simulate(2.95);
        EXPECT_FALSE(fired);
        Simulate(0.1);
        EXPECT_TRUE(fired);
    }
}

TEST_F(GameDataTest, DelayEventPendingAcrossASceneChangeNeverRuns) {
    GetEngine().Scenes().Register("Next", [](engine::Scene&) {});
    bool fired = false;
    GameData::DelayEvent(1.0f, [&] { fired = true; });
    GetEngine().Scenes().LoadSceneAsync("Next");
    Simulate(2.0);
    EXPECT_FALSE(fired);
}

TEST_F(GameDataTest, ControlReadersSeeAButtonDownForOneFrameOnly) {
    const struct {
        const char* control;
        bool (*read)();
    } controls[] = {{"Mark", GameData::GetMark},
                    {"Zoom", GameData::GetZoom},
                    {"Pass", GameData::GetPass},
                    {"NightVision", GameData::GetNightVision},
                    {"SpeedUp", GameData::GetSpeedUp}};
    for (auto [name, read] : controls) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(read());
        GetInput().PressButton(name);
        Step();
        EXPECT_TRUE(read());
        Step();
        EXPECT_FALSE(read()) << "still held, but no longer going down";
        GetInput().ReleaseButton(name);
        Step();
    }
    // The look reads as a rate: motion over the frame's real time, on top of a held level.
    GetInput().AddAxisDelta("Mouse X", 3.0f);
    GetInput().AddAxisDelta("Mouse Y", -1.5f);
    GetInput().SetAxis("Mouse Y", 0.25f);
    Step(0.05);
    // 3.0 of motion in a 0.05 s frame reads as 60 per second; the y below adds the held level,
    // 0.25 - 30 = -29.75.
    EXPECT_NEAR(GameData::GetRotateInput().x, 3.0f / 0.05f, 1e-3f);
    EXPECT_NEAR(GameData::GetRotateInput().y, 0.25f - 1.5f / 0.05f, 1e-3f);
    Step();
    // The motion belonged to the earlier frame and is gone, while the held level stays.
    EXPECT_EQ(GameData::GetRotateInput(), glm::vec2(0.0f, 0.25f));
}

TEST_F(GameDataTest, InvertedLookTurnsOnlyTheVerticalAxisUpsideDown) {
    GameData::SetInvertLook(true);
    GetInput().AddAxisDelta("Mouse X", 3.0f);
    GetInput().SetAxis("Mouse Y", 0.25f);
    Step(0.05);
    EXPECT_NEAR(GameData::GetRotateInput().x, 3.0f / 0.05f, 1e-3f);
    EXPECT_NEAR(GameData::GetRotateInput().y, -0.25f, 1e-6f);
    GameData::SetInvertLook(false);
    // No frame passes between the two reads, so the inversion is applied when the input is read
    // and not when it is sampled.
    EXPECT_NEAR(GameData::GetRotateInput().y, 0.25f, 1e-6f);
}

TEST_F(GameDataTest, DesktopSettingsHaveTheirDefaultsAndAStoredScaleStaysInItsRange) {
    EXPECT_FALSE(GameData::InvertLook());
    EXPECT_TRUE(GameData::PauseOnFocusLoss());
    EXPECT_FALSE(GameData::ColourBlindPalette());
    EXPECT_FALSE(GameData::Fullscreen());
    EXPECT_TRUE(GameData::Vsync());
    EXPECT_EQ(GameData::Quality(), -1) << "no choice yet: the boot picks one for the device";
    // A hand-edited file may hold anything.
    const struct {
        float stored;
        float read;
    } kScales[] = {{0.75f, 0.75f}, {0.2f, GameData::kMinRenderScale}, {3.0f, 1.0f}, {std::nanf(""), 1.0f}, {-1.0f, GameData::kMinRenderScale}};
    for (const auto& c : kScales) {
        // Writing the store directly bypasses the setter, so the limits have to hold on reading
        // too. NaN has no nearest bound and reads as full scale, 1.0.
        engine::Prefs::SetFloat("RenderScale", c.stored);
        EXPECT_FLOAT_EQ(GameData::RenderScale(), c.read) << c.stored;
    }
    GameData::SetRenderScale(0.1f);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("RenderScale", 0.0f), GameData::kMinRenderScale);
    // An out-of-range stored level reads as -1, no choice, rather than as the nearest level; the
    // setter does clamp, so 9 becomes 2.
    for (const auto& [stored, read] : {std::pair{2, 2}, std::pair{7, -1}, std::pair{-3, -1}}) {
        engine::Prefs::SetInt("Quality", stored);
        EXPECT_EQ(GameData::Quality(), read) << stored;
    }
    GameData::SetQuality(9);
    EXPECT_EQ(GameData::Quality(), 2);
}

// Units are ordered by value and not as text: "a" comes first as 61, though "505c" would sort
// before "61" as a string. An empty text still logs one line, itself empty.
TEST_F(GameDataTest, KeepUnicodeLogsEachDistinctCodeUnitOnceInAscendingHex) {
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        {"abc", "61,62,63,"},
        {"aab", "61,62,"},
        {"cba", "61,62,63,"},
        {"", ""},
        {"暂停a", "61,505c,6682,"},
        {"\xF0\x9F\x8C\x99", "d83c,df19,"},  // a crescent moon: two UTF-16 units
    };
    for (auto [text, logged] : cases) {
        m_Log.Clear();
        GameData::KeepUnicode(text);
        ASSERT_EQ(m_Log.Lines().size(), 1u) << text;
        EXPECT_EQ(m_Log.Lines()[0], logged) << text;
    }
}

TEST_F(GameDataTest, ToolsCollectsChineseThenEnglishThenTheFixedCharacters) {
    engine::Object* root = Create("tools");
    auto* tools = root->AddComponent<Tools>();
    Create("a", root)->AddComponent<engine::Phrase>(
        "A", std::vector<engine::PhraseEntry>{{"English", "Go"}, {"Chinese (Simplified)", "走"}, {"French", "Va"}});
    engine::Object* hidden = Create("b", root);
    // This entry's language is plain "Chinese" and its object is switched off, yet its text is
    // collected like that of the active "Chinese (Simplified)" one; French is left out.
    hidden->AddComponent<engine::Phrase>("B", std::vector<engine::PhraseEntry>{{"Chinese", "停"}, {"English", "Stop"}});
    hidden->SetActive(false);
    tools->str_CN = "stale";
    tools->GetLean();
    EXPECT_EQ(tools->str_CN, "走停");
    EXPECT_EQ(tools->str_EN, "GoStop");
    EXPECT_EQ(tools->str_CNEN, std::string("走停GoStop") + Tools::kFixedCharacters);
    m_Log.Clear();
    tools->UnicodeCN();
    ASSERT_EQ(m_Log.Lines().size(), 1u);
    EXPECT_EQ(m_Log.Lines()[0], GameData::UnicodeList(tools->str_CNEN));
    // 8d70 is the UTF-16 unit of the first Chinese character collected.
    EXPECT_NE(m_Log.Lines()[0].find("8d70,"), std::string::npos);
}

TEST_F(GameDataTest, RotatorSpinsOnGameTimeAndCombinesItsFlags) {
    engine::Object* o = Create("sign");
    auto* r = o->AddComponent<Rotator>();
    r->speed = 30.0f;
    r->ForwardY = true;
    engine::Time::SetTimeScale(3.0f);
    Simulate(1.0);
    // 30 degrees per second times a scale of 3 for one real second gives 90.
    EXPECT_NEAR(o->GetTransform().LocalEulerAngles().y, 90.0f, 0.6f);

    r->ReverseY = true;  // cancels ForwardY
    Simulate(1.0);
    EXPECT_NEAR(o->GetTransform().LocalEulerAngles().y, 90.0f, 0.6f);
    r->ForwardY = false;
    Simulate(1.0);
    // With ForwardY off, ReverseY acts alone and takes back the 90 degrees in the same time.
    EXPECT_NEAR(o->GetTransform().LocalEulerAngles().y, 0.0f, 0.6f);
}
