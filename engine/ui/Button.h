#pragma once

#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace engine {

/// A press is a pointer going down on the button and coming up over it, the button interactable
/// at both ends, or Enter / pad A while it has the UI's focus (shown). Then every press handler
/// runs, in the order added. Navigable by default.
class Button : public Selectable {
public:
    using PressHandler = std::function<void()>;

    /// Real seconds the pressed tint shows after a press by a key or a pad, which has no pointer
    /// to hold it down.
    static constexpr double kSubmitTintSeconds = 0.12;

    Button() { SetNavigable(true); }

    void AddPressHandler(PressHandler handler) { m_PressHandlers.push_back(std::move(handler)); }
    void ClearPressHandlers() { m_PressHandlers.clear(); }
    std::size_t PressHandlerCount() const { return m_PressHandlers.size(); }

    /// Runs the press handlers as a completed press would; does nothing when not interactable.
    /// A handler may add or clear handlers; the change applies from the next press.
    void Press();

protected:
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerCancel(const PointerEventData& event) override;
    void OnSubmit() override;

private:
    std::vector<PressHandler> m_PressHandlers;
};

}  // namespace engine
