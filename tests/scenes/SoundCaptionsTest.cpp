/*
 * Checks the captions that stand in for sounds: a cue gives a text key and a place in the world,
 * and a line with an arrow has to show which way the sound lies. The earlier tests step the yard's
 * UI and read back its layout and text, while the parameterized one draws frames and counts
 * pixels. Sounds are mostly placed relative to the camera, so the expected directions hold
 * wherever it faces. Screen rects are in pixels with y down but arrow directions have y up, so
 * comparisons between them flip y.
 */
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/i18n/Localization.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameData.h"
#include "game/PrefKeys.h"
#include "player/Player.h"
#include "tests/scenes/YardPictureFixture.h"
#include "tests/scenes/YardUiFixture.h"
#include "ui/ControllerPanel.h"
#include "ui/SoundCaptions.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kTick = "caption.bomb_tick";
constexpr const char* kMissile = "caption.missile";
constexpr const char* kGrowl = "caption.growl";

// The comparisons are strict, so rects that merely touch don't overlap: one ending at x = 100 is
// clear of one starting there.
bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The margin itself is allowed: with 4 pixels on a 1280 x 720 window, x may run from 4 to 1276 and
// y from 4 to 716.
bool Inside(const engine::UiRect& r, glm::vec2 window, float margin) {
    return r.min.x >= margin && r.min.y >= margin && r.max.x <= window.x - margin && r.max.y <= window.y - margin;
}

/// Degrees between two directions on the canvas.
float DegreesBetween(glm::vec2 a, glm::vec2 b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // every comparison with it fails, hence the clamp. The result is 0 to 180 with no sign, and
    // neither vector may have zero length.
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

/// The camera's own frame: a point `metres` away along `local` (+x right, +y up, +z ahead).
glm::vec3 FromView(const engine::Camera& camera, glm::vec3 local, float metres = 20.0f) {
    // Only the direction of `local` counts, since it is normalized before being scaled: {0.25,
    // -0.1, 1} ends up 20 m away just as {1, 0, 0} does. It must not be zero.
    const engine::Transform& t = camera.GetTransform();
    return t.Position() + t.Rotation() * (glm::normalize(local) * metres);
}

/// The real yard and its HUD at 1280 x 720, with the captions found and every cue's line read
/// back from the layout.
class SoundCaptionsTest : public testing_support::YardUiFixture {
protected:
    void SetUp() override {
        YardUiFixture::SetUp();
        m_Captions = SoundCaptions::Current();
        ASSERT_NE(m_Captions, nullptr) << "the yard's HUD has captions";
        m_Camera = engine::Camera::Main();
        ASSERT_NE(m_Camera, nullptr);
    }
    void TearDown() override {
        // The time scale is static and outlives the fixture. Resetting it here also covers a test
        // that an assert ended early at scale 0 or 3.
        engine::Time::SetTimeScale(1.0f);
        YardUiFixture::TearDown();
    }
    // The direction becomes a fixed world point at the moment of the call, so it is relative to
    // the camera as it stands then, not after a later turn or zoom.
    void CueFromView(const char* key, glm::vec3 local, float seconds = SoundCaptions::kDefaultSeconds) {
        SoundCaptions::Cue(key, FromView(*m_Camera, local), seconds);
    }
    static engine::UiRect RectOf(const engine::Object& o) { return o.GetComponent<engine::RectTransform>()->ScreenRect(); }
    /// Line objects and arrows drawn now (active in the hierarchy).
    int ObjectsShown() const {
        int n = 0;
        // Each active object adds one, so a line with its arrow counts two and a line for a sound
        // in sight counts one. The loop takes in lines not in use too, so an arrow left on without
        // its line would be noticed.
        for (const SoundCaptions::LineParts& parts : m_Captions->lines)
            n += parts.line->ActiveInHierarchy() + parts.pointer->GetObject().ActiveInHierarchy();
        return n;
    }

    SoundCaptions* m_Captions = nullptr;
    engine::Camera* m_Camera = nullptr;
};

}  // namespace

TEST_F(SoundCaptionsTest, EachArrowPointsTheWayOfItsSound) {
    const glm::vec2 window(kWindow);
    const glm::vec2 centre = window * 0.5f;
    // Screen pixels are y down: "up" on the canvas is a smaller y.
    const struct {
        const char* where;
        glm::vec3 local;
        glm::vec2 points;  // on the canvas, y up
        bool inSight;
    } kCases[] = {
        {"left", {-1, 0, 0}, {-1, 0}, false},
        {"right", {1, 0, 0}, {1, 0}, false},
        {"behind", {0, 0, -1}, {0, -1}, false},
        {"above", {0, 1, 0}, {0, 1}, false},
        {"below", {0, -1, 0}, {0, -1}, false},
        {"behind, to the left", {-1, 0, -1}, {-1, -1}, false},
        {"ahead, just right of the view", {1, 0, 0.8f}, {1, 0}, false},
        {"ahead, above the view", {0, 1, 1.2f}, {0, 1}, false},
        {"in sight, right of and below the centre", {0.25f, -0.1f, 1}, {0, -1}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.where);
        CueFromView(kTick, c.local);
        Step();
        ASSERT_EQ(m_Captions->ShownCount(), 1);
        const SoundCaptions::LineParts* line = m_Captions->LineOf(kTick);
        ASSERT_NE(line, nullptr);
        const SoundCaptions::Arrow& pointer = *line->pointer.Get();
        EXPECT_LT(DegreesBetween(pointer.Direction(), c.points), 1.0f) << "points at " << glm::degrees(pointer.Angle()) << " degrees";
        const engine::UiRect r = RectOf(pointer.GetObject());
        EXPECT_TRUE(Inside(r, window, 4.0f)) << "the arrow is whole and inside the view's edges";
        const glm::vec2 at = r.Center();
        const glm::vec3 sound = m_Camera->WorldToScreenPoint(FromView(*m_Camera, c.local));
        if (c.inSight) {
            // No marker on the very spot: finding it is the lookout's part.
            EXPECT_FALSE(pointer.GetObject().ActiveSelf());
            // The line's icon turns from the view's centre towards it.
            EXPECT_LT(DegreesBetween(line->icon->Direction(), {sound.x - centre.x, centre.y - sound.y}), 1.0f);
        } else {
            // On the track round the view, off the centre the way it points, the icon agreeing.
            const glm::vec2 off{at.x - centre.x, centre.y - at.y};
            // A quarter of the height is 180 pixels here, which keeps the arrow well away from the
            // middle.
            EXPECT_GT(glm::length(off), window.y * 0.25f);
            // Where the arrow stands may differ from the way it points by up to 30 degrees, while
            // the pointing itself, here and for the icon, is held to 1 degree.
            EXPECT_LT(DegreesBetween(off, c.points), 30.0f) << "stands at " << at.x << ", " << at.y;
            EXPECT_LT(DegreesBetween(line->icon->Direction(), c.points), 1.0f);
        }
        // The cases share one key, so the line has to run out first; otherwise the next cue would
        // refresh this line instead of starting a new one.
        Simulate(SoundCaptions::kDefaultSeconds + 0.1);
        ASSERT_EQ(m_Captions->ShownCount(), 0);
    }
}

TEST_F(SoundCaptionsTest, ZoomedInOnlyTheScopesCircleIsInSightAndNoArrowCoversTheAimSign) {
    m_Player->SetIsZoom(true);
    Simulate(1.0);
    ASSERT_TRUE(m_Player->IsZoom());
    const engine::UiRect aim = RectOf(m_Hud->maskSign->GetObject());
    // An aim sign without a real size would let the overlap checks at the end pass without proving
    // anything.
    ASSERT_GT(aim.Width(), 10.0f);
    // Inside the window but in the black round the scope's circle: the arrow stays at the edge.
    const float tanHalf = std::tan(glm::radians(m_Camera->FieldOfView()) * 0.5f);
    // tanHalf x 16/9 is the slope to the side edge of the view, so 0.85 of it puts the sound at
    // about 640 + 0.85 x 640 = 1184 pixels across. That is inside the window, and yet the arrow
    // must appear, past 1152.
    CueFromView(kGrowl, {0.85f * tanHalf * 16.0f / 9.0f, 0, 1});
    Step();
    ASSERT_NE(m_Captions->LineOf(kGrowl), nullptr);
    const SoundCaptions::Arrow& growl = *m_Captions->LineOf(kGrowl)->pointer.Get();
    EXPECT_LT(DegreesBetween(growl.Direction(), {1, 0}), 1.0f);
    EXPECT_GT(RectOf(growl.GetObject()).Center().x, kWindow.x * 0.9f);
    // Straight ahead, under the aim sign: in sight, so no marker at all (none over the sign).
    CueFromView(kTick, {0, 0, 1});
    Step();
    ASSERT_NE(m_Captions->LineOf(kTick), nullptr);
    EXPECT_FALSE(m_Captions->LineOf(kTick)->pointer->GetObject().ActiveSelf());
    // And the lines stand under the sign.
    for (const char* key : {kGrowl, kTick}) EXPECT_FALSE(Overlap(RectOf(*m_Captions->LineOf(key)->line.Get()), aim)) << key;
}

TEST_F(SoundCaptionsTest, ARepeatedCueRefreshesItsLineAndOthersStackWithoutOverlapping) {
    CueFromView(kTick, {-1, 0, 0});
    Step();
    Simulate(1.5);
    CueFromView(kTick, {1, 0, 0});
    Step();
    ASSERT_EQ(m_Captions->ShownCount(), 1) << "the same sound again is the same line";
    const SoundCaptions::LineParts* tick = m_Captions->LineOf(kTick);
    ASSERT_NE(tick, nullptr);
    EXPECT_LT(DegreesBetween(tick->pointer->Direction(), {1, 0}), 1.0f) << "with the new direction";
    EXPECT_EQ(tick->text->GetText(), "Ticking");
    // By now 3.7 s have passed since the first cue but only 2.2 s since the second, so the line is
    // still there only because the second cue restarted its time.
    Simulate(2.2);
    EXPECT_EQ(m_Captions->ShownCount(), 1) << "the refresh restarted its time";

    CueFromView(kMissile, {0, 1, 0});
    Step();
    CueFromView(kGrowl, {0, 0, -1});
    Step();
    ASSERT_EQ(m_Captions->ShownCount(), 3);
    std::vector<engine::UiRect> rects;
    // The keys are taken in the order their lines were first cued, and each rect is compared with
    // those before it. A larger min.y is lower on the screen.
    for (const char* key : {kTick, kMissile, kGrowl}) {
        SCOPED_TRACE(key);
        ASSERT_NE(m_Captions->LineOf(key), nullptr);
        const engine::UiRect r = RectOf(*m_Captions->LineOf(key)->line.Get());
        EXPECT_GT(r.Width(), 0.0f);
        for (const engine::UiRect& other : rects) EXPECT_FALSE(Overlap(r, other)) << "lines overlap";
        for (const engine::UiRect& other : rects) EXPECT_GT(r.min.y, other.min.y) << "the newest line stands lowest";
        rects.push_back(r);
    }
    // Cued again, the missile keeps its place in the stack and the stack its size.
    const engine::UiRect missile = RectOf(*m_Captions->LineOf(kMissile)->line.Get());
    CueFromView(kMissile, {0, 1, 0});
    Step();
    ASSERT_EQ(m_Captions->ShownCount(), 3);
    // The rects must match exactly: a refresh may neither move the line to the bottom as the
    // newest nor change its size.
    EXPECT_EQ(RectOf(*m_Captions->LineOf(kMissile)->line.Get()), missile);
    // This brings the tick to about 2.7 s since its refresh, past its time, while the other two
    // were cued roughly half a second ago and stay.
    Simulate(0.5);
    EXPECT_EQ(m_Captions->ShownCount(), 2) << "the tick's time ran out";
    EXPECT_EQ(m_Captions->LineOf(kTick), nullptr);
    EXPECT_EQ(ObjectsShown(), 4) << "two lines and their two arrows";
}

TEST_F(SoundCaptionsTest, LinesLastInRealTimeWhateverTheGameClock) {
    // At scale 0 a line timed by the game clock would never end, and at scale 3 the 1.7 s below
    // would count as 5.1 s and end a 2 s line early.
    for (float scale : {0.0f, 1.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "time scale " << scale);
        engine::Time::SetTimeScale(scale);
        Step();
        CueFromView(kGrowl, {0, 0, -1}, 2.0f);
        Step();
        Simulate(1.7);
        ASSERT_EQ(m_Captions->ShownCount(), 1) << "gone early";
        ASSERT_NE(m_Captions->LineOf(kGrowl), nullptr);
        const auto* group = m_Captions->LineOf(kGrowl)->line->GetComponent<engine::CanvasGroup>();
        // About 0.3 s of the 2 s is left, so the line is partly faded but still counts as shown.
        EXPECT_NEAR(group->Alpha(), 0.7f, 0.1f) << "fading over its last " << SoundCaptions::kFadeSeconds << " s";
        // Together with the 1.7 s this makes 2.1 s, just past the line's 2 s.
        Simulate(0.4);
        EXPECT_EQ(m_Captions->ShownCount(), 0) << "stuck";
        EXPECT_EQ(ObjectsShown(), 0);
    }
}

TEST_F(SoundCaptionsTest, CaptionsAreOnByDefaultAndOffShowsNothing) {
    EXPECT_TRUE(GameData::Captions()) << "a fresh install shows captions";
    GameData::SetCaptions(false);
    // The fallback is 1, so reading 0 shows that the value was really written and isn't just
    // missing.
    EXPECT_EQ(engine::Prefs::GetInt(prefkeys::kCaptions, 1), 0) << "the choice is stored";
    EXPECT_FALSE(GameData::Captions());
    for (const char* key : {kTick, kMissile, kGrowl}) CueFromView(key, {-1, 0, 0});
    // Checked before any frame has run: the cue itself is dropped, not merely hidden at the next
    // update.
    EXPECT_EQ(m_Captions->ShownCount(), 0) << "a cue does nothing while captions are off";
    Step();
    EXPECT_EQ(m_Captions->ShownCount(), 0);
    EXPECT_EQ(ObjectsShown(), 0);

    GameData::SetCaptions(true);
    CueFromView(kTick, {-1, 0, 0});
    Step();
    EXPECT_EQ(m_Captions->ShownCount(), 1);
    GameData::SetCaptions(false);
    Step();
    // One frame is enough, so switching captions off skips the fade that ends a line normally.
    EXPECT_EQ(m_Captions->ShownCount(), 0) << "turned off, what was shown goes at once";
    EXPECT_EQ(ObjectsShown(), 0);

    // With no captions in the scene a cue goes nowhere.
    GameData::SetCaptions(true);
    // From here on the test uses only the static Current() and Cue(), because m_Captions points to
    // a destroyed object.
    m_Captions->GetObject().Destroy();
    Step();
    EXPECT_EQ(SoundCaptions::Current(), nullptr);
    SoundCaptions::Cue(kTick, glm::vec3(0.0f));
    Step();
}

// Place() is called directly here, with no cue and no frame to wait for, which makes a broad sweep
// cheap: 36 yaws by 5 pitches is 180 directions for each of 3 styles and 3 window sizes, 1620 in
// all.
TEST_F(SoundCaptionsTest, ArrowsOffTheViewStayClearOfTheHudAtEveryWindowSize) {
    // Every control shown at once, in each of their looks.
    m_Hud->SetMarkBtn(true);
    m_Hud->SetSpeedUpBtn(true);
    m_Hud->SetNightVisionBtn(true);
    m_Hud->zoomBar->GetObject().SetActive(true);
    std::vector<std::string> hud = {"PassButton",        "MarkButton", "SpeedUpButton", "ZoomButton",
                                    "NightVisionButton", "ZoomBar",    "PauseButton"};
    for (const char* part : {"Battery", "GameTime", "Counts"}) {
        ASSERT_NE(m_Hud->GetObject().Find(part), nullptr) << part;
        // Added to the fixture's map so that the loop below can look these parts up by name just
        // like the buttons; at() throws for a name that isn't there.
        m_Controls[part] = m_Hud->GetObject().Find(part);
        hud.push_back(part);
    }
    const engine::Canvas* canvas = m_Captions->GetObject().GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    for (ControlStyle style : {ControlStyle::Buttons, ControlStyle::KeyHints, ControlStyle::PadHints}) {
        m_Hud->SetStyle(style);
        for (glm::ivec2 window : {glm::ivec2(800, 600), glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
            SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(style) << ", " << window.x << "x" << window.y);
            m_Ui->SetScreenSize(window);
            // No frame is stepped inside these loops, so the layout is run by hand. Without it the
            // controls' rects would still be those of the previous window size.
            m_Ui->UpdateLayout();
            const float scale = canvas->ScaleFor(window);
            const glm::vec2 size = canvas->SizeFor(window);
            // The same square round the centre is built twice: here in window pixels for the
            // overlap check, and below in canvas units for Place(). The canvas scale converts one
            // to the other.
            const engine::UiRect centre{glm::vec2(window) * 0.5f - glm::vec2(SoundCaptions::kCrosshairClear * scale),
                                        glm::vec2(window) * 0.5f + glm::vec2(SoundCaptions::kCrosshairClear * scale)};
            const engine::UiRect crosshair{size * 0.5f - glm::vec2(SoundCaptions::kCrosshairClear),
                                           size * 0.5f + glm::vec2(SoundCaptions::kCrosshairClear)};
            // Where the lines stack, three of them at their widest.
            const float stackTop = SoundCaptions::kStackBottom + 3.0f * (SoundCaptions::kLineHeight + SoundCaptions::kLineGap);
            // Heights in the stack are measured up from the bottom edge in canvas units. Scaling
            // them and subtracting from window.y gives pixels with y down, so the top of the stack
            // becomes the rect's min.y.
            const engine::UiRect stack{
                {(size.x - SoundCaptions::kMaxLineWidth) * 0.5f * scale, static_cast<float>(window.y) - stackTop * scale},
                {(size.x + SoundCaptions::kMaxLineWidth) * 0.5f * scale,
                 static_cast<float>(window.y) - SoundCaptions::kStackBottom * scale}};
            // Sounds all round out of sight: every 10 degrees about, at five heights.
            int checked = 0;
            for (int yaw = 0; yaw < 360; yaw += 10)
                for (float pitch : {-80.0f, -40.0f, 0.0f, 40.0f, 80.0f}) {
                    const float y = glm::radians(static_cast<float>(yaw)), p = glm::radians(pitch);
                    // Yaw turns from ahead towards the right and pitch goes up: yaw 90, pitch 0
                    // gives {1, 0, 0}, and yaw 180, pitch 0 gives {0, 0, -1}, straight behind. The
                    // vector has length 1.
                    const glm::vec3 view{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
                    const SoundCaptions::Placement place = SoundCaptions::Place(view, 60.0f, size, 0.0f, crosshair);
                    // A sound in sight gets no arrow, so it has no place to check. The count of
                    // the others guards against the test passing because everything was skipped:
                    // more than 100 of the 180 must be out of sight.
                    if (place.inSight) continue;
                    ++checked;
                    // Place() answers in canvas units with y up, so the position is scaled and
                    // flipped before it is compared with the screen rects.
                    const glm::vec2 at{place.position.x * scale, static_cast<float>(window.y) - place.position.y * scale};
                    const float half = SoundCaptions::kArrowSize * 0.5f * scale;
                    const engine::UiRect arrow{at - glm::vec2(half), at + glm::vec2(half)};
                    EXPECT_TRUE(Inside(arrow, glm::vec2(window), 4.0f)) << "yaw " << yaw << ", pitch " << pitch;
                    EXPECT_FALSE(Overlap(arrow, centre)) << "yaw " << yaw << ", pitch " << pitch;
                    EXPECT_FALSE(Overlap(arrow, stack)) << "yaw " << yaw << ", pitch " << pitch << " lands on the lines";
                    for (const std::string& name : hud) {
                        // Some controls may be hidden in the current style, and an arrow may stand
                        // where a hidden one would be.
                        if (!Shown(name)) continue;
                        EXPECT_FALSE(Overlap(arrow, RectOf(*m_Controls.at(name))))
                            << "yaw " << yaw << ", pitch " << pitch << " lands on " << name;
                    }
                }
            EXPECT_GT(checked, 100);
        }
    }
    // The loops end at 1920 x 1080, so the size goes back to the fixture's own.
    m_Ui->SetScreenSize(kWindow);
}

namespace {

struct PictureCase {
    glm::ivec2 window;
    const char* language;
};

constexpr glm::ivec3 kPhosphorInk{140, 255, 153};
constexpr glm::ivec3 kAlertInk{255, 89, 64};

// GoogleTest finds this through the argument's type, so it must stay in the same namespace as
// PictureCase. A failing case then reads like "English at 800x600" instead of raw bytes.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.language << " at " << c.window.x << "x" << c.window.y; }

/// The yard drawn with captions of all three sounds, at the sizes players run it at.
class SoundCaptionsLookTest : public testing_support::YardPictureFixture, public testing::WithParamInterface<PictureCase> {
protected:
    /// The arrow is drawn pointing the way it says: its inside (tinted) a quarter of its side
    /// ahead of its centre, nothing of it in its notch, two fifths of its side behind.
    void ExpectDrawnPointing(const Frame& frame, const SoundCaptions::Arrow& arrow) {
        const engine::UiRect r = arrow.GetRectTransform()->ScreenRect();
        // The arrow's y-up direction is flipped to pixels and stretched to the arrow's width. For
        // a 40 pixel arrow pointing right this is {40, 0}, so the probes below sit 10 pixels right
        // of the centre and 16 pixels left of it, each a square of 4 pixels a side.
        const glm::vec2 way = arrow.Direction() * glm::vec2(1.0f, -1.0f) * r.Width();
        const float probe = std::max(2.0f, r.Width() * 0.05f);
        const auto around = [&](glm::vec2 p) { return engine::UiRect{p - glm::vec2(probe), p + glm::vec2(probe)}; };
        EXPECT_GT(frame.CountNear(around(r.Center() + 0.25f * way), kAlertInk, 60), 0) << "nothing of the arrow ahead of its centre";
        // The notch is checked as well because colour in front alone wouldn't tell which way round
        // the shape is drawn.
        EXPECT_EQ(frame.CountNear(around(r.Center() - 0.4f * way), kAlertInk, 60), 0) << "the arrow is drawn the other way round";
    }
    glm::ivec2 Window() const override { return GetParam().window; }
    const char* PictureFolder() const override { return "captions"; }
    void BeforeSceneLoad() override {
        YardPictureFixture::BeforeSceneLoad();
        // Set before the scene loads, so the yard comes up in this language from the start.
        engine::Localization::SetCurrentLanguage(GetParam().language);
    }
};

}  // namespace

TEST_P(SoundCaptionsLookTest, ThreeCaptionsReadAtTheEdgesAndUnderTheCentre) {
    const glm::ivec2 window = GetParam().window;
    const std::string name = std::string(GetParam().language) + "_" + std::to_string(window.x) + "x" + std::to_string(window.y);
    SoundCaptions* captions = SoundCaptions::Current();
    ASSERT_NE(captions, nullptr);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const engine::Canvas* canvas = captions->GetObject().GetComponentInParent<engine::Canvas>();
    const float scale = canvas->ScaleFor(window);

    engine::Time::SetTimeScale(0.0f);  // the same yard in both frames
    const Frame before = Shoot("");
    // The tick lies ahead and in view, the missile to the left and the growl behind, so two of the
    // three need an arrow. Captions run on real time and appear even though the game clock is
    // stopped.
    SoundCaptions::Cue(kTick, FromView(*camera, {0.3f, -0.12f, 1}), 5.0f);
    SoundCaptions::Cue(kMissile, FromView(*camera, {-1, 0.3f, 0.2f}), 5.0f);
    SoundCaptions::Cue(kGrowl, FromView(*camera, {0.3f, 0, -1}), 5.0f);
    Shoot("");  // the lines' layout is taken at the end of the frame they were cued in
    const Frame after = Shoot(name);
    engine::Time::SetTimeScale(1.0f);
    ASSERT_EQ(captions->ShownCount(), 3);

    const glm::vec2 size(window);
    // A square of 200 canvas units round the centre; at scale 1 on 1280 x 720 that is x 540 to 740
    // and y 260 to 460.
    const engine::UiRect middle{size * 0.5f - glm::vec2(100.0f * scale), size * 0.5f + glm::vec2(100.0f * scale)};
    std::vector<engine::UiRect> drawn;
    for (const char* key : {kTick, kMissile, kGrowl}) {
        SCOPED_TRACE(key);
        const SoundCaptions::LineParts* parts = captions->LineOf(key);
        ASSERT_NE(parts, nullptr);
        const engine::UiRect line = parts->line->GetComponent<engine::RectTransform>()->ScreenRect();
        const engine::UiRect arrow = parts->pointer->GetRectTransform()->ScreenRect();
        EXPECT_TRUE(Inside(line, size, 8.0f)) << "the line is whole and inside the view";
        // Compared as string views because == on two const char* compares addresses, not text.
        const bool inSight = std::string_view(key) == kTick;
        EXPECT_EQ(parts->pointer->GetObject().ActiveSelf(), !inSight) << "an arrow for a sound out of sight only";
        if (!inSight) {
            EXPECT_TRUE(Inside(arrow, size, 4.0f)) << "the arrow is whole and inside the view";
        }
        EXPECT_FALSE(Overlap(line, middle)) << "the line covers the centre";
        for (const engine::UiRect& other : drawn) EXPECT_FALSE(Overlap(line, other));
        drawn.push_back(line);
        // Legible: letters at least 16 pixels to the em, fitting the plate, drawn in phosphor.
        const engine::Text& text = *parts->text.Get();
        EXPECT_GE(text.FontSize() * scale, 16.0f);
        EXPECT_EQ(text.LineCount(), 1);
        EXPECT_GT(text.WidestLinePixels(), 0.0f);
        const float textLeft = SoundCaptions::kTextLeft * scale;
        // The text starts kTextLeft into the plate and must leave at least 4 canvas units free at
        // the right end.
        EXPECT_LE(textLeft + text.WidestLinePixels(), line.Width() - 4.0f * scale) << "\"" << text.GetText() << "\" runs over its plate";
        EXPECT_GT(after.CountNear(line, kPhosphorInk, 50), static_cast<int>(line.Height() * 2)) << "the words are drawn";
        // The arrows are drawn where they stand, in the alert colour with their dark rim.
        if (inSight) continue;
        EXPECT_GT(after.CountNear(arrow, kAlertInk, 60), static_cast<int>(arrow.Width() * arrow.Height() * 0.08f)) << "the arrow is drawn";
        // Compared with the frame before the cues, the rim counts too, so more is asked than of
        // the fill alone: for a 40 pixel arrow over 240 changed pixels, against 128 in the alert
        // colour.
        EXPECT_GT(after.CountDifferent(before, arrow, 40), static_cast<int>(arrow.Width() * arrow.Height() * 0.15f));
        ExpectDrawnPointing(after, *parts->pointer.Get());
    }
    // Nothing else of the view changed.
    int elsewhere = 0;
    for (int y = 0; y < window.y; ++y)
        for (int x = 0; x < window.x; ++x) {
            // The half pixel gives the pixel's centre, so one lying on a rect's edge is judged by
            // its middle.
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            bool ours = false;
            for (const char* key : {kTick, kMissile, kGrowl}) {
                const SoundCaptions::LineParts* parts = captions->LineOf(key);
                ours = ours || parts->line->GetComponent<engine::RectTransform>()->ScreenRect().Contains(p);
                // A turned arrow reaches past its upright rect by up to a fifth of its side.
                engine::UiRect arrow = parts->pointer->GetRectTransform()->ScreenRect();
                // A square turned by 45 degrees reaches 0.707 of its side from the centre instead
                // of 0.5, which is 0.207 beyond the upright rect; 0.21 covers that.
                arrow.min -= glm::vec2(arrow.Width() * 0.21f);
                arrow.max += glm::vec2(arrow.Width() * 0.21f);
                ours = ours || arrow.Contains(p);
            }
            if (ours) continue;
            const glm::ivec3 d = glm::abs(after.At(x, y) - before.At(x, y));
            // A pixel counts once if its most changed channel differs by more than 40, so slight
            // shifts in shade are ignored. Fewer than 20 such pixels are tolerated in the whole
            // frame.
            elsewhere += std::max({d.x, d.y, d.z}) > 40;
        }
    EXPECT_LT(elsewhere, 20) << "the captions drew outside their lines and arrows";

    // Zoomed in with night vision: the arrows stand in the black round the scope and the words on
    // their plates over the bright view.
    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    player->SetIsZoom(true);
    Wait(0.6);
    player->SetIsNightVision(true);
    Wait(0.3);
    // Cued afresh because the places depend on the camera as it is now. The tick is only about 1.3
    // degrees off the centre, against about 18 before, to stay within the scope's circle.
    SoundCaptions::Cue(kTick, FromView(*camera, {0.02f, -0.01f, 1}), 5.0f);
    SoundCaptions::Cue(kMissile, FromView(*camera, {-1, 0.3f, 0.2f}), 5.0f);
    SoundCaptions::Cue(kGrowl, FromView(*camera, {0.3f, 0, -1}), 5.0f);
    Shoot("");
    const Frame zoomed = Shoot(name + "_night_vision");
    for (const char* key : {kTick, kMissile, kGrowl}) {
        SCOPED_TRACE(std::string("zoomed, ") + key);
        const SoundCaptions::LineParts* parts = captions->LineOf(key);
        ASSERT_NE(parts, nullptr);
        const engine::UiRect line = parts->line->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_GT(zoomed.CountNear(line, kPhosphorInk, 50), static_cast<int>(line.Height() * 2)) << "the words are drawn";
        EXPECT_LT(zoomed.MeanLevel(line), 90.0) << "the plate keeps the words on a dark ground";
        // Only an arrow that is switched on can be looked for in the picture; the next check
        // settles which ones should be.
        if (parts->pointer->GetObject().ActiveSelf()) ExpectDrawnPointing(zoomed, *parts->pointer.Get());
        EXPECT_EQ(parts->pointer->GetObject().ActiveSelf(), std::string_view(key) != kTick) << "the tick is in sight: no arrow";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SoundCaptionsLookTest,
                         testing::Values(PictureCase{{800, 600}, "English"}, PictureCase{{1280, 720}, "English"},
                                         PictureCase{{1920, 1080}, "English"}, PictureCase{{800, 600}, "Chinese"}),
                         [](const testing::TestParamInfo<PictureCase>& param) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants each to be unique, so language and size are run
                             // together, as in English800x600.
                             return std::string(param.param.language) + std::to_string(param.param.window.x) + "x" +
                                    std::to_string(param.param.window.y);
                         });
