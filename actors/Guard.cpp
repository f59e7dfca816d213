/*
 * Plays out the shooting of a marked guard and the shot a standing guard fires at it. A mark
 * starts a real-time delay; when it ends, the nearest unmarked, active guard in the game manager's
 * list fires, and the marked one falls. IsMarked both bars a guard from being chosen as shooter
 * and tells ResetStatus which guards need standing up again.
 */
#include "actors/Guard.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Timers.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Mesh.h"
#include "game/GameManager.h"

namespace {

/// The standing guard nearest to `target` other than it, or null.
Guard* NearestShooter(const Guard& target) {
    const GameManager* manager = GameManager::FindInstance();
    if (!manager) return nullptr;
    const glm::vec3 at = target.GetTransform().Position();
    Guard* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& ref : manager->guards) {
        Guard* g = ref.Get();
        // A guard that is marked but not yet shot is already out of the choice, so two marked
        // guards cannot shoot each other.
        if (!g || g == &target || g->IsMarked || !g->GetObject().ActiveInHierarchy()) continue;
        const glm::vec3 d = g->GetTransform().Position() - at;
        // Squared distance orders the guards the same way without a root: offsets (3, 0, 4) and
        // (6, 0, 0) give 25 and 36, so the first wins. On a tie the guard earlier in the list
        // stays.
        const float distance = glm::dot(d, d);
        if (!best || distance < bestDistance) {
            best = g;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

void Guard::Marked() {
    CanMark::Marked();
    if (engine::Animator* a = animator.Get()) a->SetTrigger(MARKED);
    engine::Ref<Guard> self = this;
    engine::Timers::Delay(
        kShotDelay,
        [self] {
            // The guard may be gone by the time the delay ends, so it is looked up again through
            // the handle instead of a captured raw pointer.
            Guard* g = self.Get();
            if (!g) return;
            if (Guard* shooter = NearestShooter(*g)) {
                shooter->Shoot();
            } else {
                // With nobody left to fire, the shot is still heard, from the marked guard's own
                // position and without a flash.
                AudioManager::Instance()->PlaySound(sounds::kGunFire, g->GetTransform().Position(), kShotHearing, 1.0f, false);
            }
            if (engine::Animator* a = g->animator.Get()) {
                a->SetBool(g->FRONT, false);
                a->SetBool(g->DEATH, true);
            }
        },
        {.realTime = true});
}

void Guard::ResetStatus() {
    // An unmarked guard gets no Reset trigger, so its animation carries on undisturbed.
    if (!IsMarked) return;
    IsMarked = false;
    if (engine::Animator* a = animator.Get()) {
        a->SetTrigger(RESET);
        a->SetBool(FRONT, false);
        a->SetBool(DEATH, false);
    }
}

glm::vec3 Guard::MuzzlePosition() const {
    std::vector<engine::Object*> parts;
    GetObject().GetSelfAndDescendants(parts);
    for (engine::Object* part : parts) {
        if (part->Name() != "Rifle") continue;
        const auto* renderer = part->GetComponentInChildren<engine::MeshRenderer>(true);
        // Only the first part named "Rifle" is considered; if it has no mesh, the search ends and
        // the fallback below applies.
        if (!renderer || !renderer->GetMesh()) break;
        // The barrel lies along the rifle's +Z: its end is the front of the mesh's box.
        const engine::Bounds& box = renderer->GetMesh()->GetBounds();
        // A box centred on (0, 0.02, 0.3) that reaches z = 0.7 gives the local point (0, 0.02,
        // 0.7), which the renderer's transform then takes to world space.
        return renderer->GetTransform().TransformPoint({box.center.x, box.center.y, box.Max().z});
    }
    return GetTransform().TransformPoint({0.0f, 1.3f, 0.3f});
}

void Guard::Shoot() {
    constexpr float kFlashIntensity = 14.0f;
    constexpr float kFlashRange = 6.0f;
    const glm::vec3 muzzle = MuzzlePosition();
    AudioManager::Instance()->PlaySound(sounds::kGunFire, muzzle, kShotHearing, 1.0f, false);
    // The flash is an object of the scene, not of the guard: a light, no mesh, gone in 50 ms.
    engine::Object* flash = GetScene().CreateObject("MuzzleFlash");
    flash->GetTransform().SetPosition(muzzle);
    auto* light = flash->AddComponent<engine::Light>();
    light->SetType(engine::LightType::Point);
    light->SetColor({1.0f, 0.75f, 0.4f});
    light->SetIntensity(kFlashIntensity);
    light->SetRange(kFlashRange);
    engine::Ref<engine::Object> ref = flash;
    // The timer runs on real time like the shot itself, so the flash does not stretch or shrink
    // with game speed.
    engine::Timers::Delay(
        kMuzzleFlashSeconds, [ref] {
            if (engine::Object* o = ref.Get()) o->Destroy();
        },
        {.realTime = true, .owner = flash});
}
