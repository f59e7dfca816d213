#include "scenes/GameHost.h"

#include "content/PhraseTable.h"
#include "effects/GameRendererData.h"
#include "engine/i18n/Localization.h"
#include "scenes/GameScenes.h"

namespace {

engine::AppHostOptions AsTheGame(engine::AppHostOptions options) {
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

void GameHost::Opened() { Render().SetPipeline(GameRendererData()); }
