/*
 * Lays out the plug-in window around one content panel of fixed logical size. The constructor sets
 * the resize limits and aspect ratio before it applies the opening size, and later size changes
 * reach the panel through resized() as a new transform.
 */
#include "editor/VarnelEditor.h"

#include "editor/WindowSize.h"
#include "editor/kit/Palette.h"
#include "editor/panel/ContentSize.h"
#include "engine/processor/VarnelProcessor.h"

#include <optional>

namespace
{
// These are 0.8 and 2 times the 960 x 732 content. Since 0.8 x 732 = 585.6 is cut to 585, the
// smallest opening height, rounded to 586, stays within the limits.
constexpr int minWidth = 768, minHeight = 585;
constexpr int maxWidth = 1920, maxHeight = 1464;

std::optional<juce::Rectangle<int>> primaryUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}
} // namespace

VarnelEditor::VarnelEditor (VarnelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      content (owner)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);
    setSize (ContentSize::width, ContentSize::height);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio ((double) ContentSize::width / (double) ContentSize::height);

    const auto size = initialWindowSize (primaryUserArea());
    setSize (size.x, size.y);
}

VarnelEditor::~VarnelEditor()
{
    // Members are destroyed before the base class, so the base must drop its pointer to
    // lookAndFeel first.
    setLookAndFeel (nullptr);
}

void VarnelEditor::paint (juce::Graphics& g)
{
    // Shows only where the scaled content leaves the window uncovered.
    g.fillAll (Palette::windowBg);
}

void VarnelEditor::resized()
{
    // The scale follows the width alone; mouse positions reach the content in its own
    // logical pixels through the transform.
    const auto k = (float) getWidth() / (float) ContentSize::width;
    content.setTransform (juce::AffineTransform::scale (k));
    content.setBounds (0, 0, ContentSize::width, ContentSize::height);
}
