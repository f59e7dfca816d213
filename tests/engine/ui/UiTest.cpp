/*
 * Gives the UI tests their fixture and helpers for reading back what was drawn. SetUp connects
 * simulated pointers to the engine before it creates the UiSystem, and the input helpers then
 * advance frames with Step().
 */
#include "tests/engine/ui/UiTest.h"

namespace ui_test {

// Relies on each quad taking six indices, the first naming its top-left corner; two vertices on is
// the bottom-right. The colour is read from the first corner only.
std::vector<Quad> QuadsOf(const engine::OverlayList& overlay) {
    std::vector<Quad> quads;
    const auto& v = overlay.Vertices();
    for (const engine::OverlayCommand& command : overlay.Commands()) {
        for (std::uint32_t i = 0; i < command.indexCount; i += 6) {
            // AddQuad writes corners top-left, top-right, bottom-right, bottom-left.
            const std::uint32_t first = overlay.Indices()[command.firstIndex + i];
            quads.push_back({v[first].position, v[first + 2].position, v[first].uv, v[first + 2].uv, v[first].color,
                             command.texture});
        }
    }
    return quads;
}

// Sums the alpha bytes in the quad's part of the texture; other formats, or no texture, give 0.
int CoverageUnder(const Quad& quad) {
    if (!quad.texture || quad.texture->GetFormat() != engine::Texture::Format::Alpha8) return 0;
    const engine::Texture& t = *quad.texture;
    const glm::vec2 size(static_cast<float>(t.Width()), static_cast<float>(t.Height()));
    // Rounding guards against a product such as 7.9999 being cut to texel 7. The end texel is
    // excluded.
    const glm::ivec2 from(glm::round(quad.uvTopLeft * size));
    const glm::ivec2 to(glm::round(quad.uvBottomRight * size));
    int sum = 0;
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x) sum += t.Pixels()[static_cast<std::size_t>(y * t.Width() + x)];
    return sum;
}

void UiTest::SetUp() {
    SceneTest::SetUp();
    engine::PointerInput::SetCurrent(&m_Pointers);
    GetEngine().AddSystem(&m_PointerDevice);
    m_Ui = std::make_unique<engine::UiSystem>(GetEngine(), UiOptions());
}

// Undoes SetUp in reverse, so neither the engine nor the current pointer input keeps the address
// of a fixture member.
void UiTest::TearDown() {
    m_Ui.reset();
    GetEngine().RemoveSystem(&m_PointerDevice);
    engine::PointerInput::SetCurrent(nullptr);
    SceneTest::TearDown();
}

engine::Object* UiTest::MakeCanvas(const std::string& name, int sortOrder) {
    engine::Object* o = Create(name);
    o->AddComponent<engine::RectTransform>();
    o->AddComponent<engine::Canvas>()->SetSortOrder(sortOrder);
    return o;
}

// Position is the offset of the image's centre from its parent's centre.
engine::Object* UiTest::MakeImage(engine::Object* parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
    engine::Object* o = Create(name, parent);
    o->AddComponent<engine::RectTransform>()->Place(glm::vec2(0.5f), glm::vec2(0.5f), position, size);
    o->AddComponent<engine::Image>();
    return o;
}

void UiTest::TapAt(glm::vec2 position, int pointerId) {
    PointerDown(pointerId, position);
    PointerUp(pointerId, position);
    Step();
}

// Runs all the frames even after the control was seen held, so the time that passes does not
// depend on the result.
bool UiTest::HeldDuring(std::string_view control, int frames) {
    bool held = false;
    for (int i = 0; i < frames; ++i) {
        Step();
        held = held || GetInput().GetButton(control);
    }
    return held;
}

// Returns the sum, not the mean: 0.5 held for 4 frames gives 2.
float UiTest::AxisOver(std::string_view axis, int frames) {
    float sum = 0.0f;
    for (int i = 0; i < frames; ++i) {
        Step();
        sum += GetInput().GetAxis(axis);
    }
    return sum;
}

}  // namespace ui_test
