#pragma once

// Mouse events built directly, so a widget's handlers can be called without a
// display or the framework's dispatch.

#include <juce_gui_basics/juce_gui_basics.h>

// An event on `component` at `position`, with the press at `pressedAt`; both in the
// component's own coordinates.
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> pressedAt = {}, bool wasDragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, pressedAt, now, 1,
                             wasDragged);
}
