/*
 * Manages the lifetime of the background analysis job and answers queries about the loaded vocal
 * and pads.
 */
#include "engine/AnalysisJob.h"

VarnelProcessor::AnalysisJob::AnalysisJob (SharedBuffer vocalToAnalyse, double sampleRate)
    : juce::Thread ("Stabwright analysis"), vocal (std::move (vocalToAnalyse)), vocalRate (sampleRate)
{
}

VarnelProcessor::AnalysisJob::~AnalysisJob()
{
    // Waits up to 10 seconds for the thread to end, since a JUCE thread must not outlive its
    // object.
    stopThread (10000);
}

void VarnelProcessor::AnalysisJob::run()
{
    finished = true;
}

bool VarnelProcessor::loadVocal (const juce::File& file)
{
    errorText = "could not read " + file.getFileName() + ": try a wav, aiff, flac or mp3 of at least a second";
    sendChangeMessage();
    return false;
}

const juce::AudioBuffer<float>& VarnelProcessor::getVocalBuffer() const
{
    // One shared buffer of no samples lets callers hold a valid reference when no vocal is loaded.
    static const juce::AudioBuffer<float> empty (1, 0);
    return vocal != nullptr ? *vocal : empty;
}

int VarnelProcessor::loadedPadCount() const
{
    int count = 0;
    for (const auto& pad : pads)
        count += pad.loaded ? 1 : 0;
    return count;
}

void VarnelProcessor::stopAnalysis()
{
    if (analysisJob == nullptr)
        return;
    analysisJob->signalThreadShouldExit();
    // The member is already null while the job is being released.
    auto job = std::move (analysisJob);
    job.reset();
}

void VarnelProcessor::startAnalysis()
{
    stopAnalysis();
}
