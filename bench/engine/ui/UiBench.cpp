/*
 * Measures the UI on one busy panel: the time to build its overlay, and the heap allocations of a
 * whole frame while a slider is dragged. Both benchmarks load the scene from BuildPanel and warm
 * up first, so one-time work stays out of the figures. The first calls UiSystem::BuildOverlay
 * directly and never ticks the engine. The second pushes pointer events into a PointerInput, which
 * PointerDevice publishes at the start of each tick for the UI system to read.
 */
#include "bench/AllocationCounter.h"
#include "bench/Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/OverlayList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <string>

namespace {

/// What a busy panel of the game holds: 40 images (a few of them buttons), 20 labels in Latin and
/// CJK, 4 sliders with fill and handle, at 1280 x 720.
void BuildPanel(engine::Scene& scene) {
    using namespace engine;
    Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 40; ++i) {
        Object* o = scene.CreateObject("image", canvas);
        // Centres run from x -800 to 760 in steps of 40, which leaves 4 units between images 36
        // wide.
        o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {-800.0f + 40.0f * static_cast<float>(i), 300.0f}, {36, 36});
        o->AddComponent<Image>()->SetColor({0.2f, 0.9f, 0.3f, 0.8f});
        // Images 0, 8, 16, 24 and 32 become buttons, five in all.
        if (i % 8 == 0) o->AddComponent<Button>()->AddPressHandler([] {});
    }
    const char* kLabels[] = {"Gate 3: evacuee 17 waiting", "夜间检查点 第三夜", "Night vision ready",
                             "检查每个人的面孔"};
    for (int i = 0; i < 20; ++i) {
        Object* o = scene.CreateObject("label", canvas);
        const glm::vec2 position(-400.0f + 400.0f * static_cast<float>(i % 3), 250.0f - 30.0f * static_cast<float>(i));
        o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, position, {380, 30});
        auto* text = o->AddComponent<Text>();
        text->SetFontSize(24);
        // The index makes all 20 strings different, so no label repeats another's text; ten are
        // Latin and ten CJK.
        text->SetText(std::string(kLabels[i % 4]) + " " + std::to_string(i));
    }
    for (int i = 0; i < 4; ++i) {
        Object* o = scene.CreateObject("slider", canvas);
        o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -300.0f - 50.0f * static_cast<float>(i)}, {800, 30});
        o->AddComponent<Image>();
        auto* slider = o->AddComponent<Slider>();
        Object* fill = scene.CreateObject("fill", o);
        fill->AddComponent<RectTransform>()->Stretch();
        auto* fillImage = fill->AddComponent<Image>();
        // The fill lies over the slider's own image and must not take the pointer in its place.
        fillImage->SetRaycastTarget(false);
        Object* handle = scene.CreateObject("handle", o);
        auto* handleRect = handle->AddComponent<RectTransform>();
        // The anchors span the slider's full height at its left edge, so the size delta gives only
        // the width, 30, and adds no height.
        handleRect->SetAnchors({0, 0}, {0, 1});
        handleRect->SetSizeDelta({30, 0});
        handle->AddComponent<Image>();
        slider->SetFillImage(fillImage);
        slider->SetHandleRect(handleRect);
        slider->SetValue(0.25f * static_cast<float>(i));
    }
}

/// Publishes the pointer feed at the start of each frame, as the window's input devices do.
class PointerDevice final : public engine::EngineSystem {
public:
    explicit PointerDevice(engine::PointerInput& input) : m_Input(input) {}
    engine::SystemPhase Phase() const override { return engine::SystemPhase::Devices; }
    void BeginFrame() override { m_Input.BeginFrame(); }

private:
    // Not owned: the PointerInput has to outlive this device.
    engine::PointerInput& m_Input;
};

void ui_overlay_build_us(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    engine::Engine engine;
    engine::UiSystem ui(engine);
    engine.Scenes().Register("Bench", BuildPanel);
    engine.Scenes().LoadScene("Bench");
    engine::OverlayList list;
    // The same list is passed to the warm-up and the measured calls, so storage it has already
    // grown can be reused.
    for (int i = 0; i < 3; ++i) ui.BuildOverlay(list, {1280, 720});  // atlas filled, layouts cached
    for (auto _ : state) {
        ui.BuildOverlay(list, {1280, 720});
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    state.counters["figure"] = MicrosecondsPerIteration(state);
    state.SetLabel("us");
    engine::Log::SetEnabled(true);
}
BENCHMARK(ui_overlay_build_us)->MinTime(0.5);

/// A whole frame with the panel drawn and a finger dragging one slider back and forth.
void ui_frame_steady_allocs(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    engine::Engine engine;
    // Declared before the device and the UI system, which both refer to it, so it is destroyed
    // after them.
    engine::PointerInput pointers;
    PointerDevice device(pointers);
    engine.AddSystem(&device);
    engine::UiSystem::Options options;
    options.screenSize = {1280, 720};
    options.pointers = &pointers;
    engine::UiSystem ui(engine, options);
    engine.Scenes().Register("Bench", BuildPanel);
    engine.Scenes().LoadScene("Bench");
    // The first slider sits at canvas y 240 (window y 560), window x 373 to 907.
    pointers.Push({engine::PointerEvent::Kind::Down, 0, {400, 560}});
    // The window is 2/3 of the canvas units: the slider's 800 units become about 533 pixels around
    // x 640.
    float x = 400.0f;
    const auto frame = [&] {
        // Moves right by 7 and jumps back to 400 once past 880, so x runs 400, 407 up to 883,
        // inside the slider. That is a cycle of 70 positions, which the 120 warm-up frames cover
        // in full.
        x = x > 880.0f ? 400.0f : x + 7.0f;
        pointers.Push({engine::PointerEvent::Kind::Move, 0, {x, 560}});
        engine.Tick(1.0 / 60.0);
    };
    for (int i = 0; i < 120; ++i) frame();  // every drag position seen once
    const auto* slider = engine.Scenes().FindObjectOfType<engine::Slider>();
    // Guards the figure: if the press landed elsewhere, the frames would be counted without any
    // drag.
    if (!slider || !slider->IsDragging()) state.SkipWithError("the finger does not hold the slider");
    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        // Counting around each frame, the event push included, keeps the benchmark loop's own work
        // out of the sum.
        const std::uint64_t before = AllocationCount();
        frame();
        allocations += AllocationCount() - before;
        ++frames;
    }
    ReportFigure(state, static_cast<double>(allocations) / static_cast<double>(frames), "allocations/frame");
    // The engine was declared first and outlives the device, so the device must be taken out
    // before it is destroyed.
    engine.RemoveSystem(&device);
    engine::Log::SetEnabled(true);
}
BENCHMARK(ui_frame_steady_allocs)->Iterations(600)->Repetitions(1);

}  // namespace
