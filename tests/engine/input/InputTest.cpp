/*
 * Tests how Input turns presses, releases, axis values and deltas fed at any moment into a
 * snapshot that holds still for a frame. Each test but the last feeds names to an Input of its
 * own, calls BeginFrame to take the snapshot, then reads the getters. The replaced global operator
 * new counts into g_Allocations, which the steady-frame test reads before and after its loop. The
 * last test covers state shared by the whole program, the current Input, and needs it to be null
 * on entry.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
/// Counts heap allocations made by this test program, to hold the frame loop to its promise.
std::size_t g_Allocations = 0;
}  // namespace

// Replaces the allocator for the whole program. The default array form forwards here, so it is
// counted too. malloc(0) may return null, which would look like a failure, so a request for zero
// bytes asks for one.
void* operator new(std::size_t size) {
    ++g_Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both the plain and the sized delete
// have to hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine {
namespace {

// Longer than any small-string buffer, so building a std::string from it would allocate.
constexpr std::string_view kFire = "FireTheCameraFlashAtTheCheckpoint";
constexpr std::string_view kLook = "LookHorizontalFromMouseOrTouch";

TEST(Input, APressReadsAsDownForExactlyTheFrameAfterItWasFed) {
    enum class Feed { None, Press, Release };
    struct Frame {
        Feed fed;  // before this frame's BeginFrame
        bool held, down, up;
    };
    // One running sequence, not separate cases: each row starts from the state the row before it
    // left. The second Press gives no down edge because the first is still held.
    const Frame kFrames[] = {
        {Feed::None, false, false, false},
        {Feed::Press, true, true, false},
        {Feed::None, true, false, false},
        {Feed::Press, true, false, false},  // key repeat while held
        {Feed::None, true, false, false},
        {Feed::Release, false, false, true},
        {Feed::None, false, false, false},
        {Feed::Release, false, false, false},  // a stray release
        {Feed::Press, true, true, false},
    };
    Input input;
    input.PressButton(kFire);
    input.ReleaseButton(kFire);
    input.BeginFrame();  // start from a frame where the button is up
    int frameNumber = 0;
    for (const Frame& frame : kFrames) {
        SCOPED_TRACE(frameNumber++);
        if (frame.fed == Feed::Press) input.PressButton(kFire);
        if (frame.fed == Feed::Release) input.ReleaseButton(kFire);
        input.BeginFrame();
        EXPECT_EQ(input.GetButton(kFire), frame.held);
        EXPECT_EQ(input.GetButtonDown(kFire), frame.down);
        EXPECT_EQ(input.GetButtonUp(kFire), frame.up);
    }
}

// Edges are kept apart from the held state: a press and release before one snapshot read as down
// and up together, with the button not held.
TEST(Input, ATapBetweenTwoFramesIsNeverLost) {
    Input input;
    input.BeginFrame();
    input.PressButton("Zoom");
    input.ReleaseButton("Zoom");
    input.BeginFrame();
    EXPECT_TRUE(input.GetButtonDown("Zoom"));
    EXPECT_TRUE(input.GetButtonUp("Zoom"));
    EXPECT_FALSE(input.GetButton("Zoom"));
    input.BeginFrame();
    EXPECT_FALSE(input.GetButtonDown("Zoom"));
    EXPECT_FALSE(input.GetButtonUp("Zoom"));

    // Released and pressed again between frames: both edges show and the button is held.
    input.PressButton("Zoom");
    input.BeginFrame();
    input.ReleaseButton("Zoom");
    input.PressButton("Zoom");
    input.BeginFrame();
    EXPECT_TRUE(input.GetButtonDown("Zoom"));
    EXPECT_TRUE(input.GetButtonUp("Zoom"));
    EXPECT_TRUE(input.GetButton("Zoom"));
}

TEST(Input, WhatIsFedDuringAFrameShowsFromTheNextFrameOnly) {
    Input input;
    input.BeginFrame();
    input.PressButton("Pause");
    input.SetAxis("MoveForward", 1.0f);
    input.AddAxisDelta(kLook, 4.0f);
    EXPECT_FALSE(input.GetButton("Pause"));
    EXPECT_FALSE(input.GetButtonDown("Pause"));
    EXPECT_EQ(input.GetAxis("MoveForward"), 0.0f);
    EXPECT_EQ(input.GetAxis(kLook), 0.0f);
    input.BeginFrame();
    EXPECT_TRUE(input.GetButtonDown("Pause"));
    EXPECT_EQ(input.GetAxis("MoveForward"), 1.0f);
    EXPECT_EQ(input.GetAxis(kLook), 4.0f);
}

TEST(Input, DeltasAreSummedForOneFrameOnTopOfTheHeldValueThenCleared) {
    Input input;
    input.SetAxis(kLook, 0.5f);
    input.AddAxisDelta(kLook, 1.0f);
    input.AddAxisDelta(kLook, 2.0f);
    input.BeginFrame();
    EXPECT_EQ(input.GetAxis(kLook), 3.5f);
    input.BeginFrame();
    EXPECT_EQ(input.GetAxis(kLook), 0.5f);
    // The delta comes before the SetAxis here, and setting the held value must not wipe it: 0.0 -
    // 0.25 reads as -0.25.
    input.AddAxisDelta(kLook, -0.25f);
    input.SetAxis(kLook, 0.0f);
    input.BeginFrame();
    EXPECT_EQ(input.GetAxis(kLook), -0.25f);
    input.BeginFrame();
    EXPECT_EQ(input.GetAxis(kLook), 0.0f);
}

TEST(Input, NamesNeverFedReadAsNothingAndButtonsAndAxesHaveSeparateNames) {
    Input input;
    input.PressButton("Flash");
    input.SetAxis("Zoom", 0.7f);
    input.BeginFrame();
    EXPECT_FALSE(input.GetButton("Unknown"));
    EXPECT_FALSE(input.GetButtonDown("Unknown"));
    EXPECT_FALSE(input.GetButtonUp("Unknown"));
    EXPECT_EQ(input.GetAxis("Unknown"), 0.0f);
    EXPECT_EQ(input.GetAxis("Flash"), 0.0f);
    EXPECT_FALSE(input.GetButton("Zoom"));
    EXPECT_FALSE(input.GetButton(""));
}

TEST(Input, ASteadyFrameOfKnownNamesDoesNotAllocate) {
    Input input;
    input.PressButton(kFire);
    input.ReleaseButton(kFire);
    input.SetAxis(kLook, 0.0f);
    input.AddAxisDelta(kLook, 0.0f);
    // Warm-up: each name has been fed once before the count is taken, so storing a new name is not
    // charged to the loop.
    input.BeginFrame();

    const std::size_t before = g_Allocations;
    for (int frame = 0; frame < 10; ++frame) {
        input.PressButton(kFire);
        input.AddAxisDelta(kLook, 1.0f);
        input.SetAxis(kLook, 0.5f);
        input.BeginFrame();
        (void)input.GetButton(kFire);
        (void)input.GetButtonDown(kFire);
        (void)input.GetButtonUp(kFire);
        (void)input.GetAxis(kLook);
        (void)input.GetButton("NeverFedButLongEnoughToNeedTheHeap");
        // Released after the snapshot, so the next pass sees this release and its own press
        // together, and both edges are exercised.
        input.ReleaseButton(kFire);
    }
    EXPECT_EQ(g_Allocations, before);
}

TEST(Input, ADestroyedInputIsNoLongerCurrent) {
    EXPECT_EQ(Input::Current(), nullptr);
    {
        // Goes out of scope while still current; without clearing, Current() would return a
        // dangling pointer.
        Input input;
        Input::SetCurrent(&input);
        EXPECT_EQ(Input::Current(), &input);
    }
    EXPECT_EQ(Input::Current(), nullptr);
}

}  // namespace
}  // namespace engine
