/*
 * Builds the UI pieces in layers: Node and Plate make a placed object and its image, Label, Phrase
 * and Frame add text and borders, and the larger helpers combine these into buttons, cards and
 * overlays. No state is kept between calls; what is made hangs under the object passed in, and a
 * pointer to the main part is returned where the caller may need to wire it up. Labels and frame
 * bars let touches through, so these reach the plate of the control beneath.
 */
#include "scenes/UiKit.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace uikit {

using engine::Object;

Object* Node(engine::Scene& scene, const char* name, Object* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
             glm::vec2 size) {
    Object* o = scene.CreateObject(name, parent);
    o->AddComponent<engine::RectTransform>()->Place(anchor, pivot, position, size);
    return o;
}

// Adds another Image on each call, so use it once per object and fetch the image later with
// GetComponent.
engine::Image* Plate(Object* o, glm::vec4 colour) {
    auto* image = o->AddComponent<engine::Image>();
    image->SetColor(colour);
    return image;
}

engine::Text* Label(engine::Scene& scene, Object* parent, const std::string& text, float size, glm::vec4 colour,
                    engine::TextAlignH align) {
    // The text gets a child object of its own, which leaves the parent free to carry a plate, and
    // stretches with it.
    Object* o = scene.CreateObject("Label", parent);
    o->AddComponent<engine::RectTransform>()->Stretch();
    auto* label = o->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(colour);
    label->SetAlignment(align, engine::TextAlignV::Middle);
    label->SetRaycastTarget(false);
    return label;
}

/// A frame: four thin bars around the object's rect.
void Frame(engine::Scene& scene, Object* parent, glm::vec4 colour, float thickness) {
    const struct {
        glm::vec2 anchorMin, anchorMax;
        glm::vec2 size;
    } bars[] = {{{0, 1}, {1, 1}, {0, thickness}}, {{0, 0}, {1, 0}, {0, thickness}}, {{0, 0}, {0, 1}, {thickness, 0}}, {{1, 0}, {1, 1}, {thickness, 0}}};
    for (const auto& b : bars) {
        Object* o = scene.CreateObject("Frame", parent);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->SetAnchors(b.anchorMin, b.anchorMax);
        // The middle of the two anchors puts each bar's pivot on its own edge, so the bar lies
        // inside the rect: the top bar gets (0.5, 1) and grows downwards.
        rect->SetPivot((b.anchorMin + b.anchorMax) * 0.5f);
        // The size is added to the span between the anchors, so a zero means the full side and
        // only the thickness is fixed.
        rect->SetSizeDelta(b.size);
        Plate(o, colour)->SetRaycastTarget(false);
    }
}

void FocusFrame(engine::Scene& scene, engine::Selectable& control) {
    Object* frame = Node(scene, "FocusFrame", &control.GetObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* rect = frame->GetComponent<engine::RectTransform>();
    rect->Stretch();
    // Twice the margin, since it is shared by both sides: a control of 440 x 88 gets a frame of
    // 460 x 108.
    rect->SetSizeDelta(glm::vec2(2.0f * kFocusMargin));
    Frame(scene, frame, kFocus, kFocusThickness);
    control.SetFocusFrame(frame);
}

engine::Text* Phrase(engine::Scene& scene, Object* parent, std::string_view key, float size, glm::vec4 colour, engine::TextAlignH align) {
    engine::Text* label = Label(scene, parent, std::string(key), size, colour, align);
    // The label holds the bare key at first; the LocalizedText beside it is what ties it to the
    // phrase.
    label->GetObject().AddComponent<engine::LocalizedText>()->SetKey(key);
    return label;
}

/// A panel over the whole window that starts hidden and takes no touches; while shown its plate
/// dims the view by `dim` and takes every touch, so nothing behind it answers.
std::pair<Object*, engine::CanvasGroup*> Overlay(engine::Scene& scene, Object* canvas, const char* name, float dim) {
    Object* root = Node(scene, name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    // Replaces the fixed 1920 x 1080, which would leave strips uncovered in a window of another
    // shape.
    root->GetComponent<engine::RectTransform>()->Stretch();
    auto* group = root->AddComponent<engine::CanvasGroup>();
    // Zero alpha only hides the panel. Blocking and interaction are switched off as well, and
    // showing it means turning all three back on.
    group->SetAlpha(0.0f);
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    Plate(root, glm::vec4(0, 0, 0, dim));
    return {root, group};
}

/// A dialog's body: a nearly opaque plate with a frame, centred.
Object* Card(engine::Scene& scene, Object* parent, const char* name, glm::vec2 size, glm::vec4 frame) {
    Object* body = Node(scene, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    Plate(body, kPanelPlate);
    Frame(scene, body, frame, 3.0f);
    return body;
}

/// A framed button with its label.
engine::Button* PlateButton(engine::Scene& scene, Object* parent, const char* name, std::string_view phrase, glm::vec2 anchor,
                            glm::vec2 pivot, glm::vec2 position, glm::vec2 size, float fontSize) {
    Object* o = Node(scene, name, parent, anchor, pivot, position, size);
    engine::Image* plate = Plate(o, kPlate);
    auto* button = o->AddComponent<engine::Button>();
    button->SetTargetGraphic(plate);
    Frame(scene, o, kPhosphorDim, 2.0f);
    Phrase(scene, o, phrase, fontSize, kPhosphor);
    FocusFrame(scene, *button);
    return button;
}

}  // namespace uikit
