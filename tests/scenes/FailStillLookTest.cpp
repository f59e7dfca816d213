#include "actors/Guard.h"
#include "actors/Observer.h"
#include "effects/NightVisionFeature.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/render/Camera.h"
#include "engine/render/RendererFeature.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Abnormal.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "tests/scenes/GameScenesTest.h"
#include "tests/scenes/YardPictureFixture.h"
#include "ui/FailPanel.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using Frame = testing_support::YardPictureFixture::Frame;

constexpr glm::ivec3 kAlertInk{255, 89, 64};

/// The still's picture as a frame, for the pixel helpers.
Frame PictureOf(const engine::Texture& texture) {
    Frame frame;
    frame.size = {texture.Width(), texture.Height()};
    frame.rgba = texture.Pixels();
    return frame;
}

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool Inside(const engine::UiRect& inner, const engine::UiRect& outer) {
    return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f && inner.max.x <= outer.max.x + 0.5f &&
           inner.max.y <= outer.max.y + 0.5f;
}

/// The yard with a werewolf among the crowd on its first night, drawn offscreen as a player sees it.
class FailStillLookTest : public testing_support::YardPictureFixture {
protected:
    const char* PictureFolder() const override { return "fail_still"; }
    std::optional<AbnormalType> FirstNight() const override { return AbnormalType::狼人; }
    void SetUp() override {
        YardPictureFixture::SetUp();
        if (HasFatalFailure()) return;
        m_Panel = UIManager::Instance()->FailPanel.Get();
        ASSERT_NE(m_Panel, nullptr);
        ASSERT_NE(m_Manager->Abnormal(), nullptr);
        m_Werewolf = m_Manager->Abnormal()->TempAbnormalOb();
        ASSERT_NE(m_Werewolf, nullptr);
    }

    /// Every walker arrived: the night is judged as the last arrival judges it.
    void ArriveAll() {
        const int walkers = m_Manager->ComeBackCount();
        for (int i = 0; i < walkers; ++i) m_Manager->ObserverToTarget();
    }
    /// The fail panel 2 s after the judgement, its intro played out.
    void WaitForFailPanel() { Wait(GameManager::kFailPanelDelay + 2.8); }
    engine::RectTransform* Rect(const char* path) {
        engine::Object* o = m_Panel->GetObject().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<engine::RectTransform>() : nullptr;
    }
    engine::UiRect ScreenRect(const char* path) {
        engine::RectTransform* r = Rect(path);
        return r ? r->ScreenRect() : engine::UiRect{};
    }
    /// Writes a still's picture under artifacts/fail_still for people to look at.
    void Keep(const Frame& picture, const std::string& name) const {
        std::string error;
        const std::filesystem::path file = std::filesystem::path(NC_ARTIFACT_DIR) / PictureFolder() / (name + ".png");
        EXPECT_TRUE(engine::Screenshot::WritePng(file, picture.rgba, picture.size, error)) << error;
    }
    /// Where in the still's picture (pixels from its top left) a point of the world is drawn.
    glm::vec2 InPicture(const glm::vec3& world) const { return glm::vec2(m_Panel->stillCamera->WorldToScreenPoint(world)); }

    FailPanel* m_Panel = nullptr;
    Observer* m_Werewolf = nullptr;
};

}  // namespace

TEST_F(FailStillLookTest, APassOverTheAnomalyTakesAPlainStillOfItFromTheTowerWhereTheMarkIs) {
    // The lookout looks elsewhere, with night vision on, when the crowd is passed.
    LookFromTower(m_Werewolf->GetTransform().Position() + glm::vec3(0.0f, 0.0f, 25.0f));
    m_Manager->player->SetIsNightVision(true);
    engine::RendererFeature* vision = m_Render->Pipeline().Feature(NightVisionFeature::kName);
    ASSERT_NE(vision, nullptr);
    ASSERT_TRUE(vision->IsActive());
    Step();
    m_Manager->ComeBack(true);

    ASSERT_TRUE(m_Panel->CurrentStill().has_value()) << "taken at the decision, before the crowd walks off";
    const FailPanel::Still still = *m_Panel->CurrentStill();
    ASSERT_NE(still.picture, nullptr);
    EXPECT_EQ(still.kind, AbnormalType::狼人);
    EXPECT_TRUE(vision->IsActive()) << "the lookout's night vision is back on after the still";
    const glm::vec2 pixels(still.picture->Width(), still.picture->Height());
    EXPECT_EQ(still.picture->Width() * FailPanel::kStillPixels.y, still.picture->Height() * FailPanel::kStillPixels.x) << "its shape";

    // The werewolf stands inside the picture and inside the mark, from its feet to its head.
    const glm::vec2 markMin = (still.mark - still.markSize * 0.5f) * pixels;
    const glm::vec2 markMax = (still.mark + still.markSize * 0.5f) * pixels;
    const engine::UiRect mark{markMin, markMax};
    for (const float height : {0.1f, 0.9f, 1.7f}) {
        const glm::vec2 at = InPicture(m_Werewolf->GetTransform().Position() + glm::vec3(0.0f, height, 0.0f));
        EXPECT_TRUE(engine::UiRect({glm::vec2(0.0f), pixels}).Contains(at)) << height << " m up";
        EXPECT_TRUE(mark.Contains(at)) << height << " m up: " << at.x << ", " << at.y;
    }
    const float tall = InPicture(m_Werewolf->GetTransform().Position()).y -
                       InPicture(m_Werewolf->GetTransform().Position() + glm::vec3(0.0f, 1.8f, 0.0f)).y;
    EXPECT_GT(tall, pixels.y * 0.15f) << "framed large enough to tell what it is";
    EXPECT_LT(tall, pixels.y * 0.9f) << "with some of the yard round it";

    // Taken again now and drawn again from its pose at the same moment (the game's clock held):
    // with the lookout's night vision on the picture looks otherwise, with it off as the still
    // does. On a clean night (the evacuee the werewolf replaced back in its place) the spot under
    // the mark looks otherwise again.
    engine::Time::SetTimeScale(0.0f);
    m_Panel->TakeStill();
    ASSERT_TRUE(m_Panel->CurrentStill().has_value());
    const Frame taken = PictureOf(*m_Panel->CurrentStill()->picture);
    const engine::UiRect whole{glm::vec2(0.0f), pixels};
    const int all = static_cast<int>(pixels.x * pixels.y);
    auto again = [&] {
        engine::Texture picture;
        EXPECT_TRUE(m_Render->RenderStill(*m_Panel->stillCamera, FailPanel::kStillPixels, picture));
        return PictureOf(picture);
    };
    const Frame withVision = again();
    m_Manager->player->SetIsNightVision(false);
    const Frame plain = again();
    Keep(taken, "still_werewolf");
    Keep(withVision, "still_werewolf_night_vision");
    EXPECT_GT(taken.CountDifferent(withVision, whole, 6), all / 2) << "night vision changes the picture";
    EXPECT_LT(taken.CountDifferent(plain, whole, 6), all / 100) << "the still is the plain picture";

    m_Manager->SetAbnormal(nullptr);
    Step();  // the werewolf goes at the end of the frame
    const Frame clean = again();
    Keep(clean, "still_clean_night");
    const int changed = taken.CountDifferent(clean, mark, 16);
    const int changedInAll = taken.CountDifferent(clean, whole, 16);
    std::printf("still %dx%d: %d of the mark's %.0f pixels differ from a clean night, %d in all\n", still.picture->Width(),
                still.picture->Height(), changed, mark.Width() * mark.Height(), changedInAll);
    EXPECT_GT(changed, 150) << "the anomaly is in the picture";
    EXPECT_GT(changed, changedInAll * 4 / 5) << "under the mark";
    EXPECT_GT(taken.MeanLevel(mark), 3.0) << "and lit enough to be seen";
}

namespace {

/// The fail panel with its still in windows of other shapes.
class FailStillWindowTest : public FailStillLookTest, public testing::WithParamInterface<glm::ivec2> {
protected:
    glm::ivec2 Window() const override { return GetParam(); }
};

}  // namespace

TEST_P(FailStillWindowTest, TheFailedRunsPanelShowsTheStillMarkedBetweenItsTitleAndItsButtons) {
    const engine::UiRect cardBefore = ScreenRect("Card");
    LookFromTower(m_Werewolf->GetTransform().Position());
    m_Manager->ComeBack(true);
    ArriveAll();
    ASSERT_TRUE(m_Manager->IsPause) << "the run failed";
    WaitForFailPanel();
    const glm::ivec2 w = Window();
    const Frame shown = Shoot("fail_" + std::to_string(w.x) + "x" + std::to_string(w.y));

    const engine::UiRect screen{glm::vec2(0.0f), glm::vec2(w)};
    const engine::UiRect card = ScreenRect("Card");
    const engine::UiRect still = ScreenRect("Card/Still");
    const engine::UiRect caption = ScreenRect("Card/Still/Caption");
    const engine::UiRect mark = ScreenRect("Card/Still/Mark");
    EXPECT_TRUE(Inside(card, screen)) << "the grown card fits the window";
    EXPECT_GT(card.Height(), cardBefore.Height()) << "it grew for the still";
    EXPECT_TRUE(Inside(still, card));
    EXPECT_TRUE(Inside(caption, card));
    EXPECT_TRUE(Inside(mark, still)) << "the mark lies on the picture";
    for (const char* piece : {"Card/Title", "Card/Icon", "Card/Left", "Card/Right", "Card/MenuButton", "Card/RestartButton"}) {
        EXPECT_FALSE(Overlap(still, ScreenRect(piece))) << "the picture leaves " << piece << " free";
        EXPECT_FALSE(Overlap(caption, ScreenRect(piece))) << "the caption leaves " << piece << " free";
        EXPECT_TRUE(Inside(ScreenRect(piece), card)) << piece;
    }
    EXPECT_GT(still.Width(), static_cast<float>(w.x) * 0.3f) << "large enough to see what was there";

    // The picture is drawn (the yard at night is dark, not black), the mark's brackets and the
    // caption in the alert colour.
    EXPECT_GT(shown.MeanLevel(still), 4.0);
    EXPECT_GT(shown.CountNear(mark, kAlertInk, 40), 40) << "the mark is drawn";
    EXPECT_GT(shown.CountNear(caption, kAlertInk, 40), 30) << "the caption is drawn";
    EXPECT_EQ(m_Panel->stillCaption->GetText(), "It was here: Werewolf") << "the kind is named";
    EXPECT_TRUE(m_Panel->TakesTouches()) << "the intro ran as always";
}

INSTANTIATE_TEST_SUITE_P(FailStillWindows, FailStillWindowTest, testing::Values(glm::ivec2(800, 600), glm::ivec2(1280, 720), glm::ivec2(1920, 1080)),
                         [](const testing::TestParamInfo<glm::ivec2>& window) {
                             return std::to_string(window.param.x) + "x" + std::to_string(window.param.y);
                         });

TEST_F(FailStillLookTest, OnlyADecisionThatLosesTheRunOverAnAnomalyTakesAStill) {
    Abnormal* werewolf = m_Manager->Abnormal();
    const struct {
        const char* decision;
        bool anomaly;
        bool pass;
        bool markCorrect;
        int guardDamage;
        bool still;
    } kCases[] = {
        {"a pass over the anomaly", true, true, false, 0, true},
        {"a fourth wrong mark with the anomaly in the yard", true, false, false, 3, true},
        {"a wrong mark the guards absorb", true, false, false, 2, false},
        {"a correct mark", true, false, true, 3, false},
        {"a pass on a clean night", false, true, false, 3, false},
        {"a fourth wrong mark on a clean night", false, false, false, 3, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.decision);
        m_Panel->SetActive(false);
        m_Manager->SetAbnormal(c.anomaly ? werewolf : nullptr);
        m_Manager->SetGuardDamage(c.guardDamage);
        m_Manager->player->MarkCorrect = c.markCorrect;
        m_Manager->ComeBack(c.pass);
        EXPECT_EQ(m_Panel->CurrentStill().has_value(), c.still);
    }

    // The clean night's fourth wrong mark fails the run: its panel looks as it always has.
    const engine::UiRect cardBefore = ScreenRect("Card");
    ArriveAll();
    ASSERT_TRUE(m_Manager->IsPause) << "the run failed";
    WaitForFailPanel();
    Shoot("fail_clean_night");
    EXPECT_FALSE(m_Panel->CurrentStill().has_value());
    EXPECT_FALSE(m_Panel->stillRoot->ActiveSelf());
    EXPECT_EQ(ScreenRect("Card"), cardBefore);
    EXPECT_TRUE(m_Panel->TakesTouches());
}

TEST_F(FailStillLookTest, APanelShownWithoutADecisionTakesItsStillThenAndARestartClearsIt) {
    // As a monster's attack shows it: the run paused and the panel up, no pass, mark or explosion.
    m_Manager->IsPause = true;
    m_Panel->SetActive(true);
    ASSERT_TRUE(m_Panel->CurrentStill().has_value()) << "the anomaly is where it attacked from";
    EXPECT_EQ(m_Panel->CurrentStill()->kind, AbnormalType::狼人);
    Wait(2.8);
    EXPECT_TRUE(m_Panel->stillRoot->ActiveInHierarchy());
    m_Panel->OnRestart();
    EXPECT_FALSE(m_Panel->CurrentStill().has_value()) << "the next failure shows its own anomaly, or none";
}

namespace {

/// The real yard, headless: no GL, so no picture.
class FailStillHeadlessTest : public testing_support::GameScenesTest {
protected:
    void SetUp() override {
        GameManager::FirstNightKind = AbnormalType::狼人;
        GameScenesTest::SetUp();
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        m_Panel = UIManager::Instance()->FailPanel.Get();
        ASSERT_NE(m_Panel, nullptr);
    }
    GameManager* m_Manager = nullptr;
    FailPanel* m_Panel = nullptr;
};

}  // namespace

TEST_F(FailStillHeadlessTest, AMissedAnomalyFailsTheRunAsEverWithNoStill) {
    ASSERT_NE(m_Manager->Abnormal(), nullptr);
    const glm::vec2 card = m_Panel->card->SizeDelta();
    m_Manager->ComeBack(true);
    EXPECT_FALSE(m_Panel->CurrentStill().has_value());
    const int walkers = m_Manager->ComeBackCount();
    for (int i = 0; i < walkers; ++i) m_Manager->ObserverToTarget();
    Simulate(GameManager::kFailPanelDelay + 2.8);
    EXPECT_GT(m_Panel->canvasGroup->Alpha(), 0.99f) << "the fail panel is shown";
    EXPECT_TRUE(m_Panel->TakesTouches());
    EXPECT_FALSE(m_Panel->CurrentStill().has_value());
    EXPECT_FALSE(m_Panel->stillRoot->ActiveSelf());
    EXPECT_EQ(m_Panel->card->SizeDelta(), card);
    for (const std::string& line : m_Log.Lines()) EXPECT_EQ(line.find("a still of"), std::string::npos) << line;
}

TEST_F(FailStillHeadlessTest, TheCaptionNamesTheKindWhereThePhraseTablesHaveIt) {
    engine::Localization::SetCurrentLanguage("English");
    EXPECT_EQ(FailPanel::Caption(AbnormalType::狼人), "It was here: Werewolf");
    EXPECT_EQ(FailPanel::Caption(AbnormalType::UFO), "It was here: " + GameData::GetLanguage("Kind25")) << "each kind its own name";
    EXPECT_NE(GameData::GetLanguage("Kind25"), "Kind25");
    // A kind the tables do not name (a table of an older build, say) says only where it was.
    EXPECT_EQ(FailPanel::Caption(static_cast<AbnormalType>(99)), "It was here");
    engine::Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(FailPanel::Caption(AbnormalType::狼人), "它就在这里：狼人");
    EXPECT_EQ(FailPanel::Caption(static_cast<AbnormalType>(99)), "它就在这里");
    engine::Localization::SetCurrentLanguage("English");
}
