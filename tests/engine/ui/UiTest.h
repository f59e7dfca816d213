#pragma once

#include "engine/core/Object.h"
#include "engine/core/EngineSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/OverlayList.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/PointerDevice.h"
#include "tests/support/SceneTest.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ui_test {

/// One quad of an overlay, read back in the order it was added.
struct Quad {
    glm::vec2 topLeft;
    glm::vec2 bottomRight;
    glm::vec2 uvTopLeft;
    glm::vec2 uvBottomRight;
    glm::vec4 color;
    const engine::Texture* texture;
};

std::vector<Quad> QuadsOf(const engine::OverlayList& overlay);

/// Sum of the coverage texels under a quad's UV rect in its (Alpha8) texture.
int CoverageUnder(const Quad& quad);

using testing_support::PointerDevice;

/// A scene with a UiSystem fed by this test's PointerInput. The window is 1920 x 1080 unless a
/// test says otherwise; pointer events pushed between two Steps are delivered in the second.
class UiTest : public testing_support::SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Fonts and atlas page size for this test's UiSystem; the defaults unless overridden.
    virtual engine::UiSystem::Options UiOptions() const { return {}; }

    engine::UiSystem& Ui() { return *m_Ui; }
    static constexpr int kMouse = engine::PointerEvent::kMousePointerId;
    void PointerDown(int pointerId, glm::vec2 position) { Push(engine::PointerEvent::Kind::Down, pointerId, position); }
    void PointerMove(int pointerId, glm::vec2 position) { Push(engine::PointerEvent::Kind::Move, pointerId, position); }
    void PointerUp(int pointerId, glm::vec2 position) { Push(engine::PointerEvent::Kind::Up, pointerId, position); }
    void Push(engine::PointerEvent::Kind kind, int pointerId, glm::vec2 position) {
        m_Pointers.Push({kind, pointerId, position});
    }
    void SetScreen(glm::ivec2 pixels) { m_Ui->SetScreenSize(pixels); }

    engine::Object* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0);
    /// An Image on a fixed-size element anchored at the parent's centre, `position` (canvas
    /// units, y-up) from it.
    engine::Object* MakeImage(engine::Object* parent, const std::string& name, glm::vec2 position, glm::vec2 size);

    /// Down and up at one window pixel, then a frame for the UI to deliver them.
    void TapAt(glm::vec2 position, int pointerId = 1);
    /// Steps `frames` frames; true if the control read as held in any of them.
    bool HeldDuring(std::string_view control, int frames);
    /// Steps `frames` frames and sums what an axis read in them.
    float AxisOver(std::string_view axis, int frames);

    std::vector<Quad> Quads() const { return QuadsOf(m_Ui->Overlay()); }

    engine::PointerInput m_Pointers;
    PointerDevice m_PointerDevice{m_Pointers};
    std::unique_ptr<engine::UiSystem> m_Ui;
};

}  // namespace ui_test
