#include "content/props/MissileTemplate.h"

#include "actors/Missile.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "content/SceneKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"

namespace content {

// PLACEHOLDER body: a plain box until the missile's model lands.
engine::Template MissileTemplate() {
    return [](engine::Scene& scene) {
        engine::Object* root = scene.CreateObject("Missile");
        root->SetTag(CanMark::kTag);
        root->AddComponent<engine::BoxCollider>(glm::vec3(1.2f, 1.2f, 5.0f));
        auto* missile = root->AddComponent<Missile>();
        missile->IsAbnormal = true;
        engine::MeshRenderer* body = scenekit::Prop(scene, "Body", engine::Primitives::Box({0.6f, 0.6f, 4.0f}),
                                                    scenekit::Lit({0.5f, 0.5f, 0.5f, 1}, "MissileBody"), {}, {}, root);
        missile->body = &body->GetObject();
        auto* trail = scene.CreateObject("Trail", root)->AddComponent<engine::ParticleSystem>();
        missile->trailPS = trail;
        auto* source = root->AddComponent<engine::AudioSource>();
        source->m_SpatialBlend = 1.0f;
        source->m_Loop = true;
        source->m_PlayOnAwake = true;
        missile->audioSource = source;
        if (const AudioManager* audio = AudioManager::FindInstance()) {
            audio->SetUpPositional(*source, 400.0f);
            source->m_Clip = audio->GetAudioClip(sounds::kMissileFlight, true);
            missile->explosionClip = audio->GetAudioClip(sounds::kMissileExplosion, true);
        }
        return root;
    };
}

}  // namespace content
