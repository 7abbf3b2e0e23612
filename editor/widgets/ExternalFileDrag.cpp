/*
 * Keeps the drag function in a static local returned by reference, so a replacement assigned
 * through it serves each later drag.
 */
#include "editor/widgets/ExternalFileDrag.h"

ExternalFileDragFunction& externalFileDrag()
{
    static ExternalFileDragFunction function = [] (const juce::StringArray& files, bool canMoveFiles, juce::Component* source)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMoveFiles, source);
    };
    return function;
}

bool startExternalFileDrag (const juce::StringArray& files, juce::Component& source)
{
    return externalFileDrag() (files, false, &source);
}
