/*
 * Checks the text shown for MIDI notes and keys, including the dash for none.
 */
#include "engine/common/NoteNames.h"

#include <gtest/gtest.h>

// Ties go to the even note: 60.5 gives 60 and 59.5 also gives 60. A negative value is a dash even
// where, like -0.4, it would round to 0.
TEST (MidiNoteName, NearestNoteWithHalvesToEven)
{
    const struct { float note; const char* name; } cases[] {
        { -1.0f, "-" }, { -0.4f, "-" }, { 60.0f, "C3" }, { 60.4f, "C3" }, { 59.5f, "C3" }, { 60.5f, "C3" },
        { 60.6f, "C#3" }, { 58.5f, "A#2" }, { 0.0f, "C-2" }, { 69.0f, "A3" }, { 11.6f, "C-1" }, { 127.0f, "G8" },
        { 0.5f, "C-2" }, { 1.5f, "D-2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (midiNoteName (c.note), c.name) << c.note;
}

TEST (KeyName, RootAndMode)
{
    // With root -1 the mode makes no difference.
    const struct { int root; bool minor; const char* name; } cases[] {
        { -1, true, "-" }, { -1, false, "-" }, { 0, false, "C maj" }, { 9, true, "A min" },
        { 1, true, "C# min" }, { 11, false, "B maj" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keyName (c.root, c.minor), c.name) << c.root;
}
