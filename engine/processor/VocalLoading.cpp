/*
 * Swaps in a new vocal and analyses it on a background thread. loadVocal stops the running job,
 * replaces the vocal, clears what was derived from the old one, publishes a bank and starts the
 * next job. A job reports through two flags: done means that result may be read, finished means
 * that the run is over, with or without a result.
 */
#include "engine/processor/AnalysisJob.h"

#include "engine/common/BufferHelpers.h"
#include "engine/analysis/VocalAnalysis.h"
#include "engine/analysis/VocalFileReader.h"

namespace
{
constexpr int overviewPoints = 600;
constexpr int stopTimeoutMs = 10000;

// Sets a flag when it goes out of scope, however the scope is left.
struct SetOnExit
{
    std::atomic<bool>& flag;
    ~SetOnExit() { flag.store (true); }
};
}

VarnelProcessor::AnalysisJob::AnalysisJob (SharedBuffer vocalToAnalyse, double sampleRate, WorkerPool& pool)
    : juce::Thread ("Stabwright analysis"), vocal (std::move (vocalToAnalyse)), vocalRate (sampleRate), workers (pool)
{
}

VarnelProcessor::AnalysisJob::~AnalysisJob()
{
    // Has to come before the members that run() uses are destroyed; waits up to 10 s for the
    // thread to end.
    stopThread (stopTimeoutMs);
}

void VarnelProcessor::AnalysisJob::run()
{
    // Even an analysis that throws must end as finished, or the processor would wait
    // for it for ever.
    const SetOnExit finishOnExit { finished };

    try
    {
        const AnalysisSettings settings { 16, 90.0f, 450.0f, 70.0f, -38.0f };
        auto analysed = analyseVocal (*vocal, vocalRate, settings, [this] { return threadShouldExit(); }, &workers);

        if (! analysed.cancelled && ! threadShouldExit())
        {
            // Moved in before done is set, so a thread that sees done finds a complete result.
            result = std::move (analysed);
            done.store (true);
        }
    }
    catch (const std::exception& error)
    {
        // Stored before finished turns true, because finishOnExit is destroyed after this handler
        // has run.
        failure = error.what();
    }
    catch (...)
    {
        failure = "unknown error";
    }
}

bool VarnelProcessor::loadVocal (const juce::File& file)
{
    // Read first, so that an unreadable file leaves the current vocal, its analysis and its
    // renders in place.
    auto read = readVocalFile (file);
    if (read.mono == nullptr)
    {
        errorText = "could not read " + file.getFileName() + ": try a wav, aiff, flac or mp3 of at least a second";
        sendChangeMessage();
        return false;
    }

    stopAnalysis();

    vocal = std::move (read.mono);
    vocalRate = read.sampleRate;
    vocalName = file.getFileNameWithoutExtension();
    errorText.clear();
    vocalOverview = makePeakOverview (*vocal, overviewPoints);
    setStateProperty ("vocalPath", file.getFullPathName());

    analysis = {};
    for (auto& pad : pads)
        pad = {};
    loop = {};
    gate = {};

    publishBank();
    previewMode.exchange (-1);
    startAnalysis();
    sendChangeMessage();
    return true;
}

const juce::AudioBuffer<float>& VarnelProcessor::getVocalBuffer() const
{
    // Static, so the returned reference outlives the call; one channel, no samples.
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
    auto job = std::move (analysisJob); // the pointer is cleared before the job is destroyed
    // Runs the job's destructor, which blocks the caller until the thread has ended or the timeout
    // passes.
    job.reset();
}

void VarnelProcessor::startAnalysis()
{
    stopAnalysis();
    if (vocal == nullptr)
        return;

    analysisJob = std::make_unique<AnalysisJob> (vocal, vocalRate, workers);
    // A thread that cannot start still ends as a finished, cancelled job.
    if (! analysisJob->startThread())
        analysisJob->finished.store (true);
}
