#pragma once

namespace engine {
class Object;
class Scene;
}  // namespace engine

/// The main menu's cross-promotion: the picture button with its close button, the animated-GIF
/// window and the notice text, in the right-hand column of the 1920 x 1080 canvas (between the
/// mode cards and the edge, clear of the title and the bottom row), driven by a
/// ClickWebtoButtonNew. Makes the ExampleVi object too when the run has none yet (it keeps
/// itself across loads). Call once per menu build, after the menu's own panel.
void BuildPromotion(engine::Scene& scene, engine::Object* canvas);
