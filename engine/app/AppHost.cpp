/*
 * Brings the engine's systems up from one set of options and takes them down by hand, since they
 * refer to each other through raw pointers. The constructor makes only the engine, platform and
 * host messages. Open() then makes the render system, the devices or the plain pointer feed, the
 * UI and the audio, each using what came before it. The destructor unloads the scenes before it
 * resets any of these.
 */
#include "engine/app/AppHost.h"

#include "engine/input/SdlInputDevices.h"
#include "engine/net/WebRequest.h"

#include <SDL2/SDL.h>

namespace engine {

/// Without SDL's devices, the pointer feed is still published at the devices' place in the frame.
class AppHost::PointerFeed final : public EngineSystem {
public:
    PointerFeed(Engine& engine, PointerInput& pointers) : m_Engine(engine), m_Pointers(pointers) { m_Engine.AddSystem(this); }
    ~PointerFeed() override { m_Engine.RemoveSystem(this); }
    PointerFeed(const PointerFeed&) = delete;
    PointerFeed& operator=(const PointerFeed&) = delete;
    SystemPhase Phase() const override { return SystemPhase::Devices; }
    void BeginFrame() override { m_Pointers.BeginFrame(); }

private:
    Engine& m_Engine;
    PointerInput& m_Pointers;
};

namespace {

/// The options, once the program has said who it is: before the platform finds its folders.
AppHostOptions Identified(AppHostOptions options) {
    AppIdentity::Set(options.identity);
    return options;
}

}  // namespace

// m_Options is declared first, so Identified() has set the identity before the engine and the
// platform are constructed.
AppHost::AppHost(AppHostOptions options)
    : m_Options(Identified(std::move(options))),
      m_Engine(m_Options.engine),
      m_Platform(m_Engine, {.prefsFile = m_Options.prefsFile}),
      m_HostMessages(m_Engine) {
    PointerInput::SetCurrent(&m_Pointers);
}

AppHost::~AppHost() {
    m_Engine.Scenes().UnloadAll();
    // No transfer outlives the program's objects that wait for it.
    WebRequest::CancelAll();
    m_Audio.reset();
    m_Ui.reset();
    m_Feed.reset();
    // The devices' event hook holds a raw pointer to the render system, so they go before it.
    m_Devices.reset();
    m_Render.reset();
    // A host made later may have put its own pointers in place; those stay.
    if (PointerInput::Current() == &m_Pointers) PointerInput::SetCurrent(nullptr);
}

void AppHost::Open() {
    if (m_Open) return;
    m_Open = true;
    SurfaceOptions video;
    video.backend = m_Options.video;
    video.size = m_Options.size;
    video.fullscreen = m_Options.fullscreen;
    video.vsync = m_Options.vsync;
    video.title = m_Options.identity.title;
    m_Render.emplace(m_Engine, video);
    if (m_Options.devices) {
        m_Devices = std::make_unique<SdlInputDevices>(m_Engine, m_Platform, m_Pointers);
        RenderSystem* render = &*m_Render;
        m_Devices->AddEventHook([render](const SDL_Event& event) { return render->HandleEvent(event); });
        // The surface can be null, and then the devices get no window.
        if (render->Surface()) m_Devices->SetWindow(render->Surface()->Window());
    } else {
        m_Feed = std::make_unique<PointerFeed>(m_Engine, m_Pointers);
    }
    if (m_Options.ui) {
        UiSystem::Options ui = m_Options.uiOptions;
        ui.screenSize = m_Render->ScreenSize();
        ui.pointers = &m_Pointers;
        ui.input = &m_Platform.GetInput();
        m_Ui = std::make_unique<UiSystem>(m_Engine, std::move(ui));
        UiSystem* uiSystem = m_Ui.get();
        m_Pointers.SetUiHitTest([uiSystem](glm::vec2 position) { return uiSystem->TargetAt(position); });
        m_Render->SetOverlaySource([uiSystem](glm::ivec2 screen) -> const OverlayList& { return uiSystem->OverlayFor(screen); });
    }
    m_Audio.emplace(m_Engine, m_Options.audio);
    // A virtual call from the constructor would stop at the base version; here the derived one
    // runs.
    Opened();
}

}  // namespace engine
