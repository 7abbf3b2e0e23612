/*
 * Builds a real editor on a real processor and checks its opening size, resize limits, content
 * scaling, hit testing and repeated teardown. The content keeps a fixed 960 by 732 logical layout,
 * and the window's width alone sets the transform that scales it. The layout tests therefore
 * resize the editor first, then read the transform, a hit or a rendered pixel.
 */
#include "editor/VarnelEditor.h"

#include "editor/WindowSize.h"
#include "editor/kit/Palette.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/editor/PixelProbes.h"

#include <gtest/gtest.h>

namespace
{
class EditorTest : public ::testing::Test
{
protected:
    // Declared before the editor, which is built on it, so it is also destroyed after the editor.
    VarnelProcessor processor;
    VarnelEditor editor { processor };
};
} // namespace

TEST_F (EditorTest, OpensToFitThePrimaryDisplayAndResizesWithinItsLimits)
{
    // Without a display (as in CI) the window opens at full size.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto expected = display != nullptr ? initialWindowSize (display->userArea) : juce::Point<int> (960, 732);
    EXPECT_EQ (editor.getBounds().getBottomRight(), expected);

    EXPECT_TRUE (editor.isResizable());
    ASSERT_NE (editor.resizableCorner, nullptr);
    EXPECT_TRUE (editor.resizableCorner->isVisible());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 768);
    EXPECT_EQ (constrainer->getMinimumHeight(), 585);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1464);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 960.0 / 732.0);
}

TEST_F (EditorTest, ScalesTheContentByTheWindowWidthAlone)
{
    struct Case
    {
        int width, height;
        float scale;
    };

    // The last two cases break the aspect ratio: 1200 x 600 gives 1200 / 960 = 1.25, although
    // fitting the height would give 600 / 732, about 0.82.
    for (const auto& c : { Case { 1920, 1464, 2.0f }, Case { 768, 585, 0.8f }, Case { 960, 800, 1.0f }, Case { 1200, 600, 1.25f } })
    {
        editor.setSize (c.width, c.height);
        const auto transform = editor.content.getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, c.scale) << c.width;
        EXPECT_FLOAT_EQ (transform.mat11, c.scale) << c.width;
        EXPECT_EQ (transform.mat01, 0.0f);
        EXPECT_EQ (transform.mat10, 0.0f);
        EXPECT_EQ (transform.mat02, 0.0f);
        EXPECT_EQ (transform.mat12, 0.0f);
        EXPECT_EQ (editor.content.getBounds(), juce::Rectangle<int> (0, 0, 960, 732)) << c.width;
    }
}

TEST_F (EditorTest, APressReachesTheContentInLogicalPixels)
{
    // At twice the logical width the scale is 2, so (200, 400) lands on (100, 200), inside pad 0;
    // unscaled it would miss the pad.
    editor.setSize (1920, 1464);
    editor.setVisible (true); // as in a window: hit tests skip hidden components

    // Pad 0 covers (16, 172) to (114, 231) in the content, the PITCH knob (436, 218) to (506, 298).
    EXPECT_EQ (editor.getComponentAt (200, 400), editor.content.pads[0]);
    EXPECT_EQ (editor.getComponentAt (2 * 470, 2 * 250), &editor.content.knob (Knob::pitch));
    EXPECT_EQ (editor.content.getLocalPoint (&editor, juce::Point<int> (200, 400)), juce::Point<int> (100, 200));
}

TEST_F (EditorTest, ExtraHeightShowsTheWindowColourBelowTheContent)
{
    editor.setSize (960, 800);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    // At scale 1 the content ends at row 731, so row 733 probes just below its edge; tolerance 0
    // demands the exact colour.
    EXPECT_TRUE (pixelIs (image, 480, 766, Palette::windowBg, 0));
    EXPECT_TRUE (pixelIs (image, 480, 733, Palette::windowBg, 0));
}

TEST (EditorLifetime, OpensAndClosesRepeatedlyOnOneProcessor)
{
    VarnelProcessor processor;
    for (int round = 0; round < 3; ++round)
    {
        // Each round destroys its editor before the next opens, so a listener left behind would be
        // called by a later synchronous message.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& content = dynamic_cast<VarnelEditor&> (*editor).content;
        editor->createComponentSnapshot (editor->getLocalBounds());
        content.timerCallback();
        processor.sendSynchronousChangeMessage();
    }

    // No window is listening any more.
    processor.sendSynchronousChangeMessage();
}
