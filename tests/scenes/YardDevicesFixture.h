#pragma once

#include "engine/input/SdlInputDevices.h"
#include "tests/scenes/YardUiFixture.h"
#include "tests/support/SdlEvents.h"

#include <SDL2/SDL.h>

#include <initializer_list>

namespace testing_support {

/// The real yard and its HUD driven through the real device layer: SDL events into
/// SdlInputDevices, which feeds the named controls and the UI's pointer as in the window (without
/// a window, SDL's window coordinates are the frame's pixels).
class YardDevicesFixture : public YardUiFixture {
protected:
    std::optional<engine::AppHostOptions> HostOptions() const override {
        std::optional<engine::AppHostOptions> options = YardUiFixture::HostOptions();
        options->devices = true;
        return options;
    }
    void BeforeSceneLoad() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_Devices = GetHost().Devices();
        ASSERT_NE(m_Devices, nullptr);
    }
    /// Hands `events` to the device layer, then runs the frame (`m_Frame` seconds) that reads them.
    void Feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) m_Devices->HandleEvent(e);
        Step(m_Frame);
    }
    /// Finger `id` at `at` moved by `by`, in pixels of the 1280 x 720 frame.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, glm::vec2 at, glm::vec2 by = glm::vec2(0.0f)) {
        const glm::vec2 frame(kWindow);
        return testing_support::Finger(type, id, at.x / frame.x, at.y / frame.y, by.x / frame.x, by.y / frame.y);
    }

    /// A spot on the view: the look pad, no button.
    static constexpr glm::vec2 kView{640, 300};
    /// Seconds each fed frame lasts.
    double m_Frame = kFrame;
    /// The host's.
    engine::SdlInputDevices* m_Devices = nullptr;
};

}  // namespace testing_support
