#pragma once

#include <juce_graphics/juce_graphics.h>

// A font of the given height drawn with exactly this typeface. JUCE 7 has no
// FontOptions; this is the one place that builds fonts on a typeface.
juce::Font fontWithHeight (const juce::Typeface::Ptr& typeface, float height);

// The four embedded faces. Each typeface is parsed once per process, on first use.
juce::Font displayFont (float height);         // Anton Regular
juce::Font monoFont (float height);            // Space Mono Regular
juce::Font monoBoldFont (float height);        // Space Mono Bold
juce::Font condensedItalicFont (float height); // Barlow Condensed Italic
