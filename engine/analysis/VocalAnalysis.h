#pragma once

#include "engine/analysis/AnalysisSettings.h"
#include "engine/common/EngineRecords.h"
#include "engine/common/WorkerPool.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Finds the onsets of channel 0 of a vocal, cuts and measures one candidate chop per
// usable onset, scores them, estimates the key and chooses the pad chops.
// `shouldCancel` is polled at fixed check points; once it returns true the result
// comes back with `cancelled` set and whatever it held at that point; it is polled
// only on the calling thread. The frames and the segments are worked out on the
// pool's threads, or on the calling thread without a pool.
AnalysisResult analyseVocal (const juce::AudioBuffer<float>& buffer, double sampleRate,
                             const AnalysisSettings& settings, const CancelCallback& shouldCancel,
                             WorkerPool* workers = nullptr);
