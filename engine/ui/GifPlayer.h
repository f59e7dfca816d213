#pragma once

#include "engine/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Texture;

/// What the decoder accepts at most; a file beyond any of them is refused as a whole.
struct GifLimits {
    /// Frames of one animation.
    int maxFrames = 256;
    /// Pixels of the logical screen (every frame is composited onto it): 2048 x 2048.
    std::int64_t maxCanvasPixels = std::int64_t{2048} * 2048;
    /// Canvas pixels summed over all frames, i.e. what the decoded animation keeps in memory
    /// (4 bytes each): 64 MB.
    std::int64_t maxTotalPixels = std::int64_t{16} << 20;
    /// Bytes of the file itself, before decoding.
    std::size_t maxFileBytes = std::size_t{8} << 20;
};

/// One composited frame: the whole logical screen as RGBA8, top row first.
struct GifFrame {
    std::vector<std::uint8_t> rgba;
    /// Seconds this frame stays; a file's delay of 0 or 1 hundredth plays as 0.1 s, as browsers do.
    double delaySeconds = 0.1;
};

struct GifAnimation {
    int width = 0;
    int height = 0;
    std::vector<GifFrame> frames;
};

/// A decoded file or why it was refused; `error` is empty exactly when it decoded.
struct GifDecodeResult {
    GifAnimation animation;
    std::string error;
    bool Ok() const { return error.empty(); }
};

/// Decodes a whole GIF (87a or 89a) from memory into composited frames, applying each frame's
/// disposal (keep, restore to background = transparent, restore to previous). Never trusts the
/// bytes: a truncated file, a malformed extension block, a frame without a colour table, or any
/// size beyond `limits` gives an error and no frames.
GifDecodeResult DecodeGif(std::span<const std::uint8_t> bytes, const GifLimits& limits = {});

/// One frame to write with EncodeGif: palette indices for the whole screen.
struct GifEncodeFrame {
    std::vector<std::uint8_t> indices;
    /// Hundredths of a second.
    int delayCentiseconds = 10;
    /// -1 for none.
    int transparentIndex = -1;
    /// 0 unspecified, 1 keep, 2 restore to background, 3 restore to previous.
    int disposal = 1;
};

/// Writes an animated GIF of full-screen frames over one global palette of up to 256 RGB
/// colours (3 bytes each): sample pictures for tools and tests. Empty on failure.
std::vector<std::uint8_t> EncodeGif(int width, int height, std::span<const std::uint8_t> paletteRgb,
                                    std::span<const GifEncodeFrame> frames);

/// Plays an animated GIF on the Image of its object. The file is a web address (http or https,
/// fetched on a worker thread) or a "file:///" URL of a local file; Init() loads and decodes it,
/// then raises the ready or the load-error event. With auto-play on, playback starts once ready;
/// otherwise Play() starts it. Frames change on real time: a promotion keeps moving while the
/// game is paused.
class GifPlayer : public Component {
public:
    enum class State { Idle, Loading, Ready, Failed };

    /// Listeners of one event, in the order added; an id removes one again.
    class Event {
    public:
        int Add(std::function<void()> listener);
        void Remove(int id);
        void Raise();
        std::size_t Count() const { return m_Listeners.size(); }

    private:
        std::vector<std::pair<int, std::function<void()>>> m_Listeners;
        int m_NextId = 1;
    };

    std::string FileName;
    bool AutoPlay = true;
    /// Kept for scenes that set it; decoding always runs on the main thread, once the bytes are
    /// in (the files are small and bounded by GifLimits), so it changes nothing.
    bool ThreadedDecoding = false;
    GifLimits Limits;

    Event OnReady;
    Event OnLoadError;

    /// Drops what was loaded and loads FileName anew. A local file is read and decoded at once,
    /// so its event is raised before Init returns; a web address raises it in a later frame. With
    /// no file name the player is left idle and raises nothing.
    void Init();
    /// Starts (or restarts from the first frame) playback of a ready animation; does nothing
    /// before it is ready.
    void Play();
    void Stop() { m_Playing = false; }

    State GetState() const { return m_State; }
    bool IsPlaying() const { return m_Playing; }
    int FrameIndex() const { return m_Frame; }
    const GifAnimation& Animation() const { return m_Animation; }
    /// Why the last Init failed; empty otherwise.
    const std::string& Error() const { return m_Error; }
    /// The texture the frames are shown in (null before the first ready).
    const std::shared_ptr<Texture>& FrameTexture() const { return m_Texture; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    Routine Fetch(std::string url, std::uint64_t generation);
    void Finish(std::span<const std::uint8_t> bytes);
    void Fail(std::string why);
    void ShowFrame(int index);

    State m_State = State::Idle;
    GifAnimation m_Animation;
    std::string m_Error;
    std::shared_ptr<Texture> m_Texture;
    /// Raised by each Init, so a fetch of an earlier Init that ends late is ignored.
    std::uint64_t m_Generation = 0;
    RoutineHandle m_Fetch;
    bool m_Playing = false;
    int m_Frame = 0;
    /// Real seconds the current frame has been shown.
    double m_FrameTime = 0.0;
};

}  // namespace engine
