#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "engine/common/EngineRecords.h"
#include "engine/common/WorkerPool.h"
#include "engine/export/Exports.h"
#include "engine/processor/GateStepMask.h"
#include "engine/loop/Patterns.h"
#include "engine/render/RenderSettings.h"
#include "engine/player/Voice.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The plug-in's processor: owns the parameters and saved state, the vocal and its
// analysis, every render, the snapshots handed to the audio thread, the player and
// the export caches. The editor holds a plain reference and reads the members
// marked (editor) on the message thread.
class ChopRenders;

class VarnelProcessor : public juce::AudioProcessor,
                        public juce::ChangeBroadcaster,
                        public juce::Timer,
                        public juce::AsyncUpdater,
                        public juce::AudioProcessorValueTreeState::Listener
{
public:
    // An immutable snapshot of everything the audio thread plays.
    struct Bank
    {
        std::array<SharedBuffer, 16> chops;
        SharedBuffer loop;
        SharedBuffer gate;
        double sampleRate = 44100.0;
    };

    struct AnalysisJob;

    // Renders and the analysis share one pool of `workerThreads` threads.
    explicit VarnelProcessor (int workerThreads = WorkerPool::defaultSize());
    ~VarnelProcessor() override;

    // Framework answers
    const juce::String getName() const override { return "Stabwright"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.5; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Tempo used by every tempo-dependent render and export.
    double effectiveBpm() const;
    void rebuildAll();

    // Vocal loading and analysis
    bool loadVocal (const juce::File& file);
    const juce::AudioBuffer<float>& getVocalBuffer() const;
    int loadedPadCount() const;
    void startAnalysis();
    void stopAnalysis();

    // Renders
    RenderSettings makeRenderSettings() const;
    void rebuildChops();
    juce::AudioBuffer<float> renderPadChop (int chopIndex, float semitones);
    void rebuildLoop();
    bool patternHasPitchMoves() const;
    void rebuildGate();
    void setGateSteps (std::array<bool, 16> steps);
    void applyGatePreset (int preset);

    // Editor to audio thread
    void previewChop (int pad, float velocity);
    void setPreviewMode (int mode);
    float previewPosition() const;

    // Exports (message thread); an empty file when nothing was written
    juce::File exportChopFile (int pad);
    juce::File exportLoopWav();
    juce::File exportGateWav();
    juce::File exportPatternMidi();
    juce::StringArray exportAllChops(); // full paths of the pads' files, in pad order
    // Tries up to 64 names whose hex digits come from `random` (seeded randomly by default).
    NewExportFile createExportFile (const juce::String& folder, const ExportName& name, const juce::String& extension,
                                    juce::Random random = {});
    ExportedFile writeWav (const juce::AudioBuffer<float>& buffer, const juce::String& folder, const ExportName& name);
    juce::File findCachedExport (const ExportCacheEntry& entry, const SharedBuffer& buffer) const;
    static juce::File exportRoot();

    // Writes a property of the saved state; guarded against a concurrent save or restore.
    void setStateProperty (const juce::Identifier& name, const juce::var& value);

    // Bank hand-over
    void publishBank();
    void keepAliveAdd (std::shared_ptr<const void> object);
    void releaseUnused();

    // Engine state; the editor reads the members marked (editor)
    juce::AudioProcessorValueTreeState parameters;          // (editor)
    SharedBuffer vocal;
    double vocalRate = 44100.0;
    juce::String vocalName;                                 // (editor)
    juce::String errorText;                                 // (editor)
    std::vector<float> vocalOverview;                       // (editor)
    WorkerPool workers;
    std::unique_ptr<AnalysisJob> analysisJob;               // (editor: exists, finished)
    AnalysisResult analysis;                                // (editor)
    Pad pads[16];                                           // (editor)
    RenderResult loop;                                      // (editor)
    RenderResult gate;                                      // (editor)
    std::vector<Pattern> patterns;
    GateStepMask gateSteps;                                 // (editor)
    ExportCacheEntry chopExports[16];
    ExportCacheEntry loopExport, gateExport;
    juce::String midiExportKey;
    juce::File midiExportFile;
    FileStamp midiExportStamp;
    std::atomic<bool> chopsDirty { false }, loopDirty { false }, gateDirty { false };
    juce::CriticalSection stateLock; // state copy and restore against property writes
    juce::CriticalSection pendingPathLock;
    juce::String pendingVocalPath;
    std::shared_ptr<const Bank> publishedBank;
    std::shared_ptr<const Bank> audioBank;
    juce::SpinLock bankLock;
    double lastBpm = 0.0;
    std::vector<std::shared_ptr<const void>> keepAlive;
    Voice voices[16], releaseVoices[16];
    Voice previewVoice, fadingPreviewVoice;
    int lastPreviewMode = -1;
    std::atomic<int> previewMode { -1 };                    // (editor)
    std::atomic<int> previewPos { 0 }, previewLen { 1 };
    juce::AbstractFifo padTriggerFifo { 64 };
    PadTrigger padTriggers[64];
    double deviceRate = 44100.0;
    int retriggerFadeSamples = 132, previewFadeSamples = 441;
    std::atomic<double> hostBpm { 0.0 };                    // (editor)
    std::atomic<float> masterGain { 1.0f };
    juce::SmoothedValue<float> masterSmoother;

private:
    float parameterValue (const juce::String& id) const;

    // Renders any of the chops, the loop and the gate side by side on the worker pool,
    // then hands each result over in that order with a Bank published after each. A
    // render that fails leaves its old result in place and shows why in errorText.
    void rebuild (bool chopsPart, bool loopPart, bool gatePart);
    void rebuildParts (bool chopsPart, bool loopPart, bool gatePart);
    void applyChops (ChopRenders& renders, const RenderSettings& settings);
    void wantLoopChops (ChopRenders& renders, int loadedChops) const;
    RenderResult renderLoop (ChopRenders& renders, double bpm, int loadedChops) const;
    const Pattern& selectedPattern() const;
    // The whole gate render as work that reads only what it captured; empty when there
    // is nothing to render.
    std::function<RenderResult()> prepareGateRender (const RenderSettings& settings, double bpm) const;
    // Runs one hand-over step; true when it did not throw, else the failure is reported.
    bool succeeded (const char* what, const std::function<void()>& step);
    juce::String renderFailure; // the errorText a failed render set, while it shows
    void startPadVoice (int pad, float velocity);
    void renderVoices (int from, int to);
    void renderPreview (Voice& voice, int from, int to, bool report);
    void switchPreview (int mode, const SharedBuffer& source);

    // Audio thread only: the block being processed, set for its duration.
    float* blockOutput[2] = { nullptr, nullptr };
    const Bank* blockBank = nullptr;
    double blockRatio = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnelProcessor)
};
