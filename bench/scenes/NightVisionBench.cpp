#include "bench/Figures.h"
#include "bench/scenes/RenderedYard.h"
#include "game/GameManager.h"
#include "player/Player.h"

#include <algorithm>
#include <vector>

namespace {

/// The middle two of four.
double Middle(std::vector<double> blocks) {
    std::sort(blocks.begin(), blocks.end());
    return (blocks[1] + blocks[2]) * 0.5;
}

/// What the night vision device adds to the zoomed frame the lookout searches the crowd in
/// (1280x720, the rasteriser on two threads): the median frame with the device on (its picture
/// and the people's glow, as the lookout's switch turns them on) minus the one with it off, over
/// alternating blocks so the machine's drift falls on both sides alike.
void night_vision_added_ms(benchmark::State& state) {
    RenderedYard yard;
    if (SkipWithoutGpu(state, yard)) return;
    GameManager* manager = GameManager::FindInstance();
    Player* player = manager ? manager->player.Get() : nullptr;
    if (!player) {
        state.SkipWithError("the yard has no lookout");
        return;
    }
    player->SetIsZoom(true);
    yard.Run(40);  // the zoom settles
    // Once each way first: the device's programs compile on their first frame.
    player->SetIsNightVision(true);
    yard.Run(20);
    player->SetIsNightVision(false);
    yard.Run(20);
    double added = 0.0;
    for (auto _ : state) {
        std::vector<double> off;
        std::vector<double> on;
        for (int block = 0; block < 4; ++block) {
            player->SetIsNightVision(false);
            yard.Run(5);
            off.push_back(yard.MedianFrame(40));
            player->SetIsNightVision(true);
            yard.Run(5);
            on.push_back(yard.MedianFrame(40));
        }
        added = Middle(on) - Middle(off);
    }
    ReportFigure(state, added, "ms");
}
BENCHMARK(night_vision_added_ms)->Iterations(1)->Repetitions(1);

}  // namespace
