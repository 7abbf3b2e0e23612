/*
 * Turns mouse positions into step edits and draws the result. The grid holds no copy of the steps:
 * edits go to the processor and paint reads them back from it. mouseDown picks the value for the
 * whole gesture, and mouseDrag depends on it and on lastStep.
 */
#include "editor/widgets/GateGrid.h"

#include "editor/kit/Palette.h"
#include "engine/processor/VarnelProcessor.h"

namespace
{
// The five hits of the bar.
bool isAccentStep (int step)
{
    return step == 0 || step == 4 || step == 8 || step == 11 || step == 14;
}
} // namespace

int gateStepAt (int x, int width)
{
    const int w = width < 2 ? 1 : width;
    // At width 320 a step spans 20 px: x = 45 gives 720 / 320 = 2, and x = 320 gives 16, limited
    // to 15.
    return juce::jlimit (0, 15, (x * 16) / w);
}

GateGrid::GateGrid (VarnelProcessor& p)
    : processor (p)
{
}

void GateGrid::setStep (int step, bool on)
{
    // The processor takes all 16 steps at once, so one is changed in a copy of the current set.
    auto steps = processor.gateSteps.toArray();
    steps[(size_t) step] = on;
    processor.setGateSteps (steps);
    repaint();
}

void GateGrid::mouseDown (const juce::MouseEvent& e)
{
    lastStep = gateStepAt (e.x, getWidth());
    paintValue = ! processor.gateSteps[(size_t) lastStep];
    setStep (lastStep, paintValue);
}

void GateGrid::mouseDrag (const juce::MouseEvent& e)
{
    const int step = gateStepAt (e.x, getWidth());
    if (step == lastStep)
        return;

    // Written even when the step already holds the value: one call per step entered.
    lastStep = step;
    setStep (step, paintValue);
}

void GateGrid::paint (juce::Graphics& g)
{
    const auto steps = processor.gateSteps.toArray();
    const auto bounds = getLocalBounds().toFloat();
    const auto cellWidth = bounds.getWidth() * 0.0625f;

    for (int i = 0; i < 16; ++i)
    {
        const bool on = steps[(size_t) i];
        const bool accent = isAccentStep (i);
        // Taking 1.5 px off each side leaves 3 px between neighbouring cells.
        const juce::Rectangle<float> cell (bounds.getX() + (float) i * cellWidth + 1.5f, bounds.getY() + 1.5f,
                                           std::max (cellWidth - 3.0f, 0.0f), std::max (bounds.getHeight() - 3.0f, 0.0f));

        g.setColour (on ? Palette::orange : accent ? Palette::raised : Palette::well);
        g.fillRect (cell);

        g.setColour (on ? Palette::orangeDark : Palette::cream.withAlpha (i % 4 == 0 ? 0.25f : 0.1f));
        g.drawRect (cell, 1.0f);

        if (accent && ! on)
        {
            g.setColour (Palette::orange.withAlpha (0.45f));
            g.fillEllipse (cell.getCentreX() - 2.0f, cell.getCentreY() - 2.0f, 4.0f, 4.0f);
        }
    }
}
