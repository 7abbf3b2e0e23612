#pragma once

#include "engine/analysis/AnalysisSettings.h"
#include "engine/common/WorkerPool.h"

#include <vector>

// Short-time features of one recording. Frame j covers samples hop * j to
// hop * j + frameSize - 1.
struct SpectralFeatures
{
    int hop = 256;
    int frameSize = 1024;
    std::vector<float> flux;     // positive log-magnitude change from the previous frame, from 150 Hz up
    std::vector<float> rms;      // frame RMS, compensated for the window
    std::vector<float> centroid; // spectral centroid in Hz, from 150 Hz up

    int numFrames() const { return (int) rms.size(); }
};

// `cancel` is polled on the calling thread before every 256th frame; once it returns
// true the lists come back empty. The frames are worked out on the pool's threads, or
// on the calling thread without a pool.
SpectralFeatures computeSpectralFeatures (const float* x, int n, double sampleRate, const CancelCallback& cancel,
                                          WorkerPool* workers = nullptr);
