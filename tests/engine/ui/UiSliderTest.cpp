/*
 * Drives sliders with simulated fingers and checks the value, the reported changes and the drawn
 * parts. MakeSlider builds a slider with a fill and a handle and records each reported value in
 * m_Changes, which tests compare as a whole sequence. Pointer events are sent in window pixels and
 * take effect by the next Step(), so several may be sent before one step. XAt turns a fraction of
 * the standard horizontal slider into a window x.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTest.h"

#include <vector>

using namespace engine;
using ui_test::UiTest;

namespace {

/// Sliders on a 1280 x 720 window (canvas scale 2/3). A horizontal slider of 1000 x 40 canvas
/// units at the centre spans window x [306.67, 973.33) and y [346.67, 373.33).
class UiSliderTest : public UiTest {
protected:
    // The base set-up has to come first, because it starts the UiSystem and the pointer device
    // that the tests rely on.
    void SetUp() override {
        UiTest::SetUp();
        SetScreen({1280, 720});
        m_Canvas = MakeCanvas();
    }

    /// Background image on the slider, a stretched fill image and a 40-unit handle as children.
    Slider* MakeSlider(const std::string& name, glm::vec2 position, glm::vec2 size, SliderDirection direction) {
        Object* o = MakeImage(m_Canvas, name, position, size);
        auto* slider = o->AddComponent<Slider>();
        slider->SetDirection(direction);
        Object* fill = Create(name + " fill", o);
        fill->AddComponent<RectTransform>()->Stretch();
        auto* fillImage = fill->AddComponent<Image>();
        // The fill covers the whole slider, so it is taken out of hit testing and a touch there
        // reaches the background image on the slider's own object.
        fillImage->SetRaycastTarget(false);
        Object* handle = Create(name + " handle", o);
        auto* handleRect = handle->AddComponent<RectTransform>();
        const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
        // The handle is stretched across the slider and fixed at 40 units along it. The slider
        // then places it by moving its anchors along the direction of travel.
        handleRect->SetAnchors({0, 0}, horizontal ? glm::vec2(0, 1) : glm::vec2(1, 0));
        handleRect->SetSizeDelta(horizontal ? glm::vec2(40, 0) : glm::vec2(0, 40));
        handle->AddComponent<Image>();
        slider->SetFillImage(fillImage);
        slider->SetHandleRect(handleRect);
        slider->AddValueChangedHandler([this](float v) { m_Changes.push_back(v); });
        return slider;
    }

    // The left end is 640 - 333.33 and the length is 1000 * 2/3 px, so a fraction of 0.25 gives x
    // 473.33. It fits only a centred slider 1000 units long in a 1280 px window.
    static float XAt(float fraction) { return 306.6667f + fraction * 666.6667f; }

    Object* m_Canvas = nullptr;
    std::vector<float> m_Changes;
};

// The size check ends only this helper, not the calling test, and keeps the loop from reading past
// the shorter list.
void ExpectValues(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "change " << i;
}

}  // namespace

// The value starts at 0 with the handle at the left end, so the first touch lands on the bar and
// makes the value jump. Once begun, the drag follows x alone.
TEST_F(UiSliderTest, DraggingTheSliderFollowsThePointerAndReportsEachChange) {
    Slider* slider = MakeSlider("volume", {0, 0}, {1000, 40}, SliderDirection::LeftToRight);
    Step();
    PointerDown(1, {XAt(0.25f), 360});
    Step();
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-4f) << "the value jumps to where the slider was touched";
    EXPECT_TRUE(slider->IsDragging());
    PointerMove(1, {XAt(0.75f), 360});
    Step();
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
    PointerMove(1, {XAt(0.5f), 700});
    Step();
    EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f) << "the drag goes on when the pointer leaves the slider's height";
    // Both moves and the release are handled in one step, yet the list below expects 1.0 as well
    // as 0.0: moves within a step must not be merged into the last one.
    PointerMove(1, {1250, 360});
    PointerMove(1, {5, 360});
    PointerUp(1, {5, 360});
    Step();
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "clamped at the ends";
    EXPECT_FALSE(slider->IsDragging());
    ExpectValues(m_Changes, {0.25f, 0.75f, 0.5f, 1.0f, 0.0f});
    PointerMove(1, {XAt(0.5f), 360});
    Step();
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f) << "a lifted finger drags nothing";
}

TEST_F(UiSliderTest, WholeNumbersRoundTheDraggedValue) {
    Slider* slider = MakeSlider("sensitivity", {0, 0}, {1000, 40}, SliderDirection::LeftToRight);
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    // The handler is already attached when the range and rounding are set, so anything recorded up
    // to here is dropped.
    m_Changes.clear();
    Step();
    const float kFractions[] = {0.33f, 0.36f, 0.37f, 0.04f, 0.96f};
    PointerDown(1, {XAt(kFractions[0]), 360});
    // The first move repeats the touch point and adds no report. On a range of 0 to 10 the
    // fractions give 3.3, 3.6, 3.7, 0.4 and 9.6, which round to 3, 4, 4, 0 and 10.
    for (float f : kFractions) PointerMove(1, {XAt(f), 360});
    PointerUp(1, {XAt(kFractions[4]), 360});
    Step();
    ExpectValues(m_Changes, {3, 4, 0, 10});  // 3.7 rounds to 4 again: no change, no report
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
}

// Value and handle position are separate things: a touch a quarter from the left gives 0.25 or
// 0.75 depending on the direction, but the handle's anchor is 0.25 both times, since anchors count
// from the left and the bottom.
TEST_F(UiSliderTest, TheValueRunsTheWayTheSliderPoints) {
    // The vertical slider (40 x 1000) spans window y [26.67, 693.33); a quarter up is y 526.67.
    struct Case {
        SliderDirection direction;
        glm::vec2 size;
        glm::vec2 touch;
        float value;
        glm::vec2 handleAnchor;  // y-up
        FillOrigin fillOrigin;
    };
    const Case kCases[] = {
        {SliderDirection::LeftToRight, {1000, 40}, {XAt(0.25f), 360}, 0.25f, {0.25f, 0.0f}, FillOrigin::Left},
        {SliderDirection::RightToLeft, {1000, 40}, {XAt(0.25f), 360}, 0.75f, {0.25f, 0.0f}, FillOrigin::Right},
        {SliderDirection::BottomToTop, {40, 1000}, {640, 526.6667f}, 0.25f, {0.0f, 0.25f}, FillOrigin::Bottom},
        {SliderDirection::TopToBottom, {40, 1000}, {640, 526.6667f}, 0.75f, {0.0f, 0.25f}, FillOrigin::Top},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        Slider* slider = MakeSlider("slider", {0, 0}, c.size, c.direction);
        Step();
        PointerDown(1, c.touch);
        PointerUp(1, c.touch);
        Step();
        EXPECT_NEAR(slider->Value(), c.value, 1e-4f);
        EXPECT_EQ(slider->FillImage()->GetFillOrigin(), c.fillOrigin);
        EXPECT_NEAR(slider->FillImage()->FillAmount(), c.value, 1e-4f);
        const glm::vec2 anchor = slider->HandleRect()->AnchorMin();
        const bool horizontal = c.size.x > c.size.y;
        // Only the anchor along the slider is compared; the other component in the table is not
        // checked.
        EXPECT_NEAR(horizontal ? anchor.x : anchor.y, horizontal ? c.handleAnchor.x : c.handleAnchor.y, 1e-4f);
        // The handle is drawn where the finger went down.
        EXPECT_NEAR(slider->HandleRect()->ScreenRect().Center()[horizontal ? 0 : 1], c.touch[horizontal ? 0 : 1], 0.01f);
        // The next slider goes in the same place, so this one has to be gone before it is touched.
        slider->GetObject().Destroy();
        Step();
    }
}

TEST_F(UiSliderTest, GrabbingTheHandleKeepsItsOffsetFromThePointer) {
    Slider* slider = MakeSlider("brightness", {0, 0}, {1000, 40}, SliderDirection::LeftToRight);
    slider->SetValue(0.5f);
    Step();
    // The handle is 40 units (26.67 px) wide around x 640: grab it 8 px right of its centre.
    PointerDown(1, {648, 360});
    Step();
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f) << "touching the handle does not make it jump";
    PointerMove(1, {748, 360});
    Step();
    EXPECT_NEAR(slider->Value(), 0.5f + 100.0f / 666.6667f, 1e-4f);
}

TEST_F(UiSliderTest, FillAndHandleAreDrawnAtTheValue) {
    Slider* slider = MakeSlider("gauge", {0, 0}, {1000, 40}, SliderDirection::LeftToRight);
    slider->SetValue(0.3f);
    Step();
    // Quads come in draw order, which the indices below depend on. The fill's rect spans the whole
    // slider, but its quad is cut at the value, so it ends at x 506.67, where the handle is
    // centred.
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 3u);  // background, fill, handle
    EXPECT_NEAR(quads[1].topLeft.x, XAt(0.0f), 0.01f);
    EXPECT_NEAR(quads[1].bottomRight.x, XAt(0.3f), 0.01f);
    EXPECT_NEAR((quads[2].topLeft.x + quads[2].bottomRight.x) * 0.5f, XAt(0.3f), 0.01f);
    EXPECT_NEAR(quads[2].bottomRight.x - quads[2].topLeft.x, 40.0f * 2.0f / 3.0f, 0.01f);
}

TEST_F(UiSliderTest, ValueChangedRunsOnlyWhenTheValueChanges) {
    Slider* slider = MakeSlider("s", {0, 0}, {1000, 40}, SliderDirection::LeftToRight);
    m_Changes.clear();
    slider->SetValue(0.4f);
    slider->SetValue(0.4f);
    slider->SetValueWithoutNotify(0.9f);
    slider->SetValue(7.0f);  // clamped to 1
    slider->SetRange(0.0f, 0.5f);  // clamps the value into the new range
    ExpectValues(m_Changes, {0.4f, 1.0f, 0.5f});
}

// Checks two separate switches, first the group on the canvas and then the slider's own.
TEST_F(UiSliderTest, ANonInteractableSliderCannotBeDragged) {
    Slider* slider = MakeSlider("s", {0, 0}, {1000, 40}, SliderDirection::LeftToRight);
    auto* group = m_Canvas->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Step();
    PointerDown(1, {XAt(0.6f), 360});
    PointerMove(1, {XAt(0.8f), 360});
    Step();
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_TRUE(m_Changes.empty());
    PointerUp(1, {XAt(0.8f), 360});
    // The group is switched back on so that only the slider's own flag can refuse the second
    // touch.
    group->SetInteractable(true);
    slider->SetInteractable(false);
    Step();
    PointerDown(2, {XAt(0.6f), 360});
    Step();
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
}

TEST_F(UiSliderTest, TwoFingersDragTwoSlidersAtOnce) {
    // 100 units above and below the centre: window y 293.33 and 426.67.
    Slider* top = MakeSlider("top", {0, 100}, {1000, 40}, SliderDirection::LeftToRight);
    Slider* bottom = MakeSlider("bottom", {0, -100}, {1000, 40}, SliderDirection::LeftToRight);
    Step();
    PointerDown(1, {XAt(0.2f), 293.33f});
    PointerDown(2, {XAt(0.8f), 426.67f});
    Step();
    PointerMove(1, {XAt(0.4f), 293.33f});
    PointerMove(2, {XAt(0.6f), 426.67f});
    // Finger 1 ends at the lower slider's height. The upper slider must still follow it to 0.45
    // and the lower one stay at 0.6, so a drag belongs to the pointer that began it, not to
    // whatever lies beneath.
    PointerMove(1, {XAt(0.45f), 426.67f});  // finger 1 crossing over the other slider
    Step();
    EXPECT_NEAR(top->Value(), 0.45f, 1e-4f);
    EXPECT_NEAR(bottom->Value(), 0.6f, 1e-4f);
}
