/*
 * Decodes GIF bytes into full-canvas RGBA frames, encodes indexed frames back to GIF, and plays a
 * decoded animation through a texture. Init starts a load from a file or the web; both paths end
 * in Finish, which decodes and shows the first frame, or in Fail. Update then advances frames by
 * elapsed time, and ShowFrame copies the current one into the texture. A generation counter,
 * raised by each Init, keeps a late download from replacing a newer load.
 */
#include "engine/ui/GifPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    // Offset of the next unread byte; it cannot pass the end because each read is cut to what is
    // left.
    std::size_t at = 0;
};

// The read callback for giflib. At the end of the data it returns fewer bytes than wanted, down to
// 0, which giflib takes as a read error.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (wanted <= 0) return 0;
    const std::size_t left = reader->bytes.size() - reader->at;
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(wanted));
    std::memcpy(out, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

/// Closes the decoder whichever way decoding ends.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

std::string GifError(const char* what, int code) {
    const char* text = GifErrorString(code);
    return fmt::format("{}: {}", what, text ? text : "unknown giflib error");
}

/// Rows of an interlaced image in the order they are stored: four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr int kStart[4] = {0, 4, 2, 1};
    constexpr int kStep[4] = {8, 8, 4, 2};
    // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9, so each row
    // appears once.
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

GifDecodeResult Refuse(std::string why) {
    GifDecodeResult result;
    result.error = std::move(why);
    return result;
}

}  // namespace

// Replays the file's records onto one canvas and stores a copy of it after each image. Any broken
// record refuses the whole file, so the caller gets no partial animation.
GifDecodeResult DecodeGif(std::span<const std::uint8_t> bytes, const GifLimits& limits) {
    if (bytes.size() > limits.maxFileBytes) return Refuse(fmt::format("file of {} bytes is over the cap", bytes.size()));
    MemoryReader reader{bytes};
    int openError = 0;
    // The decoder keeps a pointer to the reader, which is declared first and so outlives it. The
    // smart pointer closes the decoder on each early return.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &openError));
    if (!gif) return Refuse(GifError("not a GIF", openError));

    const int width = gif->SWidth;
    const int height = gif->SHeight;
    // Widened before multiplying: a GIF side can be 65535, and 65535 x 65535 does not fit in 32
    // signed bits.
    const std::int64_t canvasPixels = std::int64_t{width} * height;
    if (width <= 0 || height <= 0) return Refuse("empty logical screen");
    if (canvasPixels > limits.maxCanvasPixels) return Refuse(fmt::format("screen {}x{} is over the cap", width, height));

    GifDecodeResult result;
    result.animation.width = width;
    result.animation.height = height;
    const std::size_t canvasBytes = static_cast<std::size_t>(canvasPixels) * 4;
    std::vector<std::uint8_t> canvas(canvasBytes, 0);  // transparent background
    std::vector<std::uint8_t> saved;
    std::vector<GifPixelType> line;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::int64_t totalPixels = 0;

    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return Refuse(GifError("truncated or broken record", gif->Error));
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return Refuse(GifError("broken extension", gif->Error));
            if (code == GRAPHICS_EXT_FUNC_CODE) {
                // The first byte of a giflib block is its length, and the data starts after it.
                if (!block || DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_ERROR) return Refuse("malformed graphics control block");
            }
            // The remaining sub-blocks must be read to the end, where giflib sets the pointer to
            // null, before the next record can be read.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return Refuse(GifError("broken extension data", gif->Error));
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return Refuse("unknown record");

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Refuse(GifError("broken image descriptor", gif->Error));
        if (static_cast<int>(result.animation.frames.size()) >= limits.maxFrames)
            return Refuse(fmt::format("more than {} frames", limits.maxFrames));
        // Each frame is charged for the full canvas, since that is what gets stored: a 10x10 patch
        // on a 100x100 screen counts 10,000 pixels. The check comes before the frame is decoded.
        totalPixels += canvasPixels;
        if (totalPixels > limits.maxTotalPixels) return Refuse("decoded frames over the pixel cap");
        const GifImageDesc& desc = gif->Image;
        // An image may be larger than the screen, so its own size is limited separately from the
        // canvas.
        if (desc.Width <= 0 || desc.Height <= 0 || std::int64_t{desc.Width} * desc.Height > limits.maxCanvasPixels)
            return Refuse("frame of no size or over the cap");
        // A frame's own colour table takes precedence over the file's shared one.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors || map->ColorCount <= 0) return Refuse("frame without a colour table");

        // Taken before drawing, because disposal must bring back the canvas as it was without this
        // image.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
        line.assign(static_cast<std::size_t>(desc.Width), 0);
        for (int y : RowOrder(desc.Height, desc.Interlace)) {
            // Rows off the screen still have to be read: the image data is one sequential stream,
            // and skipping a read would shift the rows that follow.
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return Refuse(GifError("truncated image data", gif->Error));
            const int cy = desc.Top + y;
            if (cy < 0 || cy >= height) continue;  // parts outside the screen are not shown
            for (int x = 0; x < desc.Width; ++x) {
                const int cx = desc.Left + x;
                const int index = line[static_cast<std::size_t>(x)];
                // A skipped pixel keeps what earlier frames left on the canvas, which is how a
                // frame can update only part of the picture. Indices beyond the colour table are
                // skipped too, before the lookup.
                if (cx < 0 || cx >= width || index == gcb.TransparentColor || index >= map->ColorCount) continue;
                std::uint8_t* px = canvas.data() + (static_cast<std::size_t>(cy) * width + cx) * 4;
                px[0] = map->Colors[index].Red;
                px[1] = map->Colors[index].Green;
                px[2] = map->Colors[index].Blue;
                px[3] = 255;
            }
        }

        GifFrame frame;
        // Copied before disposal, which prepares the canvas for the next image and must not show
        // in this one.
        frame.rgba = canvas;
        // Delays are in hundredths of a second: 50 becomes 0.5 s and 2 becomes 0.02 s, while 0 and
        // 1 become 0.1 s. No delay is therefore zero, which the stepping in Update relies on to
        // make progress.
        frame.delaySeconds = gcb.DelayTime <= 1 ? 0.1 : gcb.DelayTime / 100.0;
        result.animation.frames.push_back(std::move(frame));

        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            // Clipped to the screen: an image 20 wide at left 90 on a screen of 100 clears columns
            // 90 to 99.
            const int x0 = std::clamp(desc.Left, 0, width), x1 = std::clamp(desc.Left + desc.Width, 0, width);
            const int y0 = std::clamp(desc.Top, 0, height), y1 = std::clamp(desc.Top + desc.Height, 0, height);
            for (int y = y0; y < y1; ++y)
                std::fill_n(canvas.data() + (static_cast<std::size_t>(y) * width + x0) * 4, static_cast<std::size_t>(x1 - x0) * 4, 0);
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
        // A control block applies to the one image that follows it.
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
    // A well-formed file may hold no image at all; refusing it lets Finish show frame 0 without a
    // check.
    if (result.animation.frames.empty()) return Refuse("no frames");
    return result;
}

namespace {

// Returns the full length, since giflib treats a shorter count as a failed write.
int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

}  // namespace

// Writes full-size frames that share one palette. Any failure gives an empty vector, never a
// partly written file.
std::vector<std::uint8_t> EncodeGif(int width, int height, std::span<const std::uint8_t> paletteRgb,
                                    std::span<const GifEncodeFrame> frames) {
    std::vector<std::uint8_t> out;
    const int colours = static_cast<int>(paletteRgb.size() / 3);
    if (width <= 0 || height <= 0 || colours < 1 || colours > 256) return {};
    int bits = 1;
    while ((1 << bits) < colours) ++bits;
    // A GIF colour table has a power-of-two size of at least 2. Five colours need 3 bits, so the
    // table has 8 entries and the last three stay black.
    std::vector<GifColorType> table(static_cast<std::size_t>(1) << bits, GifColorType{0, 0, 0});
    for (int i = 0; i < colours; ++i)
        table[static_cast<std::size_t>(i)] = {paletteRgb[i * 3], paletteRgb[i * 3 + 1], paletteRgb[i * 3 + 2]};

    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(1 << bits, table.data());
    // A failed map clears ok, which skips all later writing but still reaches the cleanup below.
    bool ok = map && EGifPutScreenDesc(gif, width, height, bits, 0, map) != GIF_ERROR;
    if (ok && frames.size() > 1) {
        // Loop for ever (the usual application extension).
        static const GifByteType kNetscape[] = "NETSCAPE2.0";
        static const GifByteType kLoop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
             EGifPutExtensionBlock(gif, 11, kNetscape) != GIF_ERROR && EGifPutExtensionBlock(gif, 3, kLoop) != GIF_ERROR &&
             EGifPutExtensionTrailer(gif) != GIF_ERROR;
    }
    for (const GifEncodeFrame& frame : frames) {
        if (!ok) break;
        // Checked before the rows are copied, which would otherwise read past the end of a short
        // frame.
        if (frame.indices.size() != static_cast<std::size_t>(width) * height) {
            ok = false;
            break;
        }
        GraphicsControlBlock gcb{frame.disposal, false, frame.delayCentiseconds, frame.transparentIndex};
        GifByteType block[4];
        EGifGCBToExtension(&gcb, block);
        // The control block goes out before the image descriptor because it applies to the image
        // that follows.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) != GIF_ERROR &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
        std::vector<GifPixelType> row(static_cast<std::size_t>(width));
        for (int y = 0; ok && y < height; ++y) {
            std::copy_n(frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * width, width, row.begin());
            ok = EGifPutLine(gif, row.data(), width) != GIF_ERROR;
        }
    }
    GifFreeMapObject(map);
    // Closing writes the file's terminator and frees the encoder, so it runs after failures too,
    // and the output is complete only after it.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    if (!ok) return {};
    return out;
}

// The returned id is what Remove takes; the counter only goes up, so removing a listener does not
// free its id for another.
int GifPlayer::Event::Add(std::function<void()> listener) {
    m_Listeners.emplace_back(m_NextId, std::move(listener));
    return m_NextId++;
}

void GifPlayer::Event::Remove(int id) {
    std::erase_if(m_Listeners, [id](const auto& entry) { return entry.first == id; });
}

void GifPlayer::Event::Raise() {
    // A listener may remove itself or others: call a copy.
    auto listeners = m_Listeners;
    // A listener removed during this loop still runs this time, and one added during it waits for
    // the next Raise.
    for (auto& [id, listener] : listeners)
        if (listener) listener();
}

// Drops the current animation and loads FileName afresh. A file is read and decoded before this
// returns, so OnReady or OnLoadError can fire inside the call; listeners should be added first.
// The texture is left alone and keeps its last picture until a new load succeeds.
void GifPlayer::Init() {
    ++m_Generation;
    m_Fetch.Stop();
    m_Playing = false;
    m_Frame = 0;
    m_FrameTime = 0.0;
    m_Animation = {};
    m_Error.clear();
    if (FileName.empty()) {
        m_State = State::Idle;
        return;
    }
    m_State = State::Loading;

    constexpr std::string_view kFileScheme = "file:///";
    if (FileName.starts_with(kFileScheme)) {
        // "file:///a/b.gif" names the absolute path "/a/b.gif".
        const std::string path = FileName.substr(kFileScheme.size() - 1);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Fail(fmt::format("cannot open '{}'", path));
            return;
        }
        std::vector<std::uint8_t> bytes;
        char chunk[64 * 1024];
        // The last read usually falls short and fails, yet its bytes count: 100 KiB arrives as 64
        // and then 36, and the next read gets 0 and ends the loop.
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
            bytes.insert(bytes.end(), chunk, chunk + in.gcount());
            // Tested per chunk, so an oversized file is given up at most one chunk past the cap.
            if (bytes.size() > Limits.maxFileBytes) {
                Fail(fmt::format("'{}' is over {} bytes", path, Limits.maxFileBytes));
                return;
            }
        }
        Finish(bytes);
        return;
    }
    if (!WebRequest::IsWebAddress(FileName)) {
        Fail(fmt::format("'{}' is neither a web address nor a file:/// URL", FileName));
        return;
    }
    // The routine gets its own copy of the address and the generation, as both members may change
    // while it waits.
    m_Fetch = StartRoutine(Fetch(FileName, m_Generation));
}

Routine GifPlayer::Fetch(std::string url, std::uint64_t generation) {
    WebRequestOptions options;
    options.maxBodyBytes = Limits.maxFileBytes;
    auto request = WebRequest::Get(url, options);
    // A named awaiter: g++ 12 destroys a braced temporary awaiter twice at the routine's end.
    WaitUntil done{[request] { return request->IsDone(); }};
    co_await done;
    // Another Init may have run during the wait; its state must not be overwritten by this older
    // result.
    if (generation != m_Generation) co_return;
    if (!request->Succeeded()) {
        Fail(fmt::format("'{}': {}", url, request->Error()));
        co_return;
    }
    Finish(request->Body());
}

void GifPlayer::Finish(std::span<const std::uint8_t> bytes) {
    GifDecodeResult decoded = DecodeGif(bytes, Limits);
    if (!decoded.Ok()) {
        Fail(fmt::format("'{}': {}", FileName, decoded.error));
        return;
    }
    m_Animation = std::move(decoded.animation);
    // One texture serves all loads of this player, so whatever already shows it gets the new
    // picture.
    if (!m_Texture) m_Texture = std::make_shared<Texture>();
    m_Texture->Resize(m_Animation.width, m_Animation.height, Texture::Format::RGBA8);
    ShowFrame(0);
    if (Image* image = GetObject().GetComponent<Image>()) image->SetTexture(m_Texture);
    // Must come before Play, which does nothing in any other state.
    m_State = State::Ready;
    if (AutoPlay) Play();
    // Raised last, so listeners see the final state, the first frame and, with AutoPlay, playback
    // already started.
    OnReady.Raise();
}

void GifPlayer::Fail(std::string why) {
    m_State = State::Failed;
    m_Error = std::move(why);
    Log::Warning("GifPlayer '{}': {}", GetObject().Name(), m_Error);
    OnLoadError.Raise();
}

// Restarts from the first frame, even when already playing.
void GifPlayer::Play() {
    if (m_State != State::Ready) return;
    m_Playing = true;
    m_FrameTime = 0.0;
    ShowFrame(0);
}

void GifPlayer::ShowFrame(int index) {
    m_Frame = index;
    const GifFrame& frame = m_Animation.frames[static_cast<std::size_t>(index)];
    // A copy, so the stored frame survives for the next loop. Its size matches because Finish
    // sized the texture to the animation.
    m_Texture->MutablePixels() = frame.rgba;
    m_Texture->MarkChanged();
}

void GifPlayer::Update() {
    if (!m_Playing || m_Animation.frames.size() < 2) return;
    // Unscaled time, so the game's time scale does not affect the speed.
    m_FrameTime += Time::UnscaledDeltaTime();
    int frame = m_Frame;
    // Several short frames may pass in one long game frame; bounded by the frame count.
    for (std::size_t guard = 0; guard < m_Animation.frames.size(); ++guard) {
        const double delay = m_Animation.frames[static_cast<std::size_t>(frame)].delaySeconds;
        if (m_FrameTime < delay) break;
        // The remainder carries over: 0.25 s against delays of 0.1 s moves two frames and keeps
        // 0.05 s. With three such frames, a 1 s hitch stops after three steps and leaves 0.7 s for
        // later updates.
        m_FrameTime -= delay;
        frame = (frame + 1) % static_cast<int>(m_Animation.frames.size());
    }
    // Skips the pixel copy and upload when the frame is unchanged, including after exactly one
    // full loop.
    if (frame != m_Frame) ShowFrame(frame);
}

void GifPlayer::OnDisable() {
    // Routines of an inactive object stop; a fetch cut short leaves the player to be initialised
    // again.
    if (m_State == State::Loading) m_State = State::Idle;
}

}  // namespace engine
