#pragma once

// Scales of the key snap, in the order of the "scale" choice list.
enum ScaleType
{
    minorPentatonic = 0,
    majorPentatonic = 1,
    naturalMinor = 2,
    major = 3,
    chromatic = 4
};

// Settings of one run of the chop render chain.
struct RenderSettings
{
    float pitchSemitones = 5.0f;
    float lengthMs = 220.0f;
    float tight = 0.5f;
    float highPassHz = 250.0f;
    float drive = 0.3f;
    float room = 0.15f;
    float attackMs = 2.0f;
    float releaseMs = 8.0f;
    int keyRoot = -1;  // 0 to 11 for C to B; -1 = no snap
    int scale = 0;     // ScaleType
    bool reverse = false;
    bool keepLength = true; // KEEP TIME, else VARISPEED
};
