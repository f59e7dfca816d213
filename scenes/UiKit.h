#pragma once

#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Object;
class Scene;
class Selectable;
class Text;
}  // namespace engine

/// The pieces every panel of the game is built from, in its night look: phosphor green on
/// translucent black, thin frames, big touch targets. Sizes are canvas units of the 1920 x 1080
/// reference.
namespace uikit {

inline constexpr glm::vec4 kPhosphor{0.55f, 1.0f, 0.6f, 1.0f};
inline constexpr glm::vec4 kPhosphorDim{0.35f, 0.75f, 0.4f, 0.85f};
inline constexpr glm::vec4 kPlate{0.02f, 0.05f, 0.03f, 0.62f};
inline constexpr glm::vec4 kPanelPlate{0.02f, 0.04f, 0.03f, 0.96f};
inline constexpr glm::vec4 kAlert{1.0f, 0.35f, 0.25f, 1.0f};
/// The frame round the control the keys or the pad are on: brighter and thicker than any plate's.
inline constexpr glm::vec4 kFocus{0.85f, 1.0f, 0.85f, 1.0f};
inline constexpr float kFocusMargin = 10.0f;
inline constexpr float kFocusThickness = 5.0f;
inline constexpr engine::TextAlignH kCentre = engine::TextAlignH::Center;

/// An object under `parent` with a RectTransform placed as RectTransform::Place takes it.
engine::Object* Node(engine::Scene& scene, const char* name, engine::Object* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 size);
/// A flat image of `colour` on `o`.
engine::Image* Plate(engine::Object* o, glm::vec4 colour);
/// A text filling `parent`, taking no touches.
engine::Text* Label(engine::Scene& scene, engine::Object* parent, const std::string& text, float size, glm::vec4 colour,
                    engine::TextAlignH align = kCentre);
/// A label that shows the phrase `key` in the current language, and follows a change of it.
engine::Text* Phrase(engine::Scene& scene, engine::Object* parent, std::string_view key, float size, glm::vec4 colour,
                     engine::TextAlignH align = kCentre);
/// A frame: four thin bars around the object's rect.
void Frame(engine::Scene& scene, engine::Object* parent, glm::vec4 colour, float thickness = 3.0f);
/// A panel over the whole window that starts hidden and takes no touches; while shown its plate
/// dims the view by `dim` and takes every touch, so nothing behind it answers.
std::pair<engine::Object*, engine::CanvasGroup*> Overlay(engine::Scene& scene, engine::Object* canvas, const char* name, float dim);
/// A dialog's body: a nearly opaque plate with a frame, centred.
engine::Object* Card(engine::Scene& scene, engine::Object* parent, const char* name, glm::vec2 size, glm::vec4 frame);
/// A frame kFocusMargin round `control`, shown while the keys or the pad are on it.
void FocusFrame(engine::Scene& scene, engine::Selectable& control);
/// A framed button labelled with the phrase `phrase`.
engine::Button* PlateButton(engine::Scene& scene, engine::Object* parent, const char* name, std::string_view phrase, glm::vec2 anchor,
                            glm::vec2 pivot, glm::vec2 position, glm::vec2 size, float fontSize);

}  // namespace uikit
