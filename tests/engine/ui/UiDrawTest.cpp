/*
 * Checks the quads that the UI hands over for drawing: their place in window pixels, texture
 * coordinates, colours and order. Each test builds a canvas, changes its images, groups or text,
 * and runs a frame, since the quads read afterwards come from that frame. Canvas positions are
 * relative to the centre with y up, while quads are in pixels with y down, so the expected numbers
 * include both the flip and the canvas scale. Some tests also raycast, because what is drawn and
 * what takes touches have to agree.
 */
#include "engine/core/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTest.h"

#include <memory>

using namespace engine;
using ui_test::Quad;
using ui_test::UiTest;

namespace {

class UiDrawTest : public UiTest {};

// The default tolerance is a hundredth of a pixel; the same helper also compares texture
// coordinates, where 0.01 is a hundredth of the texture.
void ExpectVec(glm::vec2 actual, glm::vec2 expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void ExpectColor(glm::vec4 actual, glm::vec4 expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "channel " << i;
}

}  // namespace

TEST_F(UiDrawTest, AnImageIsOneQuadInWindowPixels) {
    SetScreen({1280, 720});
    Object* canvas = MakeCanvas();
    auto* image = MakeImage(canvas, "panel", {300, 200}, {200, 100})->GetComponent<Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 0.8f});
    // The test keeps its own reference, so the address compared below stays valid.
    auto texture = std::make_shared<Texture>(4, 4, Texture::Format::RGBA8);
    image->SetTexture(texture);
    image->SetUvRect({{0.25f, 0.0f}, {0.75f, 0.5f}});
    Step();
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // Centre (1260, 740) in y-up canvas units is (840, 226.67) in pixels at scale 2/3.
    ExpectVec(quads[0].topLeft, {773.333f, 193.333f});
    // Half the size, 100 x 50 canvas units, is 66.67 x 33.33 pixels at this scale, so the corners
    // are 840 ± 66.67 and 226.67 ± 33.33.
    ExpectVec(quads[0].bottomRight, {906.667f, 260.0f});
    ExpectVec(quads[0].uvTopLeft, {0.25f, 0.0f});
    ExpectVec(quads[0].uvBottomRight, {0.75f, 0.5f});
    ExpectColor(quads[0].color, {0.2f, 0.4f, 0.6f, 0.8f});
    EXPECT_EQ(quads[0].texture, texture.get());
    image->SetTexture(nullptr);
    Step();
    EXPECT_EQ(Quads()[0].texture, nullptr) << "no texture is plain colour";
}

TEST_F(UiDrawTest, FilledImagesDrawTheirFraction) {
    // A 400 x 200 image at the centre of a 1920 x 1080 window: x [760, 1160), y [440, 640).
    struct Case {
        const char* name;
        ImageFill fill;
        FillOrigin origin;
        float amount;
        bool drawn;
        // Filling trims the quad and its texture coordinates together, so the picture is cut and
        // not squeezed. A quarter from the right keeps the last 100 of 400 pixels, x 1060 to 1160,
        // with u from 0.75 to 1. Left empty where nothing is drawn.
        glm::vec2 topLeft, bottomRight, uvTopLeft, uvBottomRight;
    };
    const Case kCases[] = {
        {"not filled", ImageFill::None, FillOrigin::Left, 0.25f, true, {760, 440}, {1160, 640}, {0, 0}, {1, 1}},
        {"from the left", ImageFill::Horizontal, FillOrigin::Left, 0.25f, true, {760, 440}, {860, 640}, {0, 0}, {0.25f, 1}},
        {"from the right", ImageFill::Horizontal, FillOrigin::Right, 0.25f, true, {1060, 440}, {1160, 640}, {0.75f, 0}, {1, 1}},
        {"from the bottom", ImageFill::Vertical, FillOrigin::Bottom, 0.5f, true, {760, 540}, {1160, 640}, {0, 0.5f}, {1, 1}},
        {"from the top", ImageFill::Vertical, FillOrigin::Top, 0.5f, true, {760, 440}, {1160, 540}, {0, 0}, {1, 0.5f}},
        {"full", ImageFill::Horizontal, FillOrigin::Left, 1.0f, true, {760, 440}, {1160, 640}, {0, 0}, {1, 1}},
        {"empty", ImageFill::Vertical, FillOrigin::Bottom, 0.0f, false, {}, {}, {}, {}},
        {"over-full is clamped", ImageFill::Horizontal, FillOrigin::Left, 3.0f, true, {760, 440}, {1160, 640}, {0, 0}, {1, 1}},
    };
    Object* canvas = MakeCanvas();
    auto* image = MakeImage(canvas, "bar", {0, 0}, {400, 200})->GetComponent<Image>();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // One image serves all cases, so fill, origin and amount are each set every time.
        image->SetFill(c.fill, c.origin);
        image->SetFillAmount(c.amount);
        Step();
        const auto quads = Quads();
        // An empty fill must give no quad at all, not one of zero width or height.
        ASSERT_EQ(quads.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        ExpectVec(quads[0].topLeft, c.topLeft);
        ExpectVec(quads[0].bottomRight, c.bottomRight);
        ExpectVec(quads[0].uvTopLeft, c.uvTopLeft);
        ExpectVec(quads[0].uvBottomRight, c.uvBottomRight);
    }
}

TEST_F(UiDrawTest, CanvasGroupAlphaMultipliesTheVertexColours) {
    Object* canvas = MakeCanvas();
    Object* outer = Create("outer", canvas);
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    // Nested groups multiply: 0.5 * 0.4 = 0.2, so the image's own alpha of 0.8 ends up as 0.16
    // while its red, green and blue stay as they are.
    outerGroup->SetAlpha(0.5f);
    Object* inner = Create("inner", outer);
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->SetAlpha(0.4f);
    auto* image = MakeImage(inner, "image", {0, 0}, {100, 100})->GetComponent<Image>();
    image->SetColor({1.0f, 0.5f, 0.25f, 0.8f});
    Object* label = Create("label", inner);
    label->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {400, 100});
    auto* text = label->AddComponent<Text>();
    text->SetText("Gate 3");
    text->SetColor({0.2f, 1.0f, 0.2f, 1.0f});
    auto* outside = MakeImage(canvas, "outside", {500, 0}, {100, 100})->GetComponent<Image>();
    outside->SetColor({0.1f, 0.2f, 0.3f, 0.9f});
    Step();

    auto quads = Quads();
    // The space in "Gate 3" gives no quad, so the six characters make five.
    ASSERT_EQ(quads.size(), 1u + 5u + 1u);  // image, "Gate3", outside
    ExpectColor(quads[0].color, {1.0f, 0.5f, 0.25f, 0.8f * 0.5f * 0.4f});
    for (int i = 1; i <= 5; ++i) ExpectColor(quads[i].color, {0.2f, 1.0f, 0.2f, 0.5f * 0.4f});
    {
        SCOPED_TRACE("groups reach only their subtree");
        ExpectColor(quads[6].color, {0.1f, 0.2f, 0.3f, 0.9f});
    }

    // Only the outer group counts now, so the image's alpha is 0.8 * 0.5 = 0.4.
    innerGroup->SetEnabled(false);
    Step();
    {
        SCOPED_TRACE("a disabled group counts for nothing");
        ExpectColor(Quads()[0].color, {1.0f, 0.5f, 0.25f, 0.8f * 0.5f});
    }

    outerGroup->SetAlpha(0.0f);
    Step();
    quads = Quads();
    ASSERT_EQ(quads.size(), 1u) << "alpha 0 draws nothing of the subtree";
    // The image and the label are gone from the list, so the outside image has moved from index 6
    // to 0.
    ExpectColor(quads[0].color, {0.1f, 0.2f, 0.3f, 0.9f});
}

TEST_F(UiDrawTest, FadingAGroupIsATween) {
    Object* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<CanvasGroup>();
    Image* image = MakeImage(canvas, "warning", {0, 0}, {100, 100})->GetComponent<Image>();
    Step();
    // From 1 to 0 in half a second, linearly, so alpha is 0.5 after 0.25 s. The tolerance of 0.04
    // below allows for 0.02 s of difference in timing.
    group->FadeTo(0.0f, 0.5f).SetEase(Ease::Linear);
    Simulate(0.25);
    ASSERT_EQ(Quads().size(), 1u);
    EXPECT_NEAR(Quads()[0].color.a, 0.5f, 0.04f);
    EXPECT_EQ(Ui().Raycast({960, 540}), image) << "still taking touches while partly visible";
    // 0.55 s in all, past the end of the fade, so alpha must be exactly 0 and not just close to
    // it.
    Simulate(0.3);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.0f);
    EXPECT_TRUE(Quads().empty());
    EXPECT_EQ(Ui().Raycast({960, 540}), nullptr) << "faded out, it takes no touches";

    // Back to full group alpha, so that the image's own colour is what reaches the quad.
    group->SetAlpha(1.0f);
    image->FadeColorTo({1.0f, 0.0f, 0.0f, 0.5f}, 0.2f);
    Simulate(0.3);
    ASSERT_EQ(Quads().size(), 1u);
    ExpectColor(Quads()[0].color, {1.0f, 0.0f, 0.0f, 0.5f});
}

TEST_F(UiDrawTest, CanvasesDrawInSortOrderAndTreesParentsFirst) {
    // Created in a different order from their sort orders, so drawing in creation order would fail
    // the test.
    Object* top = MakeCanvas("top", 10);
    Object* bottom = MakeCanvas("bottom", -1);
    Object* middle = MakeCanvas("middle", 0);
    // The red channel serves as a label: it tells which image a quad came from.
    const auto tag = [&](Object* parent, const char* name, float red) {
        Object* o = MakeImage(parent, name, {0, 0}, {10, 10});
        o->GetComponent<Image>()->SetColor({red, 0, 0, 1});
        return o;
    };
    tag(top, "top", 0.9f);
    Object* parent = tag(middle, "middle parent", 0.3f);
    tag(parent, "middle child", 0.4f);
    tag(middle, "middle sibling", 0.5f);
    tag(bottom, "bottom", 0.1f);
    Object* nested = MakeCanvas("nested", -5);  // a canvas inside a canvas is its own root
    nested->SetParent(top);
    tag(nested, "nested", 0.05f);
    Step();
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 6u);
    // By canvas order: nested at -5, bottom at -1, middle at 0, top at 10. Within middle, the
    // child at 0.4 comes before its parent's sibling at 0.5, so a subtree is finished before the
    // next one starts.
    const float kOrder[] = {0.05f, 0.1f, 0.3f, 0.4f, 0.5f, 0.9f};
    for (std::size_t i = 0; i < quads.size(); ++i) EXPECT_FLOAT_EQ(quads[i].color.r, kOrder[i]) << "quad " << i;
}

TEST_F(UiDrawTest, TheOverlayIsRebuiltWhenTheFrameIsDrawnAtAnotherSize) {
    Object* canvas = MakeCanvas();
    MakeImage(canvas, "panel", {300, 200}, {200, 100});
    Step();
    const OverlayList& same = Ui().OverlayFor({1920, 1080});
    // Compares addresses: at the size already laid out, the existing list is returned and not
    // another one.
    EXPECT_EQ(&same, &Ui().Overlay());
    // At 1:1 the centre is (1260, 340) in pixels, and half the size, 100 x 50, takes it to this
    // corner.
    ExpectVec(ui_test::QuadsOf(same)[0].topLeft, {1160, 290});
    // The window became 1280 x 720 since the layout: drawn at the new size at once.
    const auto resized = ui_test::QuadsOf(Ui().OverlayFor({1280, 720}));
    ASSERT_EQ(resized.size(), 1u);
    ExpectVec(resized[0].topLeft, {773.333f, 193.333f});
    EXPECT_EQ(Ui().ScreenSize(), glm::ivec2(1280, 720)) << "and pointers are tested against it from now on";
    // This point is inside the panel at the new size, x 773 to 907 and y 193 to 260, but outside
    // it at the old one, where the panel starts at (1160, 290).
    EXPECT_EQ(Ui().Raycast({780, 200}), canvas->Find("panel")->GetComponent<Image>());
}
