#pragma once

namespace engine {
class Object;
class Scene;
}  // namespace engine

/// The audio manager with the game's mixer, its sound library and its distance curve. Belongs in
/// the first scene of a run only: it keeps itself across loads and must exist exactly once.
engine::Object* BuildAudioManager(engine::Scene& scene);

/// The night ambience, looping on the music group from the moment the scene starts.
engine::Object* BuildNightAmbience(engine::Scene& scene);
