#include "content/sound/GameSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace {

void WriteWav(const std::filesystem::path& file, const engine::AudioClip& clip) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(clip.Samples().size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(clip.Channels()));
    u32(static_cast<std::uint32_t>(clip.SampleRate()));
    u32(static_cast<std::uint32_t>(clip.SampleRate() * clip.Channels() * 2));
    u16(static_cast<std::uint16_t>(clip.Channels() * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : clip.Samples()) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

TEST(GameSounds, EveryClipIsAudibleCleanAndBelowFullScale) {
    const auto clips = CreateGameSounds();
    ASSERT_EQ(clips.size(), GameSoundNames().size());
    const std::filesystem::path dir = std::filesystem::path(NC_ARTIFACT_DIR) / "sounds";
    std::filesystem::create_directories(dir);
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip->Name());
        const auto& s = clip->Samples();
        ASSERT_GT(clip->Length(), 0.05f);
        ASSERT_LT(clip->Length(), 10.0f);
        const float peak = std::accumulate(s.begin(), s.end(), 0.0f, [](float m, float x) { return std::max(m, std::abs(x)); });
        EXPECT_LE(20.0f * std::log10(peak), -0.5f);
        EXPECT_GE(20.0f * std::log10(peak), -12.0f) << "loud enough to be heard over the ambience";
        const double mean = std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size());
        EXPECT_LT(std::abs(mean), 1e-4) << "no DC offset";
        EXPECT_GT(Rms(s, 0, s.size()), 0.005);
        WriteWav(dir / (clip->Name() + ".wav"), *clip);
    }
}

TEST(GameSounds, LoopsJoinWithoutAClickOrAJumpInLevel) {
    for (std::string_view name : GameSoundNames()) {
        if (!IsLoopingSound(name)) continue;
        SCOPED_TRACE(name);
        const auto clip = CreateGameSound(name);
        const auto& s = clip->Samples();
        // The step across the seam must look like any other step of the clip.
        std::vector<float> steps(s.size() - 1);
        for (std::size_t i = 0; i + 1 < s.size(); ++i) steps[i] = std::abs(s[i + 1] - s[i]);
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
        const float typicalLargeStep = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(s.front() - s.back()), typicalLargeStep * 1.5f + 1e-4f);
        // And the level across the seam is one the clip has elsewhere (within 6 dB): no sudden
        // gap or surge when it wraps.
        const std::size_t window = static_cast<std::size_t>(clip->SampleRate() / 20);
        std::vector<float> seam(s.end() - static_cast<long>(window / 2), s.end());
        seam.insert(seam.end(), s.begin(), s.begin() + static_cast<long>(window / 2));
        const double across = Rms(seam, 0, seam.size());
        double quietest = 1e9, loudest = 0.0;
        for (std::size_t at = 0; at + window <= s.size(); at += window / 5) {
            const double level = Rms(s, at, window);
            quietest = std::min(quietest, level);
            loudest = std::max(loudest, level);
        }
        EXPECT_GE(across, quietest * 0.5);
        EXPECT_LE(across, loudest * 2.0);
    }
}

TEST(GameSounds, SynthesisIsDeterministic) {
    for (std::string_view name : {"GunFire", "Monster", "NightAmbience"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateGameSound(name)->Samples(), CreateGameSound(name)->Samples());
    }
    EXPECT_EQ(CreateGameSound("NoSuch"), nullptr);
}
