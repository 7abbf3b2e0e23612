#pragma once

#include <functional>

// The tuning of one vocal analysis.
struct AnalysisSettings
{
    int maxChops = 16;        // at most this many chops are chosen
    float minChopMs = 90.0f;  // shortest chop
    float maxChopMs = 450.0f; // longest chop
    float minGapMs = 70.0f;   // shortest distance between two onsets
    float gateDb = -38.0f;    // loudness gate relative to the peak; -100 or lower: off
};

// Returns true when the analysis must stop. An empty callback never cancels.
using CancelCallback = std::function<bool()>;
