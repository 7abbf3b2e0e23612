#pragma once

#include <juce_core/juce_core.h>

// How a knob's text box shows its value: the value times `scale`, with `decimals`
// decimal places, followed by `suffix` (" %" shows 0.5 as "50 %").
struct KnobFormat
{
    juce::String suffix;
    double scale = 1.0;
    int decimals = 0;
};

juce::String knobText (double value, const KnobFormat& format);

// The value typed into a knob's text box: only the digits, points and minus signs
// count ("75 %" on a scale of 100 is 0.75); a text without digits reads as 0.
double knobValueFromText (const juce::String& text, const KnobFormat& format);
