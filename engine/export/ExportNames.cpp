/*
 * Builds export names that fit the file name limit, counted in UTF-8 bytes, by shortening only the
 * vocal's name.
 */
#include "engine/export/ExportNames.h"

namespace
{
constexpr int maxNameBytes = 255;
constexpr int hexDigits = 4;

juce::String legal (const juce::String& text)
{
    return text.removeCharacters ("\"#@,;:<>*^|?\\/");
}

int bytesOf (const juce::String& text)
{
    return (int) text.getNumBytesAsUTF8();
}

// The longest start of the text that takes at most `budget` bytes.
juce::String startWithin (const juce::String& text, int budget)
{
    int used = 0, characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++characters)
    {
        used += (int) juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());
        // Leaving here skips the increment, so the character that overruns is not counted: a
        // budget of 4 keeps two of three two-byte characters.
        if (used > budget)
            break;
    }
    return text.substring (0, characters);
}
} // namespace

juce::String exportFileStem (const ExportName& name, const juce::String& timeStamp, const juce::String& extension)
{
    const auto detail = legal (name.detail);
    const auto tail = "_" + timeStamp + "_";
    // With " chop 03 C3" (11 bytes), a 17-byte tail and ".wav", the vocal gets 255 - 11 - 17 - 4 -
    // 4 = 219 bytes.
    const int budget = maxNameBytes - bytesOf (detail) - bytesOf (tail) - hexDigits - bytesOf (extension);
    const auto vocal = startWithin (legal (name.vocal).trimStart(), budget);
    return (vocal + detail).trim() + tail;
}
