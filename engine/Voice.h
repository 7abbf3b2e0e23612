#pragma once

#include "engine/EngineRecords.h"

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

    void startFadeOut (int samples);
};

// One pad start queued by the editor for the audio thread.
struct PadTrigger
{
    int pad = 0;
    float velocity = 0.0f;
};
