#pragma once

#include "engine/processor/VarnelProcessor.h"

// The background analysis of one vocal. It keeps its own reference to the vocal and
// hands its result over through two flags that the processor's timer polls: `done`
// is stored before `finished`, and `result` is read only once `finished` is seen.
struct VarnelProcessor::AnalysisJob : public juce::Thread
{
    AnalysisJob (SharedBuffer vocalToAnalyse, double sampleRate, WorkerPool& pool);
    ~AnalysisJob() override;

    void run() override;

    SharedBuffer vocal;
    double vocalRate;
    WorkerPool& workers; // the processor's, which outlives the job
    AnalysisResult result;
    juce::String failure;                 // why the analysis threw; read once `finished` is seen
    std::atomic<bool> done { false };     // result is complete and not cancelled
    std::atomic<bool> finished { false }; // run has returned, or the thread never started
};
