#pragma once

#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace engine {

/// A press is a pointer going down on the button and coming up over it, the button interactable
/// at both ends. Then every press handler runs, in the order added.
class Button : public Selectable {
public:
    using PressHandler = std::function<void()>;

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

private:
    std::vector<PressHandler> m_PressHandlers;
};

}  // namespace engine
