// Cost of the editor window on the message thread: opening it (construction and the
// first full paint at 1x) for the first window of the process, which builds the shared
// halo backdrop, and for every later window; a full repaint at 1x and at 2x; and the
// content timer's tick while a preview plays, alone and with the repaint of the two
// result strips it asks for. The processor shows a loaded vocal with 16 chops, a loop
// and a gate, so every widget draws its fullest state.

#include "bench/BenchTiming.h"
#include "editor/VarnelEditor.h"
#include "engine/processor/VarnelProcessor.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
struct Figures
{
    int rounds;
    double median, p10, p90, worst; // milliseconds
};

template <typename Work>
Figures measure (int rounds, Work&& work)
{
    const auto ms = sortedMilliseconds (rounds, [&work] (int) { work(); });
    const auto at = [&ms] (size_t percent) { return ms[(ms.size() - 1) * percent / 100]; };
    return { rounds, at (50), at (10), at (90), ms.back() };
}

void print (const char* name, const Figures& f)
{
    std::printf ("%-44s %6d %9.3f %9.3f %9.3f %9.3f\n", name, f.rounds, f.median, f.p10, f.p90, f.worst);
}

std::vector<float> wavyPeaks (int points)
{
    std::vector<float> peaks ((size_t) points);
    for (int i = 0; i < points; ++i)
        peaks[(size_t) i] = 0.5f + 0.45f * std::sin ((float) i * 0.37f);
    return peaks;
}

// What the editor reads after a vocal has been analysed and rendered; no audio runs.
void showLoadedVocal (VarnelProcessor& processor)
{
    constexpr int vocalSamples = 44100 * 8;
    auto rendered = std::make_shared<const juce::AudioBuffer<float>> (2, 4410);

    processor.vocal = std::make_shared<const juce::AudioBuffer<float>> (1, vocalSamples);
    processor.vocalName = "BENCH VOCAL";
    processor.vocalOverview = wavyPeaks (600);
    processor.analysis.onsetCount = 24;
    processor.analysis.keyRoot = 9;
    for (int i = 0; i < 16; ++i)
    {
        ChopInfo chop;
        chop.start = i * vocalSamples / 16;
        chop.end = chop.start + 9000;
        chop.midiNote = 57.0f + (float) i;
        processor.analysis.chops.push_back (chop);

        auto& pad = processor.pads[i];
        pad = { rendered, wavyPeaks (48), chop, chop.midiNote, true };
    }
    processor.loop = { rendered, wavyPeaks (400), "STUTTER x4" };
    processor.gate = { rendered, wavyPeaks (400), "VOCAL HOLD" };
}

// What the window's peer does for a repaint of `dirty`: paint the window clipped to it.
void paintInto (juce::Image& image, juce::Component& window, const juce::RectangleList<int>& dirty)
{
    juce::Graphics g (image);
    g.reduceClipRegion (dirty);
    window.paintEntireComponent (g, false);
}

void paintInto (juce::Image& image, juce::Component& window)
{
    paintInto (image, window, juce::RectangleList<int> (window.getLocalBounds()));
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    VarnelProcessor processor;
    showLoadedVocal (processor);
    juce::Image at1x (juce::Image::ARGB, 960, 732, true);
    juce::Image at2x (juce::Image::ARGB, 1920, 1464, true);

    std::printf ("editor on the message thread, software renderer; times in ms\n\n");
    std::printf ("%-44s %6s %9s %9s %9s %9s\n", "case", "rounds", "median", "p10", "p90", "worst");

    const auto open = [&]
    {
        VarnelEditor editor (processor);
        paintInto (at1x, editor);
    };
    print ("open the first window (builds the halo)", measure (1, open));
    print ("open another window", measure (30, open));

    VarnelEditor editor (processor);
    print ("full repaint at 1x (960 x 732)", measure (60, [&] { paintInto (at1x, editor); }));

    auto& content = editor.content;
    processor.setPreviewMode (0);
    juce::RectangleList<int> strips (content.loopStrip.getBounds());
    strips.add (content.gateStrip.getBounds());
    print ("timer tick while previewing", measure (300, [&] { content.timerCallback(); }));
    print ("timer tick + repaint of both strips at 1x", measure (300, [&] {
               content.timerCallback();
               paintInto (at1x, editor, strips);
           }));
    processor.setPreviewMode (-1);

    editor.setSize (1920, 1464);
    print ("full repaint at 2x (1920 x 1464)", measure (30, [&] { paintInto (at2x, editor); }));

    std::printf ("\ntargets: another window opens in under 50 ms; a full repaint at 1x takes under 16 ms\n");
    return 0;
}
