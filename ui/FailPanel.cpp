#include "ui/FailPanel.h"

#include "actors/CanMark.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "effects/NightVisionFeature.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RendererData.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Abnormal.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "ui/ControllerPanel.h"
#include "ui/UIManager.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

void LoadMainMenu() { engine::SceneManager::Get().LoadSceneAsync("MainMenu"); }

/// Metres ahead of the lookout's eye that the still starts drawing: past the hand and flare pistol
/// held before the eye (which belong to the lookout's view, not to the yard), short of the rail.
constexpr float kStillNearClip = 1.0f;
/// The mark is never smaller than this share of the picture's height, so a far anomaly is still
/// pointed out clearly.
constexpr float kSmallestMark = 0.12f;
/// Objects up from the markable one that are searched for its meshes (its collider may be a part
/// of its own, as the twisted evacuee's is).
constexpr int kMeshSearchDepth = 3;

/// The night's anomaly in the yard now: a markable, active object that is the anomaly, one not
/// marked first (a wrong mark leaves the anomaly unmarked). Null when there is none.
CanMark* FindAnomaly(const engine::Scene& scene) {
    std::vector<CanMark*> marks;
    scene.FindObjectsOfType(marks);
    CanMark* marked = nullptr;
    for (CanMark* m : marks) {
        if (!m->IsAbnormal || !m->GetObject().CompareTag(CanMark::kTag)) continue;
        if (!m->IsMarked) return m;
        if (!marked) marked = m;
    }
    return marked;
}

/// The world box round what is drawn of `anomaly`: the meshes of its object, or of the nearest
/// object above it that has some; a metre round its position when none is found.
engine::Bounds BoundsOf(const CanMark& anomaly) {
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    std::vector<engine::MeshRenderer*> renderers;
    const engine::Object* search = &anomaly.GetObject();
    for (int depth = 0; search && depth < kMeshSearchDepth && renderers.empty(); ++depth, search = search->Parent())
        search->GetComponentsInChildren(renderers);
    for (engine::MeshRenderer* r : renderers) {
        if (!r->IsActiveAndEnabled()) continue;
        const glm::mat4 world = r->GetTransform().LocalToWorldMatrix();
        for (int slot = 0; slot < r->SlotCount(); ++slot) {
            const engine::Mesh* mesh = r->GetMesh(slot).get();
            if (!mesh) continue;
            const engine::Bounds b = mesh->GetBounds().Transformed(world);
            lo = glm::min(lo, b.Min());
            hi = glm::max(hi, b.Max());
        }
    }
    if (lo.x > hi.x) return {anomaly.GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f)};
    return engine::Bounds::FromMinMax(lo, hi);
}

/// The vertical field of view, in degrees, in which `box`, seen from `from` along `view`, spans
/// 1 / kStillFraming of the picture's height or of its width, whichever it fills first.
float FramingFov(const glm::quat& view, const glm::vec3& from, const engine::Bounds& box) {
    const float aspect = static_cast<float>(FailPanel::kStillPixels.x) / static_cast<float>(FailPanel::kStillPixels.y);
    const glm::quat toView = glm::inverse(view);
    float halfTan = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const glm::vec3 p = toView * (box.center + sign * box.extents - from);
        // A corner beside or behind the eye: as wide as the still goes.
        if (p.z <= 0.05f) return FailPanel::kStillWidestFov;
        halfTan = std::max({halfTan, std::abs(p.y) / p.z, std::abs(p.x) / p.z / aspect});
    }
    return glm::degrees(2.0f * std::atan(FailPanel::kStillFraming * halfTan));
}

/// Where the box lies in the still camera's last picture: its projected corners' extent, as shares
/// of the picture from its top left, clipped to the picture. Corners behind the camera are left
/// out (the box is framed ahead of it).
void MarkOf(const engine::Camera& camera, const engine::Bounds& box, glm::vec2& centre, glm::vec2& size) {
    const glm::vec2 pixels(camera.PixelSize());
    glm::vec2 lo(std::numeric_limits<float>::max());
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const glm::vec3 p = camera.WorldToScreenPoint(box.center + sign * box.extents);
        if (p.z <= 0.0f) continue;
        lo = glm::min(lo, glm::vec2(p) / pixels);
        hi = glm::max(hi, glm::vec2(p) / pixels);
    }
    const glm::vec3 c = camera.WorldToScreenPoint(box.center);
    centre = glm::clamp(glm::vec2(c) / pixels, glm::vec2(0.0f), glm::vec2(1.0f));
    if (lo.x > hi.x) lo = hi = centre;
    lo = glm::clamp(lo, glm::vec2(0.0f), glm::vec2(1.0f));
    hi = glm::clamp(hi, glm::vec2(0.0f), glm::vec2(1.0f));
    // Round the anomaly's centre, at least as large as the smallest mark (a square on screen).
    const float aspect = pixels.x / pixels.y;
    const glm::vec2 smallest(kSmallestMark / aspect, kSmallestMark);
    size = glm::max(2.0f * glm::max(centre - lo, hi - centre), smallest);
}

}  // namespace

void FailPanel::Awake() {
    if (menuBtn) menuBtn->AddPressHandler(LoadMainMenu);
    engine::Ref<FailPanel> self = this;
    if (restartBtn) restartBtn->AddPressHandler([self] {
            if (self) self->OnRestart();
        });
    CacheRects();
}

void FailPanel::Start() { CheckWiring("FailPanel"); }

void FailPanel::OnRestart() {
    if (ControllerPanel* hud = UIManager::Instance()->ControllerPanel.Get()) hud->SetActive(true);
    GameManager::Instance()->Restart();
    SetActive(false);
}

std::string FailPanel::Caption(::AbnormalType kind) {
    const std::string key = "Kind" + std::to_string(static_cast<int>(kind));
    const std::string name = GameData::GetLanguage(key);
    // An unknown phrase reads as its key: then the still says only where it was.
    if (name == key) return GameData::GetLanguage("FailStillHere");
    std::string line = GameData::GetLanguage("FailStillKind");
    constexpr std::string_view kSlot = "{kind}";
    if (const std::size_t at = line.find(kSlot); at != std::string::npos) line.replace(at, kSlot.size(), name);
    return line;
}

void FailPanel::TakeStill() {
    m_StillAsked = true;
    GameManager* manager = GameManager::FindInstance();
    const ::Abnormal* abnormal = manager ? manager->Abnormal() : nullptr;
    engine::Camera* camera = stillCamera.Get();
    const engine::Camera* eye = engine::Camera::Main();
    engine::RenderSystem* render = engine::RenderSystem::Current();
    // Headless there is no picture to show: the panel stays as it always was.
    if (!abnormal || !camera || !eye || !render || !render->HasGpu()) return;
    const CanMark* anomaly = FindAnomaly(GetScene());
    if (!anomaly) return;

    // From the lookout's eye, aimed at the anomaly, with a view that frames it and some of the
    // place round it.
    const engine::Bounds box = BoundsOf(*anomaly);
    const glm::vec3 from = eye->GetTransform().Position();
    const float distance = glm::distance(from, box.center);
    engine::Transform& pose = camera->GetTransform();
    pose.SetPosition(from);
    pose.LookAt(box.center);
    camera->SetFieldOfView(std::clamp(FramingFov(pose.Rotation(), from, box), kStillNarrowestFov, kStillWidestFov));
    camera->SetNearClipPlane(kStillNearClip);
    camera->SetFarClipPlane(eye->FarClipPlane());
    camera->SetClearFlags(eye->ClearFlags());
    camera->SetBackgroundColor(eye->BackgroundColor());
    camera->SetCullingMask(eye->CullingMask());

    std::shared_ptr<engine::Texture> picture = stillImage ? stillImage->GetTexture() : nullptr;
    if (!picture) picture = std::make_shared<engine::Texture>();
    // In the plain look: the night vision's picture and the glow it gives the people are the
    // device's, not the yard's.
    const engine::RendererFeature* device =
        manager->forwardRendererData ? manager->forwardRendererData->Feature(NightVisionFeature::kName) : nullptr;
    const bool vision = device && device->IsActive();
    if (vision) manager->SetNightVision(false);
    const bool drawn = render->RenderStill(*camera, kStillPixels, *picture);
    if (vision) manager->SetNightVision(true);
    if (!drawn) return;

    Still still;
    still.picture = std::move(picture);
    still.kind = abnormal->AbnormalType;
    MarkOf(*camera, box, still.mark, still.markSize);
    m_Still = std::move(still);
    engine::Log::Info("FailPanel: a still of the anomaly {} at {:.0f} m, {:.1f} degrees", static_cast<int>(m_Still->kind), distance,
                      camera->FieldOfView());
}

void FailPanel::LayOut(bool withStill) {
    if (engine::RectTransform* body = card.Get()) {
        glm::vec2 size = body->SizeDelta();
        if (!m_CardHeight) m_CardHeight = size.y;
        size.y = *m_CardHeight + (withStill ? kStillCardGrowth : 0.0f);
        body->SetSizeDelta(size);
        // The pieces hung from the card's middle move up with its top edge; their own positions,
        // which the intro tweens, stay as they are.
        const float anchorY = 0.5f + (withStill ? kStillCardGrowth * 0.5f / size.y : 0.0f);
        engine::RectTransform* top[] = {titleRect.Get(), right.Get(), left.Get(),
                                        icon ? icon->GetObject().GetComponent<engine::RectTransform>() : nullptr};
        for (engine::RectTransform* piece : top)
            if (piece) piece->SetAnchors({0.5f, anchorY}, {0.5f, anchorY});
    }
    if (engine::Object* root = stillRoot.Get()) root->SetActive(withStill);
    if (!withStill) return;
    if (engine::Image* image = stillImage.Get()) image->SetTexture(m_Still->picture);
    if (engine::RectTransform* mark = stillMark.Get()) {
        // Shares from the picture's top left; the UI's anchors count from the bottom left.
        const glm::vec2 at(m_Still->mark.x, 1.0f - m_Still->mark.y);
        mark->SetAnchors(at, at);
        mark->SetAnchoredPosition({0.0f, 0.0f});
        const engine::Object* parent = mark->GetObject().Parent();
        const engine::RectTransform* frame = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
        const glm::vec2 shown = frame ? frame->SizeDelta() : glm::vec2(0.0f);
        mark->SetSizeDelta(m_Still->markSize * shown);
    }
    if (engine::Text* caption = stillCaption.Get()) caption->SetText(Caption(m_Still->kind));
}

void FailPanel::SetActive(bool isActive) {
    if (!isActive) {
        Hide();
        // The next failure shows its own anomaly, or none.
        m_Still.reset();
        m_StillAsked = false;
        return;
    }
    // A failure that came without a decision or an explosion (a monster's attack): the anomaly
    // is where it attacked from.
    if (!m_StillAsked) TakeStill();
    LayOut(m_Still.has_value());
    ResetCommon();
    engine::Ref<FailPanel> self = this;
    FadeIn([self] {
        if (!self) return;
        self->PlayIntro(80.0f, [self] {
            if (self) self->TakeTouches(true);
        });
    });
}
