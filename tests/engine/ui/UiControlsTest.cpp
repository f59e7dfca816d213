/*
 * Checks that on-screen controls reach the game through Input: control buttons hold a named
 * button, and a look pad turns drags into the mouse axes. Pointer events are queued, a Step
 * delivers them, and the tests then read Input by control name as game code would. UiControlsTest
 * covers holding, hiding and destroying buttons, with one table of ways to hide a button serving
 * both the press that comes after hiding and the hold that is under way. LookPadTest covers which
 * drags look and how far. Changes such as hiding are not undone but thrown away by rebuilding the
 * objects, so pointers into the old panel or canvas must not be kept.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/LookPad.h"
#include "tests/engine/ui/UiTest.h"

using namespace engine;
using ui_test::UiTest;

namespace {

constexpr std::string_view kZoom = "Zoom";
constexpr std::string_view kNightVision = "NightVision";
// A press delivered by the UI shows in Input in the same frame: the UI runs before the snapshot.
constexpr int kSettle = 1;

/// On-screen controls on a 1920 x 1080 window: a "Zoom" control button at (760, 540) and a
/// "NightVision" one at (1160, 540), each 200 x 100, inside a panel with a CanvasGroup.
class UiControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_Canvas = MakeCanvas();
        MakeControls();
    }

    /// A fresh panel of controls (the previous one is destroyed by the caller).
    void MakeControls() {
        m_Panel = Create("controls", m_Canvas);
        m_Group = m_Panel->AddComponent<CanvasGroup>();
        m_Zoom = MakeControl("zoom", {-200, 0}, kZoom);
        m_NightVision = MakeControl("night vision", {200, 0}, kNightVision);
        // Lays the new panel out, so that callers can press its buttons right away.
        Step();
    }

    ControlButton* MakeControl(const std::string& name, glm::vec2 position, std::string_view control) {
        Object* o = MakeImage(m_Panel, name, position, {200, 100});
        auto* button = o->AddComponent<ControlButton>();
        button->SetControlName(std::string(control));
        return button;
    }

    static constexpr glm::vec2 kOnZoom{760, 540};
    static constexpr glm::vec2 kOnNightVision{1160, 540};

    Object* m_Canvas = nullptr;
    Object* m_Panel = nullptr;
    CanvasGroup* m_Group = nullptr;
    ControlButton* m_Zoom = nullptr;
    ControlButton* m_NightVision = nullptr;
};

// One way to make a control button unusable. The hook gets both the button and its group, and acts
// on whichever the case is about.
struct HideCase {
    const char* name;
    void (*hide)(ControlButton& button, CanvasGroup& group);
};

const HideCase kHideCases[] = {
    {"object inactive", [](ControlButton& b, CanvasGroup&) { b.GetObject().SetActive(false); }},
    {"panel inactive", [](ControlButton&, CanvasGroup& g) { g.GetObject().SetActive(false); }},
    {"group at alpha 0", [](ControlButton&, CanvasGroup& g) { g.SetAlpha(0.0f); }},
    {"group takes no touches", [](ControlButton&, CanvasGroup& g) { g.SetBlocksRaycasts(false); }},
    {"image not a raycast target",
     [](ControlButton& b, CanvasGroup&) { b.GetObject().GetComponent<Image>()->SetRaycastTarget(false); }},
    {"image disabled", [](ControlButton& b, CanvasGroup&) { b.GetObject().GetComponent<Image>()->SetEnabled(false); }},
    {"control button disabled", [](ControlButton& b, CanvasGroup&) { b.SetEnabled(false); }},
    {"not interactable", [](ControlButton& b, CanvasGroup&) { b.SetInteractable(false); }},
    {"group not interactable", [](ControlButton&, CanvasGroup& g) { g.SetInteractable(false); }},
};

}  // namespace

TEST_F(UiControlsTest, AControlButtonHoldsItsControlWhilePressed) {
    PointerDown(1, kOnZoom);
    EXPECT_TRUE(HeldDuring(kZoom, kSettle));
    EXPECT_TRUE(m_Zoom->IsHeld());
    EXPECT_TRUE(HeldDuring(kZoom, 30)) << "held for as long as the finger stays";
    EXPECT_FALSE(HeldDuring(kNightVision, 1));
    PointerMove(1, {100, 100});
    // Unlike a Button, which needs the release to land on it, a control button follows the finger
    // that pressed it wherever it goes.
    EXPECT_TRUE(HeldDuring(kZoom, kSettle)) << "sliding off does not let go: only lifting does";
    PointerUp(1, {100, 100});
    Step();
    Step();
    EXPECT_FALSE(GetInput().GetButton(kZoom));
    EXPECT_FALSE(m_Zoom->IsHeld());
}

TEST_F(UiControlsTest, AHiddenControlButtonCannotBePressed) {
    for (const HideCase& c : kHideCases) {
        SCOPED_TRACE(c.name);
        c.hide(*m_Zoom, *m_Group);
        Step();
        PointerDown(1, kOnZoom);
        // Waits one frame longer than a press needs to show, so a press arriving late would be
        // caught too.
        EXPECT_FALSE(HeldDuring(kZoom, kSettle + 1));
        EXPECT_FALSE(m_Zoom->IsHeld());
        // Lifts the finger although nothing was held, so that id 1 can start a new press below.
        PointerUp(1, kOnZoom);
        Step();
        // The same press on a fresh, visible one does hold.
        m_Panel->Destroy();
        Step();
        MakeControls();
        PointerDown(1, kOnZoom);
        EXPECT_TRUE(HeldDuring(kZoom, kSettle));
        PointerUp(1, kOnZoom);
        Step();
        Step();
    }
}

TEST_F(UiControlsTest, HidingAHeldControlButtonReleasesItsControl) {
    for (const HideCase& c : kHideCases) {
        SCOPED_TRACE(c.name);
        PointerDown(1, kOnZoom);
        // The group and panel cases hide this button as well, so its control is checked only
        // before the hiding and after its finger has lifted.
        PointerDown(2, kOnNightVision);
        ASSERT_TRUE(HeldDuring(kZoom, kSettle));
        ASSERT_TRUE(GetInput().GetButton(kNightVision));
        // Finger 1 is still down here, so the release seen below can come only from the hiding.
        c.hide(*m_Zoom, *m_Group);
        Step();
        Step();
        EXPECT_FALSE(GetInput().GetButton(kZoom));
        EXPECT_FALSE(m_Zoom->IsHeld());
        PointerUp(1, kOnZoom);
        PointerUp(2, kOnNightVision);
        Step();
        Step();
        EXPECT_FALSE(GetInput().GetButton(kZoom)) << "the finger lifting later changes nothing";
        EXPECT_FALSE(GetInput().GetButton(kNightVision));
        m_Panel->Destroy();
        Step();
        MakeControls();
    }
}

TEST_F(UiControlsTest, DestroyingAHeldControlButtonReleasesItsControl) {
    PointerDown(1, kOnZoom);
    ASSERT_TRUE(HeldDuring(kZoom, kSettle));
    // m_Zoom must not be used after this, so the test looks only at Input. No finger lifts: the
    // destruction itself has to let go of the control.
    m_Zoom->GetObject().Destroy();
    Step();
    Step();
    EXPECT_FALSE(GetInput().GetButton(kZoom));
}

TEST_F(UiControlsTest, TwoFingersHoldTwoControlsIndependently) {
    PointerDown(1, kOnZoom);
    PointerDown(2, kOnNightVision);
    EXPECT_TRUE(HeldDuring(kZoom, kSettle));
    EXPECT_TRUE(GetInput().GetButton(kNightVision));
    PointerUp(2, kOnNightVision);
    Step();
    Step();
    EXPECT_FALSE(GetInput().GetButton(kNightVision));
    EXPECT_TRUE(GetInput().GetButton(kZoom)) << "the other finger still holds zoom";
    // A second finger on zoom, then the first lifts: still held until the last one goes.
    PointerDown(3, kOnZoom);
    // Finger 3 is down before finger 1 lifts, so at no moment is the control without a finger on
    // it.
    PointerUp(1, kOnZoom);
    EXPECT_TRUE(HeldDuring(kZoom, kSettle));
    PointerUp(3, kOnZoom);
    Step();
    Step();
    EXPECT_FALSE(GetInput().GetButton(kZoom));
}

namespace {

/// A full-window, invisible look pad with a "Zoom" control button over it at (760, 540).
class LookPadTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Rebuild();
    }

    // Replaces the canvas and everything on it; on the first call there is none to destroy. It
    // does not run a frame, so the tests have to Step before they read any result.
    void Rebuild() {
        if (m_Canvas) m_Canvas->Destroy();
        m_Canvas = MakeCanvas();
        Object* pad = Create("look pad", m_Canvas);
        pad->AddComponent<RectTransform>()->Stretch();
        pad->AddComponent<Image>()->SetColor(glm::vec4(0.0f));  // invisible, but it takes touches
        m_Pad = pad->AddComponent<LookPad>();
        // Created after the pad on the same canvas, so it lies in front and takes the presses that
        // land on it.
        Object* zoom = MakeImage(m_Canvas, "zoom", {-200, 0}, {200, 100});
        zoom->AddComponent<ControlButton>()->SetControlName(std::string(kZoom));
    }

    Object* m_Canvas = nullptr;
    LookPad* m_Pad = nullptr;
};

}  // namespace

TEST_F(LookPadTest, DragsOnTheLookPadFeedTheMouseAxes) {
    // Axis units are canvas units times the sensitivity; window y runs down, look-up is positive.
    struct Case {
        glm::ivec2 window;
        float sensitivity;
        glm::vec2 drag;  // window pixels
        // Drag divided by the canvas scale, times the sensitivity. In the last case 125 pixels
        // down at scale 1000 / 1920 are 240 canvas units, times 0.5 is 120, negative because down
        // is negative.
        float mouseX, mouseY;
    };
    const Case kCases[] = {
        {{1920, 1080}, 0.1f, {100, -50}, 10.0f, 5.0f},
        {{1280, 720}, 0.1f, {100, 30}, 15.0f, -4.5f},  // 2/3 scale: 150 and 45 canvas units
        {{1280, 720}, 1.0f, {-20, 0}, -30.0f, 0.0f},
        {{1000, 1000}, 0.5f, {0, 125}, 0.0f, -120.0f},  // scale 1000 / 1920
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y << " sensitivity " << c.sensitivity);
        SetScreen(c.window);
        m_Pad->SetSensitivity(c.sensitivity);
        Step();
        // Half way across and four fifths down, for example (960, 864) at 1920 x 1080, which is on
        // the pad and clear of the zoom button at every size used.
        const glm::vec2 start(glm::vec2(c.window) * glm::vec2(0.5f, 0.8f));
        // The drag arrives in two moves within one frame and a third in the next; the sums run
        // from the first frame after the events, whichever frame Input shows them in.
        PointerDown(4, start);
        PointerMove(4, start + c.drag * 0.25f);
        PointerMove(4, start + c.drag * 0.5f);
        float x = AxisOver("Mouse X", 1);
        PointerMove(4, start + c.drag);
        PointerUp(4, start + c.drag);
        // Adds the second half of the drag to the first. With 100 pixels at 1:1 and sensitivity
        // 0.1, each half gives 5 and the sum is 10, however the moves were spread over frames.
        x += AxisOver("Mouse X", 3);
        EXPECT_NEAR(x, c.mouseX, 1e-3f);
        // The other axis over a fresh drag: the sum above consumed those frames.
        PointerDown(4, start);
        PointerMove(4, start + c.drag);
        PointerUp(4, start + c.drag);
        EXPECT_NEAR(AxisOver("Mouse Y", 3), c.mouseY, 1e-3f);
    }
}

TEST_F(LookPadTest, OnlyDragsThatStartOnThePadLook) {
    struct Case {
        const char* name;
        glm::vec2 start;
        // Applied to a freshly built pad before its first frame; it does nothing where only the
        // starting point matters.
        void (*setUp)(LookPad& pad);
        bool looks;
    };
    const Case kCases[] = {
        {"on the pad", {960, 900}, [](LookPad&) {}, true},
        {"on a control button over the pad", {760, 540}, [](LookPad&) {}, false},
        {"on a pad that is switched off", {960, 900}, [](LookPad& p) { p.SetEnabled(false); }, false},
        {"on a pad whose group takes no touches",
         {960, 900},
         [](LookPad& p) { p.GetObject().AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         false},
        {"on a pad whose group is not interactable",
         {960, 900},
         [](LookPad& p) { p.GetObject().AddComponent<CanvasGroup>()->SetInteractable(false); },
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The setups switch the pad off or add a group to it, which would otherwise carry over
        // into the next case.
        Rebuild();
        c.setUp(*m_Pad);
        Step();
        PointerDown(1, c.start);
        PointerMove(1, c.start + glm::vec2(40, 0));
        PointerUp(1, c.start + glm::vec2(40, 0));
        // The window is 1920 x 1080, so 40 pixels are 40 canvas units and only the default
        // sensitivity scales them.
        EXPECT_NEAR(AxisOver("Mouse X", 3), c.looks ? 40.0f * LookPad::kDefaultSensitivity : 0.0f, 1e-5f);
    }
}

TEST_F(LookPadTest, OneFingerLooksWhileAnotherHoldsAControl) {
    PointerDown(1, {760, 540});  // zoom
    PointerDown(2, {960, 900});  // the pad
    Step();
    PointerMove(2, {1060, 900});
    float looked = 0.0f;
    bool zoomHeld = false;
    for (int i = 0; i < kSettle + 1; ++i) {
        Step();
        // The axis holds one frame's movement, so it is summed over the frames; the button is a
        // state, and seeing it held in one of them is enough.
        looked += GetInput().GetAxis("Mouse X");
        zoomHeld = zoomHeld || GetInput().GetButton(kZoom);
    }
    EXPECT_NEAR(looked, 100.0f * LookPad::kDefaultSensitivity, 1e-5f);
    EXPECT_TRUE(zoomHeld);
    // Neither finger has lifted, so the drag is still going on although the movement has been used
    // up.
    EXPECT_TRUE(m_Pad->IsDragging());
    EXPECT_FALSE(Ui().PointerOverUi(2)) << "the pad is for looking, not UI";
    EXPECT_TRUE(Ui().PointerOverUi(1));
}
