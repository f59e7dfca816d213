/*
 * Checks where canvas elements end up and which of them a pointer reaches. Each test builds a
 * small tree of canvases and images through the UiTest fixture, and those that need a layout run
 * Step() before they read rects or cast a ray. Expected numbers are worked out by hand for a 1920
 * x 1080 canvas scaled to the window. Canvas rects count y upwards from the bottom, while window
 * points and screen rects count it downwards from the top, so many expectations turn on that flip.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/engine/ui/UiTest.h"

#include <cmath>

using namespace engine;
using ui_test::UiTest;

namespace {

class UiLayoutTest : public UiTest {};

// Compares the edges with a tolerance of 0.001, because a scale such as 2/3 leaves rounding
// errors. EXPECT rather than ASSERT lets one bad rect report every wrong edge.
void ExpectRect(const UiRect& actual, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, max.y, 1e-3f);
}

}  // namespace

// ScaleFor is asked directly, so no Step() or real window size is needed. Nothing here sets a
// reference size: the expected values rest on the canvas default of 1920 x 1080. For a 1000 x 1000
// window the width ratio is 0.5208 and the height ratio 0.9259; ShrinkToFit takes the smaller and
// ExpandToFill the larger. A match of 0.5 gives sqrt(0.5208 * 0.9259) = 0.6944, where a plain
// average would give 0.7234. An empty window must give 1, not 0.
TEST_F(UiLayoutTest, CanvasScaleFollowsTheWindowByItsMode) {
    struct Case {
        CanvasScaleMode mode;
        // Matters to the MatchWidthOrHeight rows alone: 0 follows the width and 1 the height.
        float match;
        glm::ivec2 window;
        float scale;
    };
    const Case kCases[] = {
        {CanvasScaleMode::ShrinkToFit, 0.0f, {1920, 1080}, 1.0f},
        {CanvasScaleMode::ShrinkToFit, 0.0f, {1280, 720}, 2.0f / 3.0f},
        {CanvasScaleMode::ShrinkToFit, 0.0f, {1000, 1000}, 1000.0f / 1920.0f},  // width limits
        {CanvasScaleMode::ShrinkToFit, 0.0f, {2560, 1080}, 1.0f},               // height limits
        {CanvasScaleMode::ExpandToFill, 0.0f, {1000, 1000}, 1000.0f / 1080.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 0.0f, {1000, 1000}, 1000.0f / 1920.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 1.0f, {1000, 1000}, 1000.0f / 1080.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 0.5f, {1000, 1000}, 0.6944444f},  // geometric mean
        {CanvasScaleMode::ConstantPixelSize, 0.0f, {1280, 720}, 1.0f},
        {CanvasScaleMode::ShrinkToFit, 0.0f, {0, 0}, 1.0f},  // a minimised window
    };
    Canvas* canvas = MakeCanvas()->GetComponent<Canvas>();
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y << " mode " << static_cast<int>(c.mode) << " match "
                                        << c.match);
        canvas->SetScaleMode(c.mode);
        canvas->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->ScaleFor(c.window), c.scale, 1e-5f);
    }
}

// Tests the hit test and the press handler against the same points, many of them a pixel or two
// either side of an edge. At 1000 x 1000 the canvas grows to 1920 x 1920, so the button's centre
// is at canvas x 960 + 300 = 1260, which is 656.25 px, and 960 - 200 = 760 from the top, which is
// 395.8 px.
TEST_F(UiLayoutTest, PointersHitButtonsUnderCanvasScaling) {
    // A 200 x 100 button 300 right of and 200 above the centre of a 1920 x 1080 layout. The
    // expected pixel rects were worked out by hand for each window:
    //   1920x1080  scale 1       x [1160, 1360)      y [290, 390)
    //   1280x720   scale 2/3     x [773.3, 906.7)    y [193.3, 260)
    //   1000x1000  scale 0.5208  x [604.2, 708.3)    y [369.8, 421.9)  (canvas 1920 x 1920)
    //   2560x1080  scale 1       x [1480, 1680)      y [290, 390)      (canvas 2560 x 1080)
    struct Case {
        glm::ivec2 window;
        // Window pixels, with y running down.
        glm::vec2 point;
        bool hits;
    };
    const Case kCases[] = {
        {{1920, 1080}, {1260, 340}, true},  {{1920, 1080}, {1161, 291}, true},  {{1920, 1080}, {1159, 340}, false},
        {{1920, 1080}, {1260, 391}, false}, {{1280, 720}, {840, 227}, true},    {{1280, 720}, {775, 195}, true},
        {{1280, 720}, {772, 227}, false},   {{1280, 720}, {840, 261}, false},   {{1000, 1000}, {656, 396}, true},
        {{1000, 1000}, {606, 371}, true},   {{1000, 1000}, {603, 396}, false},  {{1000, 1000}, {656, 423}, false},
        {{2560, 1080}, {1580, 340}, true},  {{2560, 1080}, {1481, 291}, true},  {{2560, 1080}, {1479, 340}, false},
        {{2560, 1080}, {1580, 391}, false},
    };
    Object* canvas = MakeCanvas();
    Object* object = MakeImage(canvas, "button", {300.0f, 200.0f}, {200.0f, 100.0f});
    auto* button = object->AddComponent<Button>();
    int presses = 0;
    button->AddPressHandler([&] { ++presses; });
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y << " at " << c.point.x << "," << c.point.y);
        // The same button is reused for all windows, so a step has to follow the new size before
        // the ray is cast.
        SetScreen(c.window);
        Step();
        EXPECT_EQ(Ui().Raycast(c.point) == object->GetComponent<Image>(), c.hits);
        // The counter runs on through all cases, so only its growth during this tap is compared.
        const int before = presses;
        TapAt(c.point);
        EXPECT_EQ(presses - before, c.hits ? 1 : 0);
    }
}

// Size is the anchor span plus sizeDelta, and scaling happens about the pivot. In the first row
// the anchors span the whole canvas, so the width is 1920 - 100 = 1820, centred at 960: x runs
// from 50 to 1870. In the left-edge row the pivot stays at x 960 and a doubled width of 200
// reaches 1160. In the half-size parent, whose scaled rect starts at (860, 490), a child of 100
// units covers only 50.
TEST_F(UiLayoutTest, RectsFollowAnchorsPivotPositionAndScale) {
    // At 1280 x 720 (scale 2/3) on a 1920 x 1080 canvas; canvas rects are y-up.
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta, scale;
        // Chooses the half-scaled parent instead of the canvas, which shows that a parent's scale
        // carries down to its children.
        bool childOfScaledParent;
        glm::vec2 canvasMin, canvasMax;
    };
    const Case kCases[] = {
        {"stretched, inset 50", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100}, {1, 1}, false, {50, 50}, {1870, 1030}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {1, 1}, false, {10, 20}, {110, 70}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1, 1}, false, {1810, 1010}, {1910, 1060}},
        {"doubled about its centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {2, 2}, false,
         {860, 490}, {1060, 590}},
        {"pivot at the left edge", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {100, 50}, {2, 1}, false,
         {960, 515}, {1160, 565}},
        // The parent is 400 x 200 at the centre, scaled by 0.5 about its centre; the child sits
        // in its bottom-left corner.
        {"in a half-size parent", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {1, 1}, true, {860, 490}, {910, 540}},
    };
    SetScreen({1280, 720});
    Object* canvas = MakeCanvas();
    Object* parent = Create("parent", canvas);
    auto* parentRect = parent->AddComponent<RectTransform>();
    parentRect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    parentRect->SetLocalScale({0.5f, 0.5f});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Object* o = Create(c.name, c.childOfScaledParent ? parent : canvas);
        auto* rect = o->AddComponent<RectTransform>();
        rect->SetAnchors(c.anchorMin, c.anchorMax);
        rect->SetPivot(c.pivot);
        rect->SetAnchoredPosition(c.position);
        rect->SetSizeDelta(c.sizeDelta);
        rect->SetLocalScale(c.scale);
        Step();
        ExpectRect(rect->CanvasRect(), c.canvasMin, c.canvasMax);
        const float s = 2.0f / 3.0f;
        // Flipping y swaps the edges: the top of the canvas rect gives the smaller screen y. For
        // canvas y 20 to 70 the screen rect runs from 720 - 46.67 = 673.33 to 720 - 13.33 =
        // 706.67.
        ExpectRect(rect->ScreenRect(), {c.canvasMin.x * s, 720.0f - c.canvasMax.y * s},
                   {c.canvasMax.x * s, 720.0f - c.canvasMin.y * s});
        EXPECT_FLOAT_EQ(rect->CanvasScale(), s);
        o->Destroy();
    }
}

// Hit order must be the reverse of draw order. The canvas with the higher sort order is made
// first, so creation order alone would give the wrong answer for the overlay.
TEST_F(UiLayoutTest, TheLastDrawnGraphicIsHitFirst) {
    Object* high = MakeCanvas("high", 5);  // made first, but drawn last
    Object* low = MakeCanvas("low", 0);
    Object* back = MakeImage(low, "back", {0, 0}, {400, 400});
    Object* front = MakeImage(low, "front", {0, 0}, {200, 200});
    Object* child = MakeImage(back, "child of back", {150, 0}, {50, 50});  // over back, under front
    Object* overlay = MakeImage(high, "overlay", {-150, 0}, {50, 50});
    Step();
    // The offsets below are canvas units used as pixels, which holds at scale 1. The front image
    // reaches 100 from the centre and the back one 200, so 150 to the side clears the front, 180
    // down meets only the back and 250 down misses both.
    const glm::vec2 centre(960, 540);
    EXPECT_EQ(Ui().Raycast(centre), front->GetComponent<Image>()) << "later sibling over earlier";
    EXPECT_EQ(Ui().Raycast(centre + glm::vec2(150, 0)), child->GetComponent<Image>()) << "child over its parent";
    EXPECT_EQ(Ui().Raycast(centre - glm::vec2(150, 0)), overlay->GetComponent<Image>()) << "higher sort order on top";
    EXPECT_EQ(Ui().Raycast(centre + glm::vec2(0, 180)), back->GetComponent<Image>());
    EXPECT_EQ(Ui().Raycast(centre + glm::vec2(0, 250)), nullptr);
}

// Each case stacks a fresh image over a permanent one, switches something off and checks which of
// the two is hit. Being invisible is not one rule: a group at alpha 0 lets pointers through, while
// an image with a fully transparent colour still catches them.
TEST_F(UiLayoutTest, SwitchedOffGraphicsLetPointersThroughToWhatIsBehind) {
    struct Case {
        const char* name;
        void (*hide)(Object& top);
        bool topStillHit;
    };
    const Case kCases[] = {
        {"object inactive", [](Object& o) { o.SetActive(false); }, false},
        {"parent inactive", [](Object& o) { o.Parent()->SetActive(false); }, false},
        {"not a raycast target", [](Object& o) { o.GetComponent<Image>()->SetRaycastTarget(false); }, false},
        {"image disabled", [](Object& o) { o.GetComponent<Image>()->SetEnabled(false); }, false},
        {"group takes no touches", [](Object& o) { o.Parent()->GetComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, false},
        {"group at alpha 0", [](Object& o) { o.Parent()->GetComponent<CanvasGroup>()->SetAlpha(0.0f); }, false},
        {"group destroyed", [](Object& o) { o.Parent()->Destroy(); }, false},
        {"group not interactable", [](Object& o) { o.Parent()->GetComponent<CanvasGroup>()->SetInteractable(false); }, true},
        {"transparent colour", [](Object& o) { o.GetComponent<Image>()->SetColor(glm::vec4(0.0f)); }, true},
        {"disabled group component", [](Object& o) {
             // Turning off blocking would let the pointer through on its own; disabling the
             // component as well takes that setting out of effect, so the top image is hit again.
             auto* group = o.Parent()->GetComponent<CanvasGroup>();
             group->SetBlocksRaycasts(false);
             group->SetEnabled(false);
         }, true},
    };
    Object* canvas = MakeCanvas();
    Object* back = MakeImage(canvas, "back", {0, 0}, {400, 400});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Object* panel = Create("panel", canvas);
        // One case destroys the panel itself, so the clean-up goes through a Ref that can be
        // tested rather than through the raw pointer.
        const Ref<Object> panelRef = panel;
        panel->AddComponent<CanvasGroup>();
        Object* top = MakeImage(panel, "top", {0, 0}, {100, 100});
        Step();
        // Proves the top image was hit beforehand; otherwise a case expecting the back image could
        // pass without the change having done anything.
        ASSERT_EQ(Ui().Raycast({960, 540}), top->GetComponent<Image>());
        c.hide(*top);
        Step();
        // The top image is looked up only where it should still be hit. This order matters, since
        // in the case that destroys the panel its child must not be touched after the step.
        Graphic* expected = c.topStillHit ? static_cast<Graphic*>(top->GetComponent<Image>()) : back->GetComponent<Image>();
        EXPECT_EQ(Ui().Raycast({960, 540}), expected);
        if (panelRef) panelRef->Destroy();
        Step();
    }
}
