#include "CountingAllocator.h"

#include "tests/engine/ProcessorTestSupport.h"
#include "tests/engine/RenderFixtures.h"

#include "tests/engine/SyntheticVocal.h"

#include "engine/processor/AnalysisJob.h"
#include "engine/processor/ParamIDs.h"

#include <thread>

#include <gtest/gtest.h>

// Memory running out in the middle of a re-render, on a worker or on the message
// thread, must leave the host running and every result as it was.
TEST (RenderFailure, KeepsTheOldResultsAndSaysSo)
{
    constexpr double rate = 44100.0;
    for (const int workers : { 0, 3 })
    {
        VarnelProcessor processor (workers);
        processor.stopTimer();
        installVocal (processor, makeSyntheticVocal (4, rate), rate);
        setParameter (processor, ParamIDs::pitchMode, 1.0f); // varispeed keeps the test quick
        processor.rebuildAll();
        processor.timerCallback(); // settles the tempo watch

        std::vector<SharedBuffer> pads;
        for (const auto& pad : processor.pads)
            pads.push_back (pad.buffer);
        const auto loop = processor.loop.buffer, gate = processor.gate.buffer;
        ASSERT_NE (loop, nullptr);
        ASSERT_NE (gate, nullptr);

        setPlainValue (processor, ParamIDs::pitch, 7.0f);
        {
            // A rendered chop needs tens of kilobytes; the processor's own bookkeeping does not.
            const CountingAllocator::LargeAllocationsFail outOfMemory (16384);
            processor.timerCallback();
        }

        for (size_t i = 0; i < pads.size(); ++i)
            EXPECT_EQ (processor.pads[i].buffer, pads[i]) << workers << " workers, pad " << i;
        EXPECT_EQ (processor.loop.buffer, loop) << workers;
        EXPECT_EQ (processor.gate.buffer, gate) << workers;
        EXPECT_EQ (processor.publishedBank->chops[0], pads[0]) << workers;
        EXPECT_TRUE (processor.errorText.startsWith ("could not render the ")) << processor.errorText;

        // The next change renders again and takes the failure off the screen.
        setPlainValue (processor, ParamIDs::pitch, 3.0f);
        processor.timerCallback();
        EXPECT_NE (processor.pads[0].buffer, pads[0]) << workers;
        EXPECT_NE (processor.gate.buffer, gate) << workers;
        EXPECT_TRUE (processor.errorText.isEmpty()) << processor.errorText;
    }
}

TEST (RenderFailure, AnAnalysisThatRunsOutOfMemorySaysSoAndChopsNothing)
{
    VarnelProcessor processor (2);
    processor.stopTimer();
    std::vector<double> notes (60, 62.0);
    processor.vocal = std::make_shared<const juce::AudioBuffer<float>> (
        renderSyllables (syllableTrain (notes, 0.23, 0.15), 44100.0, 24.0));
    processor.vocalName = "take";
    {
        // The features of 24 s take lists of 16 KB and more.
        const CountingAllocator::LargeAllocationsFail outOfMemory (16384);
        processor.startAnalysis();
        while (! processor.analysisJob->finished.load())
            std::this_thread::yield();
    }

    processor.timerCallback();
    EXPECT_EQ (processor.analysisJob, nullptr);
    EXPECT_TRUE (processor.analysis.chops.empty());
    EXPECT_FALSE (processor.pads[0].loaded);
    EXPECT_TRUE (processor.errorText.startsWith ("could not analyse take: ")) << processor.errorText;
}
