#pragma once

#include "game/AbnormalType.h"
#include "ui/ResultPanel.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Camera;
class Image;
class Object;
class RectTransform;
class Text;
class Texture;
}  // namespace engine

/// Shown after a failed run: back to the menu, or restart in place. After a night whose anomaly
/// went unseen it also shows where that anomaly was: a still of it from the tower, marked, with
/// its kind named; after a failure with nothing to show it looks as it always has.
class FailPanel : public ResultPanel {
public:
    /// What the still shows: the picture (the scene as the lookout could have seen it, night
    /// vision off), where the anomaly stands in it and what it was.
    struct Still {
        std::shared_ptr<engine::Texture> picture;
        /// Centre and size of the mark, as shares of the picture's width and height from its top
        /// left.
        glm::vec2 mark{0.5f};
        glm::vec2 markSize{0.2f};
        ::AbnormalType kind = ::AbnormalType::狼人;
    };

    /// Pixels of the picture the still is drawn with (fewer where the 3D frame has fewer).
    static constexpr glm::ivec2 kStillPixels{640, 360};
    /// The narrowest and widest view the still frames its anomaly with, in degrees (vertical): at
    /// the narrowest a person at the yard's far side (90 m from the tower) stands more than a
    /// quarter of the picture tall; the widest takes in a saucer over the wall whole.
    static constexpr float kStillNarrowestFov = 4.0f;
    static constexpr float kStillWidestFov = 40.0f;
    /// How many times the anomaly's height (or width, for a wide one) the picture spans, so the
    /// place round it shows as well.
    static constexpr float kStillFraming = 2.5f;
    /// Canvas units the card grows by (half above, half below) to hold the still.
    static constexpr float kStillCardGrowth = 360.0f;

    // The still's pieces, all set in the scene. The card grows for the still; the title, emblem
    // and ornaments move up with its top edge, the buttons down with its bottom edge.
    engine::Ref<engine::RectTransform> card;
    /// A camera of its own, disabled, posed at the lookout's eye for the still.
    engine::Ref<engine::Camera> stillCamera;
    /// The still's frame: shown only with a still.
    engine::Ref<engine::Object> stillRoot;
    engine::Ref<engine::Image> stillImage;
    /// The mark over the anomaly, placed and sized in the picture.
    engine::Ref<engine::RectTransform> stillMark;
    engine::Ref<engine::Text> stillCaption;

    void SetActive(bool isActive);
    void Test_Show() { SetActive(true); }
    void Test_Hide() { SetActive(false); }
    /// The restart button: the HUD back, the run restarted in the same scene, this panel away.
    void OnRestart();

    /// Takes the still of the night's anomaly as it is now (for the moment a run is lost: the
    /// decision, an explosion), to show when the panel comes up; the last one taken is shown.
    /// Nothing is taken when no anomaly is in the yard, or headless (no picture is drawn); a panel
    /// shown without one taken takes it then (a monster's attack).
    void TakeStill();
    const std::optional<Still>& CurrentStill() const { return m_Still; }
    /// The caption under the still: the kind's name in the current language where the phrase
    /// tables have one ("Kind" and its number), else only where it was.
    static std::string Caption(::AbnormalType kind);

protected:
    void Awake() override;
    void Start() override;

private:
    /// The card at its size for the still (or without), the still shown or hidden.
    void LayOut(bool withStill);

    std::optional<Still> m_Still;
    /// The card's height without the still, read the first time it is laid out.
    std::optional<float> m_CardHeight;
    /// Asked for since the panel was last hidden (taken or not).
    bool m_StillAsked = false;
};
