#pragma once

namespace engine {
class Object;
class Scene;
}  // namespace engine

/// The audio manager with the game's mixer, its sound library and its distance curve. It keeps
/// itself across loads and must exist exactly once: built with the first scene that asks for it,
/// and any scene loaded later gets the one already there.
engine::Object* BuildAudioManager(engine::Scene& scene);

/// The night's ambience on the music group from the moment the scene starts, in layers that each
/// play on a source of their own: the wind in the wire and the booth's generator (loops that drift
/// in level and pitch), the flag, far dogs and crickets (takes drawn at random gaps, from spots of
/// their own). Nothing of it draws from the game's random sequence.
engine::Object* BuildNightAmbience(engine::Scene& scene);
