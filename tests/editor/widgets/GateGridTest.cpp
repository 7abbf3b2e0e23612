/*
 * Checks a row of sixteen gate steps at three levels: the mapping from x to step, the painting of
 * steps with the mouse, and the colours drawn. Gestures go into the grid and the results are read
 * from the processor, as the step mask, the saved state property and the flag that asks for a new
 * gate render. Masks hold step 0 in the lowest bit, so the binary literals read from right to
 * left.
 */
#include "editor/widgets/GateGrid.h"

#include "editor/kit/Palette.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/editor/MouseGesture.h"
#include "tests/editor/PixelProbes.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
std::array<bool, 16> stepsFromMask (int mask)
{
    std::array<bool, 16> steps {};
    for (size_t i = 0; i < 16; ++i)
        steps[i] = ((mask >> i) & 1) != 0;
    return steps;
}

// The 274 x 30 grid of the editor's layout: cells 17.125 px wide.
struct GateGridTest : ::testing::Test
{
    // 274 / 16 gives the 17.125 px cell width that the positions in these tests are built on.
    GateGridTest() { grid.setBounds (0, 0, 274, 30); }

    void setMask (int mask) { processor.setGateSteps (stepsFromMask (mask)); }

    // The x of the middle of step i.
    static float middleOf (int step) { return 17.125f * (float) step + 8.5f; }

    // Declared before the grid, which is constructed from it, and therefore destroyed after it.
    VarnelProcessor processor;
    GateGrid grid { processor };
};
} // namespace

// The step is x * 16 / width, cut to a whole number and then limited to 0 to 15. For x = -20 that
// is -320 / 274, cut to -1 and raised to 0.
TEST (GateStepAt, TruncatesTheScaledPositionAndKeepsToTheGrid)
{
    struct Case { int x, width, step; };
    const Case cases[] {
        { 17, 274, 0 },  { 18, 274, 1 }, // 288 / 274 is 1
        { 137, 274, 8 }, { 273, 274, 15 },
        { 300, 274, 15 }, { -10, 274, 0 }, { -20, 274, 0 }, // outside: the nearest end step
        { 0, 1, 0 },     { 1, 1, 15 },   { 1, 0, 15 },      // below 2 px the width counts as 1
    };

    for (const auto& c : cases)
        EXPECT_EQ (gateStepAt (c.x, c.width), c.step) << "x " << c.x << ", width " << c.width;
}

// The press decides the value and the drag spreads it. In the second case step 2 turns off, so 3,
// 4 and 5 are set to off as well and step 1 alone stays on. In the last, positions for steps 20
// and -3 land on 15 and 0, while 14 stays untouched.
TEST_F (GateGridTest, ClickTogglesAStepAndDraggingPaintsItsNewValue)
{
    struct Case { const char* what; int before; int pressed; std::vector<int> entered; int after; };
    const Case cases[] {
        { "off step paints on, over steps already on", 0b0000'0000'0000'0100, 1, { 2, 3 }, 0b0000'0000'0000'1110 },
        { "on step paints off, over steps already off", 0b0000'0000'0011'0110, 2, { 3, 4, 5 }, 0b0000'0000'0000'0010 },
        { "a click alone toggles one step", 0b1000'0000'0000'0000, 15, {}, 0 },
        { "past the ends the end steps, and a jump skips the steps between", 0, 13, { 20, -3 }, 0b1010'0000'0000'0001 },
    };

    for (const auto& c : cases)
    {
        setMask (c.before);
        MouseGesture gesture (grid, { middleOf (c.pressed), 15.0f });
        gesture.press();
        for (const int step : c.entered)
            gesture.dragTo ({ middleOf (step), 15.0f });

        EXPECT_EQ (processor.gateSteps.mask(), c.after) << c.what;
        EXPECT_EQ (processor.parameters.state.getProperty ("gateSteps"), juce::var (c.after)) << c.what;
    }
}

TEST_F (GateGridTest, DraggingToAndFroOverOneBoundaryWritesOncePerStepChange)
{
    setMask (0);
    // setMask has just raised the flag, so it is cleared before counting starts.
    processor.gateDirty = false;

    // Every setGateSteps marks the gate for re-rendering: count the calls per event.
    MouseGesture gesture (grid, { 10.0f, 15.0f });
    std::vector<int> calls;
    const auto count = [&] (auto&& event)
    {
        event();
        calls.push_back (processor.gateDirty.exchange (false) ? 1 : 0);
    };

    count ([&] { gesture.press(); });
    for (const float x : { 20.0f, 25.0f, 16.0f, 14.0f, 12.0f, 19.0f, 18.0f })
        count ([&] { gesture.dragTo ({ x, 15.0f }); });

    // The boundary lies at 17.125: 20 enters step 1, 25 stays there, 16 returns to step 0, 14 and
    // 12 stay, 19 enters step 1 again and 18 stays. Coming back to a step writes again even though
    // its value is already painted.
    EXPECT_EQ (calls, (std::vector<int> { 1, 1, 0, 1, 0, 0, 1, 0 }));
    EXPECT_EQ (processor.gateSteps.mask(), 0b11);
}

TEST_F (GateGridTest, OnStepsFillOrangeAndOnlyOffAccentsShowADot)
{
    // Steps 0 and 8 (accents) and 2 (plain) on; the other accents 4, 11, 14 off.
    setMask (0b0000'0001'0000'0101);
    const auto image = grid.createComponentSnapshot (grid.getLocalBounds());

    const auto dot = Palette::raised.overlaidWith (Palette::orange.withAlpha (0.45f));
    for (int step = 0; step < 16; ++step)
    {
        const bool on = step == 0 || step == 2 || step == 8;
        const bool accent = step == 0 || step == 4 || step == 8 || step == 11 || step == 14;
        const auto fill = on ? Palette::orange : accent ? Palette::raised : Palette::well;
        // Step 4 gives 68.5 + 8.5625, so column 77. Four pixels further right is past the dot but
        // still inside the cell, whose half width is about 8.5 px.
        const int centre = (int) (17.125f * (float) step + 8.5625f);

        EXPECT_TRUE (pixelIs (image, centre, 15, accent && ! on ? dot : fill)) << "centre of step " << step;
        EXPECT_TRUE (pixelIs (image, centre + 4, 15, fill)) << "beside the centre of step " << step;
    }
}
