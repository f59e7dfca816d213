// Serves a sample promotion list, a still picture and an animated GIF on 127.0.0.1, all made
// here procedurally, for looking at the main menu's cross-promotion without the real servers.
//
//   promo-server [--port N] [--port-file FILE] [--show gif|png|both]
//
// The list is served at every /uppic/Home/Index/index/sid/<n> path, with the byte-order mark
// the real servers start their bodies with.
#include <gif_lib.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A signal handler gets no context argument, so Stop reaches main's server through this pointer.
httplib::Server* g_Server = nullptr;

// Ends the blocking listen_after_bind() in main, which then returns 0.
void Stop(int) {
    if (g_Server) g_Server->stop();
}

/// A 230 x 230 poster: a night sky gradient, a moon, a searchlight beam and a gate bar.
std::string PosterPng() {
    constexpr int kSize = 230;
    std::vector<std::uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Runs from 0 at the top to almost 1 at the bottom, taking the sky from (10, 20, 40)
            // towards (30, 80, 90). The shapes below are painted in order, later ones over earlier
            // ones.
            const float fy = static_cast<float>(y) / kSize;
            float r = 10 + 20 * fy, g = 20 + 60 * fy, b = 40 + 50 * fy;
            const float mx = static_cast<float>(x) - 165.0f, my = static_cast<float>(y) - 60.0f;
            if (mx * mx + my * my < 28.0f * 28.0f) r = 235, g = 240, b = 200;
            // Beam from the bottom left, widening upwards.
            const float bx = static_cast<float>(x) - 30.0f, by = static_cast<float>(kSize - y);
            // `by` is the height above the bottom edge. At by = 100 the beam's middle is x = 90
            // and it reaches 18 pixels to either side. It adds light instead of replacing the
            // colour, so the moon shows through.
            if (by > 0 && std::abs(bx - by * 0.6f) < by * 0.18f) r += 60, g += 90, b += 40;
            // Stripes 20 pixels wide: x / 20 is odd for 21 to 39 (yellow) and even for 40 to 59
            // (red).
            if (y > 170 && y < 182 && x > 20 && x < 210) r = ((x / 20) % 2) ? 230.0f : 200.0f, g = ((x / 20) % 2) ? 230.0f : 30.0f, b = 30;
            if (y >= 182) r = 20, g = 45, b = 25;
            std::uint8_t* p = &px[(y * kSize + x) * 4];
            // Where the beam crosses the moon, red reaches 235 + 60 = 295, which would not fit a
            // byte without the clamp.
            p[0] = static_cast<std::uint8_t>(std::min(255.0f, r));
            p[1] = static_cast<std::uint8_t>(std::min(255.0f, g));
            p[2] = static_cast<std::uint8_t>(std::min(255.0f, b));
            p[3] = 255;
        }
    std::string out;
    stbi_write_png_to_func([](void* ctx, void* data, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), n); }, &out,
                           kSize, kSize, 4, px.data(), kSize * 4);
    return out;
}

// giflib's output callback: appends to the string given to EGifOpen as user data. Returning n
// tells giflib that the whole block was written.
int WriteToString(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
    return n;
}

/// A 115 x 115 loop of 12 frames: a searchlight sweeping over a dark yard, a blinking lamp.
std::string SearchlightGif() {
    constexpr int kSize = 115;
    constexpr int kFrames = 12;
    GifColorType colours[8] = {{8, 14, 24}, {20, 45, 30}, {90, 140, 90}, {200, 255, 190}, {255, 60, 40}, {60, 20, 15}, {230, 230, 230}, {40, 60, 90}};
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToString, &error);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(8, colours);
    // The eight palette entries need 3 bits. giflib keeps its own copy of the map, so ours is
    // freed at the end.
    EGifPutScreenDesc(gif, kSize, kSize, 3, 0, map);
    static const GifByteType kNetscape[] = "NETSCAPE2.0";
    // Sub-block id 1, then a 16-bit repeat count, low byte first; zero means loop for ever.
    static const GifByteType kLoop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, kNetscape);
    EGifPutExtensionBlock(gif, 3, kLoop);
    EGifPutExtensionTrailer(gif);
    std::vector<GifPixelType> row(kSize);
    for (int f = 0; f < kFrames; ++f) {
        // The delay is in hundredths of a second: 12 frames of 0.12 s make a loop of 1.44 s.
        // Frames cover the full canvas, so nothing has to be cleared between them.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 12, NO_TRANSPARENT_COLOR};
        GifByteType block[4];
        EGifGCBToExtension(&gcb, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr);
        // Swings from -0.9 radians at frame 0 through 0 at frame 3 to 0.9 at frame 6 and back.
        // Frame 12 would equal frame 0, so the loop closes without a jump.
        const float angle = -0.9f + 1.8f * (0.5f - 0.5f * std::cos(6.2831853f * static_cast<float>(f) / kFrames));
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                GifPixelType c = y > 85 ? 1 : (y < 40 ? 7 : 0);
                const float dx = static_cast<float>(x) - 57.0f, dy = 100.0f - static_cast<float>(y);
                // The light stands at (57, 100). With dx first, atan2 measures the angle from
                // straight up, positive to the right; pixels within 0.12 radians of the sweep
                // angle are lit.
                if (dy > 0 && std::abs(std::atan2(dx, dy) - angle) < 0.12f) c = y > 85 ? 2 : 3;
                if (y > 92 && y < 110 && x > 50 && x < 64) c = 6;
                // Two frames bright, two dim: three blinks per loop.
                if (y > 86 && y < 93 && x > 53 && x < 61) c = (f % 4 < 2) ? 4 : 5;
                row[x] = c;
            }
            EGifPutLine(gif, row.data(), kSize);
        }
    }
    GifFreeMapObject(map);
    // Closing writes the GIF's trailer, so `out` is complete only after this call.
    EGifCloseFile(gif, &error);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string portFile, show = "both";
    // Flags come in name and value pairs; the bound keeps argv[i + 1] in range.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--port") port = std::stoi(argv[i + 1]);
        else if (flag == "--port-file") portFile = argv[i + 1];
        else if (flag == "--show") show = argv[i + 1];
        else {
            std::fprintf(stderr, "promo-server: unknown flag %s\n", flag.c_str());
            return 2;
        }
    }
    httplib::Server server;
    g_Server = &server;
    const std::string png = PosterPng(), gif = SearchlightGif();
    // Port 0 lets the system pick a free one. A failed bind to a given port becomes -1, so one
    // check covers both ways.
    int boundPort = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
    if (boundPort <= 0) {
        std::fprintf(stderr, "promo-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(boundPort);
    // "png" sets the GIF's weight to 0 and "gif" the picture's; other values leave both at 1.
    const std::string gifWeight = show == "png" ? "0" : "1", pngWeight = show == "gif" ? "0" : "1";
    // Entry 0: the still picture, class 3, the notice; entry 1: the GIF; 2 and 3: settings; 4:
    // the switch.
    const nlohmann::json list = nlohmann::json::array({
        {{"desc", base + "/promo.png"}, {"url", "https://example.com/night-checkpoint-2"}, {"jifen", pngWeight}, {"type", "3"},
         {"name", "TNew from the night shift: more gates, longer nights."}},
        {{"desc", base + "/promo.gif"}, {"url", "https://example.com/searchlight"}, {"jifen", gifWeight}, {"type", "x"}, {"name", "demo"}},
        {{"desc", "-"}, {"url", "-"}, {"jifen", "0"}, {"type", "single"}, {"name", "-"}},
        {{"desc", "NowhereTown"}, {"url", "-"}, {"jifen", "0"}, {"type", "-"}, {"name", "-"}},
        {{"desc", "-"}, {"url", "-"}, {"jifen", "0"}, {"type", "true"}, {"name", "-"}},
    });
    const std::string body = "\xEF\xBB\xBF" + list.dump();
    // The handlers hold references to main's strings, which stay alive because main blocks in
    // listen_after_bind() while requests are served.
    server.Get(R"(/uppic/Home/Index/index/sid/(\d+))", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/json"); });
    server.Get("/promo.png", [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    server.Get("/promo.gif", [&](const httplib::Request&, httplib::Response& res) { res.set_content(gif, "image/gif"); });
    // Written after the bind, so it holds the real port even when none was asked for. The
    // temporary stream closes, and so flushes, at the end of the statement.
    if (!portFile.empty()) std::ofstream(portFile) << boundPort << "\n";
    std::printf("promo-server: %s (list at /uppic/Home/Index/index/sid/122)\n", base.c_str());
    // Output to a pipe is buffered, and without the flush a waiting reader would not see the
    // address while the server runs.
    std::fflush(stdout);
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    server.listen_after_bind();
    return 0;
}
