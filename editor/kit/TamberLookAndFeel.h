/*
 * Declares the hooks JUCE calls when a control with this look paints itself, chooses a font or
 * lays out its parts. Controls do not own their look-and-feel, so an instance must outlive the
 * controls using it or be detached from them first.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look for stock JUCE controls: flat palette fills, one-pixel
// outlines, diamond ticks, hand-drawn strokes and the embedded mono fonts.
// It keeps no state; every sketchy outline comes from a fixed seed.
class TamberLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TamberLookAndFeel();

    // buttonColour has no effect; fill and edge follow from the toggle, hover and press state.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& buttonColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Applies to the labels inside combo boxes and slider text boxes too, so a change here reaches
    // well beyond plain labels.
    juce::Font getLabelFont (juce::Label&) override;

    // pos is the slider's position as a proportion from 0 to 1; the angles are in radians,
    // clockwise from the top.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float pos, float startAngle, float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
};
