/*
 * Builds a yard in which the game's own checkpoint classes can run a night with no meshes, sound
 * device or drawn interface. BuildScene lays the ground, then makes the managers, panels, player,
 * guards and spawn points, and wires them by writing pointers straight into the public fields of
 * GameManager, UIManager and the panels. Tests derive from the fixture and reach the same objects
 * through its members. PersonTemplate gives the manager the recipe for its crowd, and the small
 * helpers at the end read the outcome back: lamps, text boards and how many people are still
 * walking.
 */
#pragma once

#include "actors/Guard.h"
#include "actors/Observer.h"
#include "audio/AudioManager.h"
#include "content/GameMixer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RendererData.h"
#include "engine/render/RendererFeature.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Image.h"
#include "game/ControlNames.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "game/Layers.h"
#include "player/Player.h"
#include "tests/support/GameStateGuard.h"
#include "tests/support/SceneTest.h"
#include "ui/ControllerPanel.h"
#include "engine/render/Camera.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

#include <memory>
#include <vector>

namespace testing_support {

/// A feature that only has a name and an active flag, as the controller needs of them.
class NamedFeature final : public engine::RendererFeature {
public:
    using RendererFeature::RendererFeature;
    // Queues nothing, so switching the feature on or off changes only its flag, and that flag is
    // all a test can observe.
    void AddRenderPasses(engine::RenderPassQueue&, const engine::CameraFrame&) override {}
};

/// A small yard on the real navigation and physics: 60 x 40 m of ground from x = 30 to x = 110,
/// the crowd's spawn points in a grid near the gate line (x = 80), the gate point at x = 95.
/// People are the game's classes on bare objects (no meshes), so the rules run as in the game.
class YardFixture : public SceneTest {
protected:
    // Used both for the manager's characterCount and for the number of spawn points, so there is a
    // point for each person. The grid has six columns, so 24 fills four whole rows.
    static constexpr int kCrowd = 24;

    /// Headless, no sound device, no UI: the rules alone.
    std::optional<engine::AppHostOptions> HostOptions() const override { return engine::AppHostOptions{}; }

    // Returns a recipe, not an object: the lambda holds its own copy of the flag, so it can be
    // kept after this call and run once for each person, building a fresh root, components and
    // parts each time.
    static engine::Template PersonTemplate(bool abnormal) {
        return [abnormal](engine::Scene& scene) {
            engine::Object* root = scene.CreateObject(abnormal ? "Impostor" : "Evacuee");
            root->SetTag("CanMark");
            // The centre at 0.85 is half of the 1.7 height, so the capsule reaches from 0 up to
            // 1.7 and the root's position is where the feet stand.
            root->AddComponent<engine::CapsuleCollider>(0.3f, 1.7f, glm::vec3(0, 0.85f, 0))->SetCollisionFilter(layers::People());
            auto* agent = root->AddComponent<engine::NavMeshAgent>();
            // Starts switched off, so the agent steers nobody until other code enables it.
            agent->SetEnabled(false);
            auto* body = root->AddComponent<engine::MeshRenderer>();
            auto* observer = root->AddComponent<Observer>();
            observer->IsAbnormal = abnormal;
            observer->agent = agent;
            observer->m_Renderer = body;
            // Pairs a child's name with the address of the Observer field that must point to it,
            // so creating the part and wiring it cannot drift apart. Only the first pair spells
            // out its type; the braces after it take the same one.
            for (auto [name, field] : {std::pair{"Mask", &observer->maskObj}, {"Face", &observer->faceObj}, {"Head", &observer->headObj},
                                       {"Distortion", &observer->distortion}}) {
                engine::Object* part = scene.CreateObject(name, root);
                // Of the four parts only the mask starts visible. The comparison goes through
                // string_view because == on two char pointers would compare addresses, not text.
                part->SetActive(std::string_view(name) == "Mask");
                *field = part;
            }
            return root;
        };
    }

    // Makes a target that stands still: it gets the tag and a CanMark with the given answer, but
    // no agent or Observer, so it is not one of the manager's walkers.
    engine::Object* Mark(const char* name, const glm::vec3& at, bool abnormal) {
        engine::Object* o = Create(name);
        o->GetTransform().SetPosition(at);
        o->SetTag("CanMark");
        o->AddComponent<CanMark>()->IsAbnormal = abnormal;
        return o;
    }

    void BuildScene(engine::Scene& scene) override {
        using engine::NavMeshSourceKind;
        engine::Object* ground = scene.CreateObject("Ground");
        // The box is 80 x 1 x 40 around this centre: x runs from 30 to 110, z from -20 to 20, and
        // the top lies at y = 0, the height at which the spawn points, guards and gate are placed.
        ground->GetTransform().SetPosition({70, -0.5f, 0});
        ground->AddComponent<engine::NavMeshSource>(NavMeshSourceKind::Walkable, glm::vec3(80, 1, 40));
        scene.CreateObject("NavMesh")->AddComponent<engine::NavMeshSurface>();

        m_Manager = scene.CreateObject("GameManager")->AddComponent<GameManager>();
        engine::Object* audio = scene.CreateObject("AudioManager");
        m_AudioManager = audio->AddComponent<AudioManager>();
        m_AudioManager->m_AudioMixer = CreateGameMixer();
        // The clips differ only in name; the samples are the same 2000 values of 0.1. A clip the
        // rules ask for by name has to be in this list to be found among the defaults.
        for (const char* name : {"Alarm", "Breathe", "SpeedUp", "GunFire", "Clear", "TargetSet", "OpenScan", "CloseScan", "SignalFlareFire"}) {
            m_AudioManager->m_DefaultClips.push_back(std::make_shared<engine::AudioClip>(name, 1000, 1, std::vector<float>(2000, 0.1f)));
        }

        // The HUD and the result panels, with the group faders the rules switch.
        auto* ui = scene.CreateObject("UIManager")->AddComponent<UIManager>();
        // Panels start hidden and take no touches, as the yard builds them.
        auto panel = [&](const char* name) {
            // The alpha is not touched here, so callers set it to zero themselves. Object and
            // group come back together because the caller adds the panel component to the one and
            // stores the other in its canvasGroup.
            engine::Object* o = scene.CreateObject(name);
            auto* group = o->AddComponent<engine::CanvasGroup>();
            group->SetBlocksRaycasts(false);
            group->SetInteractable(false);
            return std::pair{o, group};
        };
        engine::Object* hudObject = scene.CreateObject("ControllerPanel");
        m_Hud = hudObject->AddComponent<ControllerPanel>();
        // Made directly and not through panel(), so the HUD's group keeps its default alpha and
        // goes on taking touches.
        m_Hud->canvasGroup = hudObject->AddComponent<engine::CanvasGroup>();
        // The on-screen controls, which decide what keys may do as they decide what a finger may.
        auto control = [&](std::string_view name) {
            // The object's name gets a "Button" suffix while the control name set below stays
            // bare, so the two must not be mixed up when looking a button up.
            auto* button = scene.CreateObject(std::string(name) + "Button", hudObject)->AddComponent<engine::ControlButton>();
            button->SetControlName(std::string(name));
            return button;
        };
        m_Hud->passBtn = control(controls::kPass);
        m_Hud->markBtn = control(controls::kMark);
        m_Hud->speedUpBtn = control(controls::kSpeedUp);
        m_Hud->nightVisionBtn = control(controls::kNightVision);
        // The zoom button only has to exist under the HUD; its pointer is dropped because no HUD
        // field is filled with it here.
        control(controls::kZoom);
        m_Hud->maskSign = scene.CreateObject("AimSign", hudObject)->AddComponent<engine::Image>();
        auto [winObject, winGroup] = panel("WinPanel");
        winGroup->SetAlpha(0.0f);
        m_Win = winObject->AddComponent<WinPanel>();
        m_Win->canvasGroup = winGroup;
        auto [failObject, failGroup] = panel("FailPanel");
        failGroup->SetAlpha(0.0f);
        m_Fail = failObject->AddComponent<FailPanel>();
        m_Fail->canvasGroup = failGroup;
        ui->ControllerPanel = m_Hud;
        ui->WinPanel = m_Win;
        ui->FailPanel = m_Fail;

        engine::Object* post = scene.CreateObject("Player");
        post->GetTransform().SetPosition({60, 12, -25});
        m_Player = post->AddComponent<Player>();
        // Player, pivot and camera form a chain of parents, so moving or turning the player or the
        // pivot carries the camera along.
        engine::Object* pivot = scene.CreateObject("Pivot", post);
        m_Player->firstPensonTrans = pivot;
        engine::Object* eye = scene.CreateObject("MainCamera", pivot);
        eye->SetTag("MainCamera");
        m_Camera = eye->AddComponent<engine::Camera>();
        auto [batteryObject, batteryGroup] = panel("GetBatteryPanel");
        batteryGroup->SetAlpha(0.0f);
        m_Battery = batteryObject->AddComponent<GetBatteryPanel>();
        m_Battery->canvasGroup = batteryGroup;
        ui->GetBatteryPanel = m_Battery;

        m_Manager->player = m_Player;
        // The crowd is made of clean people. PersonTemplate(true) is not used in this method,
        // which leaves impostors to tests that add them.
        m_Manager->charPre = PersonTemplate(false);
        m_Manager->characterCount = kCrowd;
        for (int i = 0; i < kCrowd; ++i) {
            engine::Object* point = scene.CreateObject("Point", &m_Manager->GetObject());
            // i % 6 picks the column, 2.5 m apart, and the whole-number i / 6 the row, 3 m apart.
            // Point 0 lies at (60, -8) and point 23, in column 5 and row 3, at (72.5, 1), so
            // everyone starts short of the gate line at x = 80.
            point->GetTransform().SetPosition({60.0f + static_cast<float>(i % 6) * 2.5f, 0.0f, -8.0f + static_cast<float>(i / 6) * 3.0f});
            m_Manager->spawnTrans.push_back(point);
        }
        m_Manager->backTrans = scene.CreateObject("Gate");
        m_Manager->backTrans->GetTransform().SetPosition({95, 0, 0});
        for (int i = 0; i < 2; ++i) {
            engine::Object* g = scene.CreateObject("Guard");
            // The two guards stand at z = -15 and z = 15, 5 m behind the crowd's first column.
            g->GetTransform().SetPosition({55.0f, 0.0f, -15.0f + 30.0f * static_cast<float>(i)});
            g->SetTag("CanMark");
            m_Manager->guards.push_back(g->AddComponent<Guard>());
        }
        // The name decides which manager field receives the text, so a name changed here but not
        // in the tests below leaves that field unset.
        for (const char* name : {"EvacNight", "FindAbnormal", "GuardDamage"}) {
            auto* text = scene.CreateObject(name)->AddComponent<engine::TextMesh>();
            if (std::string_view(name) == "EvacNight") m_Manager->evacNightText = text;
            if (std::string_view(name) == "FindAbnormal") m_Manager->findAbnormalText = text;
            if (std::string_view(name) == "GuardDamage") m_Manager->guardDamageText = text;
        }
        // The order counts: green becomes lamp 0 and red lamp 1 for LampMaterial. Only the colour
        // is set; the _EMISSION keyword that LampsLit reads is left alone.
        for (glm::vec4 colour : {glm::vec4(0.1f, 1.0f, 0.2f, 1.0f), glm::vec4(1.0f, 0.05f, 0.05f, 1.0f)}) {
            auto* lamp = scene.CreateObject("Lamp")->AddComponent<engine::MeshRenderer>();
            lamp->GetMaterial().SetColor("_EmissionColor", colour);
            m_Manager->passRenderers.push_back(lamp);
        }
        m_Manager->Light = scene.CreateObject("ExplosionLight")->AddComponent<engine::Light>();
        m_Manager->Light->SetIntensity(0.28f);
        m_Manager->hardCol = {glm::vec4(0.8f, 0.2f, 0.2f, 1.0f), glm::vec4(0.2f, 0.6f, 0.9f, 1.0f)};
        // Shared with the manager, so a test can see through m_Features what the manager switches.
        // Both features start inactive, so an active one was switched on later.
        m_Features = std::make_shared<engine::RendererData>();
        m_Features->AddFeature<NamedFeature>("RenderMaskFeature").SetActive(false);
        m_Features->AddFeature<NamedFeature>("AirDistortionFeature").SetActive(false);
        m_Manager->forwardRendererData = m_Features;
        // Stays the last call, so an override can already use the manager, its spawn points and
        // the other members.
        AddAbnormals(scene);
    }

    /// No set-ups by default: every night is clean unless a test switches one on itself.
    virtual void AddAbnormals(engine::Scene&) {}

    // The index is not checked; BuildScene pushes two lamps, so 0 and 1 are the valid values.
    engine::Material& LampMaterial(int i) { return m_Manager->passRenderers[static_cast<std::size_t>(i)]->GetMaterial(); }
    // One lamp alone is not enough: both keywords must be on.
    bool LampsLit() { return LampMaterial(0).IsKeywordEnabled("_EMISSION") && LampMaterial(1).IsKeywordEnabled("_EMISSION"); }
    // An empty reference gives "?", so a failed comparison prints something readable instead of
    // reading through null.
    std::string Board(const engine::Ref<engine::TextMesh>& t) { return t ? t->Text() : std::string("?"); }
    int ActiveWalkers() const {
        int n = 0;
        // Skips empty references and people switched off themselves or through a parent, so a
        // person who has been deactivated no longer counts as walking.
        for (const auto& o : m_Manager->observers)
            if (o && o->GetObject().ActiveInHierarchy()) ++n;
        return n;
    }
    /// Runs until the night has been judged (everyone who walked has arrived), up to `limit` s.
    bool WaitForArrivals(double limit = 90.0) {
        // The condition is merely that nobody is active, which also holds before the crowd has
        // come out, so call this once the night has begun. At 30 steps a second the default limit
        // of 90 s is 2700 steps.
        return StepUntil([&] { return ActiveWalkers() == 0; }, limit, 1.0 / 30.0);
    }

    GameStateGuard m_GameState;
    // These pointers do not own anything: the scene's objects do. They are null until BuildScene
    // has run and must not be used after their object is destroyed.
    GameManager* m_Manager = nullptr;
    AudioManager* m_AudioManager = nullptr;
    Player* m_Player = nullptr;
    ControllerPanel* m_Hud = nullptr;
    WinPanel* m_Win = nullptr;
    FailPanel* m_Fail = nullptr;
    GetBatteryPanel* m_Battery = nullptr;
    engine::Camera* m_Camera = nullptr;
    std::shared_ptr<engine::RendererData> m_Features;
};

}  // namespace testing_support
