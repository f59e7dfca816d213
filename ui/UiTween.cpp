/*
 * Brings a dialog in and out by running a scale tween on its body beside a fade of its group, and
 * formats a play time. Either pointer may be null, which skips that half.
 */
#include "ui/UiTween.h"

#include "engine/ui/CanvasGroup.h"

#include <fmt/format.h>

namespace uitween {

void PopIn(engine::CanvasGroup* group, engine::Object* body, float seconds, bool answersAtOnce) {
    if (body) engine::Tweens::Scale(body->GetTransform(), glm::vec3(1.0f), seconds).SetEase(engine::Ease::OutBack);
    if (!group) return;
    group->SetBlocksRaycasts(true);
    group->SetInteractable(answersAtOnce);
    // The fade may outlive the group, so the callback tests a Ref instead of keeping the raw
    // pointer.
    engine::Ref<engine::CanvasGroup> groupRef = group;
    group->FadeTo(1.0f, seconds).OnComplete([groupRef] {
        if (groupRef) groupRef->SetInteractable(true);
    });
}

void PopOut(engine::CanvasGroup* group, engine::Object* body, float seconds) {
    if (group) {
        group->SetBlocksRaycasts(false);
        group->SetInteractable(false);
    }
    if (body) engine::Tweens::Scale(body->GetTransform(), glm::vec3(0.0f), seconds).SetEase(engine::Ease::InBack);
    if (group) group->FadeTo(0.0f, seconds);
}

std::string MinutesSeconds(float seconds) {
    // The cast drops the fraction, and minutes never roll into hours: 3600 gives "60:00".
    const auto whole = static_cast<std::int32_t>(seconds);
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

}  // namespace uitween
