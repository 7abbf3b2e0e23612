/*
 * Lays out one line of display-font text, turns it into a path, stretches and positions it, then
 * warps the placed outline.
 */
#include "editor/panel/TitleArt.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/SketchPaths.h"

juce::Path makeTitlePath()
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (displayFont (40.0f).withExtraKerningFactor (0.03f), "STABWRIGHT", 0.0f, 0.0f);

    juce::Path path;
    glyphs.createPath (path);
    path.applyTransform (juce::AffineTransform::scale (1.14f, 1.0f).translated (20.0f, 48.0f));
    return warpPath (path, 9, 2.2f, 1.6f);
}
