#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/input/PointerEvents.h"

namespace testing_support {

/// Publishes a test's PointerInput at the start of each frame, as the window's device layer does.
class PointerDevice final : public engine::EngineSystem {
public:
    explicit PointerDevice(engine::PointerInput& input) : m_Input(input) {}
    engine::SystemPhase Phase() const override { return engine::SystemPhase::Devices; }
    void BeginFrame() override { m_Input.BeginFrame(); }

private:
    engine::PointerInput& m_Input;
};

}  // namespace testing_support
