/*
 * Checks the routes by which a drawn frame becomes a PNG: a request made before the frame, a kept
 * copy written after it, the F12 key, and a direct write that must fail. The tests that draw use
 * the night scene, write under the temporary directory, and decode the file again to compare it
 * with the pixels RenderFrame read back. A request or key press only marks the coming frame, so
 * RenderFrame has to run before the file is looked for.
 */
#include "tests/engine/render/RenderTest.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/Transform.h"
#include "engine/render/Screenshot.h"

#include <SDL2/SDL.h>
#include <stb_image.h>

#include <algorithm>

#include <cstdlib>

namespace testing_support {
namespace {

class ScreenshotTest : public RenderTest {
protected:

    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };
    // Asks stb_image for four channels whatever the file holds, so offsets match the RGBA frame. A
    // file that can't be decoded gives an empty rgba.
    static Image Load(const std::filesystem::path& file) {
        Image image;
        int channels = 0;
        unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 4);
        if (!data) return image;
        image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
        stbi_image_free(data);
        return image;
    }
    // Counts colours without alpha and gives up at 65, which is enough for a "more than 64" check
    // and keeps the linear search short.
    static int DistinctColours(const Image& image) {
        std::vector<std::uint32_t> seen;
        for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
            const std::uint32_t c = image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2];
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            if (seen.size() > 64) break;
        }
        return static_cast<int>(seen.size());
    }
};

TEST_F(ScreenshotTest, ARequestedScreenshotOfTheNightSceneIsAFullPicture) {
    // The twinkling stars can stay, since file and readback come from the same frame.
    BuildNightScene();
    const std::filesystem::path file = m_TempDir / "shots" / "night.png";
    Render().RequestScreenshot(file);
    RenderFrame();
    ASSERT_TRUE(std::filesystem::exists(file));
    const Image image = Load(file);
    ASSERT_EQ(image.width, kSmall.x);
    ASSERT_EQ(image.height, kSmall.y);
    // Not one flat colour: sky, ground, lit and unlit sides, fog.
    EXPECT_GT(DistinctColours(image), 64);
    // The file is the frame, row for row, top row first, and opaque.
    for (int y : {0, kSmall.y / 2, kSmall.y - 1})
        for (int x : {0, kSmall.x / 3, kSmall.x - 1}) {
            // Four bytes per pixel, rows packed: x = 85, y = 72 at width 256 gives (72 * 256 + 85)
            // * 4 = 74068.
            const std::size_t i = (static_cast<std::size_t>(y) * kSmall.x + static_cast<std::size_t>(x)) * 4;
            const glm::u8vec4 frame = Pixel(x, y);
            EXPECT_EQ(image.rgba[i], frame.r);
            EXPECT_EQ(image.rgba[i + 1], frame.g);
            EXPECT_EQ(image.rgba[i + 2], frame.b);
            EXPECT_EQ(image.rgba[i + 3], 255);
        }
    EXPECT_TRUE(m_Log.Contains("Screenshot: "));
}

TEST_F(ScreenshotTest, TheLastFrameIsWrittenAfterTheLoopEnds) {
    BuildNightScene();
    // Must be set before the frame is drawn, or there is no copy to write.
    Render().SetKeepLastFrame(true);
    RenderFrame();
    const std::vector<std::uint8_t> last = FramePixels();
    // What a window shows after presenting is gone; the kept copy is not.
    const std::filesystem::path file = m_TempDir / "last.png";
    ASSERT_TRUE(Render().WriteLastFrame(file));
    const Image image = Load(file);
    ASSERT_EQ(image.rgba.size(), last.size());
    for (std::size_t i = 0; i < last.size(); i += 4) {
        ASSERT_EQ(image.rgba[i], last[i]) << "pixel " << i / 4;
        ASSERT_EQ(image.rgba[i + 1], last[i + 1]) << "pixel " << i / 4;
    }
}

TEST_F(ScreenshotTest, F12WritesIntoTheScreenshotsFolderOfTheDataDirectory) {
    BuildNightScene();
    const std::filesystem::path data = m_TempDir / "data";
    // Points the data directory into the test's own folder; it has to stay set until RenderFrame
    // has written the file.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.sym = SDLK_F12;
    press.key.keysym.scancode = SDL_SCANCODE_F12;
    EXPECT_TRUE(Render().HandleEvent(press));
    RenderFrame();
    unsetenv("XDG_DATA_HOME");
    const std::filesystem::path folder = data / engine::AppIdentity::Get().name / "screenshots";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png" && Load(entry.path()).width == kSmall.x) ++pngs;
    EXPECT_EQ(pngs, 1);
}

TEST_F(ScreenshotTest, WritingNoImageFailsWithAReason) {
    std::string error;
    // A 4 by 4 RGBA image needs 64 bytes and gets none, so the write must fail and leave no file
    // behind.
    EXPECT_FALSE(engine::Screenshot::WritePng(m_TempDir / "x.png", {}, {4, 4}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(m_TempDir / "x.png"));
}

}  // namespace
}  // namespace testing_support
