/*
 * Paints stock JUCE controls from the palette, the embedded fonts and the sketchy paths. The
 * constructor registers colours by ID; the button, toggle and rotary methods look some of them up
 * again through findColour, so a colour set on a single control wins there. The popup menu and
 * combo box methods take their colours directly from Palette, so changing an ID does not alter
 * what they paint. The font getters are shared between measuring and drawing, which keeps text and
 * layout in step.
 */
#include "editor/kit/TamberLookAndFeel.h"

#include "editor/kit/EditorFonts.h"
#include "editor/kit/InsetRect.h"
#include "editor/kit/Palette.h"
#include "editor/kit/SketchPaths.h"

#include <cmath>

namespace
{
// halfDiagonal is the distance from the centre to a corner, so 4.5 gives a diamond 9 pixels
// across.
juce::Path diamond (juce::Point<float> centre, float halfDiagonal)
{
    juce::Path p;
    p.startNewSubPath (centre.x, centre.y - halfDiagonal);
    p.lineTo (centre.x + halfDiagonal, centre.y);
    p.lineTo (centre.x, centre.y + halfDiagonal);
    p.lineTo (centre.x - halfDiagonal, centre.y);
    p.closeSubPath();
    return p;
}

// The rounded caps reach half the thickness past both ends of a line or arc.
juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

TamberLookAndFeel::TamberLookAndFeel()
{
    setColour (juce::Label::textColourId, Palette::cream);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::cream);
    setColour (juce::PopupMenu::headerTextColourId, Palette::gold);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::pink.withAlpha (0.22f));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::cream);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::orange);
    setColour (juce::Slider::textBoxTextColourId, Palette::cream);
    // The value box gets its visible outline and background from createSliderTextBox, which sets
    // them on the label itself.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::textColourOffId, Palette::cream);
    setColour (juce::TextButton::textColourOnId, Palette::well);
    setColour (juce::ToggleButton::tickColourId, Palette::pink);
    setColour (juce::ComboBox::textColourId, Palette::cream);
    setColour (juce::TextEditor::backgroundColourId, Palette::well);
    setColour (juce::TextEditor::textColourId, Palette::cream);
    setColour (juce::TextEditor::highlightColourId, Palette::gold.withAlpha (0.35f));
    setColour (juce::TextEditor::highlightedTextColourId, Palette::cream);
    setColour (juce::TextEditor::outlineColourId, Palette::outline);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::gold);
    setColour (juce::CaretComponent::caretColourId, Palette::gold);
}

//==============================================================================
void TamberLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                              bool highlighted, bool down)
{
    // Multiplied into both fill and edge, so a disabled button keeps its state colours but fades:
    // an edge at alpha 0.7 drops to 0.28.
    const auto a = b.isEnabled() ? 1.0f : 0.4f;
    const auto r = insetRect (b.getWidth(), b.getHeight());

    juce::Colour fill, edge;
    if (b.getToggleState())
    {
        // Toggled buttons ignore their button colour.
        fill = highlighted && ! down ? Palette::pink.brighter (0.08f) : Palette::pink;
        edge = Palette::pinkDark;
    }
    else
    {
        // An untoggled button shows whatever lies behind it until the mouse hovers over it or
        // presses it.
        fill = down || highlighted ? Palette::raised : juce::Colours::transparentBlack;
        edge = highlighted ? Palette::gold.withAlpha (0.8f) : Palette::textSoft.withAlpha (0.7f);
    }

    // Multiplying the alpha keeps a transparent fill transparent; withAlpha would turn it into
    // visible black.
    g.setColour (fill.withMultipliedAlpha (a));
    g.fillRect (r);
    g.setColour (edge.withMultipliedAlpha (a));
    g.drawRect (r, 1.0f);
}

juce::Font TamberLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font grows with the button up to a cap of 11: a height of 20 gives 9.2, and from 24
    // upwards it stays at 11.
    return monoBoldFont (juce::jmin ((float) buttonHeight * 0.46f, 11.0f)).withExtraKerningFactor (0.14f);
}

void TamberLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    // The on colour is dark because toggled buttons are filled with pink; the off colour is light
    // for the transparent or raised fill.
    const auto colourId = b.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setFont (getTextButtonFont (b, b.getHeight()));
    g.setColour (b.findColour (colourId).withMultipliedAlpha (b.isEnabled() ? 1.0f : 0.4f));
    // The text keeps 2 pixels clear on each side, and the final false means that text too long for
    // the button gets no ellipsis.
    g.drawText (b.getButtonText(),
                juce::Rectangle<int> (2, 2, juce::jmax (b.getWidth() - 4, 0), juce::jmax (b.getHeight() - 4, 0)),
                juce::Justification::centred, false);
}

void TamberLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool)
{
    const auto tick = b.findColour (juce::ToggleButton::tickColourId);
    const auto bounds = b.getLocalBounds().toFloat();
    // The diamond sits at a fixed distance from the left edge and is centred on the height,
    // whatever the button's width.
    const juce::Point<float> centre (bounds.getX() + 6.5f, bounds.getY() + bounds.getHeight() / 2.0f);
    const auto shape = diamond (centre, 4.5f);

    if (b.getToggleState())
    {
        g.setColour (tick.withAlpha (0.3f));
        // Scaling about the centre keeps the glow concentric with the diamond. Its right tip lies
        // at 6.5 + 1.7 * 4.5 = 14.15, short of the text at 18.
        g.fillPath (shape, juce::AffineTransform::scale (1.7f, 1.7f, centre.x, centre.y));
        g.setColour (tick);
        g.fillPath (shape);
    }
    else
    {
        g.setColour ((highlighted ? Palette::textSoft : Palette::textMuted).withAlpha (0.9f));
        g.strokePath (shape, juce::PathStrokeType (1.1f));
    }

    g.setColour ((b.getToggleState() ? Palette::cream : Palette::textSoft).withMultipliedAlpha (b.isEnabled() ? 1.0f : 0.5f));
    g.setFont (monoFont (10.0f).withExtraKerningFactor (0.14f));
    const juce::Rectangle<float> textArea (bounds.getX() + 18.0f, bounds.getY(),
                                           juce::jmax (bounds.getWidth() - 18.0f, 0.0f), bounds.getHeight());
    g.drawText (b.getButtonText(), textArea.toNearestInt(), juce::Justification::centredLeft, true);
}

//==============================================================================
void TamberLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::panel);
    g.setColour (Palette::cream.withAlpha (0.25f));
    // insetRect keeps the one-pixel stroke on pixel centres, and the small amplitude keeps the
    // wobble within about a pixel of the menu's edge.
    g.strokePath (sketchyRect (insetRect (width, height), 91, 0.6f, 14.0f), juce::PathStrokeType (1.0f));
}

void TamberLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool,
                                           const juce::String& text, const juce::String&,
                                           const juce::Drawable*, const juce::Colour*)
{
    // A separator is a one-pixel line with 8 pixels free on each side; it has no text or tick, so
    // nothing below applies to it.
    if (isSeparator)
    {
        g.setColour (Palette::cream.withAlpha (0.15f));
        g.fillRect (area.getX() + 8, area.getY() + area.getHeight() / 2, juce::jmax (area.getWidth() - 16, 0), 1);
        return;
    }

    const juce::Rectangle<int> r (area.getX() + 2, area.getY() + 1,
                                  juce::jmax (area.getWidth() - 4, 0), juce::jmax (area.getHeight() - 2, 0));
    // An inactive item never lights up, even with the mouse over it.
    const auto lit = isHighlighted && isActive;
    if (lit)
    {
        g.setColour (Palette::pink.withAlpha (0.22f));
        g.fillRect (r);
        g.setColour (Palette::pink);
        // The accent bar is 3 pixels wide, or as wide as the row if that is narrower.
        g.fillRect (r.withWidth (juce::jmin (3, r.getWidth())));
    }

    const auto tick = diamond ({ (float) area.getX() + 11.0f, (float) area.getY() + (float) area.getHeight() * 0.5f }, 3.5f);
    g.setColour (Palette::gold);
    // A ticked item shows a solid diamond whether lit or not; an unticked one shows an outline
    // only while lit.
    if (isTicked)
        g.fillPath (tick);
    else if (lit)
        g.strokePath (tick, juce::PathStrokeType (1.0f));

    g.setColour (isActive ? Palette::cream : Palette::textMuted);
    g.setFont (getPopupMenuFont());
    // Text starts at 24, clear of the diamond's right tip at 14.5. The 30 taken off the width is
    // that indent plus 6 pixels on the right.
    g.drawText (text, juce::Rectangle<int> (area.getX() + 24, area.getY(), juce::jmax (area.getWidth() - 30, 0), area.getHeight()),
                juce::Justification::centredLeft, true);
}

juce::Font TamberLookAndFeel::getPopupMenuFont()
{
    // JUCE also sizes the menu's items with this font, so changing it changes the menu's width as
    // well as its text.
    return monoBoldFont (12.0f);
}

//==============================================================================
void TamberLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto r = insetRect (width, height);
    g.setColour (Palette::well);
    g.fillRect (r);
    g.setColour (Palette::outline);
    g.drawRect (r, 1.0f);

    // The arrow is placed from the right edge, spanning width - 17 to width - 9, and ignores the
    // button rectangle that JUCE passes in.
    const auto cx = (float) width - 13.0f;
    const auto cy = (float) height * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.5f, cx + 4.0f, cy - 2.5f, cx, cy + 3.5f);
    g.setColour (Palette::gold);
    g.fillPath (arrow);
}

juce::Font TamberLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return monoBoldFont (11.0f).withExtraKerningFactor (0.08f);
}

void TamberLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Starts 8 pixels in and leaves one pixel at top and bottom, so the label does not cover the
    // box's outline there.
    label.setBounds (8, 1, box.getWidth() - 22, box.getHeight() - 2);
    // The label is painted through getLabelFont, which keeps this font's height of 11, being under
    // its cap of 13, and its kerning.
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
juce::Font TamberLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label's own font only supplies its height, italic flag and kerning.
    const auto f = label.getFont();
    // Italic is the way for a label to ask for the condensed face. That face takes the full
    // height, without the cap or the kerning applied below.
    if (f.isItalic())
        return condensedItalicFont (f.getHeight());

    // A label font of height 20 is drawn at 13, while one of 10.5 keeps its height.
    return monoBoldFont (juce::jmin (f.getHeight(), 13.0f)).withExtraKerningFactor (f.getExtraKerningFactor());
}

//==============================================================================
void TamberLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float pos, float startAngle, float endAngle, juce::Slider& s)
{
    // Two pixels stay free on every side, and the smaller dimension sets the dial's size. For a 60
    // x 60 area, size is 56, r is 26 and lw is 3.64.
    const auto w = (float) juce::jmax (width - 4, 0);
    const auto h = (float) juce::jmax (height - 4, 0);
    const auto size = juce::jmin (w, h);
    const auto cx = (float) x + 2.0f + w / 2.0f;
    const auto cy = (float) y + 2.0f + h / 2.0f;

    const auto r = size / 2.0f - 2.0f;
    const auto lw = juce::jmax (size * 0.065f, 3.0f);
    // Linear from startAngle at pos 0 to endAngle at pos 1.
    const auto v = startAngle + pos * (endAngle - startAngle);
    const auto fill = s.findColour (juce::Slider::rotarySliderFillColourId);

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, startAngle, endAngle, true);
    g.setColour (Palette::outline);
    g.strokePath (track, roundStroke (lw));

    juce::Path value;
    value.addCentredArc (cx, cy, r, r, 0.0f, startAngle, v, true);
    g.setColour (fill.withAlpha (0.28f));
    // The glow is painted under the solid arc and shows 1.5 pixels on either side of it. In the 60
    // x 60 example it reaches 26 + 3.32 = 29.32 from the centre, just inside the area.
    g.strokePath (value, roundStroke (lw + 3.0f));
    g.setColour (fill);
    g.strokePath (value, roundStroke (lw));

    const auto d = size / 2.0f * 0.72f;
    const juce::Rectangle<float> disc (cx - d, cy - d, 2.0f * d, 2.0f * d);
    // A radial gradient whose centre lies above the disc's, so the light seems to fall from the
    // top; it reaches the dark colour exactly at the disc's lowest point.
    g.setGradientFill (juce::ColourGradient (Palette::raised, cx, cy - d / 2.0f, Palette::well, cx, cy + d, true));
    g.fillEllipse (disc);
    g.setColour (Palette::outline);
    g.drawEllipse (disc, 1.0f);

    // Rotary angles: 0 points up, increasing clockwise.
    const auto sinV = std::sin (v);
    const auto cosV = std::cos (v);
    g.setColour (Palette::cream.withMultipliedAlpha (s.isEnabled() ? 1.0f : 0.4f));
    // The cosine is subtracted because y grows downwards. The pointer runs from 0.15 to 0.88 of
    // the disc's radius, so it touches neither the centre nor the rim.
    g.drawLine (cx + sinV * 0.15f * d, cy - cosV * 0.15f * d, cx + sinV * 0.88f * d, cy - cosV * 0.88f * d, 2.0f);
}

juce::Label* TamberLookAndFeel::createSliderTextBox (juce::Slider& s)
{
    // The base call must come first: it creates the label and sets colours of its own, which the
    // lines below replace. The slider takes ownership of the result.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (s);
    // getLabelFont takes only the height and kerning from this font, so the value is painted in
    // the bold mono face at 10.5.
    label->setFont (monoFont (10.5f));
    label->setColour (juce::Label::textColourId, Palette::cream);
    label->setColour (juce::Label::backgroundColourId, Palette::well);
    label->setColour (juce::Label::outlineColourId, Palette::outline);
    label->setJustificationType (juce::Justification::centred);

    // The label hands these on to the text editor it opens for typing. Its own
    // editing text colour, which the base look-and-feel sets, would win over
    // the editor's, so it is set to the same cream.
    label->setColour (juce::Label::textWhenEditingColourId, Palette::cream);
    label->setColour (juce::TextEditor::backgroundColourId, Palette::well);
    label->setColour (juce::TextEditor::textColourId, Palette::cream);
    label->setColour (juce::TextEditor::highlightColourId, Palette::gold.withAlpha (0.35f));
    label->setColour (juce::TextEditor::focusedOutlineColourId, Palette::gold);
    label->setColour (juce::CaretComponent::caretColourId, Palette::gold);
    return label;
}

//==============================================================================
void TamberLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    g.setColour (Palette::gold.withAlpha (isMouseDragging ? 1.0f : (isMouseOver ? 0.85f : 0.5f)));

    const auto fw = (float) w;
    const auto fh = (float) h;
    const auto s = (float) juce::jmin (w, h);
    for (int i = 1; i <= 3; ++i)
    {
        // Three parallel diagonals at growing distance from the bottom right corner: with s = 16
        // they start 4, 8 and 12 pixels away. Each has its own seed, so their wobbles differ.
        const auto t = (float) i * s * 0.25f;
        g.strokePath (sketchyLine ({ fw - t, fh - 1.5f }, { fw - 1.5f, fh - t }, 40 + i, 0.5f, 4.0f), roundStroke (1.4f));
    }
}
