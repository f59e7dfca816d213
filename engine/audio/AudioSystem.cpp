/*
 * Plays the scene's sources through OpenAL, on a sound device or on a loopback device that mixes
 * only when asked. Components reach the system through s_Current and put themselves on its lists
 * as raw pointers, so they must leave before they die. Each AudioUpdate places the listener, then
 * brings every listed source up to date, then renders the loopback's share of the frame. A source
 * without a device voice is timed by the clock instead, so game code sees sounds end either way.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

ALCdevice* Device(void* d) { return static_cast<ALCdevice*>(d); }

/// Our axes have +Z forward with +X to the right; the device's have -Z forward. Mirroring Z keeps
/// left and right where the player hears them.
glm::vec3 ToDevice(const glm::vec3& v) { return {v.x, v.y, -v.z}; }

/// Float samples in [-1, 1] to the 16-bit samples every device takes.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The clamp keeps the product within 16 bits: 1.5 would otherwise become 49151, past the
        // limit of 32767.
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return pcm;
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, AudioBackend backend) : m_Engine(engine), m_Backend(backend) {
    s_Current = this;
    if (backend == AudioBackend::Device) {
        m_Device = alcOpenDevice(nullptr);
        if (m_Device) {
            m_Context = alcCreateContext(Device(m_Device), nullptr);
            if (!m_Context || !alcMakeContextCurrent(static_cast<ALCcontext*>(m_Context))) {
                Log::Warning("Audio: the default device opened but no context could be made; using a silent device");
                if (m_Context) alcDestroyContext(static_cast<ALCcontext*>(m_Context));
                alcCloseDevice(Device(m_Device));
                // Null handles send control into the fallback below, the same path as when no
                // device opened.
                m_Device = nullptr;
                m_Context = nullptr;
            } else {
                Log::Info("Audio: playing on '{}'", alcGetString(Device(m_Device), ALC_DEVICE_SPECIFIER));
            }
        }
        if (!m_Device) {
            Log::Info("Audio: no sound device; the game runs with a silent one");
            if (OpenLoopback()) m_Backend = AudioBackend::Loopback;
            else m_Backend = AudioBackend::None;
            // Nobody asked for this loopback, so its output goes to the scratch buffer and doesn't
            // pile up in memory for the whole run.
            m_Capture = false;
        }
    } else if (backend == AudioBackend::Loopback) {
        if (!OpenLoopback()) m_Backend = AudioBackend::None;
    }
    if (m_Device) {
        // The query is answered for the current context, so it must follow the opening of the
        // device.
        m_SpatializeExtension = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
        alDistanceModel(AL_NONE);  // every gain is ours: the mixer, the curve, the volume
    }
    m_Engine.AddSystem(this);
}

bool AudioSystem::OpenLoopback() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        Log::Warning("Audio: the loopback device is not available; audio is timed but not mixed");
        return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    m_RenderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !m_RenderSamples) return false;
    m_Device = open(nullptr);
    if (!m_Device) return false;
    // A list of name and value pairs ended by 0. RenderFrames counts on stereo floats when it
    // sizes its buffers, so the two must change together.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kSampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    m_Context = alcCreateContext(Device(m_Device), attributes);
    if (!m_Context || !alcMakeContextCurrent(static_cast<ALCcontext*>(m_Context))) {
        if (m_Context) alcDestroyContext(static_cast<ALCcontext*>(m_Context));
        alcCloseDevice(Device(m_Device));
        m_Device = nullptr;
        m_Context = nullptr;
        return false;
    }
    return true;
}

AudioSystem::~AudioSystem() {
    // Leaves the engine first, so no frame can reach a half-destroyed system.
    m_Engine.RemoveSystem(this);
    for (AudioSource* s : m_Sources) s->m_State = AudioSource::State::Stopped;
    if (m_Device) {
        // Sources of components that outlive us (a test's engine torn down later) are freed here.
        for (AudioSource* s : m_Sources) {
            if (s->m_DeviceSource) {
                ALuint name = s->m_DeviceSource;
                alSourceStop(name);
                alDeleteSources(1, &name);
                s->m_DeviceSource = 0;
            }
        }
        // Buffers go after the sources, because OpenAL refuses to delete a buffer that a source
        // still holds.
        for (AudioClip* clip : m_Uploaded) {
            ALuint name = clip->m_DeviceBuffer;
            alDeleteBuffers(1, &name);
            // With the name back at 0, a later system can upload the clip again; Upload skips
            // clips that have one.
            clip->m_DeviceBuffer = 0;
        }
        // A context must not be current when it is destroyed, and the device can close only after
        // its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(m_Context));
        alcCloseDevice(Device(m_Device));
    }
    if (s_Current == this) s_Current = nullptr;
}

void AudioSystem::Upload(AudioClip& clip) {
    if (!m_Device || clip.m_DeviceBuffer != 0 || clip.Frames() == 0) return;
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR || name == 0) {
        Log::Warning("Audio: no buffer for clip '{}'", clip.Name());
        // The clip's buffer name stays 0, so the next play tries the upload again.
        return;
    }
    const std::vector<std::int16_t> pcm = ToPcm16(clip.Samples());
    alBufferData(name, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.SampleRate());
    clip.m_DeviceBuffer = name;
    m_Uploaded.push_back(&clip);
}

void AudioSystem::Forget(AudioClip& clip) {
    if (clip.m_DeviceBuffer && m_Device) {
        // Detach it from any source first: a device refuses to free a buffer in use.
        for (AudioSource* s : m_Sources)
            if (s->m_DeviceSource && s->m_Clip.get() == &clip) StopOnDevice(*s);
        ALuint name = clip.m_DeviceBuffer;
        alDeleteBuffers(1, &name);
    }
    clip.m_DeviceBuffer = 0;
    std::erase(m_Uploaded, &clip);
}

void AudioSystem::Register(AudioSource& source) {
    // A source listed twice would have its delay and its silent clock advanced twice a frame.
    if (std::find(m_Sources.begin(), m_Sources.end(), &source) == m_Sources.end()) m_Sources.push_back(&source);
}

// The device voice stays with the source for its next play; Release is what deletes it.
void AudioSystem::Unregister(AudioSource& source) { std::erase(m_Sources, &source); }

void AudioSystem::Release(AudioSource& source) {
    Unregister(source);
    if (source.m_DeviceSource && m_Device) {
        ALuint name = source.m_DeviceSource;
        alSourceStop(name);
        alDeleteSources(1, &name);
    }
    source.m_DeviceSource = 0;
}

void AudioSystem::Register(AudioListener& listener) {
    // Order matters here: ApplyListener uses the front entry, so the listener enabled earliest is
    // the one that hears.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) == m_Listeners.end()) m_Listeners.push_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) { std::erase(m_Listeners, &listener); }

// Makes the voice on first need and reuses it for later plays. False means the source has to run
// on the clock.
bool AudioSystem::EnsureDeviceSource(AudioSource& source) {
    if (!m_Device) return false;
    if (source.m_DeviceSource) return true;
    ALuint name = 0;
    // Clears any older error, so the check below speaks only of alGenSources.
    alGetError();
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR || name == 0) {
        if (!m_SourceLimitLogged) {
            Log::Warning("Audio: the device has no more voices; further sounds are timed but silent");
            m_SourceLimitLogged = true;
        }
        return false;
    }
    // OpenAL caps a source's gain at 1 by default; 16 allows about +24 dB.
    alSourcef(name, AL_MAX_GAIN, 16.0f);  // levels above 0 dB are honoured
    alSourcef(name, AL_ROLLOFF_FACTOR, 0.0f);
    source.m_DeviceSource = name;
    return true;
}

void AudioSystem::StartOnDevice(AudioSource& source) {
    // Set even when no voice can be had: UpdateSource also checks for the voice itself before it
    // trusts the device.
    source.m_DeviceStarted = true;
    if (!source.m_Clip || !EnsureDeviceSource(source)) return;
    source.m_Clip->LoadAudioData();
    const ALuint name = source.m_DeviceSource;
    // OpenAL rejects a new buffer on a source that is playing, so a restart has to stop it first.
    alSourceStop(name);
    alSourcei(name, AL_BUFFER, static_cast<ALint>(source.m_Clip->m_DeviceBuffer));
    alSourcei(name, AL_LOOPING, source.m_Loop ? AL_TRUE : AL_FALSE);
    alSourcef(name, AL_PITCH, std::max(0.01f, source.m_Pitch));
    glm::vec3 listener(0.0f);
    ApplyListener(listener);
    // Sets gain and position before the first sample is heard. The zero delta keeps the voice, not
    // yet playing, from being taken for one that has ended.
    UpdateSource(source, listener, 0.0);
    alSourcePlay(name);
}

void AudioSystem::StopOnDevice(AudioSource& source) {
    source.m_DeviceStarted = false;
    if (!source.m_DeviceSource || !m_Device) return;
    alSourceStop(source.m_DeviceSource);
    // Detaching the buffer lets its clip be freed while this voice lives on.
    alSourcei(source.m_DeviceSource, AL_BUFFER, 0);
}

void AudioSystem::ApplyListener(glm::vec3& listenerPosition) {
    // The caller gets the position in the engine's axes, which ComputeGain measures in; only the
    // values sent to the device are mirrored.
    listenerPosition = glm::vec3(0.0f);
    if (m_Listeners.empty()) {
        if (m_Device) {
            const ALfloat orientation[] = {0, 0, -1, 0, 1, 0};
            alListener3f(AL_POSITION, 0, 0, 0);
            alListenerfv(AL_ORIENTATION, orientation);
        }
        return;
    }
    const Transform& t = m_Listeners.front()->GetTransform();
    listenerPosition = t.Position();
    if (!m_Device) return;
    const glm::vec3 p = ToDevice(listenerPosition);
    const glm::vec3 f = ToDevice(t.Forward());
    const glm::vec3 u = ToDevice(t.Up());
    const ALfloat orientation[] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioSystem::UpdateSource(AudioSource& source, const glm::vec3& listenerPosition, double realDelta) {
    using State = AudioSource::State;
    if (source.m_State == State::Delayed) {
        source.m_Delay -= realDelta;
        // A delay of 0.5 s with frames of 0.2 s leaves 0.3, then 0.1, and starts in the third
        // frame.
        if (source.m_Delay > 0.0) return;
        // Must come before StartOnDevice, which calls back into this method: still Delayed, the
        // source would start itself over and over.
        source.m_State = State::Playing;
        source.m_Position = 0.0;
        StartOnDevice(source);
        return;
    }
    if (source.m_State != State::Playing) return;

    const float length = source.m_Clip ? source.m_Clip->Length() : 0.0f;
    if (source.m_DeviceSource && source.m_DeviceStarted) {
        const ALuint name = source.m_DeviceSource;
        const bool positional = source.m_SpatialBlend >= 0.5f;
        // A source that isn't positional sits at the listener's own position, so turning or moving
        // the listener doesn't pan it.
        alSourcei(name, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
        // OpenAL normally plays stereo buffers without placing them in space; the extension lets a
        // positional source override that.
        if (m_SpatializeExtension) alSourcei(name, AL_SOURCE_SPATIALIZE_SOFT, positional ? AL_TRUE : AL_FALSE);
        const glm::vec3 p = positional ? ToDevice(source.GetTransform().Position()) : glm::vec3(0.0f);
        alSource3f(name, AL_POSITION, p.x, p.y, p.z);
        alSourcef(name, AL_GAIN, source.ComputeGain(listenerPosition));
        alSourcef(name, AL_PITCH, std::max(0.01f, source.m_Pitch));
        alSourcei(name, AL_LOOPING, source.m_Loop ? AL_TRUE : AL_FALSE);
        ALint state = AL_STOPPED;
        alGetSourcei(name, AL_SOURCE_STATE, &state);
        ALfloat offset = 0.0f;
        alGetSourcef(name, AL_SEC_OFFSET, &offset);
        source.m_Position = offset;
        // A looping voice doesn't reach AL_STOPPED by itself, so only a finished clip ends here.
        if (state == AL_STOPPED && realDelta > 0.0) source.m_State = State::Stopped;
        return;
    }
    // No voice on a device: keep time so callers see the clip end when a player would.
    source.m_Position += realDelta * std::max(0.0f, source.m_Pitch);
    // A missing or empty clip ends at its first update, even when looping.
    if (length <= 0.0f) {
        source.m_State = State::Stopped;
    } else if (source.m_Position >= length) {
        if (source.m_Loop) {
            // The remainder handles a frame longer than the clip: 5.3 s into a 2 s loop becomes
            // 1.3 s.
            source.m_Position = std::fmod(source.m_Position, static_cast<double>(length));
        } else {
            source.m_State = State::Stopped;
        }
    }
}

void AudioSystem::AudioUpdate() {
    const double realDelta = Time::UnscaledDeltaTime();
    glm::vec3 listener(0.0f);
    // Comes before the sources, whose gains depend on the listener's position.
    ApplyListener(listener);
    // Sources never leave the list during this loop: stopping only changes their state.
    for (AudioSource* source : m_Sources) UpdateSource(*source, listener, realDelta);

    if (m_Backend == AudioBackend::Loopback && m_Device) {
        m_PendingFrames += realDelta * kSampleRate;
        const int frames = static_cast<int>(m_PendingFrames);
        // The fraction is carried over: of 733.5 frames due, 733 are rendered now and 0.5 waits,
        // so audio doesn't drift behind the game's time.
        m_PendingFrames -= frames;
        RenderFrames(frames);
    }
}

void AudioSystem::RenderFrames(int frames) {
    if (m_Backend != AudioBackend::Loopback || !m_Device || frames <= 0) return;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_RenderSamples);
    const std::size_t count = static_cast<std::size_t>(frames) * 2;
    if (m_Capture) {
        const std::size_t start = m_Captured.size();
        // Grows the capture before taking its data pointer, since resizing can move the storage.
        m_Captured.resize(start + count);
        render(Device(m_Device), m_Captured.data() + start, frames);
    } else {
        // The scratch buffer only grows, so frames of similar length don't allocate; what it holds
        // is overwritten by the next render.
        if (m_Scratch.size() < count) m_Scratch.resize(count);
        render(Device(m_Device), m_Scratch.data(), frames);
    }
}

}  // namespace engine
