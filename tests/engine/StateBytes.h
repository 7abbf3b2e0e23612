#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>
#include <initializer_list>
#include <optional>

// Saved-state bytes for the restore tests.

// False counts to write at the top level of a tree in place of the real ones, as a
// corrupted file would carry them.
struct PatchedCounts
{
    std::optional<int> properties, children;
};

// A tree in JUCE's binary value-tree format, written field by field so that the
// top-level counts can be patched; with no patch it equals ValueTree::writeToStream.
inline juce::MemoryBlock writeTreeBytes (const juce::ValueTree& tree, PatchedCounts patch = {})
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false); // flush() trims the block to what was written
    out.writeString (tree.getType().toString());
    out.writeCompressedInt (patch.properties.value_or (tree.getNumProperties()));
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        out.writeString (name.toString());
        tree.getProperty (name).writeToStream (out);
    }
    out.writeCompressedInt (patch.children.value_or (tree.getNumChildren()));
    for (const auto& child : tree)
        child.writeToStream (out);
    out.flush();
    return block;
}

// A NUL-terminated text followed by raw bytes.
inline juce::MemoryBlock textThenBytes (const char* text, std::initializer_list<int> bytes)
{
    juce::MemoryBlock block (text, std::strlen (text) + 1);
    for (const auto byte : bytes)
    {
        const auto b = (char) byte;
        block.append (&b, 1);
    }
    return block;
}

// The bytes of a string literal written as a byte dump (embedded NULs included),
// without the literal's own terminator.
template <size_t N>
juce::MemoryBlock literalBytes (const char (&literal)[N])
{
    return { literal, N - 1 };
}
