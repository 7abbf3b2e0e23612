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

    ChopRenders renders (vocalLoaded ? vocal : nullptr, vocalRate, analysis.chops, settings);
    if (chopsPart)
        for (int i = 0; i < chopCount; ++i)
            renders.want (i, 0.0f);
    // With the pads rendered in this rebuild, every chop is expected to load.
    if (loopPart)
        wantLoopChops (renders, chopsPart ? (vocalLoaded ? chopCount : 0) : loadedPadCount());

    const auto gateWork = gatePart ? prepareGateRender (settings, bpm) : nullptr;
    RenderResult gateResult;

    // The gate is the longest single render: it is queued first and waited for last.
    WorkerPool::Group gateGroup (workers), chopGroup (workers);
    if (gateWork != nullptr)
        gateGroup.run ([&gateResult, &gateWork] { gateResult = gateWork(); });
    renders.renderWanted (chopGroup);

    if (chopsPart || loopPart)
    {
        const bool rendered = succeeded (chopsPart ? "chops" : "loop", [&] { chopGroup.wait(); });
        if (rendered && chopsPart)
        {
            applyChops (renders, settings);
            publishBank();
        }
        if (rendered && loopPart)
            succeeded ("loop", [&] {
                this->loop = renderLoop (renders, bpm);
                publishBank();
            });
    }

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
