#include "scenes/YardScene.h"

#include "actors/Guard.h"
#include "actors/Observer.h"
#include "actors/SignalFlare.h"
#include "audio/AudioManager.h"
#include "content/SceneKit.h"
#include "content/character/CharacterKit.h"
#include "content/props/BodyBagTemplate.h"
#include "content/props/BombTemplate.h"
#include "content/props/CowboyHeadTemplate.h"
#include "content/props/HangingBodyTemplate.h"
#include "content/props/LightBeams.h"
#include "content/props/MissileTemplate.h"
#include "content/props/MonsterTemplate.h"
#include "content/props/SceneryTemplates.h"
#include "content/props/SignEyeTemplate.h"
#include "content/props/UfoTemplate.h"
#include "content/props/SignalFlareTemplate.h"
#include "effects/GameRendererData.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Skeleton.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/TextMesh.h"
#include "game/Abnormal.h"
#include "game/CrowdPlacement.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/Test.h"
#include "player/Player.h"
#include "content/character/ClothingPalette.h"
#include "scenes/AudioRig.h"
#include "scenes/SettingsUi.h"
#include "scenes/YardHud.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

#include <cmath>
#include <vector>

using engine::Object;
using engine::Primitives;
using scenekit::Block;
using scenekit::Lit;
using scenekit::Prop;

namespace {

// ---- Tuning: every number of the yard in one place --------------------------------------------
// The yard: x from the tower wall to the gate line, z across. The gate line is where the
// evacuees count as arrived; the gate point, beyond it on the exit road, is where they walk to.
constexpr float kYardWest = -2.0f;
constexpr float kGateLineX = Observer::kGateLineX;  // 80
constexpr float kYardHalfWidth = 32.0f;
constexpr float kGateHalfWidth = 5.0f;
constexpr float kWallHeight = 3.5f;
constexpr float kWallThickness = 0.6f;
constexpr glm::vec3 kGatePoint{96.0f, 0.0f, 0.0f};
constexpr float kExitRoadEnd = 118.0f;
// The crowd: 150 spawn points laid out by the spawn tool with a seed of their own, centred in the
// western half of the yard so the walk to the gate takes 30 to 50 real seconds at walking pace.
// No point lies west of x = 16, where the strip of ground the tower's rail hides ends with half a
// metre to spare for the jitter and half a metre more: seen from the eye over the rail's top, the
// lowest head (bowed in a kowtow, its centre 0.28 m up; 0.22 m on the smallest of a hard-mode
// crowd) comes into sight at x = 15. The tool's points west of it are drawn again east of it.
constexpr int kCrowd = 150;
constexpr std::uint64_t kSpawnSeed = 1303;
constexpr glm::vec3 kSpawnCentre{30.0f, 0.0f, 0.0f};
constexpr float kSpawnRangeX = 17.0f;
constexpr float kSpawnWestEdge = 16.0f;
constexpr float kSpawnRangeZ = 20.0f;
constexpr float kSpawnSpacing = 1.3f;
// The tower: the lookout stands on it, west of the yard, looking east along the yard.
constexpr glm::vec3 kTowerBase{-9.0f, 0.0f, 0.0f};
constexpr float kTowerHeight = 12.0f;
constexpr float kEyeHeight = 1.65f;
// Guards stand along the walls and at the gate, facing the crowd; the western pair well out of
// the rail's blind strip, their booths clear of the street lamps at x = 18.
constexpr glm::vec3 kGuardPosts[] = {{22, 0, -29}, {22, 0, 29}, {46, 0, -29}, {46, 0, 29}, {76, 0, -9}, {76, 0, 9}};
// Lights: a moonless night, a few warm street lamps, two searchlights sweeping the crowd.
// Light adds up in linear units (see the renderer's display transform): these read as a deep blue
// night in which the ground and the figures on it can still be told apart from the tower.
constexpr glm::vec3 kAmbientSky{0.13f, 0.14f, 0.20f};
constexpr glm::vec3 kAmbientGround{0.05f, 0.05f, 0.06f};
constexpr glm::vec3 kFogColour{0.08f, 0.09f, 0.125f};
constexpr glm::vec3 kSkyTop{0.02f, 0.03f, 0.07f};
constexpr glm::vec3 kSkyHorizon{0.11f, 0.12f, 0.17f};
/// Under the renderer's dim-light level: summed per vertex, as cheap as ambient.
constexpr float kMoonIntensity = 0.32f;
constexpr float kFogDensity = 0.012f;
// The yard's ground is this many tiles along each side, so each tile takes only the lights near it
// (about 10 by 9 m: finer still gave no faster frames, more draws for about as few lights).
constexpr int kGroundTiles = 12;
// Four lamps: with the moon, the searchlights and the explosion light that makes eight lights, the
// most the renderer shades without moving to its twelve-light variant (twice the frame time).
constexpr glm::vec3 kStreetLamps[] = {{18, 0, -30}, {18, 0, 30}, {62, 0, -30}, {62, 0, 30}};
constexpr glm::vec3 kLampColour{1.0f, 0.78f, 0.48f};
constexpr float kLampIntensity = 2.2f;
constexpr float kLampRange = 22.0f;
// Where a placed anomaly may be, each in sight of the tower. A bomb: in the crowd's front rows, by
// the north wall under a street lamp, on the south side of the yard, and before the gate.
constexpr glm::vec3 kBombPlaces[] = {{22, 0, 7}, {20, 0, -27}, {52, 0, 24}, {71, 0, 3}};
// A saucer: low over the far end of the yard, above the north wall, and over the gate.
constexpr glm::vec3 kUfoPlaces[] = {{62, 24, -8}, {40, 30, -34}, {92, 22, 10}};
// A giant head: peering over the east wall beside the gate, over the north wall, over the south wall.
constexpr glm::vec3 kCowboyHeadPlaces[] = {{86, 0, -16}, {44, 0, -36}, {30, 0, 36}};

// A missile: where it comes from, far out east and high, so that at its speed (20 m/s) it is half
// a minute from the yard's middle (the impact point): heard from the start, and in sight (inside
// the view's 400 m) low over the gate for the last eighteen seconds.
constexpr glm::vec3 kMissilePlaces[] = {{520, 140, -180}, {500, 160, 210}, {560, 120, 40}};

// A monster with its back to the tower: by the north wall, on the south side, before the gate.
constexpr glm::vec3 kBackTurnedPlaces[] = {{40, 0, 29}, {56, 0, -28}, {74, 0, -14}};

// A monster with a skull on its head: among the booths and lamps along the walls.
constexpr glm::vec3 kSkullPlaces[] = {{48, 0, -26}, {64, 0, 26}, {34, 0, 27}};

// A monster on the second floor of the house across the road, in front of one of its windows.
constexpr glm::vec3 kSecondFloorPlaces[] = {{96.5f, 4.4f, -25.5f}, {96.5f, 4.4f, -23.2f}};

// A monster beside the car parked on the exit road, seen through the gate.
constexpr glm::vec3 kBesideCarPlaces[] = {{103.2f, 0, 2.2f}, {108.8f, 0, 2.0f}};

// A monster climbing a wall: on the inner faces of the north, south and east walls (each place
// is on the face, looking out of the wall into the yard).
constexpr glm::vec3 kWallClimbPlaces[] = {{40, 0, 31.7f}, {54, 0, -31.7f}, {79.7f, 0, 16}};

// A body hanging from a street lamp: the place is the lamp's foot.
constexpr glm::vec3 kHangingPlaces[] = {{18, 0, -30}, {62, 0, 30}, {62, 0, -30}};

// The eye on the sign across the road: the place is the board's middle.
constexpr glm::vec3 kSignEyePlaces[] = {{92.0f, 4.5f, 18.0f}};

// The stretcher with a body bag beside the booth of the south-west guard post; on the night of
// the twisting bag the still one gives way to it at the same place.
constexpr glm::vec3 kStretcherPlaces[] = {{27, 0, -25}};

// The flag over the gate: its middle, where the wrong one hangs on its night.
constexpr glm::vec3 kFlag{86.0f, 8.3f, 13.05f};
constexpr glm::vec3 kFlagPlaces[] = {kFlag};

// The sniper prone at the edge of the roof of the house across the road, clear of the
// scoreboard's line from the tower; on one night he lies there dead.
constexpr glm::vec3 kSniperPlaces[] = {{97.6f, 8.0f, -24.0f}};

// Hands reaching out of the wall: the inner faces of the north and south walls.
constexpr glm::vec3 kWallHandsPlaces[] = {{30, 0, 31.7f}, {52, 0, 31.7f}, {40, 0, -31.7f}};
constexpr glm::vec3 kSearchlights[] = {{79, 7, -31}, {79, 7, 31}};
constexpr float kSearchlightIntensity = 6.0f;
constexpr float kSearchlightRange = 110.0f;
constexpr float kSearchlightAngle = 16.0f;
constexpr float kSweepDegrees = 28.0f;
constexpr float kSweepSeconds = 9.0f;
constexpr float kExplosionLightRest = 0.28f;
// The scoreboard faces the tower across the yard, beside the gate, high on its legs so the yard's
// wall hides none of it; its letters are a metre tall, about 12 pixels from the tower at 1280x720
// and twice that zoomed in.
constexpr glm::vec3 kBoard{83.0f, 7.0f, -15.0f};
constexpr glm::vec3 kBoardSize{0.25f, 3.6f, 9.0f};
constexpr float kBoardLetters = 0.95f;
constexpr glm::vec4 kCorrectEmission{0.2f, 3.0f, 0.4f, 1.0f};
constexpr glm::vec4 kErrorEmission{3.2f, 0.15f, 0.1f, 1.0f};
// The flare climbs from the tower and bursts above the middle of the yard after 3 s of flight.
constexpr float kFlareSpeed = 26.0f;
constexpr float kFlareFlash = 9.0f;
// Everyone in the yard is 30 m or more from the lookout: posed at half rate, half the crowd each
// frame, which no one can see at that distance.
constexpr int kFarPoseInterval = 2;

/// Where the parts of a yard of some shape go: the numbers above, with the yard west of the gate
/// line scaled about the middle of the gate, so that line stays where the evacuees count as
/// arrived (Observer::kGateLineX).
struct YardPlan {
    float scale = 1.0f;
    int crowd = kCrowd;

    /// A point of the game's yard, west of the gate line, in this one.
    glm::vec3 At(const glm::vec3& p) const { return {kGateLineX + (p.x - kGateLineX) * scale, p.y, p.z * scale}; }
    float YardWest() const { return At({kYardWest, 0, 0}).x; }
    float YardHalfWidth() const { return kYardHalfWidth * scale; }
    glm::vec3 SpawnCentre() const { return At(kSpawnCentre); }
    glm::vec3 TowerBase() const { return At(kTowerBase); }
};


void Lighting(engine::Scene& scene) {
    engine::RenderSettings& settings = engine::RenderSettings::Of(scene);
    settings.ambient.sky = kAmbientSky;
    settings.ambient.ground = kAmbientGround;
    settings.fog.mode = engine::FogMode::Exponential;
    settings.fog.color = kFogColour;
    settings.fog.density = kFogDensity;
    settings.sky.top = kSkyTop;
    settings.sky.horizon = kSkyHorizon;

    // A faint moon so silhouettes read at a distance.
    Object* moon = scene.CreateObject("Moon");
    moon->GetTransform().SetEulerAngles({35.0f, -60.0f, 0.0f});
    auto* moonLight = moon->AddComponent<engine::Light>();
    moonLight->SetType(engine::LightType::Directional);
    moonLight->SetColor({0.55f, 0.62f, 0.85f});
    moonLight->SetIntensity(kMoonIntensity);
}

void Grounds(engine::Scene& scene, const YardPlan& plan) {
    const auto dirt = Lit({0.21f, 0.195f, 0.17f, 1}, "Dirt");
    const auto road = Lit({0.10f, 0.10f, 0.11f, 1}, "Asphalt");
    const float yardWest = plan.YardWest();
    const float yardHalfWidth = plan.YardHalfWidth();
    const float yardLength = kGateLineX - yardWest;
    // Tiles of one shared mesh rather than one plane: each is shaded with only the lights that
    // reach it (a lamp lights a few tiles, a searchlight the tiles in its beam), and they still
    // draw as a few instanced batches.
    const glm::vec2 groundSize(yardLength + 40.0f, 2 * yardHalfWidth + 40.0f);
    const glm::vec2 tileSize = groundSize / static_cast<float>(kGroundTiles);
    const std::shared_ptr<engine::Mesh> tile = Primitives::Plane(tileSize, 1);
    Object* yard = scene.CreateObject("Yard");
    yard->GetTransform().SetPosition({yardWest + yardLength * 0.5f - 10.0f, 0, 0});
    for (int i = 0; i < kGroundTiles; ++i)
        for (int j = 0; j < kGroundTiles; ++j)
            Prop(scene, "YardTile", tile, dirt,
                 {(static_cast<float>(i) + 0.5f) * tileSize.x - groundSize.x * 0.5f, 0,
                  (static_cast<float>(j) + 0.5f) * tileSize.y - groundSize.y * 0.5f},
                 {}, yard);
    Prop(scene, "ExitRoad", Primitives::Plane({kExitRoadEnd - kGateLineX, 2 * kGateHalfWidth + 6.0f}, 4), road,
         {(kGateLineX + kExitRoadEnd) * 0.5f, 0.01f, 0});

    // Walking ground: the yard and the exit road, one slab the navmesh is cut from.
    Object* walk = scene.CreateObject("WalkableGround");
    walk->GetTransform().SetPosition({(yardWest + kExitRoadEnd) * 0.5f, -0.5f, 0});
    walk->AddComponent<engine::NavMeshSource>(engine::NavMeshSourceKind::Walkable,
                                              glm::vec3(kExitRoadEnd - yardWest, 1.0f, 2 * yardHalfWidth + 10.0f));
    walk->AddComponent<engine::BoxCollider>(glm::vec3(kExitRoadEnd - yardWest + 40.0f, 1.0f, 2 * yardHalfWidth + 40.0f));
}

void Walls(engine::Scene& scene, const YardPlan& plan) {
    const auto concrete = Lit({0.32f, 0.31f, 0.30f, 1}, "Concrete");
    const float h = kWallHeight;
    const float yardWest = plan.YardWest();
    const float yardHalfWidth = plan.YardHalfWidth();
    const float length = kGateLineX - yardWest;
    const float midX = (yardWest + kGateLineX) * 0.5f;
    Block(scene, "WallNorth", {midX, h * 0.5f, yardHalfWidth}, {length, h, kWallThickness}, concrete, true);
    Block(scene, "WallSouth", {midX, h * 0.5f, -yardHalfWidth}, {length, h, kWallThickness}, concrete, true);
    Block(scene, "WallWest", {yardWest, h * 0.5f, 0}, {kWallThickness, h, 2 * yardHalfWidth}, concrete, true);
    const float gateSide = yardHalfWidth - kGateHalfWidth;
    for (float side : {-1.0f, 1.0f}) {
        Block(scene, side < 0 ? "WallEastSouth" : "WallEastNorth", {kGateLineX, h * 0.5f, side * (kGateHalfWidth + gateSide * 0.5f)},
              {kWallThickness, h, gateSide}, concrete, true);
        // Gate posts and the walls of the exit road, so nobody wanders off.
        Block(scene, "GatePost", {kGateLineX, h * 0.7f, side * (kGateHalfWidth + 0.4f)}, {0.9f, h * 1.4f, 0.9f}, concrete, true);
        Block(scene, "RoadWall", {(kGateLineX + kExitRoadEnd) * 0.5f, 1.0f, side * (kGateHalfWidth + 3.5f)},
              {kExitRoadEnd - kGateLineX, 2.0f, kWallThickness}, concrete, true);
    }
    Block(scene, "RoadEnd", {kExitRoadEnd, 1.0f, 0}, {kWallThickness, 2.0f, 2 * kGateHalfWidth + 7.0f}, concrete, true);
}

/// The far side beyond the gate: a two-storey block with lit windows, a sign, a flag and a car.
/// Returns the flag.
Object* FarSide(engine::Scene& scene) {
    const auto brick = Lit({0.24f, 0.18f, 0.15f, 1}, "Brick");
    const auto window = scenekit::Emissive({0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.7f, 0.35f, 1}, "LitWindow");
    const auto dark = Lit({0.05f, 0.05f, 0.06f, 1}, "DarkWindow");
    Object* house = Block(scene, "SecondFloorBuilding", {104.0f, 4.0f, -22.0f}, {14.0f, 8.0f, 10.0f}, brick, true);
    for (int floor = 0; floor < 2; ++floor)
        for (int i = 0; i < 4; ++i) {
            const bool lit = (floor + i) % 3 == 0;
            Prop(scene, "Window", Primitives::Box({0.1f, 1.2f, 1.4f}), lit ? window : dark,
                 {-7.05f, -1.8f + 4.0f * static_cast<float>(floor), -3.5f + 2.3f * static_cast<float>(i)}, {}, house);
        }
    const auto signBoard = Lit({0.75f, 0.72f, 0.62f, 1}, "Sign");
    Object* sign = Block(scene, "Sign", {92.0f, 4.5f, 18.0f}, {0.3f, 2.2f, 4.5f}, signBoard, false);
    Prop(scene, "SignPole", Primitives::Cylinder(0.12f, 3.4f), Lit({0.2f, 0.2f, 0.2f, 1}), {0, -2.8f, 0}, {}, sign);
    auto* signText = scene.CreateObject("SignText", sign)->AddComponent<engine::TextMesh>();
    signText->GetTransform().SetLocalPosition({-0.2f, 0.2f, 0});
    signText->GetTransform().SetLocalEulerAngles({0, 90, 0});
    signText->SetText("EVACUATION\nCHECKPOINT 13");
    signText->SetLineHeight(0.45f);
    signText->SetAnchor(engine::TextAnchor::MiddleCenter);

    Prop(scene, "FlagPole", Primitives::Cylinder(0.08f, 9.0f), Lit({0.6f, 0.6f, 0.62f, 1}), {86.0f, 4.5f, 12.0f});
    Object* flag = &Prop(scene, "Flag", Primitives::Box({0.05f, 1.2f, 2.0f}), Lit({0.15f, 0.3f, 0.6f, 1}, "Flag"), kFlag)->GetObject();

    const auto carPaint = Lit({0.35f, 0.06f, 0.05f, 1}, "CarPaint");
    Object* car = Block(scene, "ParkedCar", {106.0f, 0.75f, 4.2f}, {4.4f, 1.0f, 1.9f}, carPaint, true);
    Prop(scene, "CarCabin", Primitives::Box({2.4f, 0.8f, 1.7f}), carPaint, {-0.3f, 0.9f, 0}, {}, car);
    for (float x : {-1.4f, 1.4f})
        for (float z : {-0.95f, 0.95f})
            Prop(scene, "Wheel", Primitives::Cylinder(0.35f, 0.25f), Lit({0.03f, 0.03f, 0.03f, 1}), {x, -0.45f, z}, {90, 0, 0}, car);
    return flag;
}

/// A work lamp on a short post on the roof across the road: it lights the sniper's post, so the
/// lookout sees him there every night (and how he lies on the night he is killed).
void RoofLamp(engine::Scene& scene, const glm::vec3& at) {
    Object* lamp = scene.CreateObject("RoofLamp");
    lamp->GetTransform().SetPosition(at);
    Prop(scene, "Post", Primitives::Cylinder(0.04f, 1.2f, 8), Lit({0.2f, 0.2f, 0.2f, 1}), {0, 0.6f, 0}, {}, lamp);
    Prop(scene, "Bulb", Primitives::Sphere(0.1f, 10, 8), scenekit::Emissive({0.9f, 0.8f, 0.6f, 1}, {3.0f, 2.3f, 1.4f, 1}, "RoofLampBulb"),
         {0, 1.25f, 0}, {}, lamp);
    auto* light = scene.CreateObject("RoofLampLight", lamp)->AddComponent<engine::Light>();
    light->GetTransform().SetLocalPosition({0, 1.3f, 0});
    light->SetType(engine::LightType::Point);
    light->SetColor(kLampColour);
    light->SetIntensity(4.0f);
    light->SetRange(9.0f);
}

/// The lookout's tower and the camera rig on it.
Player* Tower(engine::Scene& scene, const glm::vec3& towerBase) {
    const auto timber = Lit({0.22f, 0.17f, 0.12f, 1}, "Timber");
    for (float dx : {-1.8f, 1.8f})
        for (float dz : {-1.8f, 1.8f})
            Block(scene, "TowerLeg", towerBase + glm::vec3(dx, kTowerHeight * 0.5f, dz), {0.35f, kTowerHeight, 0.35f}, timber, true);
    Block(scene, "TowerPlatform", towerBase + glm::vec3(0, kTowerHeight, 0), {4.4f, 0.3f, 4.4f}, timber, false);
    Block(scene, "TowerRail", towerBase + glm::vec3(2.2f, kTowerHeight + 0.55f, 0), {0.1f, 0.8f, 4.4f}, timber, false);
    Block(scene, "TowerRoof", towerBase + glm::vec3(0, kTowerHeight + 2.6f, 0), {4.8f, 0.25f, 4.8f}, timber, false);

    // Yaw body -> pitch pivot -> camera, facing the yard (+X).
    Object* body = scene.CreateObject("Player");
    body->GetTransform().SetPosition(towerBase + glm::vec3(0.8f, kTowerHeight + 0.15f + kEyeHeight, 0));
    body->GetTransform().SetEulerAngles({0, 90, 0});
    auto* player = body->AddComponent<Player>();
    Object* pivot = scene.CreateObject("Pivot", body);
    pivot->GetTransform().SetLocalEulerAngles({8, 0, 0});  // looking slightly down onto the crowd
    player->firstPensonTrans = pivot;
    Object* cameraObject = scene.CreateObject("MainCamera", pivot);
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetFieldOfView(player->maxFov);
    camera->SetNearClipPlane(0.05f);
    camera->SetFarClipPlane(400.0f);
    camera->SetClearFlags(engine::CameraClear::Skybox);
    cameraObject->AddComponent<engine::AudioListener>();

    // The first-person model: a gloved hand holding the flare pistol at the lower right.
    Object* model = scene.CreateObject("FirstPersonModel", pivot);
    model->GetTransform().SetLocalPosition({0.24f, -0.24f, 0.5f});
    model->GetTransform().SetLocalScale(glm::vec3(0.6f));
    auto* animator = model->AddComponent<engine::Animator>();
    Object* arm = scene.CreateObject("arm", model);
    const auto glove = Lit({0.08f, 0.08f, 0.07f, 1}, "Glove");
    const auto pistol = Lit({0.55f, 0.18f, 0.05f, 1}, "FlarePistol");
    Prop(scene, "Hand", Primitives::Box({0.09f, 0.1f, 0.12f}), glove, {0, 0, 0}, {}, arm);
    Prop(scene, "Barrel", Primitives::Cylinder(0.025f, 0.22f), pistol, {0, 0.05f, 0.1f}, {90, 0, 0}, arm);
    auto skeleton = std::make_shared<engine::Skeleton>();
    skeleton->AddJoint("arm", -1, glm::vec3(0.0f));
    auto controller = std::make_shared<engine::AnimatorController>("FirstPerson");
    controller->AddParameter("Pass", engine::AnimatorParameterType::Trigger);
    const int idle = controller->AddState("Idle", engine::Motion{[](float t, const engine::AnimatorParameters&, engine::Pose& pose) {
        pose.SetRotation(0, engine::Transform::Euler({std::sin(t * 1.3f) * 1.5f, 0, 0}));  // breathing sway
    }, 4.8f, true});
    const int raise = controller->AddState("Pass", engine::Motion{[](float t, const engine::AnimatorParameters&, engine::Pose& pose) {
        const float up = std::sin(std::min(t / 0.9f, 1.0f) * 3.14159f);  // raise the pistol and lower it again
        pose.SetRotation(0, engine::Transform::Euler({-70.0f * up, 0, 0}));
    }, 0.9f, false});
    controller->SetDefaultState(idle);
    controller->AddAnyStateTransition(raise, {engine::AnimatorCondition::If("Pass")}, 0.1f);
    controller->AddTransition(raise, idle, {}, 0.2f, 1.0f);
    animator->SetSkeleton(skeleton);
    animator->SetController(controller);
    player->animator = animator;

    Object* muzzle = scene.CreateObject("FlareMuzzle", pivot);
    muzzle->GetTransform().SetLocalPosition({0.3f, 0.0f, 1.0f});
    muzzle->GetTransform().SetLocalEulerAngles({-55, 0, 0});  // fired high over the yard
    player->signalFlareSpawn = muzzle;
    player->signalFlarePre = content::SignalFlareTemplate({.launchSpeed = kFlareSpeed, .burstFlash = kFlareFlash});
    return player;
}

/// A searchlight on a post: the base sweeps its head (the lightRoot) left and right.
void Searchlight(engine::Scene& scene, GameManager& manager, const glm::vec3& at, const glm::vec3& crowdCentre) {
    const auto metal = Lit({0.25f, 0.26f, 0.28f, 1}, "Metal");
    Block(scene, "SearchlightPost", {at.x, at.y * 0.5f, at.z}, {0.5f, at.y, 0.5f}, metal, true);
    Object* base = scene.CreateObject("Searchlight");
    base->GetTransform().SetPosition(at + glm::vec3(0, 0.4f, 0));
    // Aimed at the middle of the crowd.
    base->GetTransform().LookAt(crowdCentre + glm::vec3(0, 0, at.z * 0.2f));
    Object* head = scene.CreateObject("head", base);
    Prop(scene, "Lamp", Primitives::Cylinder(0.35f, 0.6f), scenekit::Emissive({0.3f, 0.3f, 0.3f, 1}, {2.5f, 2.5f, 2.2f, 1}), {}, {90, 0, 0}, head);
    auto* light = scene.CreateObject("Beam", head)->AddComponent<engine::Light>();
    light->SetType(engine::LightType::Spot);
    light->SetColor({0.95f, 0.95f, 1.0f});
    light->SetIntensity(kSearchlightIntensity);
    light->SetRange(kSearchlightRange);
    light->SetSpotAngle(kSearchlightAngle);
    // The beam in the night air, and the glare of the lamp, both following the sweep.
    static const content::BeamLook kBeam{.length = 70.0f, .halfAngle = kSearchlightAngle * 0.45f};
    static const auto beamMesh = content::BeamCone(kBeam);
    static const auto beamMaterial = content::BeamMaterial(kBeam);
    Prop(scene, "BeamHaze", beamMesh, beamMaterial, {}, {}, &light->GetObject());
    static const auto glare = content::GlareMaterial({0.9f, 0.92f, 1.0f}, 0.5f);
    Prop(scene, "Glare", content::GlareQuad(), glare, {0, 0, 0.5f}, {}, &light->GetObject())->GetTransform().SetLocalScale(glm::vec3(2.4f));
    auto* animator = base->AddComponent<engine::Animator>();
    auto skeleton = std::make_shared<engine::Skeleton>();
    skeleton->AddJoint("head", -1, glm::vec3(0.0f));
    auto controller = std::make_shared<engine::AnimatorController>("Sweep");
    const float phase = at.z > 0 ? 1.7f : 0.0f;
    const int sweep = controller->AddState("Sweep", engine::Motion{[phase](float t, const engine::AnimatorParameters&, engine::Pose& pose) {
        const float a = std::sin(t / kSweepSeconds * 6.2831853f + phase);
        pose.SetRotation(0, engine::Transform::Euler({4.0f * std::cos(t * 0.5f), kSweepDegrees * a, 0}));
    }, kSweepSeconds, true});
    controller->SetDefaultState(sweep);
    animator->SetSkeleton(skeleton);
    animator->SetController(controller);
    manager.lightRoot.push_back(head);
    manager.lightAnimator.push_back(animator);
}

void StreetLamps(engine::Scene& scene, const YardPlan& plan) {
    const auto pole = Lit({0.15f, 0.15f, 0.16f, 1}, "LampPole");
    const auto bulb = scenekit::Emissive({0.9f, 0.8f, 0.6f, 1}, {3.0f, 2.3f, 1.4f, 1}, "LampBulb");
    for (const glm::vec3& place : kStreetLamps) {
        Object* lamp = scene.CreateObject("StreetLamp");
        lamp->GetTransform().SetPosition(plan.At(place));
        Prop(scene, "Pole", Primitives::Cylinder(0.1f, 6.0f), pole, {0, 3.0f, 0}, {}, lamp);
        Prop(scene, "Bulb", Primitives::Sphere(0.25f), bulb, {0, 6.1f, 0}, {}, lamp);
        static const auto glare = content::GlareMaterial(kLampColour, 0.35f);
        Prop(scene, "Glare", content::GlareQuad(), glare, {0, 6.1f, 0}, {}, lamp)->GetTransform().SetLocalScale(glm::vec3(2.2f));
        auto* light = scene.CreateObject("LampLight", lamp)->AddComponent<engine::Light>();
        light->GetTransform().SetLocalPosition({0, 5.8f, 0});
        light->SetType(engine::LightType::Point);
        light->SetColor(kLampColour);
        light->SetIntensity(kLampIntensity);
        light->SetRange(kLampRange);
    }
}

void Scoreboard(engine::Scene& scene, GameManager& manager) {
    const auto boardPaint = Lit({0.05f, 0.06f, 0.05f, 1}, "Board");
    Object* board = Block(scene, "Scoreboard", kBoard, kBoardSize, boardPaint, false);
    const float legHeight = kBoard.y - kBoardSize.y * 0.5f + 0.2f;
    const float legY = -kBoardSize.y * 0.5f - legHeight * 0.5f + 0.1f;
    for (float z : {-kBoardSize.z * 0.42f, kBoardSize.z * 0.42f})
        Prop(scene, "BoardLeg", Primitives::Box({0.25f, legHeight, 0.25f}), boardPaint, {0, legY, z}, {}, board);
    struct Row {
        const char* label;
        engine::Ref<engine::TextMesh>* field;
    } rows[] = {{"NIGHTS", &manager.evacNightText}, {"FOUND", &manager.findAbnormalText}, {"WRONG MARKS", &manager.guardDamageText}};
    const float edge = kBoardSize.z * 0.5f - 0.35f;
    for (int i = 0; i < 3; ++i) {
        const float y = (1.0f - static_cast<float>(i)) * kBoardLetters * 1.12f;
        auto text = [&](const char* name, float z, engine::TextAnchor anchor, glm::vec3 colour) {
            auto* t = scene.CreateObject(name, board)->AddComponent<engine::TextMesh>();
            t->GetTransform().SetLocalPosition({-0.15f, y, z});
            t->GetTransform().SetLocalEulerAngles({0, 90, 0});  // readable from the tower, to the west
            t->SetLineHeight(kBoardLetters);
            t->SetAnchor(anchor);
            t->GetMaterial().SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(colour, 1));
            return t;
        };
        text("Label", edge, engine::TextAnchor::MiddleLeft, {0.7f, 0.75f, 0.6f})->SetText(rows[i].label);
        *rows[i].field = text("Value", -edge, engine::TextAnchor::MiddleRight, {1.0f, 0.85f, 0.3f});
    }
    // The two result lamps on top of the board, dark until a night is judged.
    for (int i = 0; i < 2; ++i) {
        auto* lamp = Prop(scene, i == 0 ? "CorrectLamp" : "ErrorLamp", Primitives::Sphere(0.55f), Lit({0.2f, 0.2f, 0.2f, 1}),
                          {0, kBoardSize.y * 0.5f + 0.7f, i == 0 ? -1.5f : 1.5f}, {}, board, true);
        lamp->GetMaterial().SetColor(engine::ShaderProperty::kEmissionColorName, i == 0 ? kCorrectEmission : kErrorEmission);
        lamp->GetMaterial().DisableKeyword(engine::ShaderKeyword::kEmission);
        manager.passRenderers.push_back(lamp);
    }
}

/// An anomaly set-up of the kinds that need only people.
Abnormal* SetUp(engine::Scene& scene, GameManager& manager, AbnormalType type, engine::Template replacement = {}) {
    auto* a = scene.CreateObject("Abnormal_" + std::to_string(static_cast<int>(type)))->AddComponent<Abnormal>();
    a->AbnormalType = type;
    a->charPre = std::move(replacement);
    manager.abnormals.push_back(a);
    return a;
}

void Interface(engine::Scene& scene) {
    auto* ui = scene.CreateObject("UIManager")->AddComponent<UIManager>();
    BuildYardHud(scene, *ui);
    // Started from the menu or directly (a command line, a test), the yard is a run: its settings
    // panel is the pause screen. The menu's first frame clears it again.
    GameData::InGame = true;
    EnsureSettingsPanel(scene);
}

/// The signal flare: a burning red body with a smoke trail and a light of its own; it bursts
/// into sparks and a flash that lights the yard for a moment.

/// `person` with its animator posing at the far rate, staggered by the order people are made in.
engine::Template PosedFromAfar(engine::Template person) {
    return [person = std::move(person)](engine::Scene& scene) {
        static int made = 0;
        Object* root = person(scene);
        if (root)
            if (auto* animator = root->GetComponent<engine::Animator>()) animator->SetPoseInterval(kFarPoseInterval, made++);
        return root;
    };
}

}  // namespace

std::vector<glm::vec4> HardModeCoats() {
    const std::span<const glm::vec4> coats = content::HardModeCoatColours(
        GameData::ColourBlindPalette() ? content::ClothingPalette::ColourBlindSafe : content::ClothingPalette::Standard);
    return {coats.begin(), coats.end()};
}

std::span<const AbnormalType> YardSetUpKinds() {
    // In the order of the yard's set-ups; a kind that needs a figure or an object of its own is
    // set up once the content has one.
    static constexpr AbnormalType kCandidates[] = {
        AbnormalType::磕头,     AbnormalType::坐在地上,   AbnormalType::跳舞,     AbnormalType::蓝色衣服,
        AbnormalType::红色衣服, AbnormalType::脸上有东西, AbnormalType::头被包住, AbnormalType::扭曲摇摆人,
        AbnormalType::摇头的人, AbnormalType::神秘人,     AbnormalType::定时炸弹, AbnormalType::UFO,
        AbnormalType::巨大牛仔头, AbnormalType::导弹,     AbnormalType::背身怪物, AbnormalType::头顶骷髅怪物,
        AbnormalType::对面二楼怪物, AbnormalType::车旁怪物, AbnormalType::爬墙怪物, AbnormalType::路灯上吊着人,
        AbnormalType::对面标志生右眼睛, AbnormalType::尸体袋扭曲晃动, AbnormalType::狼人, AbnormalType::杀手,
        AbnormalType::骷髅士兵, AbnormalType::隐身怪物, AbnormalType::宇航服怪物, AbnormalType::变异怪物,
        AbnormalType::干尸怪物, AbnormalType::无头怪物, AbnormalType::鳄鱼怪物, AbnormalType::大肚子,
        AbnormalType::变异怪物2, AbnormalType::守卫头上长角, AbnormalType::狙击手被杀, AbnormalType::旗帜内容错误,
        AbnormalType::墙壁伸出手,
    };
    static const std::vector<AbnormalType> kKinds = [] {
        std::vector<AbnormalType> kinds;
        for (const AbnormalType t : kCandidates) {
            const AbnormalGroup group = GroupOf(t);
            const bool figure = group == AbnormalGroup::ReplaceObserver || group == AbnormalGroup::ReplaceGuard;
            if (!figure || content::AnomalyTemplate(t)) kinds.push_back(t);
        }
        return kinds;
    }();
    return kKinds;
}

void BuildYardScene(engine::Scene& scene) { BuildYardOfShape(scene, YardShape{}); }

void BuildYardOfShape(engine::Scene& scene, const YardShape& shape) {
    const YardPlan plan{.scale = shape.scale, .crowd = shape.evacuees};
    const glm::vec3 spawnCentre = plan.SpawnCentre();
    // The manager that keeps itself across loads comes with the first scene of a run; a run started
    // straight in the yard brings its own.
    if (!AudioManager::FindInstance()) BuildAudioManager(scene);
    BuildNightAmbience(scene);
    engine::PhysicsWorld::Of(scene);
    Lighting(scene);
    Grounds(scene, plan);
    Walls(scene, plan);
    Object* flag = FarSide(scene);
    StreetLamps(scene, plan);
    // The sniper on the roof, looking over the yard, there on every night but his own.
    Object* sniper = engine::Instantiate(content::SniperTemplate(), kSniperPlaces[0], engine::Transform::Euler({0, -90, 0}));
    RoofLamp(scene, kSniperPlaces[0] + glm::vec3(0.6f, 0.0f, -1.6f));

    Object* managerObject = scene.CreateObject("GameManager");
    auto* manager = managerObject->AddComponent<GameManager>();
    manager->characterCount = plan.crowd;
    manager->charPre = PosedFromAfar(content::EvacueeTemplate(content::CharacterLook::Evacuee()));
    manager->forwardRendererData = GameRendererData();
    // Hard mode: the evacuees' coats vary, in the palette the player chose.
    manager->hardCol = HardModeCoats();

    // Spawn points from the layout tool, with their own seed: the yard looks the same on every run
    // and the game's random sequence is left as it was.
    const engine::Random::State gameRandom = engine::Random::GetState();
    engine::Random::InitState(kSpawnSeed);
    // A larger yard spreads more people over a larger area at the same spacing.
    const float rangeX = kSpawnRangeX * plan.scale, rangeZ = kSpawnRangeZ * plan.scale;
    std::vector<glm::vec3> points = Test::RandomPoints(plan.crowd, kSpawnSpacing, rangeX, rangeZ);
    crowd::MoveEastOf(points, (kSpawnWestEdge - kSpawnCentre.x) * plan.scale, kSpawnSpacing, rangeX, rangeZ);
    engine::Random::SetState(gameRandom);
    Object* spawnRoot = scene.CreateObject("SpawnPoints");
    spawnRoot->GetTransform().SetPosition(spawnCentre);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Object* p = scene.CreateObject("Point_" + std::to_string(i), spawnRoot);
        p->GetTransform().SetLocalPosition(points[i]);
        manager->spawnTrans.push_back(p);
    }

    Object* gate = scene.CreateObject("GatePoint");
    gate->GetTransform().SetPosition(kGatePoint);
    manager->backTrans = gate;
    Object* missile = scene.CreateObject("MissileTarget");
    missile->GetTransform().SetPosition(spawnCentre);
    manager->missileTrans = missile;

    for (const glm::vec3& place : kGuardPosts) {
        const glm::vec3 post = plan.At(place);
        Object* guard = engine::Instantiate(PosedFromAfar(content::GuardTemplate(content::CharacterLook::Guard())), post,
                                            engine::Transform::Euler({0, place.x > 70 ? -90.0f : (place.z > 0 ? 180.0f : 0.0f), 0}));
        if (Guard* g = guard ? guard->GetComponent<Guard>() : nullptr) manager->guards.push_back(g);
        Block(scene, "GuardBooth", post + glm::vec3(-2.2f, 1.2f, post.z > 0 ? 1.0f : -1.0f), {1.6f, 2.4f, 1.6f},
              Lit({0.25f, 0.28f, 0.2f, 1}, "Booth"), true);
    }
    for (const glm::vec3& at : kSearchlights) Searchlight(scene, *manager, plan.At(at), spawnCentre);
    Scoreboard(scene, *manager);

    Object* flash = scene.CreateObject("ExplosionLight");
    flash->GetTransform().SetPosition(spawnCentre + glm::vec3(0, 18, 0));
    auto* flashLight = flash->AddComponent<engine::Light>();
    flashLight->SetType(engine::LightType::Point);
    flashLight->SetColor({1.0f, 0.55f, 0.25f});
    flashLight->SetIntensity(kExplosionLightRest);
    flashLight->SetRange(140.0f);
    manager->Light = flashLight;

    manager->player = Tower(scene, plan.TowerBase());

    using content::CharacterLook;
    for (const AbnormalType t : YardSetUpKinds()) {
        engine::Template replacement;
        std::span<const glm::vec3> places;
        // How each place turns what is put there; by default it faces the tower.
        enum class Facing { Tower, AwayFromTower, West, OutOfWall } facing = Facing::Tower;
        if (GroupOf(t) == AbnormalGroup::ReplaceObserver || GroupOf(t) == AbnormalGroup::ReplaceGuard) replacement = content::AnomalyTemplate(t);
        if (t == AbnormalType::定时炸弹) replacement = content::BombTemplate(), places = kBombPlaces;
        if (t == AbnormalType::UFO) replacement = content::UfoTemplate(), places = kUfoPlaces;
        if (t == AbnormalType::巨大牛仔头) replacement = content::CowboyHeadTemplate(), places = kCowboyHeadPlaces;
        if (t == AbnormalType::导弹) replacement = content::MissileTemplate(), places = kMissilePlaces;
        if (t == AbnormalType::背身怪物) places = kBackTurnedPlaces, facing = Facing::AwayFromTower;
        if (t == AbnormalType::头顶骷髅怪物) places = kSkullPlaces;
        if (t == AbnormalType::对面二楼怪物) places = kSecondFloorPlaces, facing = Facing::West;
        if (t == AbnormalType::车旁怪物) places = kBesideCarPlaces;
        if (t == AbnormalType::爬墙怪物) places = kWallClimbPlaces, facing = Facing::OutOfWall;
        if (engine::Template monster = content::MonsterTemplate(t)) replacement = std::move(monster);
        if (t == AbnormalType::路灯上吊着人) replacement = content::HangingBodyTemplate(), places = kHangingPlaces;
        if (t == AbnormalType::对面标志生右眼睛) replacement = content::SignEyeTemplate(), places = kSignEyePlaces, facing = Facing::West;
        if (t == AbnormalType::尸体袋扭曲晃动) replacement = content::TwistingBodyBagTemplate(), places = kStretcherPlaces;
        if (t == AbnormalType::狙击手被杀) replacement = content::DeadSniperTemplate(), places = kSniperPlaces, facing = Facing::West;
        if (t == AbnormalType::旗帜内容错误) replacement = content::WrongFlagTemplate(), places = kFlagPlaces, facing = Facing::West;
        if (t == AbnormalType::墙壁伸出手) replacement = content::WallHandsTemplate(), places = kWallHandsPlaces, facing = Facing::OutOfWall;
        Abnormal* setUp = SetUp(scene, *manager, t, std::move(replacement));
        for (const glm::vec3& at : places) {
            Object* place = scene.CreateObject("Place", &setUp->GetObject());
            place->GetTransform().SetPosition(at);
            glm::vec3 ahead = kTowerBase - at;
            if (facing == Facing::AwayFromTower) ahead = -ahead;
            if (facing == Facing::West) ahead = {-1, 0, 0};
            if (facing == Facing::OutOfWall)
                ahead = std::abs(at.z) > kYardHalfWidth - 1.0f ? glm::vec3(0, 0, -at.z) : glm::vec3(-1, 0, 0);
            place->GetTransform().SetEulerAngles({0.0f, glm::degrees(std::atan2(ahead.x, ahead.z)), 0.0f});
            setUp->spawnTrans.push_back(place);
        }
        // A scenery swap: what is there on every other night gives way to it.
        if (t == AbnormalType::狙击手被杀 && sniper) setUp->hideObj.push_back(sniper);
        if (t == AbnormalType::旗帜内容错误 && flag) setUp->hideObj.push_back(flag);
        if (t == AbnormalType::对面二楼怪物) {
            // The window ledges it may stand on, there on every night.
            for (const auto& place : setUp->spawnTrans)
                engine::Instantiate(content::WindowLedgeTemplate(), place->GetTransform().Position(), place->GetTransform().Rotation());
        }
        if (t == AbnormalType::尸体袋扭曲晃动) {
            // The still bag that is there on every other night.
            for (const auto& place : setUp->spawnTrans) {
                Object* still = engine::Instantiate(content::StretcherTemplate(), place->GetTransform().Position(),
                                                    place->GetTransform().Rotation());
                if (still) setUp->hideObj.push_back(still);
            }
        }
    }

    Interface(scene);
    // Last: the walking ground and the obstacles above are all awake when the navmesh is cut.
    // A larger crowd needs a larger crowd capacity, with the game's yard's room to spare for the
    // guards and the figures an anomaly brings.
    auto* surface = scene.CreateObject("NavMesh")->AddComponent<engine::NavMeshSurface>();
    surface->m_Settings.maxAgents += std::max(0, plan.crowd - kCrowd);
}
