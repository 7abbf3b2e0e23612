#include "editor/panel/KnobText.h"

juce::String knobText (double value, const KnobFormat& format)
{
    const auto shown = value * format.scale;

    // juce::String (x, 0) prints every digit of x, so whole numbers are rounded here.
    const auto number = format.decimals > 0 ? juce::String (shown, format.decimals) : juce::String (juce::roundToInt (shown));
    return number + format.suffix;
}

double knobValueFromText (const juce::String& text, const KnobFormat& format)
{
    return text.retainCharacters ("0123456789.-").getDoubleValue() / format.scale;
}
