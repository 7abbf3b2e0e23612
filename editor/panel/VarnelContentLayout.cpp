#include "editor/panel/VarnelContent.h"

#include <algorithm>

namespace
{
// The part of a section panel below its title row.
juce::Rectangle<int> panelInner (juce::Rectangle<int> panel)
{
    return { panel.getX() + 12, panel.getY() + 34, std::max (0, panel.getWidth() - 24), std::max (0, panel.getHeight() - 46) };
}

// The frame the LOOP and GATE panels share: a control row that starts with the
// panel's choice box and PLAY button, and below it the knob column on the right
// with the rest of the panel to its left.
struct RenderPanelArea
{
    juce::Rectangle<int> controls; // the control row right of the PLAY button
    juce::Rectangle<int> knobs;
    juce::Rectangle<int> rest;
};

RenderPanelArea layOutRenderPanel (juce::Rectangle<int> panel, juce::Component& box, juce::Component& playButton, int playWidth)
{
    auto inner = panelInner (panel);
    auto controls = inner.removeFromTop (26);
    box.setBounds (controls.removeFromLeft (128));
    controls.removeFromLeft (8);
    playButton.setBounds (controls.removeFromLeft (playWidth));
    controls.removeFromLeft (8);

    inner.removeFromTop (8);
    auto knobs = inner.removeFromRight (150);
    inner.removeFromRight (8);
    return { controls, knobs, inner };
}
} // namespace

void VarnelContent::resized()
{
    // A knob column: its caption on top, the knob below.
    const auto placeKnob = [this] (Knob k, juce::Rectangle<int> column)
    {
        knobLabel (k).setBounds (column.removeFromTop (12));
        knob (k).setBounds (column);
    };

    auto area = getLocalBounds().reduced (16);
    headerArea = area.removeFromTop (40);
    area.removeFromTop (8);
    vocalStrip.setBounds (area.removeFromTop (86));
    area.removeFromTop (22); // the pads caption
    auto row = area.removeFromTop (236);
    padsArea = row.removeFromLeft (392);

    // Pads 0 to 3 form the top row, left to right; the cells touch.
    const auto cellWidth = padsArea.getWidth() / 4;
    const auto cellHeight = padsArea.getHeight() / 4;
    for (int i = 0; i < pads.size(); ++i)
        pads[i]->setBounds (padsArea.getX() + cellWidth * (i % 4), padsArea.getY() + cellHeight * (i / 4), cellWidth, cellHeight);

    row.removeFromLeft (16);
    chopPanel = row;

    // CHOP: seven knobs over the key, scale and pitch-mode boxes and REVERSE, then ALL CHOPS.
    {
        auto inner = panelInner (chopPanel);
        auto knobRow = inner.removeFromTop (92);
        const auto columnWidth = knobRow.getWidth() / 7;
        for (auto k : { Knob::pitch, Knob::length, Knob::tight, Knob::hpf, Knob::drive, Knob::room, Knob::master })
            placeKnob (k, knobRow.removeFromLeft (columnWidth));

        inner.removeFromTop (10);
        const auto controlRow = inner.removeFromTop (24);
        auto controls = controlRow;
        keyBox.setBounds (controls.removeFromLeft (92));
        controls.removeFromLeft (8);
        scaleBox.setBounds (controls.removeFromLeft (128));
        controls.removeFromLeft (8);
        pitchModeBox.setBounds (controls.removeFromLeft (108));
        controls.removeFromLeft (12);
        reverseToggle.setBounds (controls.removeFromLeft (92));

        const auto chipY = controlRow.getBottom() + std::min (12, inner.getHeight()) + 4;
        allChopsChip.setBounds (inner.getX(), chipY, std::min (inner.getWidth(), 150), 26);
    }

    area.removeFromTop (16);
    auto bottom = area;
    loopPanel = bottom.removeFromLeft (bottom.getWidth() / 2 - 8);
    bottom.removeFromLeft (16);
    gatePanel = bottom;

    // LOOP: pattern box, PLAY and two chips over the strip; BPM and PUMP on the right.
    {
        auto loop = layOutRenderPanel (loopPanel, patternBox, loopPlayButton, 52);
        auto bpmColumn = loop.knobs.removeFromLeft (75);
        syncToggle.setBounds (bpmColumn.removeFromBottom (18));
        placeKnob (Knob::bpm, bpmColumn);
        placeKnob (Knob::pump, loop.knobs.withTrimmedBottom (18)); // as tall as the BPM knob

        loopWavChip.setBounds (loop.controls.removeFromLeft (92));
        loop.controls.removeFromLeft (6);
        patternMidiChip.setBounds (loop.controls.removeFromLeft (132));
        loopStrip.setBounds (loop.rest);
    }

    // GATE: source box, PLAY and chip over the strip, the grid and the presets; four knobs on the right.
    {
        auto gate = layOutRenderPanel (gatePanel, gateSrcBox, gatePlayButton, 64);
        gateWavChip.setBounds (gate.controls.removeFromLeft (104));

        const auto placeKnobPair = [&placeKnob] (juce::Rectangle<int> column, Knob upper, Knob lower)
        {
            placeKnob (upper, column.removeFromTop (column.getHeight() / 2));
            placeKnob (lower, column);
        };
        placeKnobPair (gate.knobs.removeFromLeft (75), Knob::gateAtk, Knob::gateDepth);
        placeKnobPair (gate.knobs, Knob::gateRel, Knob::bright);

        auto presets = gate.rest.removeFromBottom (22);
        const auto presetWidth = presets.getWidth() / 5;
        for (auto& button : presetButtons)
            button.setBounds (presets.removeFromLeft (presetWidth).reduced (2, 0));

        gate.rest.removeFromBottom (6);
        gateGrid.setBounds (gate.rest.removeFromBottom (30));
        gate.rest.removeFromBottom (8);
        gateStrip.setBounds (gate.rest);
    }
}
