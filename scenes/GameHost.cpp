/*
 * Adds the game's own content to the engine's host in two steps. Construction fixes the identity,
 * loads the phrases and registers the scenes; Opened then sets the pipeline and creates the
 * device, which needs the render system. PaceFrame does nothing until that second step has run.
 */
#include "scenes/GameHost.h"

#include "content/PhraseTable.h"
#include "effects/GameRendererData.h"
#include "engine/i18n/Localization.h"
#include "engine/input/SdlInputDevices.h"
#include "scenes/DesktopDevice.h"
#include "scenes/GameScenes.h"
#include "ui/GobalPanel.h"
#include "ui/SettingPanel.h"

#include <SDL2/SDL.h>

namespace {

engine::AppHostOptions AsTheGame(engine::AppHostOptions options) {
    // Replaces whatever identity the caller passed; the other options go through unchanged.
    options.identity = {.name = "night-checkpoint", .title = "Night Checkpoint"};
    return options;
}

}  // namespace

GameHost::GameHost(engine::AppHostOptions options) : AppHost(AsTheGame(std::move(options))) {
    engine::Localization::LoadPhrases(PhraseTableJson());
    RegisterGameScenes(GetEngine().Scenes());
}

GameHost::~GameHost() {
    // The scenes go first (the base unloads them too): their texts were looked up in the table.
    GetEngine().Scenes().UnloadAll();
    engine::Localization::Clear();
}

void GameHost::PaceFrame(std::uint64_t frameStart) const {
    if (m_Device) m_Device->PaceFrame(frameStart);
}

void GameHost::Opened() {
    Render().SetPipeline(GameRendererData());
    m_Device = std::make_unique<DesktopDevice>(Render());
    // Installed as a plain pointer: m_Device keeps ownership, and the device's destructor
    // uninstalls it.
    engine::DeviceProfile::Install(m_Device.get());
    if (engine::SdlInputDevices* devices = Devices())
        devices->AddEventHook([](const SDL_Event& event) {
            // The panel is looked up at each event rather than captured, since the hook can
            // outlast the scene that holds it.
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                if (GobalPanel* registry = GobalPanel::FindInstance())
                    if (SettingPanel* panel = registry->settingPanel.Get()) panel->WindowFocusLost();
            return false;  // the devices release what was held, as on any focus loss
        });
}
