#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Image.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using engine::DecodeGif;
using engine::EncodeGif;
using engine::GifEncodeFrame;

// Palette: 0 black, 1 red, 2 green, 3 blue.
constexpr std::uint8_t kPalette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
constexpr int kW = 4;
constexpr int kH = 2;

// One palette index for each pixel of the screen, so the frame is a single colour.
std::vector<std::uint8_t> Filled(std::uint8_t index) { return std::vector<std::uint8_t>(kW * kH, index); }

/// Three frames: red for 0.2 s, green for 0.5 s, blue for 0.3 s.
std::vector<std::uint8_t> ThreeFrames() {
    // Delays are in hundredths of a second: 20 is 0.2 s. The transparent index and the disposal
    // keep their defaults here.
    const GifEncodeFrame frames[] = {{Filled(1), 20}, {Filled(2), 50}, {Filled(3), 30}};
    return EncodeGif(kW, kH, kPalette, frames);
}

// Works for frames kW pixels wide, four bytes to a pixel. Pixel (3, 1) starts at byte (1 * 4 + 3)
// * 4 = 28, the last pixel of the 32 bytes.
std::array<std::uint8_t, 4> Pixel(const engine::GifFrame& frame, int x, int y) {
    const std::uint8_t* p = frame.rgba.data() + (y * kW + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

constexpr std::array<std::uint8_t, 4> kRed{255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kGreen{0, 255, 0, 255};
constexpr std::array<std::uint8_t, 4> kBlue{0, 0, 255, 255};
constexpr std::array<std::uint8_t, 4> kClear{0, 0, 0, 0};

TEST(GifDecoderTest, DecodesFramesWithTheirDelays) {
    const auto bytes = ThreeFrames();
    ASSERT_FALSE(bytes.empty());
    const auto result = DecodeGif(bytes);
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.animation.frames.size(), 3u);
    EXPECT_EQ(result.animation.width, kW);
    EXPECT_EQ(result.animation.height, kH);
    const double delays[] = {0.2, 0.5, 0.3};
    const std::array<std::uint8_t, 4> colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(result.animation.frames[i].delaySeconds, delays[i]) << i;
        // The last pixel of the frame, so the image data must have been decoded to its end.
        EXPECT_EQ(Pixel(result.animation.frames[i], 3, 1), colours[i]) << i;
    }
}

TEST(GifDecoderTest, AppliesEachDisposalToTheNextFrame) {
    // Frame 0 paints red everywhere; frame 1 paints blue on the left half only (index 0 is
    // transparent on the right), with the disposal under test; frame 2 paints nothing at all.
    std::vector<std::uint8_t> half(kW * kH, 0);
    // Both rows become 3 3 0 0: blue on the left, transparent on the right.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x) half[y * kW + x] = 3;
    const std::vector<std::uint8_t> none(kW * kH, 0);
    struct Case {
        const char* name;
        int disposal;
        std::array<std::uint8_t, 4> leftAfter;
        std::array<std::uint8_t, 4> rightAfter;
    };
    // Frame 2 paints nothing, so it shows exactly what the disposal of frame 1 left. Keeping
    // leaves blue over red, and going back to the previous state brings back the full red of frame
    // 0.
    const Case cases[] = {
        {"keep", 1, kBlue, kRed},
        // Restoring to background clears the whole rectangle of frame 1 (the whole screen).
        {"background", 2, kClear, kClear},
        {"previous", 3, kRed, kRed},
    };
    for (const Case& c : cases) {
        const GifEncodeFrame frames[] = {{Filled(1), 10, -1, 1}, {half, 10, 0, c.disposal}, {none, 10, 0, 1}};
        const auto result = DecodeGif(EncodeGif(kW, kH, kPalette, frames));
        ASSERT_TRUE(result.Ok()) << c.name << ": " << result.error;
        ASSERT_EQ(result.animation.frames.size(), 3u);
        // Frame 1 itself looks the same in every case, because its disposal takes effect only
        // before the next frame is drawn.
        EXPECT_EQ(Pixel(result.animation.frames[1], 0, 0), kBlue) << c.name;
        EXPECT_EQ(Pixel(result.animation.frames[1], 3, 0), kRed) << c.name;
        EXPECT_EQ(Pixel(result.animation.frames[2], 0, 1), c.leftAfter) << c.name;
        EXPECT_EQ(Pixel(result.animation.frames[2], 3, 1), c.rightAfter) << c.name;
    }
}

TEST(GifDecoderTest, RefusesTruncatedFilesAtEveryLength) {
    const auto bytes = ThreeFrames();
    // Everything short of the trailer byte: the file is incomplete.
    for (std::size_t n = 0; n + 1 < bytes.size(); ++n) {
        // The prefixes run from the empty file to one lacking its last two bytes; a file without
        // just its trailer is not among them.
        const auto result = DecodeGif(std::span(bytes).first(n));
        EXPECT_FALSE(result.Ok()) << "cut at " << n;
        EXPECT_TRUE(result.animation.frames.empty()) << "cut at " << n;
    }
}

TEST(GifDecoderTest, RefusesBadExtensionsAndSizesBeyondTheLimits) {
    auto badBlock = ThreeFrames();
    // The first graphics control block: 0x21 0xF9 then its length, which must be 4.
    constexpr std::uint8_t kGcbIntro[] = {0x21, 0xF9};
    const auto at = std::search(badBlock.begin(), badBlock.end(), std::begin(kGcbIntro), std::end(kGcbIntro));
    ASSERT_NE(at, badBlock.end());
    // Byte 2 after the match is the block's length; everything else in the file stays valid.
    at[2] = 3;
    EXPECT_FALSE(DecodeGif(badBlock).Ok());

    // The limits are inclusive: three frames pass with a maximum of 3 and fail with 2. The screen
    // has 4 * 2 = 8 pixels and the three frames 24 together, so 7 and 23 are each one too few.
    EXPECT_FALSE(DecodeGif(ThreeFrames(), {.maxFrames = 2}).Ok());
    EXPECT_TRUE(DecodeGif(ThreeFrames(), {.maxFrames = 3}).Ok());
    EXPECT_FALSE(DecodeGif(ThreeFrames(), {.maxCanvasPixels = kW * kH - 1}).Ok());
    EXPECT_FALSE(DecodeGif(ThreeFrames(), {.maxTotalPixels = 3 * kW * kH - 1}).Ok());
    EXPECT_FALSE(DecodeGif(ThreeFrames(), {.maxFileBytes = 16}).Ok());
    // The signature is valid, so the refusal must come from what follows it.
    const std::uint8_t text[] = "GIF89a is not enough";
    EXPECT_FALSE(DecodeGif(text).Ok());
}

/// Seeded mutations of sample files for a bounded time (NC_FUZZ_SECONDS, else 2 s): the decoder
/// either refuses with a reason or gives frames that fit the limits and the screen.
TEST(GifDecoderTest, FuzzedFilesDecodeOrFailCleanly) {
    double seconds = 2.0;
    // atof gives 0 for text that is no number, and the lower bound of 0.1 s then still lets the
    // loop run.
    if (const char* env = std::getenv("NC_FUZZ_SECONDS")) seconds = std::max(0.1, std::atof(env));
    std::vector<std::uint8_t> interlacedish(kW * kH);
    for (std::size_t i = 0; i < interlacedish.size(); ++i) interlacedish[i] = static_cast<std::uint8_t>(i % 4);
    // Covers what the first sample lacks: a transparent index, disposals 2 and 3, and a delay of
    // 0.
    const GifEncodeFrame mixed[] = {{interlacedish, 7, 2, 2}, {Filled(1), 0, -1, 3}};
    const std::vector<std::vector<std::uint8_t>> samples = {ThreeFrames(), EncodeGif(kW, kH, kPalette, mixed)};
    // An altered size field can claim up to 65535 pixels a side; these limits keep the memory and
    // time of a single run small.
    const engine::GifLimits limits{.maxFrames = 16, .maxCanvasPixels = 1 << 16, .maxTotalPixels = 1 << 18};
    // The fixed seed repeats the same sequence of edits, though how far it gets depends on the
    // speed of the machine.
    std::mt19937 rng(1234);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int runs = 0, decoded = 0;
    while (std::chrono::steady_clock::now() < end) {
        auto bytes = samples[rng() % samples.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        // A cut at position 0 empties the file, and the next edit would then take a remainder by
        // zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 5) {
                case 0: bytes[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                case 1: bytes[at] = static_cast<std::uint8_t>(rng()); break;
                case 2: bytes.resize(at); break;
                case 3: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
                default: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
            }
        }
        const auto result = DecodeGif(bytes, limits);
        ++runs;
        if (!result.Ok()) {
            ASSERT_TRUE(result.animation.frames.empty());
            continue;
        }
        ++decoded;
        const auto& a = result.animation;
        ASSERT_GT(a.width, 0);
        ASSERT_GT(a.height, 0);
        // Widened before multiplying, so a large width and height cannot overflow int.
        ASSERT_LE(std::int64_t{a.width} * a.height, limits.maxCanvasPixels);
        ASSERT_FALSE(a.frames.empty());
        ASSERT_LE(static_cast<int>(a.frames.size()), limits.maxFrames);
        for (const auto& f : a.frames) {
            // Each frame holds the whole screen as RGBA, even if the file gave it a smaller
            // rectangle.
            ASSERT_EQ(f.rgba.size(), static_cast<std::size_t>(a.width) * a.height * 4);
            // The second sample stores a delay of 0, so the decoder has to replace it with a
            // positive one. The upper bound is the largest 16-bit count of hundredths, 65535.
            ASSERT_GT(f.delaySeconds, 0.0);
            ASSERT_LE(f.delaySeconds, 655.35);
        }
    }
    // Guards against a loop that passes because it hardly ran.
    EXPECT_GT(runs, 100);
    RecordProperty("runs", runs);
    RecordProperty("decoded", decoded);
}

class GifPlayerTest : public testing_support::SceneTest {
protected:
    void BuildScene(engine::Scene& scene) override {
        m_Object = scene.CreateObject("Gif");
        m_Image = m_Object->AddComponent<engine::Image>();
        m_Player = m_Object->AddComponent<engine::GifPlayer>();
        // Both listeners are attached while the scene is built, before a test calls Init, so no
        // event of a load is missed.
        m_Player->OnReady.Add([this] { ++m_Ready; });
        m_Player->OnLoadError.Add([this] { ++m_Errors; });
    }

    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = std::filesystem::path(::testing::TempDir()) / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the player opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return "file://" + std::filesystem::absolute(path).string();
    }

    engine::Object* m_Object = nullptr;
    engine::Image* m_Image = nullptr;
    engine::GifPlayer* m_Player = nullptr;
    int m_Ready = 0;
    int m_Errors = 0;
};

TEST_F(GifPlayerTest, PlaysThreeFramesOnItsImageWithTheirDelays) {
    m_Player->FileName = WriteFile("three.gif", ThreeFrames());
    m_Player->AutoPlay = true;
    m_Player->Init();
    ASSERT_EQ(m_Ready, 1);
    EXPECT_EQ(m_Errors, 0);
    ASSERT_TRUE(m_Player->IsPlaying());
    ASSERT_EQ(m_Image->GetTexture(), m_Player->FrameTexture());
    ASSERT_EQ(m_Image->GetTexture()->Width(), kW);

    auto shown = [this] {
        // The first pixel is enough, since each frame is a single colour.
        const auto& px = m_Image->GetTexture()->Pixels();
        return std::array<std::uint8_t, 4>{px[0], px[1], px[2], px[3]};
    };
    // Frames of 0.2, 0.5 and 0.3 s, sampled at 10 ms steps: what shows at each time, looping.
    const struct {
        double t;
        int frame;
        std::array<std::uint8_t, 4> colour;
    } timeline[] = {{0.05, 0, kRed}, {0.15, 0, kRed}, {0.25, 1, kGreen}, {0.65, 1, kGreen},
                    {0.75, 2, kBlue}, {0.95, 2, kBlue}, {1.05, 0, kRed}, {1.25, 1, kGreen}};
    double t = 0.0;
    for (const auto& sample : timeline) {
        // The tolerance absorbs the rounding of repeated 0.01 additions, which could otherwise
        // cause one step too many.
        while (t < sample.t - 1e-9) {
            Step(0.01);
            t += 0.01;
        }
        EXPECT_EQ(m_Player->FrameIndex(), sample.frame) << "at " << sample.t;
        EXPECT_EQ(shown(), sample.colour) << "at " << sample.t;
    }
}

TEST_F(GifPlayerTest, WaitsForPlayWhenAutoPlayIsOff) {
    m_Player->FileName = WriteFile("manual.gif", ThreeFrames());
    m_Player->AutoPlay = false;
    m_Player->Init();
    ASSERT_EQ(m_Ready, 1);
    // Longer than the 0.2 s of the first frame, so a player that ran without Play would have moved
    // on.
    Simulate(0.5);
    EXPECT_EQ(m_Player->FrameIndex(), 0);
    m_Player->Play();
    // 0.3 s after Play falls in frame 1, which shows from 0.2 to 0.7 s. Had the wait before Play
    // counted, 0.8 s would give frame 2.
    Simulate(0.3);
    EXPECT_EQ(m_Player->FrameIndex(), 1);
}

TEST_F(GifPlayerTest, ReportsALoadErrorForBadSources) {
    auto truncated = ThreeFrames();
    truncated.resize(truncated.size() / 2);
    // A file cut in half, a missing file, a scheme the player does not load and a name without a
    // scheme.
    const std::string sources[] = {
        WriteFile("truncated.gif", truncated),
        "file:///no/such/folder/x.gif",
        "ftp://example.invalid/x.gif",
        "x.gif",
    };
    int expected = 0;
    for (const auto& source : sources) {
        m_Player->FileName = source;
        // The same player is started again after each failure, and every attempt must report
        // exactly one error.
        m_Player->Init();
        ++expected;
        EXPECT_EQ(m_Errors, expected) << source;
        EXPECT_EQ(m_Player->GetState(), engine::GifPlayer::State::Failed) << source;
        EXPECT_FALSE(m_Player->Error().empty()) << source;
        EXPECT_FALSE(m_Player->IsPlaying()) << source;
    }
    EXPECT_EQ(m_Ready, 0);
}

TEST_F(GifPlayerTest, UnsubscribedListenersAreNotCalled) {
    int calls = 0;
    const int id = m_Player->OnReady.Add([&] { ++calls; });
    m_Player->OnReady.Remove(id);
    m_Player->FileName = WriteFile("events.gif", ThreeFrames());
    m_Player->Init();
    EXPECT_EQ(calls, 0);
    // The fixture's own listener was called, so the event did fire and the zero above is due to
    // the removal.
    EXPECT_EQ(m_Ready, 1);
}

}  // namespace
