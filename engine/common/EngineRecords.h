#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>
#include <memory>
#include <vector>

// Rendered audio is shared between threads only as pointers to immutable buffers.
using SharedBuffer = std::shared_ptr<const juce::AudioBuffer<float>>;

// One candidate or chosen chop of the vocal analysis.
struct ChopInfo
{
    int32_t start = 0;          // first sample in the vocal
    int32_t end = 0;            // one past the last sample
    float onsetStrength = 0.0f; // novelty of the onset frame, 0 to 1
    float rms = 0.0f;
    float pitchClarity = 0.0f;  // 0 to 1
    float centroidHz = 0.0f;
    float pitchHz = 0.0f;       // 0 when unpitched
    float midiNote = -1.0f;     // fractional; -1 when unpitched
    float score = 0.0f;
};

struct AnalysisResult
{
    std::vector<ChopInfo> chops;      // chosen chops; element i goes to pad i
    std::vector<ChopInfo> candidates; // every measured segment, in time order
    int keyRoot = -1;                 // 0 = C ... 11 = B; -1 = no key
    bool keyIsMinor = true;
    int onsetCount = 0;
    float peak = 0.0f;
    bool cancelled = false;
};

// One of the 16 pads as the editor reads it.
struct Pad
{
    SharedBuffer buffer;
    std::vector<float> overview; // 48-point peak overview
    ChopInfo chop;
    float shownNote = -1.0f;     // note after the scale snap; -1 when none
    bool loaded = false;
};

// The rendered loop or gate as the editor reads it.
struct RenderResult
{
    SharedBuffer buffer;
    std::vector<float> overview; // 400-point peak overview
    juce::String name;           // pattern or gate-source name
};
