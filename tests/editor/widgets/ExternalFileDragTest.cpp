/*
 * Starts one external drag with two paths and a bare component, then checks that the spy received
 * the same list as a copy, not a move.
 */
#include "editor/widgets/ExternalFileDrag.h"
#include "tests/editor/DragSpy.h"

#include <gtest/gtest.h>

TEST (ExternalFileDrag, HandsTheFilesOverUnmovedWithTheComponentAsSource)
{
    DragSpy spy;
    juce::Component source;
    const juce::StringArray files { "/tmp/a.wav", "/tmp/b.wav" };

    EXPECT_TRUE (startExternalFileDrag (files, source));

    ASSERT_EQ (spy.calls.size(), 1u);
    EXPECT_EQ (spy.calls[0].files, files);
    EXPECT_FALSE (spy.calls[0].canMoveFiles);
    EXPECT_EQ (spy.calls[0].source, &source);
}
