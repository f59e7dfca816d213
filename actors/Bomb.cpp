#include "actors/Bomb.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "ui/SoundCaptions.h"

namespace {

constexpr std::string_view kTickCaption = "caption.bomb_tick";

}  // namespace

void Bomb::Start() { isCountdown = true; }

void Bomb::Update() {
    if (!isCountdown) return;
    bombTime -= engine::Time::DeltaTime();
    if (bombTime < 0.0f) {
        isCountdown = false;
        Explosion();
    }
    // At most one tick a frame, on the thresholds the remaining time has passed; none after the
    // explosion, whose sound it would cut on the bomb's one source.
    if (!m_Exploded && !playFinish && clipIndex < static_cast<std::int32_t>(clipTime.size()) &&
        bombTime < clipTime[static_cast<std::size_t>(clipIndex)]) {
        Play(countdownClip);
        SoundCaptions::Cue(kTickCaption, GetTransform().Position());
        ++clipIndex;
        playFinish = clipIndex >= static_cast<std::int32_t>(clipTime.size());
    }
}

void Bomb::Marked() {
    CanMark::Marked();
    // Defused: nothing more sounds or goes off.
    isCountdown = false;
}

void Bomb::Explosion() {
    m_Exploded = true;
    if (explosionPre) {
        engine::Object* effect = engine::Instantiate(explosionPre, &GetObject());
        if (effect) effect->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    }
    Play(explosionClip);
    if (GameManager* manager = GameManager::FindInstance()) manager->Explosion();
}

void Bomb::Play(const std::shared_ptr<engine::AudioClip>& clip) {
    engine::AudioSource* source = audioSource.Get();
    if (!source || !clip) return;
    source->m_Clip = clip;
    source->Play();
}
