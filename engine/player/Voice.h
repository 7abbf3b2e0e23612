#pragma once

#include "engine/common/EngineRecords.h"

// One playing buffer on the audio thread. Copied by value; a copy shares the buffer.
struct Voice
{
    SharedBuffer buffer;
    int position = 0;       // output samples since the start (preview: since the last wrap)
    float velocity = 0.0f;
    float gain = 1.0f;
    float targetGain = 1.0f;
    float gainStep = 0.0f;
    bool active = false;

    // Ramps the gain to 0 over the given number of output samples.
    void startFadeOut (int samples);

    // Adds output samples [from, to) into the two channels, reading the buffer at
    // position × ratio with linear interpolation. A wrapping voice restarts at the
    // buffer's beginning; any other voice ends at the buffer's last sample. Either
    // ends when a fade-out completes, and an ended voice lets go of its buffer.
    void mixInto (float* const* output, int from, int to, double ratio, bool wraps);
};

// One pad start queued by the editor for the audio thread.
struct PadTrigger
{
    int pad = 0;
    float velocity = 0.0f;
};
