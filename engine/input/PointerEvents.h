#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

/// One pointer transition as the UI sees it. Positions are in pixels of the drawn frame, origin at
/// the top left, y down: the same space as OverlayList, so hit tests need no conversion.
struct PointerEvent {
    enum class Kind { Down, Move, Up };

    /// The mouse's id; fingers get small ids from 0 up, the lowest free one at each touch.
    static constexpr int kMousePointerId = -1;

    Kind kind = Kind::Move;
    int pointerId = kMousePointerId;
    glm::vec2 position{0.0f};
};

/// A pointer held down at the time of the last BeginFrame (the left mouse button or a finger).
struct PressedPointer {
    int pointerId = PointerEvent::kMousePointerId;
    glm::vec2 position{0.0f};
    /// Where it went down, for drag thresholds.
    glm::vec2 downPosition{0.0f};
};

/// The UI's pointer feed. Devices Push what they read; BeginFrame publishes everything pushed since
/// the previous BeginFrame as this frame's Events(), in order, so every reader of a frame sees the
/// same list. The SDL device layer calls BeginFrame at step 1 of the frame after pushing what it
/// polled; without devices (headless, tests) the owner calls it. No SDL here. Main thread only.
///
/// Mouse: a Move for every motion (hover too), Down/Up for the left button only. A focus loss or
/// a grabbed mouse ends every held pointer with an Up, so no press is left hanging.
class PointerInput {
public:
    PointerInput() = default;
    ~PointerInput() {
        if (CurrentSlot() == this) CurrentSlot() = nullptr;
    }
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    /// The app's instance; not owned. Null when nothing installed one.
    static PointerInput* Current() { return CurrentSlot(); }
    static void SetCurrent(PointerInput* input) { CurrentSlot() = input; }

    void Push(const PointerEvent& event) {
        m_Pending.push_back(event);
        if (event.pointerId == PointerEvent::kMousePointerId) m_FedMouse = event.position;
        auto held = std::find_if(m_FedPressed.begin(), m_FedPressed.end(),
                                 [&](const PressedPointer& p) { return p.pointerId == event.pointerId; });
        switch (event.kind) {
            case PointerEvent::Kind::Down:
                if (held == m_FedPressed.end()) m_FedPressed.push_back({event.pointerId, event.position, event.position});
                else held->position = event.position;
                break;
            case PointerEvent::Kind::Move:
                if (held != m_FedPressed.end()) held->position = event.position;
                break;
            case PointerEvent::Kind::Up:
                if (held != m_FedPressed.end()) m_FedPressed.erase(held);
                break;
        }
    }

    /// Ends every held pointer with an Up at its last position (focus loss, mouse grabbed for look).
    void ReleaseAll() {
        while (!m_FedPressed.empty()) {
            const PressedPointer p = m_FedPressed.back();
            Push({PointerEvent::Kind::Up, p.pointerId, p.position});
        }
    }

    void BeginFrame() {
        m_Events.swap(m_Pending);
        m_Pending.clear();
        m_Pressed = m_FedPressed;
        m_Mouse = m_FedMouse;
    }

    /// What happened since the previous frame, oldest first.
    const std::vector<PointerEvent>& Events() const { return m_Events; }
    /// Pointers held at the start of this frame.
    const std::vector<PressedPointer>& Pressed() const { return m_Pressed; }
    const PressedPointer* FindPressed(int pointerId) const {
        for (const PressedPointer& p : m_Pressed)
            if (p.pointerId == pointerId) return &p;
        return nullptr;
    }
    /// The mouse's last position (hover included) as of this frame's events.
    glm::vec2 MousePosition() const { return m_Mouse; }

    /// What a pointer going down at a point would land on, as the UI answers it.
    enum class Target {
        /// Nothing of the UI: the view itself.
        View,
        /// A look surface (an on-screen look pad): it turns the view itself from the pointer's drags.
        LookSurface,
        /// A button, a slider, a shown panel: the pointer is the UI's.
        Control,
    };
    /// Devices ask it when a press starts: a click on a control never grabs the mouse for looking,
    /// and a finger turns the view itself only off the UI (on a look surface the surface turns it,
    /// so the device must not as well). Unset: everything is the view.
    using UiHitTest = std::function<Target(glm::vec2 position)>;
    void SetUiHitTest(UiHitTest test) { m_HitTest = std::move(test); }
    Target TargetAt(glm::vec2 position) const { return m_HitTest ? m_HitTest(position) : Target::View; }

    /// The UI sets false while a menu or panel wants the pointer: the device layer then frees a
    /// grabbed mouse at the next frame and clicks stay the UI's. True (the default) lets a click
    /// on the view grab the mouse for looking, and fingers off the UI turn the view.
    void SetLookAllowed(bool allowed) { m_LookAllowed = allowed; }
    bool LookAllowed() const { return m_LookAllowed; }

private:
    static PointerInput*& CurrentSlot() {
        static PointerInput* current = nullptr;
        return current;
    }

    std::vector<PointerEvent> m_Pending;
    std::vector<PointerEvent> m_Events;
    std::vector<PressedPointer> m_FedPressed;
    std::vector<PressedPointer> m_Pressed;
    UiHitTest m_HitTest;
    bool m_LookAllowed = true;
    glm::vec2 m_FedMouse{0.0f};
    glm::vec2 m_Mouse{0.0f};
};

}  // namespace engine
