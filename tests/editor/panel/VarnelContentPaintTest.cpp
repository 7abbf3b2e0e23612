#include "editor/panel/VarnelContent.h"

#include "editor/kit/Palette.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/editor/PixelProbes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// One painted content shared by every case: painting reads the processor but never changes it.
class ContentPaint : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        processor = new VarnelProcessor();
        content = new VarnelContent (*processor);
        image = new juce::Image (paintedImage (*content));
    }

    static void TearDownTestSuite()
    {
        delete image;
        delete content;
        delete processor;
    }

    // Text pixels: light grey or cream, unlike the pink, gold and purple artwork.
    static bool isTextInk (juce::Colour c) { return std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 100; }

    static bool hasTextInk (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isTextInk (image->getPixelAt (x, y)))
                    return true;
        return false;
    }

    // A pixel whose centre and four neighbours all pass `inside`, so no edge smoothing touches it.
    template <typename Inside>
    static std::optional<juce::Point<int>> solidPixel (juce::Rectangle<int> search, Inside inside)
    {
        for (int y = search.getY(); y < search.getBottom(); ++y)
            for (int x = search.getX(); x < search.getRight(); ++x)
            {
                bool solid = true;
                for (auto [dx, dy] : { std::pair { 0, 0 }, { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } })
                    solid = solid && inside (juce::Point<float> ((float) (x + dx) + 0.5f, (float) (y + dy) + 0.5f));
                if (solid)
                    return juce::Point<int> (x, y);
            }
        return std::nullopt;
    }

    static inline VarnelProcessor* processor = nullptr;
    static inline VarnelContent* content = nullptr;
    static inline juce::Image* image = nullptr;
};
} // namespace

TEST_F (ContentPaint, TitleIsPinkOverAGoldShadow)
{
    const auto& title = content->titlePath;
    const auto& shadow = content->titleShadow;
    const auto search = shadow.getBounds().getUnion (title.getBounds()).getSmallestIntegerContainer();

    // Where the two overlap the title is on top; beside the title the shadow shows.
    const auto overlap = solidPixel (search, [&] (auto p) { return title.contains (p) && shadow.contains (p); });
    const auto shadowOnly = solidPixel (search, [&] (auto p) { return shadow.contains (p) && ! title.contains (p, 2.0f); });
    ASSERT_TRUE (overlap.has_value() && shadowOnly.has_value());

    EXPECT_TRUE (pixelIs (*image, overlap->x, overlap->y, Palette::pink, 0));
    EXPECT_TRUE (pixelIs (*image, shadowOnly->x, shadowOnly->y, Palette::gold, 0));
}

TEST_F (ContentPaint, TaglineStartsEighteenPixelsRightOfTheTitle)
{
    const auto titleRight = juce::roundToInt (content->titlePath.getBounds().getRight());
    int firstInk = -1;
    for (int x = titleRight + 4; x < titleRight + 60 && firstInk < 0; ++x)
        if (hasTextInk ({ x, 16, 1, 40 }))
            firstInk = x;

    EXPECT_GE (firstInk, titleRight + 18);
    EXPECT_LE (firstInk, titleRight + 21);
}

TEST_F (ContentPaint, RuleAndCaptionsFillTheirRows)
{
    // The gold header rule, drawn at 0.7 alpha, wanders around y = 59, below the header row.
    const auto rule = Palette::windowBg.overlaidWith (Palette::gold.withAlpha (0.7f));
    bool ruleFound = false;
    for (int y = 56; y <= 62; ++y)
        ruleFound = ruleFound || sameRgb (image->getPixelAt (480, y), rule, 25);
    EXPECT_TRUE (ruleFound);

    EXPECT_TRUE (hasTextInk ({ 16, 156, 400, 14 })) << "pads caption";
    EXPECT_TRUE (hasTextInk ({ 700, 16, 244, 40 })) << "header text";
}

TEST_F (ContentPaint, SectionPanelsLieUnderTheControls)
{
    // Free spots inside each panel, away from every child and text.
    EXPECT_TRUE (pixelIs (*image, 900, 390, Palette::panel, 0)) << "CHOP";
    EXPECT_TRUE (pixelIs (*image, 420, 695, Palette::panel, 0)) << "LOOP";
    EXPECT_TRUE (pixelIs (*image, 880, 470, Palette::panel, 0)) << "GATE";
    EXPECT_FALSE (sameRgb (image->getPixelAt (480, 416), Palette::panel, 2)) << "between the panels";
}
