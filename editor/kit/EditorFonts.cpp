/*
 * Wraps the font data compiled into BinaryData as JUCE typefaces and hands out fonts of a
 * requested height. Each face function creates its typeface on its first call, keeps it in a
 * static and passes it to fontWithHeight, so later calls only build a Font around the typeface
 * already held.
 */
#include "editor/kit/EditorFonts.h"

#include "BinaryData.h"

namespace
{
juce::Typeface::Ptr typefaceFromMemory (const char* data, int size)
{
    // BinaryData declares its sizes as int, while JUCE takes the byte count as size_t.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

juce::Font fontWithHeight (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}

// Function-local statics: initialised once, thread-safely, and kept until exit.
juce::Font displayFont (float height)
{
    static const auto typeface = typefaceFromMemory (BinaryData::AntonRegular_ttf, BinaryData::AntonRegular_ttfSize);
    return fontWithHeight (typeface, height);
}

juce::Font monoFont (float height)
{
    static const auto typeface = typefaceFromMemory (BinaryData::SpaceMonoRegular_ttf, BinaryData::SpaceMonoRegular_ttfSize);
    return fontWithHeight (typeface, height);
}

juce::Font monoBoldFont (float height)
{
    static const auto typeface = typefaceFromMemory (BinaryData::SpaceMonoBold_ttf, BinaryData::SpaceMonoBold_ttfSize);
    return fontWithHeight (typeface, height);
}

juce::Font condensedItalicFont (float height)
{
    static const auto typeface = typefaceFromMemory (BinaryData::BarlowCondensedItalic_ttf, BinaryData::BarlowCondensedItalic_ttfSize);
    return fontWithHeight (typeface, height);
}
