#pragma once

// Drives a component's mouse handlers directly with one press-drag-release gesture,
// in the component's own coordinates, as JUCE would deliver them.

#include "tests/editor/MouseEvents.h"

class MouseGesture
{
public:
    MouseGesture (juce::Component& target, juce::Point<float> pressPosition)
        : component (target), pressedAt (pressPosition)
    {
    }

    void enter() { component.mouseEnter (eventAt (pressedAt)); }
    void exit() { component.mouseExit (eventAt (pressedAt)); }
    void press() { component.mouseDown (eventAt (pressedAt)); }
    void dragTo (juce::Point<float> position) { component.mouseDrag (eventAt (position)); }
    void dragBy (float dx, float dy) { dragTo (pressedAt.translated (dx, dy)); }
    void release() { component.mouseUp (eventAt (pressedAt)); }

private:
    juce::MouseEvent eventAt (juce::Point<float> position) const
    {
        return mouseEventOn (component, position, pressedAt, position != pressedAt);
    }

    juce::Component& component;
    juce::Point<float> pressedAt;
};
