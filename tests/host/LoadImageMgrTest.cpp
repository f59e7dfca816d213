/*
 * Exercises the picture cache LoadImageMgr against an HTTP server on the local machine. Most tests
 * build an address with Url, run LoadImage or DownloadImage as a routine on a scene component, and
 * compare the textures, the server's hit counts, the cache folder and the log. The manager is a
 * single shared object, so the fixture empties its memory cache before and after each test and
 * points its data folder at a temporary one. The last tests call GetMD5 and DecodeImage directly,
 * without scene or server.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/Platform.h"
#include "engine/render/Texture.h"
#include "host/LoadImageMgr.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SceneTest.h"

#include <httplib.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Texture = LoadImageMgr::Texture;

namespace {

// Has no behaviour of its own; it is the component on which the tests start routines.
struct Host : engine::Component {};

/// Encodes RGBA pixels, top row first, the way a web server would serve them.
std::string EncodePicture(int width, int height, const std::vector<std::uint8_t>& rgba, bool jpeg) {
    std::string out;
    // The stb writer may deliver the file in several pieces, so they are appended. It takes a C
    // function pointer, which is why the lambda captures nothing and gets the string through
    // context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (jpeg) {
        stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), 100);
    } else {
        stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
    }
    return out;
}

/// A 4x3 picture whose top-left is red and bottom-right blue, so a flipped or mirrored decode shows.
std::vector<std::uint8_t> Corners(std::uint8_t green) {
    // The array has 12 pixels of 4 bytes, 48 in all. Index 46, size minus 2, is the blue byte of
    // the last pixel, which starts at 44. The green value marks which picture was served: 0 for
    // /pic.png and 200 for /PIC.png.
    std::vector<std::uint8_t> rgba(4 * 3 * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i + 1] = green;
        rgba[i + 3] = 255;
    }
    rgba[0] = 255;                // top left: red
    rgba[rgba.size() - 2] = 255;  // bottom right: blue
    return rgba;
}

/// Large flat blocks survive JPEG almost unchanged: left half white, right half black.
std::vector<std::uint8_t> Halves(int width, int height) {
    // Only the three colour bytes are cleared, so alpha stays 255. For the 16x8 picture the edge
    // lies at column 8, on the border between two 8x8 JPEG blocks, which keeps each block a single
    // colour.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 255);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            for (int c = 0; c < 3; ++c) rgba[static_cast<std::size_t>((y * width + x) * 4 + c)] = 0;
    return rgba;
}

// A file that cannot be opened reads as an empty string, which StartsAsPng then rejects.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Needs at least one byte after the 8-byte signature, so a file cut off right there does not
// count.
bool StartsAsPng(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

/// The cache in a data folder of the test's own, fed by a loopback server that counts its hits.
class LoadImageMgrTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The old value is copied because setenv replaces it. TearDown restores it, or removes the
        // variable if there was none.
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_OldDataHome = old;
        ::setenv("XDG_DATA_HOME", (m_TempDir / "data").c_str(), 1);
        // The manager outlives each test, so a texture kept in memory by the previous one would
        // otherwise answer in place of disk or network.
        LoadImageMgr::instance().ClearMemoryCacheForTesting();
        m_Host = Create("pictures")->AddComponent<Host>();

        // Routes are added before the server starts, so its handler list does not change while
        // requests are being answered.
        Serve("/pic.png", EncodePicture(4, 3, Corners(0), false));
        Serve("/PIC.png", EncodePicture(4, 3, Corners(200), false));
        Serve("/pic.jpg", EncodePicture(16, 8, Halves(16, 8), true));
        Serve("/text", "<html>not a picture</html>");
        Serve("/gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
        // One pixel too wide but only one row high, so it is a small download that has to be
        // refused for its dimensions.
        Serve("/huge.png",
              EncodePicture(LoadImageMgr::kMaxSide + 1, 1, std::vector<std::uint8_t>((LoadImageMgr::kMaxSide + 1) * 4, 9), false));
        m_Server.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.status = 404;
            res.set_content("gone", "text/plain");
        });
        m_Port = m_Loopback.Start();
        ASSERT_GT(m_Port, 0);
    }

    void TearDown() override {
        // Requests are cancelled before the server stops, so none is left waiting on it, and the
        // memory cache is emptied before the data folder setting changes back.
        engine::WebRequest::CancelAll();
        m_Loopback.Stop();
        LoadImageMgr::instance().ClearMemoryCacheForTesting();
        if (m_OldDataHome) {
            ::setenv("XDG_DATA_HOME", m_OldDataHome->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        SceneTest::TearDown();
    }

    void Serve(const std::string& path, std::string body) {
        // The handler owns its copy of the body, as it runs long after Serve has returned. The
        // content type is the same for every body, so the manager cannot learn from it whether a
        // picture arrived.
        m_Server.Get(path, [this, body = std::move(body)](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.set_content(body, "application/octet-stream");
        });
    }
    // Called on the server's threads while the test reads counts through Hits, so both take the
    // lock.
    void Count(const std::string& path) {
        std::lock_guard lock(m_HitsMutex);
        ++m_Hits[path];
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(m_HitsMutex);
        // A path nobody has asked for yet counts as 0.
        return m_Hits[path];
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    // Works out where the manager should keep an address: the MD5 of the whole text, with ".png"
    // whatever the picture's own type was.
    static std::filesystem::path CacheFile(const std::string& url) {
        return std::filesystem::path(LoadImageMgr::instance().GetLocalPath()) / (LoadImageMgr::GetMD5(url) + ".png");
    }
    // Counts every entry, so a temporary file left behind would show too. The folder must exist,
    // because directory_iterator throws when it does not.
    static std::size_t CacheFiles() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(LoadImageMgr::instance().GetLocalPath())) ++n;
        return n;
    }

    /// Runs `routine` on frames until it ends (at most 10 s of real time; the requests are real).
    void Run(engine::Routine routine) {
        const engine::RoutineHandle handle = m_Host->StartRoutine(std::move(routine));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (handle.IsRunning() && std::chrono::steady_clock::now() < until) {
            Step();
            // The server answers in real time, however fast frames are stepped, so a short sleep
            // gives it a chance to run between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(handle.IsRunning()) << "the routine never ended";
    }

    /// LoadImage's answers for `url`: every texture handed to its callback.
    std::vector<Texture> Load(const std::string& url) {
        // Collecting in a vector lets a test tell no callback, one callback and a repeated
        // callback apart by size.
        std::vector<Texture> answers;
        Run(LoadImageMgr::instance().LoadImage(url, [&answers](Texture t) { answers.push_back(std::move(t)); }));
        return answers;
    }

    // The counter separates a callback that reports failure from one that never came, since ok is
    // false in both cases.
    struct Download {
        int calls = 0;
        bool ok = false;
        Texture texture;
    };
    Download Fetch(const std::string& url) {
        Download d;
        Run(LoadImageMgr::instance().DownloadImage(url, [&d](bool ok, Texture t) {
            ++d.calls;
            d.ok = ok;
            d.texture = std::move(t);
        }));
        return d;
    }

    // The ASSERT lines leave only this helper, not the calling test; they keep the later lines
    // from using a null texture.
    static void ExpectCorners(const Texture& t, std::uint8_t green) {
        ASSERT_TRUE(t);
        ASSERT_EQ(t->Width(), 4);
        ASSERT_EQ(t->Height(), 3);
        EXPECT_EQ(t->GetFormat(), engine::Texture::Format::RGBA8);
        const std::vector<std::uint8_t> want = Corners(green);
        // Compares all 48 bytes, top row first, so a flipped picture or swapped red and blue
        // fails.
        EXPECT_EQ(t->Pixels(), want) << "rows or channels out of order";
    }

    Host* m_Host = nullptr;
    testing_support::LoopbackServer m_Loopback;
    // Refers to the server inside m_Loopback, so it must stay declared after it.
    httplib::Server& m_Server = m_Loopback.Routes();
    int m_Port = 0;
    std::mutex m_HitsMutex;
    std::map<std::string, int> m_Hits;
    std::optional<std::string> m_OldDataHome;
};

}  // namespace

TEST_F(LoadImageMgrTest, APictureComesFromTheWebOnceThenFromMemoryAtOnceWithoutDiskOrNetwork) {
    const std::string url = Url("/pic.png");
    const std::vector<Texture> first = Load(url);
    ASSERT_EQ(first.size(), 1u);
    ExpectCorners(first[0], 0);
    EXPECT_EQ(Hits("/pic.png"), 1);
    EXPECT_TRUE(StartsAsPng(ReadFile(CacheFile(url))));
    // Also shows that the redirected data folder is the one in use.
    EXPECT_EQ(CacheFile(url).parent_path(), engine::Platform::DataDirectory() / "pics");

    // With the file gone and the server counting, the second load answers inside StartRoutine.
    std::filesystem::remove(CacheFile(url));
    std::vector<Texture> second;
    const engine::RoutineHandle handle =
        m_Host->StartRoutine(LoadImageMgr::instance().LoadImage(url, [&](Texture t) { second.push_back(t); }));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], first[0]) << "the memory cache keeps the very texture";
    EXPECT_FALSE(handle.IsRunning());
    Step();
    EXPECT_EQ(Hits("/pic.png"), 1);
    // An answer from memory does not write the file again.
    EXPECT_FALSE(std::filesystem::exists(CacheFile(url)));
}

TEST_F(LoadImageMgrTest, TheDiskCacheSurvivesARestartAndServesWithoutTheNetwork) {
    const std::string url = Url("/pic.png");
    ASSERT_EQ(Load(url).size(), 1u);
    LoadImageMgr::instance().ClearMemoryCacheForTesting();  // a new run of the game
    const std::vector<Texture> again = Load(url);
    ASSERT_EQ(again.size(), 1u);
    ExpectCorners(again[0], 0);
    EXPECT_EQ(Hits("/pic.png"), 1) << "a cached picture went to the web again";
    // A picture read from disk is entered in memory under its web address, not under the file
    // address it was read from.
    ASSERT_EQ(LoadImageMgr::instance().Cached().count(url), 1u);
    EXPECT_EQ(LoadImageMgr::instance().Cached().at(url), again[0]);
}

TEST_F(LoadImageMgrTest, AJpegIsKeptOnDiskAsAPngOfTheSamePixels) {
    const std::string url = Url("/pic.jpg");
    const std::vector<Texture> answers = Load(url);
    ASSERT_EQ(answers.size(), 1u);
    const Texture& t = answers[0];
    ASSERT_EQ(t->Width(), 16);
    ASSERT_EQ(t->Height(), 8);
    // JPEG is lossy, so white and black are checked with some room. The second index is (8 * 16 -
    // 1) * 4 = 508, the red byte of the last pixel.
    EXPECT_GT(t->Pixels()[0], 240);                                          // left: white
    EXPECT_LT(t->Pixels()[static_cast<std::size_t>((8 * 16 - 1) * 4)], 15);  // bottom right: black
    const std::string file = ReadFile(CacheFile(url));
    EXPECT_EQ(CacheFile(url).extension(), ".png");
    ASSERT_TRUE(StartsAsPng(file));
    int w = 0, h = 0, n = 0;
    // Decoding with stb directly keeps the manager's own decoder out of the check. PNG loses
    // nothing, so the pixels must match exactly, even though the JPEG they came from was only
    // approximate.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), static_cast<int>(file.size()), &w, &h, &n, 4);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + w * h * 4), t->Pixels()) << "the PNG holds other pixels than the texture";
    stbi_image_free(pixels);
}

TEST_F(LoadImageMgrTest, AddressesThatDifferOnlyInCaseAreDifferentEntriesAndFiles) {
    const std::string lower = Url("/pic.png"), upper = Url("/PIC.png");
    const std::vector<Texture> a = Load(lower);
    const std::vector<Texture> b = Load(upper);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ExpectCorners(a[0], 0);
    ExpectCorners(b[0], 200);
    // The digests differ in more than letter case, so the two names stay apart even on a file
    // system that ignores case.
    EXPECT_NE(CacheFile(lower), CacheFile(upper));
    EXPECT_EQ(CacheFiles(), 2u);
    EXPECT_EQ(LoadImageMgr::instance().Cached().size(), 2u);
}

TEST_F(LoadImageMgrTest, AFailedDownloadCallsNoCallbackMakesNoFileAndLogsErrorAndAddress) {
    // A port bound but not listening: the connection is refused.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    // The port is left at 0, which lets the system choose a free one; getsockname then reads it
    // back. The socket stays open during the loop, so no other program can start listening there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int deadPort = ntohs(address.sin_port);
    // The first four reach the server and fail by status, content or dimensions. The other three
    // fail without it: a refused connection, an unsupported scheme and a text that is no address.
    const std::string cases[] = {
        Url("/missing"),
        Url("/text"),
        Url("/gif"),
        Url("/huge.png"),
        "http://127.0.0.1:" + std::to_string(deadPort) + "/pic.png",
        "ftp://127.0.0.1/pic.png",
        "not an address",
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        m_Log.Clear();
        EXPECT_TRUE(Load(url).empty());
        EXPECT_FALSE(std::filesystem::exists(CacheFile(url)));
        EXPECT_EQ(LoadImageMgr::instance().Cached().count(url), 0u);
        // The log was cleared just before the load, so this allows exactly one line per failure.
        ASSERT_EQ(m_Log.Lines().size(), 1u);
        const std::string& line = m_Log.Lines()[0];
        // Demands some error text before the ": " and the address that must end the line.
        EXPECT_GT(line.size(), url.size() + 2);
        EXPECT_EQ(line.substr(line.size() - url.size() - 2), ": " + url) << line;

        // DownloadImage reports a failure through its callback, once and without a texture,
        // whereas LoadImage above stays silent.
        const Download d = Fetch(url);
        EXPECT_EQ(d.calls, 1);
        EXPECT_FALSE(d.ok);
        EXPECT_FALSE(d.texture);
    }
    ::close(holder);
    EXPECT_EQ(CacheFiles(), 0u);
    // One request came from Load and one from Fetch, so a failure is not remembered and the
    // address is tried again.
    EXPECT_EQ(Hits("/missing"), 2);
}

TEST_F(LoadImageMgrTest, ACorruptCacheFileFallsBackToTheWebAndIsRewritten) {
    const std::string url = Url("/pic.png");
    // Three kinds of damage: no PNG at all, a valid signature with nothing useful behind it, and
    // an empty file. The length 18 is the 8 signature bytes plus the 10 characters of "
    // truncated".
    for (const std::string& garbage : {std::string("not a png at all"), std::string("\x89PNG\r\n\x1a\n truncated", 18), std::string()}) {
        SCOPED_TRACE(garbage);
        // Without this the texture from the previous round would answer and the damaged file would
        // never be opened.
        LoadImageMgr::instance().ClearMemoryCacheForTesting();
        std::ofstream(CacheFile(url), std::ios::binary | std::ios::trunc) << garbage;
        const int before = Hits("/pic.png");
        m_Log.Clear();
        const std::vector<Texture> answers = Load(url);
        ASSERT_EQ(answers.size(), 1u) << "called back for the broken file as well, or not at all";
        ExpectCorners(answers[0], 0);
        EXPECT_EQ(Hits("/pic.png"), before + 1);
        // The cache file is read through a file address, so the failure is logged under that
        // address and not the web one.
        EXPECT_TRUE(m_Log.Contains(": file://" + CacheFile(url).string()));
        const std::string rewritten = ReadFile(CacheFile(url));
        ASSERT_TRUE(StartsAsPng(rewritten));
        std::string error;
        // The signature alone would not prove that the file was written completely, so it is
        // decoded again.
        ExpectCorners(LoadImageMgr::DecodeImage({reinterpret_cast<const std::uint8_t*>(rewritten.data()), rewritten.size()}, error), 0);
    }
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(CacheFile(url).string() + ".partial"));
}

TEST_F(LoadImageMgrTest, OnlyAFileOfTheCacheFolderIsReadThroughAFileUrl) {
    const std::string url = Url("/pic.png");
    ASSERT_EQ(Load(url).size(), 1u);
    const std::filesystem::path pics = LoadImageMgr::instance().GetLocalPath();
    const std::string good = "file://" + CacheFile(url).string();
    const Download ok = Fetch(good);
    EXPECT_EQ(ok.calls, 1);
    EXPECT_TRUE(ok.ok);
    ExpectCorners(ok.texture, 0);

    // A picture outside the folder, and ways an address might try to reach it.
    const std::filesystem::path outside = m_TempDir / (LoadImageMgr::GetMD5("x") + ".png");
    std::filesystem::copy_file(CacheFile(url), outside);
    // The next two files lie inside the folder. One has a name that is no digest; the other has a
    // proper name but is a link leading to the outside picture.
    std::filesystem::copy_file(CacheFile(url), pics / "named-by-hand.png");
    std::filesystem::create_symlink(outside, pics / (LoadImageMgr::GetMD5("link") + ".png"));
    // In order: a path outside, the same file reached through "..", the link, the name that is no
    // digest, a file that does not exist, a path that is not absolute, and a system file.
    const std::string refused[] = {
        "file://" + outside.string(),
        "file://" + (pics / ".." / outside.filename()).string(),
        "file://" + (pics / (LoadImageMgr::GetMD5("link") + ".png")).string(),
        "file://" + (pics / "named-by-hand.png").string(),
        "file://" + (pics / (LoadImageMgr::GetMD5("absent") + ".png")).string(),
        "file://relative/" + LoadImageMgr::GetMD5("x") + ".png",
        "file:///etc/passwd",
    };
    for (const std::string& bad : refused) {
        SCOPED_TRACE(bad);
        m_Log.Clear();
        const Download d = Fetch(bad);
        EXPECT_EQ(d.calls, 1);
        EXPECT_FALSE(d.ok);
        EXPECT_FALSE(d.texture);
        EXPECT_TRUE(m_Log.Contains(": " + bad));
    }
}

TEST_F(LoadImageMgrTest, OverlappingLoadsBothAnswerAndTheFirstToFinishStaysCached) {
    const std::string url = Url("/pic.png");
    std::vector<Texture> a, b;
    const engine::RoutineHandle first = m_Host->StartRoutine(LoadImageMgr::instance().LoadImage(url, [&](Texture t) { a.push_back(t); }));
    // Started before any frame has passed, so the first load has nothing in the cache yet and this
    // one makes its own request. That gives the two hits expected below.
    const engine::RoutineHandle second = m_Host->StartRoutine(LoadImageMgr::instance().LoadImage(url, [&](Texture t) { b.push_back(t); }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((first.IsRunning() || second.IsRunning()) && std::chrono::steady_clock::now() < until) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(Hits("/pic.png"), 2);
    const Texture cached = LoadImageMgr::instance().Cached().at(url);
    // Which request ends first depends on timing, so either texture is accepted.
    EXPECT_TRUE(cached == a[0] || cached == b[0]);
    EXPECT_NE(a[0], b[0]) << "each caller gets the texture of its own download";
}

TEST_F(LoadImageMgrTest, AFailedWriteOfTheCacheFileIsLoggedAndTheLoadStillAnswers) {
    const std::string url = Url("/pic.png");
    // A folder blocks the write even for a user whom file permissions would not stop.
    std::filesystem::create_directories(CacheFile(url));  // a folder where the file should go
    const std::vector<Texture> answers = Load(url);
    ASSERT_EQ(answers.size(), 1u);
    ExpectCorners(answers[0], 0);
    EXPECT_TRUE(m_Log.Contains("Cannot save the picture of " + url));
    // The failed save must not remove what stands in its place.
    EXPECT_TRUE(std::filesystem::is_directory(CacheFile(url)));
}

TEST(LoadImageMgrMD5, DigestsMatchTheKnownValues) {
    // The empty text hashes padding alone, and the 80 digits exceed one 64-byte block, so state
    // has to carry over into a second. The last entry has a capital letter, which shows that the
    // address is not lower-cased before hashing.
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
        {"夜の検問所", "5c06e199f01f5b0d27052394a4e0faee"},  // UTF-8 bytes
        {"http://127.0.0.1/Pic.png", "21e44d00e558a70b84c82196c5be2e8f"},
    };
    for (const auto& [text, digest] : vectors) EXPECT_EQ(LoadImageMgr::GetMD5(text), digest) << text;
}

TEST(LoadImageMgrDecode, OnlyPngAndJpegWithinTheLimitsDecode) {
    std::string error;
    const std::string png = EncodePicture(4, 3, Corners(0), false);
    std::vector<std::uint8_t> bytes(png.begin(), png.end());
    const Texture t = LoadImageMgr::DecodeImage(bytes, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->Width(), 4);
    // Over the body cap, even with a picture's signature in front.
    std::vector<std::uint8_t> oversize(engine::WebRequestOptions{}.maxBodyBytes + 1, 0);
    // The buffer is one byte over the default limit for a download. With a real signature in front
    // it cannot be turned away as an unknown format, and the word "larger" confirms that size was
    // the reason.
    std::copy(bytes.begin(), bytes.begin() + 8, oversize.begin());
    error.clear();
    EXPECT_FALSE(LoadImageMgr::DecodeImage(oversize, error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    // A tall picture is refused by its header, as a wide one is.
    const std::string tall =
        EncodePicture(1, LoadImageMgr::kMaxSide + 1, std::vector<std::uint8_t>((LoadImageMgr::kMaxSide + 1) * 4, 7), false);
    error.clear();
    EXPECT_FALSE(LoadImageMgr::DecodeImage({reinterpret_cast<const std::uint8_t*>(tall.data()), tall.size()}, error));
    EXPECT_FALSE(error.empty());
    // Exactly kMaxSide pixels wide, so the limit itself is still allowed.
    const std::string side = EncodePicture(LoadImageMgr::kMaxSide, 1, std::vector<std::uint8_t>(LoadImageMgr::kMaxSide * 4, 7), false);
    EXPECT_TRUE(LoadImageMgr::DecodeImage({reinterpret_cast<const std::uint8_t*>(side.data()), side.size()}, error))
        << "exactly the limit is allowed";
    error.clear();
    // Empty input must give no texture and still explain itself in error.
    EXPECT_FALSE(LoadImageMgr::DecodeImage({}, error));
    EXPECT_FALSE(error.empty());
}

TEST(LoadImageMgrDecode, FuzzedPicturesDecodeOrFailCleanly) {
    double seconds = 2.0;
    // Lengthens or shortens the run. Text that is not a number reads as 0 and becomes the minimum
    // of 0.1 seconds.
    if (const char* env = std::getenv("NC_FUZZ_SECONDS")) seconds = std::max(0.1, std::atof(env));
    const std::string samples[] = {EncodePicture(4, 3, Corners(0), false), EncodePicture(16, 8, Halves(16, 8), true)};
    // The fixed seed gives the same sequence of damaged pictures on every run; the clock only
    // decides how far into it the loop gets.
    std::mt19937 random(20240917u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int runs = 0, decoded = 0;
    while (std::chrono::steady_clock::now() < until) {
        // Even runs start from the PNG and odd ones from the JPEG, each time from an undamaged
        // copy.
        std::vector<std::uint8_t> bytes(samples[runs % 2].begin(), samples[runs % 2].end());
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % bytes.size();
            // Each edit overwrites a byte, flips one bit, cuts the data off at this place or
            // inserts a byte, which shifts everything behind it.
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 2:
                // At least one byte stays, or the next edit would take a remainder by zero when it
                // picks its position.
                bytes.resize(std::max<std::size_t>(1, at));
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random()));
                break;
            }
        }
        std::string error;
        const Texture t = LoadImageMgr::DecodeImage(bytes, error);
        // Exactly one outcome is allowed: a texture with an empty error, or no texture and a
        // reason. The error string is new in each round, so old text cannot hide a missing one.
        if (t) {
            ++decoded;
            EXPECT_TRUE(error.empty());
            EXPECT_GT(t->Width(), 0);
            EXPECT_LE(t->Width(), LoadImageMgr::kMaxSide);
            EXPECT_LE(t->Height(), LoadImageMgr::kMaxSide);
            // Four bytes per pixel with no padding between rows; a 4x3 picture gives 48.
            EXPECT_EQ(t->Pixels().size(), static_cast<std::size_t>(t->Width() * t->Height() * 4));
        } else {
            EXPECT_FALSE(error.empty());
        }
        ++runs;
    }
    // Only guards against a loop that never ran. How many pictures still decode is printed, not
    // judged.
    EXPECT_GT(runs, 0);
    std::printf("fuzzed %d pictures, %d decoded\n", runs, decoded);
}
