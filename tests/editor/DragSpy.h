#pragma once

// Replaces the editor's external file drag for the life of a test and records
// every call, so no test ever reaches JUCE's real drag (it asserts without a display).

#include "editor/widgets/ExternalFileDrag.h"

#include <vector>

struct DragSpy
{
    struct Call
    {
        juce::StringArray files;
        bool canMoveFiles = true;
        juce::Component* source = nullptr;
    };

    DragSpy()
        : previous (externalFileDrag())
    {
        externalFileDrag() = [this] (const juce::StringArray& files, bool canMoveFiles, juce::Component* source)
        {
            calls.push_back ({ files, canMoveFiles, source });
            return true;
        };
    }

    ~DragSpy() { externalFileDrag() = previous; }

    DragSpy (const DragSpy&) = delete;
    DragSpy& operator= (const DragSpy&) = delete;

    std::vector<Call> calls;

private:
    ExternalFileDragFunction previous;
};
