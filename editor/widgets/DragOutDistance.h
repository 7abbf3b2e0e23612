#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A drag-out starts once the mouse is this far from the press point, in the
// component's own (logical) pixels; JUCE rounds the distance to whole pixels.
inline bool reachesDragOutDistance (const juce::MouseEvent& e)
{
    return e.getDistanceFromDragStart() >= 8;
}
