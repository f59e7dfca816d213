/*
 * Turns a sound name into a clip playing on a recycled audio source. Start builds the name and
 * take tables that Play reads through PickClip; Play then borrows a source from UnusedToUsed and
 * configures it. A one-shot comes back through WaitPlayEnd, which polls once a frame, while a loop
 * stays busy until StopSound names it. Both ways end in UsedToUnused, which keeps the source for
 * reuse or destroys it when enough are idle. A stopped siren takes a detour through WindDown,
 * during which it is in neither the busy nor the idle list.
 */
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/GameData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kPooledSourceName = "AudioSource (Clone)";

// Compares what the handles resolve to now, so `source` should be non-null: null would match a
// handle whose source is gone.
template <typename List>
bool Contains(const List& list, const engine::AudioSource* source) {
    return std::any_of(list.begin(), list.end(), [source](const auto& r) { return r.Get() == source; });
}

template <typename List>
void Remove(List& list, const engine::AudioSource* source) {
    auto it = std::find_if(list.begin(), list.end(), [source](const auto& r) { return r.Get() == source; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

AudioManager::AudioManager() : poolCount(20) {}

void AudioManager::Start() {
    GetScene().GetEngine().Scenes().DontDestroyOnLoad(GetObject());
    // When two clips share a name, the later one in the library replaces the earlier.
    for (const auto& clip : m_DefaultClips)
        if (clip) audioClipDict[clip->Name()] = clip;
    // An event's takes, in library order; only events with more than one are drawn from.
    std::unordered_map<std::string, Takes, NameHash, std::equal_to<>> events;
    for (const auto& clip : m_DefaultClips)
        if (clip) events[std::string(sounds::EventOf(clip->Name()))].clips.push_back(clip);
    m_Takes.clear();
    // Single-take events are left to the exact-name lookup. This also guarantees PickClip at least
    // two takes, without which its `% (count - 1)` would divide by zero.
    for (auto& [event, takes] : events)
        if (takes.clips.size() > 1) m_Takes.emplace(event, std::move(takes));
    SetMixerVolume(GameData::LinearToDecibel(GameData::BGMVolume()), sounds::kMusicVolume);
    SetMixerVolume(GameData::LinearToDecibel(GameData::SFXVolume()), sounds::kEffectsVolume);
}

// Moves the longest-idle source to the busy list, or creates one when none is usable. The number
// of busy sources has no limit here; poolCount bounds only the idle ones.
engine::AudioSource* AudioManager::UnusedToUsed() {
    // Idle sources whose objects were destroyed behind our back are skipped.
    while (!unusedSoundAudioSourceList.empty()) {
        engine::Ref<engine::AudioSource> ref = unusedSoundAudioSourceList.front();
        unusedSoundAudioSourceList.erase(unusedSoundAudioSourceList.begin());
        if (engine::AudioSource* source = ref.Get(); source && !source->GetObject().IsDestroying()) {
            usedSoundAudioSourceList.push_back(ref);
            source->GetObject().SetActive(true);
            return source;
        }
    }
    engine::Object* object = GetScene().CreateObject(kPooledSourceName, &GetObject());
    auto* source = object->AddComponent<engine::AudioSource>();
    // Roll-off mode and output group are set once, at creation; Play does not touch them again.
    source->m_RolloffMode = engine::RolloffMode::Custom;
    source->m_OutputGroup = m_SoundGroup;
    usedSoundAudioSourceList.push_back(source);
    return source;
}

// Retires a source from the busy list. One that is not in that list is not deactivated here, so
// WindDown does that itself before calling.
void AudioManager::UsedToUnused(engine::AudioSource* source) {
    if (!source) return;
    if (Contains(usedSoundAudioSourceList, source)) {
        Remove(usedSoundAudioSourceList, source);
        source->GetObject().SetActive(false);
    }
    if (static_cast<int>(unusedSoundAudioSourceList.size()) >= poolCount) {
        source->GetObject().Destroy();
        return;
    }
    // A source cut by StopSound can be handed in again by its WaitPlayEnd a frame later; the check
    // keeps it from being listed twice and lent to two sounds.
    if (!source->GetObject().IsDestroying() && !Contains(unusedSoundAudioSourceList, source))
        unusedSoundAudioSourceList.push_back(source);
}

// Waits a frame before each look at the source and resolves the handle anew, since the source may
// be destroyed between frames.
engine::Routine AudioManager::WaitPlayEnd(engine::Ref<engine::AudioSource> source) {
    for (;;) {
        co_await engine::NextFrame{};
        engine::AudioSource* s = source.Get();
        if (!s) co_return;
        if (!s->IsPlaying()) {
            UsedToUnused(s);
            co_return;
        }
    }
}

// Event names with several takes are looked up first; any other id must match a clip's name
// exactly, and an unknown one gives null.
std::shared_ptr<engine::AudioClip> AudioManager::PickClip(std::string_view id) {
    if (auto t = m_Takes.find(id); t != m_Takes.end()) {
        Takes& takes = t->second;
        const std::size_t count = takes.clips.size();
        std::size_t pick = m_VariantRandom() % count;
        // Never the same take twice running: a repeat is what makes a sample sound canned.
        if (pick == takes.last) pick = (pick + 1 + m_VariantRandom() % (count - 1)) % count;
        takes.last = pick;
        return takes.clips[pick];
    }
    auto it = audioClipDict.find(id);
    return it == audioClipDict.end() ? nullptr : it->second;
}

void AudioManager::Play(std::string_view id, const PlayRequest& request) {
    std::shared_ptr<engine::AudioClip> clip = PickClip(id);
    // An unknown name is silently ignored, before a source is taken from the pool.
    if (!clip) return;
    engine::AudioSource* source = UnusedToUsed();
    source->m_Clip = clip;
    clip->LoadAudioData();
    // A reused source still carries its last sound's settings, such as the lowered pitch and level
    // of a siren that wound down, so these are written on every play.
    source->m_SpatialBlend = request.spatial == Spatial::Full ? 1.0f : 0.0f;
    source->m_Loop = request.loop;
    source->m_Pitch = request.pitch;
    source->m_Volume = request.volume;
    if (request.spatial == Spatial::Full) {
        source->m_CustomRolloff = _3dCurve;
        source->m_MaxDistance = request.maxDistance;
        source->GetTransform().SetPosition(request.position);
    } else {
        // Brings a source last used for a positional sound back to the manager's own position.
        source->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    }
    if (request.delay > 0.0f) {
        source->PlayDelayed(request.delay);
    } else {
        source->Play();
    }
    // A loop has no end to wait for; only StopSound gives its source back.
    if (!request.loop) StartRoutine(WaitPlayEnd(source));
}

void AudioManager::PlaySound(std::string_view id) { Play(id, {}); }
void AudioManager::PlaySound(std::string_view id, float pitch, bool loop) { Play(id, {.pitch = pitch, .loop = loop}); }
// The argument's type picks the overload: a float here is a delay, a bool below is the loop flag.
// An int or double literal would be ambiguous.
void AudioManager::PlaySound(std::string_view id, float delay) { Play(id, {.delay = delay}); }
void AudioManager::PlaySound(std::string_view id, bool loop) { Play(id, {.loop = loop}); }
void AudioManager::PlaySound(std::string_view id, bool loop, float volume) { Play(id, {.loop = loop, .volume = volume}); }
void AudioManager::PlaySound(std::string_view id, glm::vec3 pos, float dis, float volume, bool loop) {
    Play(id, {.loop = loop, .volume = volume, .spatial = Spatial::Full, .position = pos, .maxDistance = dis});
}

void AudioManager::StopSound(std::string_view id) {
    engine::AudioSource* found = nullptr;
    for (const auto& ref : usedSoundAudioSourceList) {
        engine::AudioSource* source = ref.Get();
        if (source && source->m_Clip && (source->m_Clip->Name() == id || sounds::EventOf(source->m_Clip->Name()) == id)) {
            found = source;
            break;
        }
    }
    if (!found) return;
    // A siren's rotor coasts to a stop; everything else stops at once.
    if (sounds::EventOf(found->m_Clip->Name()) == sounds::kAlarm && found->m_Loop && found->IsPlaying()) {
        // Leaving the busy list now means another StopSound with this name finds the next siren
        // instead of restarting this wind-down.
        Remove(usedSoundAudioSourceList, found);
        m_WindingDown.push_back(found);
        StartRoutine(WindDown(found));
        return;
    }
    found->Stop();
    UsedToUnused(found);
}

// Fades from the pitch and volume the source had, not from fixed levels, and ends early if the
// source is destroyed.
engine::Routine AudioManager::WindDown(engine::Ref<engine::AudioSource> ref) {
    const float pitch = ref->m_Pitch;
    const float volume = ref->m_Volume;
    float elapsed = 0.0f;
    while (elapsed < kSirenWindDownSeconds) {
        co_await engine::NextFrame{};
        engine::AudioSource* s = ref.Get();
        if (!s) {
            std::erase_if(m_WindingDown, [](const auto& r) { return !r; });
            co_return;
        }
        // Unscaled time keeps the fade at its real length whatever the game speed.
        elapsed += engine::Time::UnscaledDeltaTime();
        // The clamp stops a long last frame from making `left` negative, which would turn the
        // square root below into NaN.
        const float left = 1.0f - std::min(1.0f, elapsed / kSirenWindDownSeconds);
        // Fastest at first, then easing off, as a coasting rotor slows; the level dies with it.
        s->m_Pitch = pitch * (kSirenEndPitch + (1.0f - kSirenEndPitch) * left * left);
        // Half way, at 0.8 s, `left` is 0.5: pitch is at 0.35 + 0.65 * 0.25 = 0.51 of its start
        // and volume at 0.5 * 0.71 = 0.35.
        s->m_Volume = volume * left * std::sqrt(left);
    }
    engine::AudioSource* s = ref.Get();
    Remove(m_WindingDown, s);
    if (!s) co_return;
    s->Stop();
    // UsedToUnused deactivates only sources it finds in the busy list, and this one left it in
    // StopSound.
    s->GetObject().SetActive(false);
    UsedToUnused(s);
}

void AudioManager::PlayCountDown() {
    static const char* const kNames[] = {"Countdown0", "Countdown1", "Countdown2", "Countdown3", "Countdown4",
                                         "Countdown5", "Countdown6", "Countdown7", "Countdown8", "Countdown9"};
    PlaySound(kNames[m_VariantRandom() % std::size(kNames)]);
}

// Looks up the exact name without drawing a take, so the random sequence does not advance. On a
// miss `clip` is cleared, not left as it was.
bool AudioManager::GetAudioClip(std::string_view id, std::shared_ptr<engine::AudioClip>& clip) const {
    auto it = audioClipDict.find(id);
    if (it == audioClipDict.end()) {
        clip.reset();
        return false;
    }
    clip = it->second;
    return true;
}

std::shared_ptr<engine::AudioClip> AudioManager::GetAudioClip(std::string_view id, bool /*isSound*/) const {
    auto it = audioClipDict.find(id);
    return it == audioClipDict.end() ? nullptr : it->second;
}

void AudioManager::SetUpPositional(engine::AudioSource& source, float maxDistance) const {
    source.m_SpatialBlend = 1.0f;
    source.m_RolloffMode = engine::RolloffMode::Custom;
    source.m_CustomRolloff = _3dCurve;
    source.m_MaxDistance = maxDistance;
    source.m_OutputGroup = m_SoundGroup;
}

// Measures the clip of that exact name, whichever take Play would draw for the event.
float AudioManager::GetClipLength(std::string_view id) const {
    auto clip = GetAudioClip(id, true);
    return clip ? clip->Length() : 0.0f;
}

void AudioManager::SetMixerVolume(float _value, std::string_view MixerControlName) {
    if (m_AudioMixer) m_AudioMixer->SetFloat(MixerControlName, _value);
}

float AudioManager::ReadMixerFraction(std::string_view parameter) const {
    // Without a mixer the level stays at 0 dB, which reads as full volume.
    float db = 0.0f;
    if (m_AudioMixer) m_AudioMixer->GetFloat(parameter, db);
    // For example, -10 dB gives 30 / 40 = 0.75, and -40 dB or lower gives 0.
    return std::clamp((db + 40.0f) / 40.0f, 0.0f, 1.0f);
}

float AudioManager::GetSoundVolume() {
    if (!soundVolume) soundVolume = ReadMixerFraction(sounds::kEffectsVolume);
    return *soundVolume;
}

float AudioManager::GetMusicVolume() {
    if (!musicVolume) musicVolume = ReadMixerFraction(sounds::kMusicVolume);
    return *musicVolume;
}

// Clips of 10 s or less appear under neither heading.
void AudioManager::DebugAudioInfo() const {
    engine::Log::Info("----------------Long----------------");
    for (const auto& clip : m_DefaultClips)
        if (clip && clip->Length() > 30.0f) engine::Log::Info("{}", clip->Name());
    engine::Log::Info("----------------Middle----------------");
    for (const auto& clip : m_DefaultClips)
        if (clip && clip->Length() < 30.0f && clip->Length() > 10.0f) engine::Log::Info("{}", clip->Name());
}
