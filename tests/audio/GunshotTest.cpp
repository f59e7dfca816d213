/*
 * Has guards fire their rifles in a scene with the game's audio manager and sound library, then
 * checks where each shot appears and how it is heard. Marking a guard leads, after a delay, to the
 * nearest standing guard shooting, which starts a gunfire source and a short-lived flash object at
 * the muzzle. The tests look for these in the manager's used list and among the scene's objects,
 * and measure loudness and direction from the loopback capture.
 */
#include "actors/Guard.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "content/character/CharacterKit.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/render/Light.h"
#include "game/GameManager.h"
#include "scenes/AudioRig.h"
#include "tests/audio/LoopbackAudioTest.h"
#include "tests/audio/SignalMeasure.h"
#include "tests/support/SceneTest.h"

#include <glm/gtc/quaternion.hpp>

namespace {

/// Three guards of the game's kit in a row along +X, a listener at the origin looking along +Z
/// (the guards stand 40 m ahead), the game's audio manager with its sound library and distance
/// curve, heard through the loopback device. The referee exists only to list the guards: it is
/// switched off before its first frame, so none of its rules run.
class GunshotTest : public testing_support::LoopbackAudioTest {
protected:
    // The tests refer to these posts by index: the guard at 1 has neighbours 20 m and 6 m away,
    // which makes the one at 2 the nearest, and the one at 0 stands to the listener's left. Moving
    // a post changes those expectations.
    static constexpr glm::vec3 kPosts[] = {{-20.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 40.0f}, {6.0f, 0.0f, 40.0f}};

    void BuildScene(engine::Scene& scene) override {
        LoopbackAudioTest::BuildScene(scene);
        m_Manager = BuildAudioManager(scene)->GetComponent<AudioManager>();
        m_Referee = scene.CreateObject("GameManager")->AddComponent<GameManager>();
        m_Referee->SetEnabled(false);
        // Half a turn about the vertical axis points the guards along -Z, back towards the
        // listener.
        const glm::quat facingTheTower = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
        for (const glm::vec3& post : kPosts) {
            engine::Object* g = engine::Instantiate(content::GuardTemplate(), post, facingTheTower);
            m_Guards.push_back(g->GetComponent<Guard>());
            // A guard's search for a shooter relies on this list, so each guard must be entered
            // here as well as in the fixture's own vector.
            m_Referee->guards.push_back(m_Guards.back());
        }
    }
    // Returns the first live flash, or null. Objects already marked for destruction may still be
    // listed for a while and are passed over, so a dying flash doesn't count as a lit one.
    engine::Object* Flash() {
        for (const auto& o : GetEngine().Scenes().ActiveScene()->Objects())
            if (o->Name() == "MuzzleFlash" && !o->IsDestroying()) return o.get();
        return nullptr;
    }

    AudioManager* m_Manager = nullptr;
    GameManager* m_Referee = nullptr;
    std::vector<Guard*> m_Guards;
};

}  // namespace

TEST_F(GunshotTest, TheMuzzleIsAtTheEndOfTheRiflesBarrel) {
    Step();
    for (Guard* g : m_Guards) {
        engine::Object* rifle = nullptr;
        std::vector<engine::Object*> parts;
        // The rifle sits somewhere inside the guard's tree, so the whole tree is gathered and
        // searched by name.
        g->GetObject().GetSelfAndDescendants(parts);
        for (engine::Object* p : parts)
            if (p->Name() == "Rifle") rifle = p;
        ASSERT_NE(rifle, nullptr);
        const glm::vec3 grip = rifle->GetTransform().Position();
        const glm::vec3 toMuzzle = g->MuzzlePosition() - grip;
        EXPECT_GT(glm::length(toMuzzle), 0.5f) << "a rifle's length from the grip";
        EXPECT_LT(glm::length(toMuzzle), 1.2f);
        // With both vectors of unit length the dot product is the cosine of the angle between
        // them; 0.97 allows about 14 degrees off the barrel's line.
        EXPECT_GT(glm::dot(glm::normalize(toMuzzle), rifle->GetTransform().Forward()), 0.97f) << "along the barrel";
    }
}

TEST_F(GunshotTest, AMarkedGuardIsShotByTheNearestStandingGuardWithAShortFlashAtItsMuzzle) {
    Step();
    Guard* marked = m_Guards[1];
    Guard* shooter = m_Guards[2];  // 6 m away; the other one stands 20 m off
    marked->Marked();
    Simulate(Guard::kShotDelay - 0.1);
    EXPECT_EQ(Flash(), nullptr);
    EXPECT_TRUE(m_Manager->usedSoundAudioSourceList.empty());
    // Begins 0.1 s before the shot is due and waits at most 0.3 s, so a shot more than about 0.2 s
    // late fails the test.
    StepUntil([&] { return !m_Manager->usedSoundAudioSourceList.empty(); }, 0.3);

    ASSERT_EQ(m_Manager->usedSoundAudioSourceList.size(), 1u);
    const engine::AudioSource* shot = m_Manager->usedSoundAudioSourceList.front().Get();
    // The manager may pick any take of the shot, so the clip's name is reduced to its event before
    // the comparison.
    EXPECT_EQ(sounds::EventOf(shot->m_Clip->Name()), sounds::kGunFire);
    EXPECT_EQ(shot->m_SpatialBlend, 1.0f) << "heard from where it is fired";
    EXPECT_LT(glm::distance(shot->GetTransform().Position(), shooter->MuzzlePosition()), 0.01f);
    engine::Object* flash = Flash();
    ASSERT_NE(flash, nullptr);
    EXPECT_LT(glm::distance(flash->GetTransform().Position(), shooter->MuzzlePosition()), 0.01f);
    const auto* light = flash->GetComponent<engine::Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_GT(light->Intensity(), 1.0f);
    EXPECT_FALSE(flash->IsChildOf(&shooter->GetObject())) << "the guards' own trees are left as they are";

    // The Ref turns null when the flash is destroyed, which the raw pointer could not show.
    engine::Ref<engine::Object> ref = flash;
    Simulate(Guard::kMuzzleFlashSeconds * 0.5);
    EXPECT_TRUE(ref) << "lit for a moment";
    // Together with the previous wait this makes one and a half flash lengths plus 50 ms, leaving
    // room for the destruction to take effect on a later frame.
    Simulate(Guard::kMuzzleFlashSeconds + 0.05);
    EXPECT_FALSE(ref) << "and gone within a few frames of 50 ms";
}

TEST_F(GunshotTest, AShotAcrossTheYardIsHeardOverTheScopesBlipsFromItsSide) {
    Step();
    // Calling Shoot directly skips the marking and its delay, so the capture can start at once.
    m_Guards[0]->Shoot();  // 20 m left, 40 m ahead
    // Held by reference, so the mono mix and the channel levels are worked out from it before
    // anything else is captured.
    const std::vector<float>& pcm = Capture(1.4);
    const std::vector<float> shot = measure::MonoOf(pcm);
    const measure::StereoLevels sides = measure::StereoRms(pcm);
    // The guard stands only about 27 degrees to the left (20 m across, 40 m ahead), so the margin
    // asked for is smaller than for a sound directly at one side.
    EXPECT_GT(measure::Db(sides.left / sides.right), 3.0) << "from the left";

    m_Manager->PlaySound(sounds::kTargetSet);
    const std::vector<float> blip = Hear(0.5);
    // Taking the loudest 100 ms makes the two comparable although one capture lasts 1.4 s and the
    // other 0.5 s; a plain RMS would be diluted by the silence after the shot.
    const double shotLevel = measure::Db(measure::LoudestRms(shot, engine::AudioSystem::kSampleRate, 0.1));
    const double blipLevel = measure::Db(measure::LoudestRms(blip, engine::AudioSystem::kSampleRate, 0.1));
    // The blip is played without a position, while the shot is weakened by roughly 45 m of
    // distance. The shot has to win even so.
    EXPECT_GT(shotLevel - blipLevel, 3.0) << "shot " << shotLevel << " dB, blip " << blipLevel << " dB";
}
