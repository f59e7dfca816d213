/*
 * Tests how Init sorts a device into a tier from its model, graphics name and instancing support,
 * and how it sets frame rate, quality and resolution through engine::DeviceProfile. A fake
 * profile, installed globally by the fixture, feeds Init the reported values and records what Init
 * sets. Setting a resolution also changes the fake's screen, and an Init keeps the size it worked
 * out, so tests that try several cases use a fresh device and a fresh Init for each. The last test
 * covers reading the product name from a file.
 */
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Platform.h"
#include "game/Init.h"
#include "tests/support/SceneTest.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct AppliedResolution {
    int width;
    int height;
    bool fullScreen;
    bool operator==(const AppliedResolution&) const = default;
    // GoogleTest finds this by argument-dependent lookup and prints, say, "1281x720 full screen"
    // when a comparison fails, instead of raw bytes.
    friend void PrintTo(const AppliedResolution& r, std::ostream* os) {
        *os << r.width << "x" << r.height << (r.fullScreen ? " full screen" : " windowed");
    }
};

/// A device that reports what the test says and records what the rule sets. Setting the
/// resolution changes the screen's current one, as a phone's does.
class FakeDeviceProfile final : public engine::DeviceProfile {
public:
    std::string model;
    std::string graphics;
    bool instancing = true;
    engine::ScreenResolution screen{1920, 1080};

    // Empty until the setter is called, which tells "never set" from a set value; quality 0 is a
    // real level here.
    std::optional<int> frameRate;
    std::optional<int> quality;
    std::vector<AppliedResolution> applied;

    std::string DeviceModel() const override { return model; }
    std::string GraphicsDeviceName() const override { return graphics; }
    bool SupportsInstancing() const override { return instancing; }
    engine::ScreenResolution CurrentResolution() const override { return screen; }
    void SetTargetFrameRate(int framesPerSecond) override { frameRate = framesPerSecond; }
    void SetQualityLevel(int level) override { quality = level; }
    void SetResolution(int width, int height, bool fullScreen) override {
        applied.push_back({width, height, fullScreen});
        screen = {width, height};
    }
};

class InitTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        // The current profile is a process-wide pointer. It is saved here and the fake goes in
        // before the scene is set up, so code that runs during scene building already sees the
        // fake.
        m_PreviousProfile = engine::DeviceProfile::Current();
        engine::DeviceProfile::Install(&m_Device);
        SceneTest::SetUp();
        GetEngine().Scenes().Register("MainMenu", [](engine::Scene& scene) { scene.CreateObject("MenuMarker"); });
    }
    void TearDown() override {
        // The scene goes first, while the fake is still installed. The earlier profile is then put
        // back before m_Device is destroyed with the fixture, or the global pointer would be left
        // on a dead object.
        SceneTest::TearDown();
        engine::DeviceProfile::Install(m_PreviousProfile);
    }
    Init* MakeInit() { return Create("Init")->AddComponent<Init>(); }
    // The marker is created by the scene's builder, so finding it shows that the menu was built
    // and not just named.
    bool InMainMenu() { return ActiveScene().Name() == "MainMenu" && ActiveScene().Find("MenuMarker") != nullptr; }

    FakeDeviceProfile m_Device;
    engine::DeviceProfile* m_PreviousProfile = nullptr;
};

}  // namespace

TEST_F(InitTest, DevicesGetTheirTierFromTheNamesTheyReport) {
    // The flags can overlap, and quality is picked in order: high gives 2, otherwise old gives 0,
    // otherwise 1. A Mali-G57 without instancing is flagged both mid and old and so gets 0. The
    // smaller 1024x576 design goes with quality 0. The same PowerVR Rogue name is old on Android
    // and has no tier on the desktop kind.
    const struct {
        const char* model;
        const char* graphics;
        bool instancing;
        bool android;
        bool high, mid, old;
        int quality;
        int designWidth, designHeight;
    } cases[] = {
        // The Mali rows stop at the first that matches: "G710" holds the middle row's "G71".
        {"SM-S9110", "Mali-G710 MC10", true, true, true, false, false, 2, 1280, 720},
        {"Pixel 6", "Mali-G78 MP20", true, true, true, false, false, 2, 1280, 720},
        {"SM-A325F", "Mali-G57 MC2", true, true, false, true, false, 1, 1280, 720},
        {"SM-A125F", "Mali-G52", true, true, false, false, true, 0, 1024, 576},
        {"SM-J730F", "Mali-T830", true, true, false, false, true, 0, 1024, 576},
        {"SM-A525F", "Mali-G57 MC2", false, true, false, true, true, 0, 1024, 576},
        {"Redmi Note 8", "Adreno (TM) 610", true, true, false, false, true, 0, 1024, 576},
        {"OnePlus 7", "Adreno (TM) 640", true, true, true, false, false, 2, 1280, 720},
        // Flagged both high and low: high wins.
        {"OnePlus 7", "Adreno (TM) 640", false, true, true, false, true, 2, 1280, 720},
        {"Moto G", "Adreno (TM) 999", true, true, false, false, false, 1, 1280, 720},
        {"Moto E", "PowerVR Rogue GE8320", true, true, false, false, true, 0, 1024, 576},
        {"Chromebook", "PowerVR Rogue GE8320", true, false, false, false, false, 1, 1280, 720},
        {"SM-S901B", "Samsung Xclipse 920", true, true, true, false, false, 2, 1280, 720},
        {"SM-S901B", "Samsung Xclipse 920", false, true, true, false, true, 2, 1280, 720},
        {"iPhone14,2", "Apple A15 GPU", true, false, true, false, false, 2, 1280, 720},
        {"iPad8,1", "Apple A12X GPU", true, false, true, false, false, 2, 1280, 720},
        {"iPhone5,2", "PowerVR SGX 554MP4", true, false, false, false, true, 0, 1024, 576},
        {"iPhone4,1", "PowerVR SGX 543MP2", true, false, false, false, true, 0, 1024, 576},
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false, false, false, false, 1, 1280, 720},
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", false, false, false, false, true, 0, 1024, 576},
        // Names match case-sensitively, as the platforms spell them.
        {"iphone14,2", "mali-g710 / adreno 640 / xclipse", true, true, false, false, false, 1, 1280, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " / " + c.graphics + (c.instancing ? "" : ", no instancing") +
                     (c.android ? ", Android" : ""));
        engine::Platform::SetKindForTesting(c.android ? engine::PlatformKind::Android : engine::PlatformKind::Desktop);
        // The previous row left its results here and its applied size as the screen, so the device
        // is reset to an untouched 1920x1080.
        m_Device = FakeDeviceProfile{};
        m_Device.model = c.model;
        m_Device.graphics = c.graphics;
        m_Device.instancing = c.instancing;
        Init* init = MakeInit();
        init->InitQuality();

        EXPECT_EQ(init->HighEndModels, c.high);
        EXPECT_EQ(init->MidEndModels, c.mid);
        EXPECT_EQ(init->isOldAndCheapDevice, c.old);
        EXPECT_EQ(m_Device.frameRate, 60);
        EXPECT_EQ(m_Device.quality, c.quality);
        // A 1920x1080 screen has the design's shape and more pixels: the design size is kept and
        // applied with its even width raised by one.
        EXPECT_EQ(init->ScaleHeight(), c.designHeight);
        EXPECT_EQ(m_Device.applied, (std::vector<AppliedResolution>{{c.designWidth + 1, c.designHeight, true}}));
    }
}

TEST_F(InitTest, AWideScreenTakesTheDesignStretchedToItsShapeAndEachCallFlipsTheWidthsParity) {
    // The screen is wider than 16:9, so the height stays at 720 and the width becomes 2400 / 1080
    // * 720 = 1600. That is even, so 1601 is applied; the next call finds 1601 odd and goes back
    // to 1600.
    m_Device.screen = {2400, 1080};
    Init* init = MakeInit();
    init->setDesignContentScale(1280, 720);
    EXPECT_EQ(m_Device.applied, (std::vector<AppliedResolution>{{1601, 720, true}}));
    EXPECT_EQ(init->ScaleWidth(), 1601);
    EXPECT_EQ(init->ScaleHeight(), 720);

    // The screen now reports 1601x720; the kept size is used, not worked out again from it.
    init->setDesignContentScale(1280, 720);
    EXPECT_EQ(m_Device.applied, (std::vector<AppliedResolution>{{1601, 720, true}, {1600, 720, true}}));
    EXPECT_EQ(init->ScaleWidth(), 1600);
    // Whatever design a later call names.
    init->setDesignContentScale(1024, 576);
    // Asking for 1024x576 does not affect the kept size: just the parity flips, 1600 to 1601.
    EXPECT_EQ(m_Device.applied.back(), (AppliedResolution{1601, 720, true}));
}

TEST_F(InitTest, TheStretchIsWorkedOutInSinglePrecision) {
    // 2460 / 1080 * 720 is 1640 exactly; in single precision it floors to 1639 (odd, so 1638).
    m_Device.screen = {2460, 1080};
    Init* init = MakeInit();
    init->setDesignContentScale(1280, 720);
    // The first call lowers an odd width by one, as it raises an even one; an exact 1640 would
    // have given 1641.
    EXPECT_EQ(m_Device.applied, (std::vector<AppliedResolution>{{1638, 720, true}}));
}

TEST_F(InitTest, AScreenNoWiderThanTheStretchedDesignKeepsItsResolution) {
    const struct {
        engine::ScreenResolution screen;
        const char* why;
    } cases[] = {
        {{1280, 720}, "the design's own size"},
        {{1024, 576}, "smaller than the design"},
        // Portrait: the design keeps its 1280 width and grows to 1280x2844, wider than 1080.
        {{1080, 2400}, "a tall screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        m_Device = FakeDeviceProfile{};
        m_Device.screen = c.screen;
        Init* init = MakeInit();
        // The second call shows that leaving the screen alone stores nothing: the sizes stay 0, so
        // there is no kept width whose parity could flip.
        for (int call = 0; call < 2; ++call) init->setDesignContentScale(1280, 720);
        EXPECT_TRUE(m_Device.applied.empty());
        EXPECT_EQ(init->ScaleWidth(), 0);
        EXPECT_EQ(init->ScaleHeight(), 0);
    }
}

TEST_F(InitTest, AScreenLessWideThanTheDesignStretchesTheDesignsHeight) {
    // 4:3: the design keeps its width and takes the screen's shape, 1280x960.
    m_Device.screen = {2048, 1536};
    Init* init = MakeInit();
    init->setDesignContentScale(1280, 720);
    EXPECT_EQ(m_Device.applied, (std::vector<AppliedResolution>{{1281, 960, true}}));

    // The first half left the screen at 1281x960, so a new device is needed for the second shape:
    // 1024 * 1500 / 2000 = 768.
    m_Device = FakeDeviceProfile{};
    m_Device.screen = {2000, 1500};
    Init* cheap = MakeInit();
    cheap->setDesignContentScale(1024, 576);
    EXPECT_EQ(m_Device.applied, (std::vector<AppliedResolution>{{1025, 768, true}}));
}

TEST_F(InitTest, StartLoadsTheMainMenuAndPicksTheTierOnlyWhenAsked) {
    for (bool runQuality : {false, true}) {
        SCOPED_TRACE(runQuality ? "runQuality" : "without runQuality");
        // The first pass ends in the main menu, so the second has to leave it; otherwise
        // InMainMenu could hold before the new Init had run.
        ASSERT_TRUE(GetEngine().Scenes().LoadScene("Test"));
        m_Device = FakeDeviceProfile{};
        m_Device.graphics = "Mali-G710 MC10";
        Init* init = MakeInit();
        // Set before the first step, because the component reads the flag when it starts.
        init->runQuality = runQuality;
        ASSERT_TRUE(StepUntil([&] { return InMainMenu(); }, 0.5));
        EXPECT_EQ(m_Device.frameRate.has_value(), runQuality);
        EXPECT_EQ(m_Device.quality.has_value(), runQuality);
        EXPECT_EQ(m_Device.applied.size(), runQuality ? 1u : 0u);
    }
}

TEST_F(InitTest, WithoutADeviceProfileNothingIsSetTheMenuStillLoadsAndTheGapIsLoggedOnce) {
    engine::DeviceProfile::Install(nullptr);
    // These values would flag an old device if a profile were read, as the "Mali-T830" row above
    // shows, so a false flag means that nothing was looked up.
    m_Device.graphics = "Mali-T830";
    m_Device.instancing = false;
    Init* init = MakeInit();
    init->runQuality = true;
    Step();
    EXPECT_FALSE(init->isOldAndCheapDevice);
    EXPECT_EQ(m_Log.Count("Init 'Init': no device profile installed"), 1);
    ASSERT_TRUE(StepUntil([&] { return InMainMenu(); }, 0.5));

    Init* again = MakeInit();  // in the menu: the boot scene's Init went with its scene
    again->InitQuality();
    again->setDesignContentScale(1280, 720);
    again->InitQuality();
    EXPECT_FALSE(again->isOldAndCheapDevice);
    EXPECT_EQ(again->ScaleWidth(), 0);
    EXPECT_FALSE(m_Device.frameRate || m_Device.quality || !m_Device.applied.empty());
    EXPECT_EQ(m_Log.Count("no device profile installed"), 2) << "one line for each Init";
}

TEST_F(InitTest, TheProductNameIsReadTrimmedAndBounded) {
    const std::filesystem::path file = m_TempDir / "product_name";
    // Names are trimmed at both ends and cut at kMaxProductNameBytes. The board name is built with
    // an explicit length, 9 characters + 3 NULs + 1 newline = 13, because a plain literal would
    // end at the first NUL.
    const struct {
        std::string contents;
        std::string name;
    } cases[] = {
        {"ThinkPad X1 Carbon Gen 9\n", "ThinkPad X1 Carbon Gen 9"},
        {"  \tStandard PC (Q35 + ICH9, 2009) \r\n", "Standard PC (Q35 + ICH9, 2009)"},
        {std::string("OEM Board\0\0\0\n", 13), "OEM Board"},
        {"\n", ""},
        {"", ""},
        {std::string(10000, 'x') + "tail", std::string(engine::kMaxProductNameBytes, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents.substr(0, 40));
        // The temporary stream is closed at the end of this statement, so the contents are written
        // out before the read. Binary mode keeps "\r\n" as given.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.contents;
        EXPECT_EQ(engine::ReadProductName(file), c.name);
    }
    EXPECT_EQ(engine::ReadProductName(m_TempDir / "missing"), "");
    EXPECT_EQ(engine::ReadProductName(m_TempDir), "") << "a folder reads as nothing";
    // This machine's own file may be absent or empty; when there, it reads as one trimmed line.
    const std::string own = engine::ReadProductName();
    EXPECT_LE(own.size(), engine::kMaxProductNameBytes);
    EXPECT_EQ(own.find('\n'), std::string::npos);
}
