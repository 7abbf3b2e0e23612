/*
 * Checks the editor's look-and-feel both as values, such as colours and fonts, and as pixels.
 * drawn gives a callback a clear image in which many tests call one draw method of lnf, while
 * snapshot paints a whole component. Text cannot be probed at a fixed pixel, so mostOf and the
 * helpers built on it search an area for the most telling one. Fading is measured as a ratio
 * between two states, because antialiased glyphs need not reach full opacity. UsingLookAndFeel
 * attaches lnf to a component for the length of a scope.
 */
#include "editor/kit/TamberLookAndFeel.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/Palette.h"
#include "tests/editor/PixelProbes.h"

#include <gtest/gtest.h>
#include <functional>

namespace
{
// juce::Image is a shared handle to its pixels, so the caller receives everything g drew, although
// g is destroyed only as the function returns.
juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Paints the component with its children, so the label inside a combo box is included, which a
// direct call to one draw method would leave out.
juce::Image snapshot (juce::Component& c)
{
    return drawn (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
}

// The pixel of an area that scores highest on `measure`.
juce::Colour mostOf (const juce::Image& image, juce::Rectangle<int> area, const std::function<float (juce::Colour)>& measure)
{
    // The search starts from the top-left pixel and replaces it only on a strictly higher score,
    // so ties go to the first pixel in row order.
    auto best = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (measure (image.getPixelAt (x, y)) > measure (best))
                best = image.getPixelAt (x, y);
    return best;
}

// On a clear background, text shows its own colour where it is most opaque.
juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area)
{
    return mostOf (image, area, [] (juce::Colour c) { return c.getFloatAlpha(); });
}

// Light text over an opaque fill shows its colour where the area is brightest.
juce::Colour brightestInk (const juce::Image& image, juce::Rectangle<int> area)
{
    return mostOf (image, area, [] (juce::Colour c) { return c.getBrightness(); });
}

// Controls read their colours through their own look-and-feel.
struct UsingLookAndFeel
{
    // Declare the guard after its component and it is destroyed first, so the component lets go of
    // the look-and-feel while both still exist. A juce::Component does not own a look-and-feel set
    // this way.
    UsingLookAndFeel (juce::Component& c, juce::LookAndFeel& lf) : component (c) { component.setLookAndFeel (&lf); }
    ~UsingLookAndFeel() { component.setLookAndFeel (nullptr); }
    juce::Component& component;
};

bool sameTypeface (const juce::Font& a, const juce::Font& b)
{
    // Addresses can be compared because the accessors return one typeface object per face; height
    // and kerning play no part.
    return a.getTypefacePtr().get() == b.getTypefacePtr().get();
}

// googletest builds a new fixture for each test, so changes to lnf do not carry over, and lnf
// outlives the components declared in a test body.
class LookAndFeelTest : public ::testing::Test
{
protected:
    TamberLookAndFeel lnf;
};
} // namespace

TEST_F (LookAndFeelTest, ColourTable)
{
    struct Case
    {
        const char* what;
        int id;
        juce::Colour colour;
    };
    // The value box outline and background are transparent at this level; the slider's text box
    // carries its own well and outline colours, which
    // SliderTextBoxIsRestyledAndHandsItsColoursToTheEditor checks on the label itself.
    const Case cases[] {
        { "label text", juce::Label::textColourId, Palette::cream },
        { "popup background", juce::PopupMenu::backgroundColourId, Palette::panel },
        { "popup text", juce::PopupMenu::textColourId, Palette::cream },
        { "popup header", juce::PopupMenu::headerTextColourId, Palette::gold },
        { "popup highlight", juce::PopupMenu::highlightedBackgroundColourId, Palette::pink.withAlpha (0.22f) },
        { "popup highlighted text", juce::PopupMenu::highlightedTextColourId, Palette::cream },
        { "knob fill", juce::Slider::rotarySliderFillColourId, Palette::orange },
        { "value box text", juce::Slider::textBoxTextColourId, Palette::cream },
        { "value box outline", juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { "value box background", juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { "button text", juce::TextButton::textColourOffId, Palette::cream },
        { "toggled button text", juce::TextButton::textColourOnId, Palette::well },
        { "toggle tick", juce::ToggleButton::tickColourId, Palette::pink },
        { "choice box text", juce::ComboBox::textColourId, Palette::cream },
        { "text editor background", juce::TextEditor::backgroundColourId, Palette::well },
        { "text editor text", juce::TextEditor::textColourId, Palette::cream },
        { "text editor highlight", juce::TextEditor::highlightColourId, Palette::gold.withAlpha (0.35f) },
        { "text editor highlighted text", juce::TextEditor::highlightedTextColourId, Palette::cream },
        { "text editor outline", juce::TextEditor::outlineColourId, Palette::outline },
        { "text editor focused outline", juce::TextEditor::focusedOutlineColourId, Palette::gold },
        { "caret", juce::CaretComponent::caretColourId, Palette::gold },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.id), c.colour) << c.what;

    // Everything else keeps the dark scheme of the base.
    juce::LookAndFeel_V4 base;
    // The casts are needed because these ids come from different enums, and a braced list in a
    // range-for must have one element type.
    for (const int id : { (int) juce::ComboBox::backgroundColourId, (int) juce::ComboBox::outlineColourId,
                          (int) juce::Slider::thumbColourId, (int) juce::TextButton::buttonColourId })
        EXPECT_EQ (lnf.findColour (id), base.findColour (id)) << "colour id " << id;
}

TEST_F (LookAndFeelTest, ButtonBackgroundFollowsToggleHoverPressAndEnablement)
{
    // Interior pixel, and a pixel of the top edge: the 1 px outline on the half-pixel
    // inset rectangle covers half of row 1, over the fill.
    struct Case { bool toggled, enabled, highlighted, down; juce::Colour fill, edge; };
    const auto brightPink = Palette::pink.brighter (0.08f);
    // Hover brightens a toggled button only while it is not pressed. An untoggled one is filled on
    // hover or press, but its edge turns gold on hover alone. Disabling scales fill and edge by
    // 0.4, so the gold edge goes from 0.8 to 0.32.
    const Case cases[] {
        { true,  true,  false, false, Palette::pink, Palette::pinkDark },
        { true,  true,  true,  false, brightPink, Palette::pinkDark },
        { true,  true,  true,  true,  Palette::pink, Palette::pinkDark },
        { true,  true,  false, true,  Palette::pink, Palette::pinkDark },
        { true,  false, false, false, Palette::pink.withAlpha (0.4f), Palette::pinkDark.withAlpha (0.4f) },
        { false, true,  false, false, juce::Colours::transparentBlack, Palette::textSoft.withAlpha (0.7f) },
        { false, true,  true,  false, Palette::raised, Palette::gold.withAlpha (0.8f) },
        { false, true,  false, true,  Palette::raised, Palette::textSoft.withAlpha (0.7f) },
        { false, false, true,  false, Palette::raised.withAlpha (0.4f), Palette::gold.withAlpha (0.32f) },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("PLAY");
        const UsingLookAndFeel using_ (button, lnf);
        button.setSize (60, 24);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        // Green is passed as the background colour and appears in no expected value, so a method
        // that used it would fail.
        const auto image = drawn (60, 24, [&] (juce::Graphics& g)
                                  { lnf.drawButtonBackground (g, button, juce::Colours::green, c.highlighted, c.down); });

        SCOPED_TRACE (testing::Message() << "toggled " << c.toggled << " enabled " << c.enabled
                                         << " highlighted " << c.highlighted << " down " << c.down);
        EXPECT_TRUE (pixelIs (image, 30, 12, c.fill));
        // Half coverage means half the outline's alpha: textSoft at 0.7 adds 0.35 over the fill.
        EXPECT_TRUE (pixelIs (image, 30, 1, c.fill.overlaidWith (c.edge.withMultipliedAlpha (0.5f)), 6));
        EXPECT_TRUE (pixelIs (image, 1, 12, c.fill.overlaidWith (c.edge.withMultipliedAlpha (0.5f)), 6));
    }
}

TEST_F (LookAndFeelTest, ToggledButtonDrawsPinkWithDarkTextWhateverItsColour)
{
    juce::TextButton button ("PLAY");
    const UsingLookAndFeel using_ (button, lnf);
    // Colours set on the button itself take precedence over the look-and-feel's in findColour, yet
    // neither of these may show.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::green);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
    button.setSize (60, 24);
    button.setToggleState (true, juce::dontSendNotification);

    const auto image = snapshot (button);
    EXPECT_TRUE (pixelIs (image, 3, 3, Palette::pink));
    EXPECT_TRUE (pixelIs (image, 30, 1, Palette::pink.overlaidWith (Palette::pinkDark.withAlpha (0.5f))));

    // The darkest pixel of the text area is the well colour of the text.
    const auto darkest = mostOf (image, { 4, 4, 52, 16 }, [] (juce::Colour c) { return -c.getBrightness(); });
    // Negating the brightness turned mostOf into a search for the minimum. Its area begins 4 px
    // in, which keeps the pinkDark edge out of it.
    EXPECT_TRUE (sameRgb (darkest, Palette::well, 8)) << darkest.toDisplayString (true);
}

TEST_F (LookAndFeelTest, ButtonTextIsCreamAndFadesWhenDisabled)
{
    juce::TextButton button ("8THS");
    const UsingLookAndFeel using_ (button, lnf);
    button.setSize (60, 24);

    int strongest[2] {};
    for (const bool enabled : { true, false })
    {
        button.setEnabled (enabled);
        const auto image = drawn (60, 24, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });
        const auto ink = strongestInk (image, { 2, 2, 56, 20 });
        EXPECT_TRUE (sameRgb (ink, Palette::cream, 4)) << ink.toDisplayString (true);
        strongest[enabled ? 0 : 1] = ink.getAlpha();
    }
    // A strong enabled alpha gives the ratio something solid to rest on: text at 255 should fade
    // to about 102.
    EXPECT_GT (strongest[0], 200);
    EXPECT_NEAR ((float) strongest[1] / (float) strongest[0], 0.4f, 0.02f);
}

TEST_F (LookAndFeelTest, ButtonTextTooWideIsCutInsideATwoPixelMargin)
{
    // The text keeps the glyphs that fit 2 px in from each side, centred; at every
    // width the outer columns stay clear.
    juce::TextButton button ("WWWWWWWWWWWW");
    // Sweeping the width changes how much room remains beside the last whole glyph, and so where
    // centring puts the text. The button has no look-and-feel attached; only alpha is checked, so
    // its text colour is irrelevant.
    for (int w = 20; w <= 60; ++w)
    {
        button.setSize (w, 24);
        const auto image = drawn (w, 24, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });
        for (const int x : { 0, w - 2, w - 1 })
            for (int y = 0; y < 24; ++y)
                ASSERT_EQ (alphaAt (image, x, y), 0) << "width " << w << ", pixel (" << x << ", " << y << ")";
    }
}

TEST_F (LookAndFeelTest, FontRulesAsValues)
{
    juce::TextButton button;
    juce::ComboBox box;
    struct Case { const char* what; juce::Font font; juce::Font face; float height, kerning; };
    // Button text height is 0.46 of the button height, capped at 11: 26 x 0.46 = 11.96 gives 11,
    // while 22 x 0.46 = 10.12 stays. The 1.0f in the expected faces is arbitrary, since only their
    // typeface is compared.
    const Case cases[] {
        { "tall button", lnf.getTextButtonFont (button, 26), monoBoldFont (1.0f), 11.0f, 0.14f },
        { "short button", lnf.getTextButtonFont (button, 22), monoBoldFont (1.0f), 22.0f * 0.46f, 0.14f },
        { "combo box", lnf.getComboBoxFont (box), monoBoldFont (1.0f), 11.0f, 0.08f },
        { "popup menu", lnf.getPopupMenuFont(), monoBoldFont (1.0f), 12.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (sameTypeface (c.font, c.face)) << c.what;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning) << c.what;
    }
}

TEST_F (LookAndFeelTest, LabelFontKeepsOnlyHeightItalicAndKerningOfTheLabelsOwn)
{
    struct Case { const char* what; juce::Font own; juce::Font face; float height, kerning; };
    // Upright labels get the bold mono face with the height capped at 13, so 20 becomes 13 and 9.5
    // stays. Italic ones get the condensed face, and there a height of 20 is kept.
    const Case cases[] {
        { "knob caption", monoFont (9.5f).withExtraKerningFactor (0.18f), monoBoldFont (1.0f), 9.5f, 0.18f },
        { "value box", monoFont (10.5f), monoBoldFont (1.0f), 10.5f, 0.0f },
        { "tall plain", juce::Font (20.0f), monoBoldFont (1.0f), 13.0f, 0.0f },
        { "tall italic", juce::Font (20.0f, juce::Font::italic), condensedItalicFont (1.0f), 20.0f, 0.0f },
        { "condensed italic", condensedItalicFont (14.0f), condensedItalicFont (1.0f), 14.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        juce::Label label;
        label.setFont (c.own);
        const auto font = lnf.getLabelFont (label);
        EXPECT_TRUE (sameTypeface (font, c.face)) << c.what;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning) << c.what;
    }
}

TEST_F (LookAndFeelTest, ToggleButtonDrawsADiamondTickAndItsLabel)
{
    // Diamond centred at (6.5, 10) with half-diagonal 4.5; the glow reaches 7.65.
    struct Case { bool toggled; juce::Colour centre, glow, text; };
    const Case cases[] {
        { true, Palette::pink, Palette::pink.withAlpha (0.3f), Palette::cream },
        { false, juce::Colours::transparentBlack, juce::Colours::transparentBlack, Palette::textSoft },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton toggle ("SYNC");
        const UsingLookAndFeel using_ (toggle, lnf);
        toggle.setSize (80, 20);
        toggle.setToggleState (c.toggled, juce::dontSendNotification);

        int strongest[2] {};
        for (const bool enabled : { true, false })
        {
            toggle.setEnabled (enabled);
            const auto image = drawn (80, 20, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, toggle, false, false); });

            SCOPED_TRACE (testing::Message() << "toggled " << c.toggled << " enabled " << enabled);
            // Checked in both passes with the same expected colour: disabling fades the label but
            // leaves the tick at full strength.
            EXPECT_TRUE (pixelIs (image, 6, 9, c.centre));
            // The pixel's centre (12.5, 9.5) is 6 + 0.5 = 6.5 from the diamond's centre, measured
            // as |dx| + |dy|: past the tick's 4.5 and within the glow's 7.65.
            EXPECT_TRUE (pixelIs (image, 12, 9, c.glow));
            const auto ink = strongestInk (image, { 18, 0, 62, 20 });
            EXPECT_TRUE (sameRgb (ink, c.text, 4)) << ink.toDisplayString (true);
            strongest[enabled ? 0 : 1] = ink.getAlpha();
        }
        EXPECT_GT (strongest[0], 150);
        EXPECT_NEAR ((float) strongest[1] / (float) strongest[0], 0.5f, 0.02f) << "toggled " << c.toggled;
    }
}

TEST_F (LookAndFeelTest, UntickedToggleOutlineBrightensOnHover)
{
    juce::ToggleButton toggle ("REVERSE");
    toggle.setSize (80, 20);
    for (const bool highlighted : { false, true })
    {
        const auto image = drawn (80, 20, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, toggle, highlighted, false); });
        // These 14 columns hold the tick and stop short of the label, so the strongest pixel
        // belongs to the diamond's outline.
        const auto ink = strongestInk (image, { 0, 0, 14, 20 });
        EXPECT_TRUE (sameRgb (ink, highlighted ? Palette::textSoft : Palette::textMuted, 4)) << ink.toDisplayString (true);
        EXPECT_EQ (alphaAt (image, 6, 9), 0);
    }
}

TEST_F (LookAndFeelTest, ComboBoxPlacesItsTextRightOfTheEdgeAndAGoldArrow)
{
    juce::ComboBox box;
    const UsingLookAndFeel using_ (box, lnf);
    box.addItem ("MAJOR", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    // The look-and-feel is attached before this, so the resize lays out the label by lnf's rule.
    box.setSize (92, 24);

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 1, 70, 22));
    EXPECT_TRUE (sameTypeface (label->getFont(), monoBoldFont (1.0f)));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.0f);

    const auto image = snapshot (box);
    // The arrow's top edge runs at y 9.5 from x 75 to 83 and its tip points down to
    // (79, 15.5), so row 10 is gold exactly over x 76..81.
    for (const int x : { 76, 81 })
        EXPECT_TRUE (pixelIs (image, x, 10, Palette::gold)) << x;
    // The arrow is 8 px wide and 6 px high, so each side closes in by 4/6 px per row. At y 11, 1.5
    // px below the top edge, that makes 1 px, which leaves 76 .. 82 covered. These four pixels lie
    // just left, right, above and below the arrow.
    for (const auto& p : { juce::Point<int> (74, 10), juce::Point<int> (83, 10), juce::Point<int> (79, 8), juce::Point<int> (79, 17) })
        EXPECT_TRUE (pixelIs (image, p.x, p.y, Palette::well)) << p.toString();
    EXPECT_TRUE (pixelIs (image, 4, 12, Palette::well));
    EXPECT_TRUE (pixelIs (image, 88, 5, Palette::well));
    // The box is inset by half a pixel: in column 0 fill and outline each cover half, with the
    // outline on top.
    EXPECT_TRUE (pixelIs (image, 0, 12, Palette::well.withAlpha (0.5f).overlaidWith (Palette::outline.withAlpha (0.5f))));

    // The text starts inside the label, in cream, and nothing of it left of x = 8.
    const auto ink = brightestInk (image, { 8, 2, 60, 20 });
    EXPECT_TRUE (sameRgb (ink, Palette::cream, 6)) << ink.toDisplayString (true);
    // Starting at 2 skips the border; columns 2 .. 7 lie left of the label's x of 8.
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 8; ++x)
            ASSERT_TRUE (pixelIs (image, x, y, Palette::well));
}

TEST_F (LookAndFeelTest, PopupBackgroundIsPanelWithAFaintHandDrawnEdge)
{
    const int w = 200, h = 100;
    const auto image = drawn (w, h, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, w, h); });
    const auto edge = Palette::panel.overlaidWith (Palette::cream.withAlpha (0.25f));

    // The one-pixel stroke wanders by up to 0.6 px about the half-pixel inset edge:
    // somewhere along each side it covers the outer pixel fully, and it never
    // reaches the third pixel in.
    struct Side
    {
        const char* what;
        juce::Rectangle<int> outer, third;
    };
    // The stroke's inner edge lies at most 0.5 + 0.6 + 0.5 = 1.6 px in, short of the third pixel,
    // which starts at 2. The `third` strips begin 3 px from the corners so that the strokes of the
    // neighbouring sides stay out of them.
    const Side sides[] {
        { "top", { 0, 0, w, 1 }, { 3, 2, w - 6, 1 } },
        { "bottom", { 0, h - 1, w, 1 }, { 3, h - 3, w - 6, 1 } },
        { "left", { 0, 0, 1, h }, { 2, 3, 1, h - 6 } },
        { "right", { w - 1, 0, 1, h }, { w - 3, 3, 1, h - 6 } },
    };
    for (const auto& side : sides)
    {
        // Cream over panel is lighter than panel alone, so the brightest outer pixel is one that
        // the stroke covers fully, and its colour is `edge`.
        const auto brightest = brightestInk (image, side.outer);
        EXPECT_TRUE (sameRgb (brightest, edge, 4)) << side.what << ": " << brightest.toDisplayString (true);
        for (int y = side.third.getY(); y < side.third.getBottom(); ++y)
            for (int x = side.third.getX(); x < side.third.getRight(); ++x)
                ASSERT_TRUE (pixelIs (image, x, y, Palette::panel, 0)) << side.what;
    }
    EXPECT_TRUE (pixelIs (image, w / 2, h / 2, Palette::panel, 0));
}

TEST_F (LookAndFeelTest, PopupItemStates)
{
    // A 200 x 24 item: bar at x 2..4, tick diamond centred on (11, 12), text from x 24.
    struct Case { const char* what; bool active, highlighted, ticked; juce::Colour bar, fill, tick, text; };
    const auto none = juce::Colours::transparentBlack;
    const auto glow = Palette::pink.withAlpha (0.22f);
    // An inactive item ignores the highlight and gets neither bar nor fill. A ticked item is gold
    // whatever its other flags. The highlighted item without a tick expects the glow there,
    // because its diamond is only outlined and the row's fill shows through.
    const Case cases[] {
        { "plain", true, false, false, none, none, none, Palette::cream },
        { "highlighted", true, true, false, Palette::pink, glow, glow, Palette::cream },
        { "highlighted inactive", false, true, false, none, none, none, Palette::textMuted },
        { "ticked", true, false, true, none, none, Palette::gold, Palette::cream },
        { "ticked highlighted", true, true, true, Palette::pink, glow, Palette::gold, Palette::cream },
        { "ticked inactive", false, false, true, none, none, Palette::gold, Palette::textMuted },
    };

    for (const auto& c : cases)
    {
        const auto image = drawn (200, 24, [&] (juce::Graphics& g)
        {
            lnf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, c.active, c.highlighted, c.ticked, false,
                                   "MINOR", {}, nullptr, nullptr);
        });

        SCOPED_TRACE (c.what);
        EXPECT_TRUE (pixelIs (image, 3, 12, c.bar));
        EXPECT_TRUE (pixelIs (image, 190, 12, c.fill));
        EXPECT_TRUE (pixelIs (image, 11, 12, c.tick));
        // This works on a highlighted row too: the glow's alpha is 0.22, so an opaque text pixel
        // still scores highest.
        const auto ink = strongestInk (image, { 24, 0, 100, 24 });
        EXPECT_TRUE (sameRgb (ink, c.text, 4)) << ink.toDisplayString (true);
    }
}

TEST_F (LookAndFeelTest, HighlightedPopupItemOutlinesItsTick)
{
    const auto image = drawn (200, 24, [&] (juce::Graphics& g)
                              { lnf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, true, false, false, "X", {}, nullptr, nullptr); });
    // Next to the diamond's right vertex (14.5, 12) the gold outline shows over the
    // pink highlight: gold has far more green than pink.
    EXPECT_GT (image.getPixelAt (14, 11).getGreen(), 120);
    // Six pixels further right only the highlight remains, the contrast that shows the gold at x
    // 14 to be the outline.
    EXPECT_LT (image.getPixelAt (20, 11).getGreen(), 80);
}

TEST_F (LookAndFeelTest, PopupSeparatorIsOneFaintLine)
{
    // Active, highlighted and ticked are all true as well, so this also shows that the separator
    // flag overrides them.
    const auto image = drawn (200, 24, [&] (juce::Graphics& g)
                              { lnf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, true, true, true, true, false, "X", {}, nullptr, nullptr); });
    EXPECT_TRUE (pixelIs (image, 100, 12, Palette::cream.withAlpha (0.15f)));
    EXPECT_TRUE (pixelIs (image, 8, 12, Palette::cream.withAlpha (0.15f)));
    EXPECT_TRUE (pixelIs (image, 191, 12, Palette::cream.withAlpha (0.15f)));
    // The line runs from x 8 to 191, 8 px short of either end of the 200 px item, and is one row
    // high.
    for (const auto& p : { juce::Point<int> (7, 12), juce::Point<int> (192, 12), juce::Point<int> (100, 11), juce::Point<int> (100, 13) })
        EXPECT_EQ (alphaAt (image, p.x, p.y), 0) << p.toString();
}

TEST_F (LookAndFeelTest, KnobValueArcAndPointerFollowThePosition)
{
    // 64 x 64 knob: centre (32, 32), arc radius 28, line 3.9 px, disc radius 21.6.
    // JUCE's default angles run from 1.2 pi (down-left) to 2.8 pi (down-right).
    juce::Slider slider;
    const UsingLookAndFeel using_ (slider, lnf);
    const auto [start, end] = std::pair (slider.getRotaryParameters().startAngleRadians, slider.getRotaryParameters().endAngleRadians);
    // The expected pixels below hold only for this start angle, so the test stops at once if
    // JUCE's default differs.
    ASSERT_FLOAT_EQ (start, juce::MathConstants<float>::pi * 1.2f);

    struct Case { float pos; juce::Colour trackTop, glowTop; float startSide, endSide; };
    // startSide and endSide serve as flags: above 0.5 the cream pointer is expected there, below
    // it the dark disc. At position 0 the value arc is empty and the top shows bare track; at 1
    // the arc has passed over it.
    const Case cases[] {
        { 0.0f, Palette::outline, juce::Colours::transparentBlack, 0.6f, 0.3f },
        { 1.0f, Palette::orange, Palette::orange.withAlpha (0.28f), 0.3f, 0.6f },
    };

    for (const auto& c : cases)
    {
        const auto image = drawn (64, 64, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, 64, 64, c.pos, start, end, slider); });
        SCOPED_TRACE (testing::Message() << "pos " << c.pos);
        // The track's centre line crosses the top at y 32 - 28 = 4 and its 3.9 px width reaches
        // from 2.05 to 5.95, so row 4 is fully covered and row 1 lies outside.
        EXPECT_TRUE (pixelIs (image, 31, 4, c.trackTop));  // the top of the track, half way round
        EXPECT_TRUE (pixelIs (image, 31, 1, c.glowTop, 4)); // just outside it, only the glow reaches

        // The pointer halfway out from the centre, towards the start or the end angle.
        const auto startSide = image.getPixelAt (25, 40).getBrightness();
        // The two probes mirror each other, 6.5 px either side of x 32 and 8.5 px below the
        // centre. That is 10.7 px out, about half the disc radius.
        const auto endSide = image.getPixelAt (38, 40).getBrightness();
        EXPECT_EQ (startSide > 0.5f, c.startSide > 0.5f) << startSide;
        EXPECT_EQ (endSide > 0.5f, c.endSide > 0.5f) << endSide;
    }
}

TEST_F (LookAndFeelTest, DisabledKnobPointerDrawsAtFortyPercent)
{
    juce::Slider slider;
    const UsingLookAndFeel using_ (slider, lnf);
    const auto params = slider.getRotaryParameters();
    for (const bool enabled : { true, false })
    {
        slider.setEnabled (enabled);
        // Halfway: the pointer points straight up along x 31..33.
        const auto image = drawn (64, 64, [&] (juce::Graphics& g)
                                  { lnf.drawRotarySlider (g, 0, 0, 64, 64, 0.5f, params.startAngleRadians, params.endAngleRadians, slider); });
        // Four pixels left of the probe on the same row, this gives the bare disc colour that a
        // 40% pointer blends with. The disc is shaded, so the two spots can differ slightly, which
        // the tolerance of 4 allows for.
        const auto disc = image.getPixelAt (27, 22);
        EXPECT_TRUE (pixelIs (image, 31, 22, disc.interpolatedWith (Palette::cream, enabled ? 1.0f : 0.4f), 4)) << enabled;
    }
}

TEST_F (LookAndFeelTest, KnobDiscIsLitFromAboveAndThePointerSpansItsRadius)
{
    // 64 x 64 knob: disc radius d = 21.6 about (32, 32), lit from (32, 21.2).
    juce::Slider slider;
    const auto params = slider.getRotaryParameters();
    const auto knobAt = [&] (float pos)
    {
        return drawn (64, 64, [&] (juce::Graphics& g)
                      { lnf.drawRotarySlider (g, 0, 0, 64, 64, pos, params.startAngleRadians, params.endAngleRadians, slider); });
    };

    // At the minimum the pointer points down-left, clear of the light and the shade.
    const auto atMinimum = knobAt (0.0f);
    // The pixel that holds the light's centre shows the gradient's bright colour, and one near the
    // lower rim its dark one.
    EXPECT_TRUE (pixelIs (atMinimum, 32, 21, Palette::raised));
    EXPECT_TRUE (pixelIs (atMinimum, 32, 52, Palette::well, 4));

    // Halfway the pointer runs straight up from 0.15 d to 0.88 d: y 28.8 up to 13.0.
    const auto halfway = knobAt (0.5f);
    for (const int y : { 13, 27 })
        EXPECT_TRUE (pixelIs (halfway, 31, y, Palette::cream)) << y;
    // 0.15 x 21.6 = 3.24 and 0.88 x 21.6 = 19.0, so rows 13 and 27 lie wholly within the pointer,
    // while these two lie past its ends.
    for (const int y : { 11, 30 })
        EXPECT_LT (halfway.getPixelAt (31, y).getBrightness(), 0.3f) << y;
}

TEST_F (LookAndFeelTest, SliderTextBoxIsRestyledAndHandsItsColoursToTheEditor)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    const UsingLookAndFeel using_ (slider, lnf);
    slider.setSize (70, 80);

    // The slider creates its text box itself, so the test finds it by type among the children.
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);

    // This is the font stored in the label. getLabelFont, tested above, keeps the height of 10.5
    // but swaps the face for the bold one.
    EXPECT_TRUE (sameTypeface (box->getFont(), monoFont (1.0f)));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 10.5f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (box->findColour (juce::Label::textColourId), Palette::cream);
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), Palette::well);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), Palette::outline);

    // Typing a value opens a text editor in the box's colours.
    box->setEditable (true);
    box->showEditor();
    // Null unless the label is being edited, so showEditor has to come first.
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), Palette::well);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), Palette::cream);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), Palette::gold.withAlpha (0.35f));
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), Palette::gold);
    EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), Palette::gold);
    // Closes the editor while the slider and lnf still exist; true discards its contents.
    box->hideEditor (true);
}

TEST_F (LookAndFeelTest, CornerResizerBrightensWithTheMouse)
{
    int strongest[3] {};
    // Mouse over, then mouse dragging; the last state is the full-strength reference for both
    // ratios.
    const std::pair<bool, bool> states[] { { false, false }, { true, false }, { true, true } };
    for (int i = 0; i < 3; ++i)
    {
        const auto image = drawn (16, 16, [&] (juce::Graphics& g) { lnf.drawCornerResizer (g, 16, 16, states[i].first, states[i].second); });
        const auto ink = strongestInk (image, image.getBounds());
        EXPECT_TRUE (sameRgb (ink, Palette::gold, 4)) << ink.toDisplayString (true);
        strongest[i] = ink.getAlpha();
    }
    EXPECT_NEAR ((float) strongest[0] / (float) strongest[2], 0.5f, 0.03f);
    EXPECT_NEAR ((float) strongest[1] / (float) strongest[2], 0.85f, 0.03f);
    EXPECT_EQ (alphaAt (drawn (16, 16, [&] (juce::Graphics& g) { lnf.drawCornerResizer (g, 16, 16, false, false); }), 2, 2), 0);
}

TEST_F (LookAndFeelTest, KnobSqueezedInsideItsMarginsDrawsAsAKnobOfNoSize)
{
    // The knob keeps 2 px on each side; below that its size clamps at 0, so
    // squeezing it further changes nothing.
    juce::Slider slider;
    const auto params = slider.getRotaryParameters();
    const auto knob = [&] (int width, int height)
    {
        // Drawing at (16, 16) inside a 40 x 40 image leaves room around the knob, so anything
        // spilling outside its bounds is compared too.
        return drawn (40, 40, [&] (juce::Graphics& g)
                      { lnf.drawRotarySlider (g, 16, 16, width, height, 0.7f, params.startAngleRadians, params.endAngleRadians, slider); });
    };
    // 4 px minus 2 px on either side leaves exactly 0, the reference for the smaller sizes.
    const auto noSize = knob (4, 4);
    // Something is still drawn at size 0; if it were not, the comparisons below would only match
    // blank images.
    ASSERT_FALSE (isFullyTransparent (noSize));
    for (const auto& [width, height] : { std::pair (0, 0), std::pair (2, 3), std::pair (0, 4), std::pair (4, 1) })
        EXPECT_TRUE (samePixels (knob (width, height), noSize)) << width << " x " << height;
}
