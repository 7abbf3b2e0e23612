#include "engine/processor/VarnelProcessor.h"

#include "engine/processor/ChopRenders.h"

#include <algorithm>
#include <utility>

void VarnelProcessor::rebuild (bool chopsPart, bool loopPart, bool gatePart)
{
    const auto shownFailure = std::exchange (renderFailure, {});
    succeeded ("chops, the loop and the gate", [&] { rebuildParts (chopsPart, loopPart, gatePart); });

    // Renders that work again take an earlier render failure off the screen.
    if (renderFailure.isEmpty() && shownFailure.isNotEmpty() && errorText == shownFailure)
        errorText.clear();
}

void VarnelProcessor::rebuildParts (bool chopsPart, bool loopPart, bool gatePart)
{
    const auto settings = makeRenderSettings();
    const double bpm = effectiveBpm(); // one tempo for the loop and the gate: the host may move meanwhile
    const bool vocalLoaded = vocal != nullptr && vocal->getNumSamples() > 0;
    const int chopCount = (int) std::min (analysis.chops.size(), (size_t) 16);
    // With the pads rendered in this rebuild, every chop is expected to load.
    const int expectedLoaded = chopsPart ? (vocalLoaded ? chopCount : 0) : loadedPadCount();

    const auto gateWork = gatePart ? prepareGateRender (settings, bpm) : nullptr;
    RenderResult gateResult, loopResult;
    ChopRenders renders (vocalLoaded ? vocal : nullptr, vocalRate, analysis.chops, settings);

    // The gate, the longest single render, is queued first and waited for last; the
    // loop's chops come next, so the loop is mixed while the other pads still render.
    WorkerPool::Group gateGroup (workers), loopGroup (workers), padGroup (workers);
    if (gateWork != nullptr)
        gateGroup.run ([&gateResult, &gateWork] { gateResult = gateWork(); });
    if (loopPart)
        wantLoopChops (renders, expectedLoaded);
    renders.renderWanted (loopGroup);
    if (chopsPart)
        for (int i = 0; i < chopCount; ++i)
            renders.want (i, 0.0f);
    renders.renderWanted (padGroup);

    const bool loopRendered = loopPart && succeeded ("loop", [&] {
        loopGroup.waitHelping (padGroup);
        loopResult = renderLoop (renders, bpm, expectedLoaded);
    });
    const bool padsRendered = succeeded ("chops", [&] { padGroup.wait(); });

    if (chopsPart && padsRendered)
    {
        applyChops (renders, settings);
        publishBank();
    }
    if (loopRendered && padsRendered)
        succeeded ("loop", [&] {
            // A pad that rendered empty plays no part in the loop: mix it again without it.
            if (loadedPadCount() != expectedLoaded)
                loopResult = renderLoop (renders, bpm, loadedPadCount());
            this->loop = std::move (loopResult);
            publishBank();
        });

    if (gatePart)
        succeeded ("gate", [&] {
            gateGroup.wait();
            this->gate = std::move (gateResult);
            publishBank();
        });
}

bool VarnelProcessor::succeeded (const char* what, const std::function<void()>& step)
{
    try
    {
        step();
        return true;
    }
    catch (const std::exception& failure)
    {
        errorText = juce::String ("could not render the ") + what + ": " + failure.what();
    }
    catch (...)
    {
        errorText = juce::String ("could not render the ") + what;
    }
    renderFailure = errorText;
    return false;
}
