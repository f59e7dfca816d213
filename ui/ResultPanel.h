#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <string_view>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace engine

/// What the win and fail panels share: the same pieces and the same intro of chained tweens that
/// builds the panel piece by piece before it takes touches.
class ResultPanel : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::RectTransform> titleRect;
    engine::Ref<engine::RectTransform> right;
    engine::Ref<engine::RectTransform> left;
    engine::Ref<engine::Button> menuBtn;
    engine::Ref<engine::Button> restartBtn;

    /// Whether the panel takes touches now (only once its intro has finished).
    bool TakesTouches() const;

protected:
    /// Says which of the pieces both panels need the scene left unset (`type` names the panel).
    void CheckWiring(std::string_view type) const;
    /// The reset both panels share: icon, title, ornaments and buttons back at their start.
    void ResetCommon();
    /// Fades the panel in after a short delay; `intro` runs when the fade completes.
    void FadeIn(std::function<void()> intro);
    /// Title, icon, ornaments and buttons; `titleY` is where the title settles; `then` runs when
    /// the restart button has arrived.
    void PlayIntro(float titleY, std::function<void()> then);
    void Hide();
    void TakeTouches(bool take);
    void CacheRects();

    engine::Ref<engine::RectTransform> menuBtnRect;
    engine::Ref<engine::RectTransform> restartBtnRect;
};
