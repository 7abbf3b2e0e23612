#include "engine/processor/StateValidation.h"
#include "tests/engine/StateBytes.h"

#include <gtest/gtest.h>

namespace
{
bool wellFormed (const juce::MemoryBlock& block)
{
    return isWellFormedValueTree (block.getData(), block.getSize(), "VARNEL");
}

// A tree with every kind of value JUCE can store, nested children and a name that
// does not start with an ASCII letter.
juce::ValueTree richTree()
{
    juce::ValueTree tree ("VARNEL");
    tree.setProperty ("int", 18705, nullptr);
    tree.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("double", 0.25, nullptr);
    tree.setProperty ("yes", true, nullptr);
    tree.setProperty ("no", false, nullptr);
    tree.setProperty ("text", "/home/me/take 1.wav", nullptr);
    tree.setProperty ("empty text", "", nullptr);
    tree.setProperty (juce::String::fromUTF8 ("\xc3\x84rger"), juce::String::fromUTF8 ("\xe2\x99\xaa \xf0\x9f\x8e\xa4"), nullptr);
    tree.setProperty ("binary", juce::MemoryBlock ("\x00\x01\x02", 3), nullptr);
    tree.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0, juce::var(), juce::String::fromUTF8 ("\xc3\xa9") } }, nullptr);
    tree.setProperty ("empty array", juce::Array<juce::var>(), nullptr);

    juce::ValueTree child (juce::String::fromUTF8 ("PAR\xc3\x84M"));
    child.setProperty ("id", "pitch", nullptr);
    child.setProperty ("value", 5.0, nullptr);
    juce::ValueTree grandChild ("DEEPER");
    grandChild.appendChild (juce::ValueTree ("DEEPEST"), nullptr);
    child.appendChild (grandChild, nullptr);
    tree.appendChild (child, nullptr);
    tree.appendChild (juce::ValueTree ("EMPTY"), nullptr);
    return tree;
}

// Children nested `depth` levels below the top, each holding the next one.
juce::MemoryBlock nestedChildren (int depth)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeString ("VARNEL");
    for (int i = 0; i < depth; ++i)
    {
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
        out.writeString ("T");
    }
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    out.flush();
    return block;
}
} // namespace

TEST (StateValidation, AcceptsWhatJuceWritesAndReadsItBackTheSame)
{
    const auto tree = richTree();
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        tree.writeToStream (out);
    }

    ASSERT_TRUE (wellFormed (block));
    EXPECT_TRUE (juce::ValueTree::readFromData (block.getData(), block.getSize()).isEquivalentTo (tree));

    // Trailing bytes are not read by JUCE and do no harm.
    block.append ("\xff\xff", 2);
    EXPECT_TRUE (wellFormed (block));
}

TEST (StateValidation, RefusesBytesThatJuceWouldMisreadOrReadForever)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const auto tree = richTree();
    const Case cases[] = {
        { "nothing", {} },
        { "the type without its end", juce::MemoryBlock ("VARNEL", 6) },
        { "the type alone", textThenBytes ("VARNEL", {}) },
        { "another type", writeTreeBytes (juce::ValueTree ("VARNELX")) },
        { "a type that only starts alike", writeTreeBytes (juce::ValueTree ("VARN")) },
        { "huge property count", writeTreeBytes (tree, { 0x7fffffff, {} }) },
        { "huge child count", writeTreeBytes (tree, { {}, 0x7fffffff }) },
        { "negative property count", writeTreeBytes (tree, { -3, {} }) },
        { "negative child count", writeTreeBytes (tree, { {}, -3 }) },
        { "count of more than four bytes", textThenBytes ("VARNEL", { 0x05, 1, 0, 0, 0, 0, 0x00 }) },
        // An array's element count sits inside its value: JUCE would add two billion elements.
        { "array with a huge element count", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x06, 0x07, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x00 }) },
        // An int declared one byte long: JUCE reads four more and then a huge child count.
        { "value shorter than its type", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x01, 0x01, 0, 0, 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f }) },
        { "value longer than its type", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x03, 0x02, 0, 0, 0x00 }) },
        { "value past the end", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x09, 0x05, 'x' }) },
        // A name that decodes to nothing: JUCE skips its value and takes the value's
        // bytes for a child whose own child count is huge.
        { "name decoding to nothing", textThenBytes ("VARNEL", { 0x01, 0x01, 0x80, 0, 0x01, 0x09, 0x05, 'P', 0, 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x00 }) },
        { "overlong name", textThenBytes ("VARNEL", { 0x01, 0x01, 0xc0, 0x80, 0, 0x00, 0x00 }) },
        { "empty property name", textThenBytes ("VARNEL", { 0x01, 0x01, 0, 0x00, 0x00 }) },
        { "empty child type", textThenBytes ("VARNEL", { 0x00, 0x01, 0x01, 0, 0x00, 0x00 }) },
        // Names and strings that are not UTF-8: JUCE's strings size themselves by the
        // decoded text and copy the raw bytes, or write a name back without its end.
        { "name with a stray byte after its start", textThenBytes ("VARNEL", { 0x00, 0x01, 0x01, 'X', 0x80, 0, 0x00, 0x00 }) },
        { "property name ending in half a character", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0xc3, 0, 0x00, 0x00 }) },
        { "string cut inside a character", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x05, 0x05, '/', 'x', 0xf0, 'A', 0x00 }) },
        { "string with a character swallowing a slash", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x05, 0x05, '/', 0xc3, '/', 0, 0x00 }) },
        { "string with an overlong slash", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x04, 0x05, 0xc0, 0xaf, 0, 0x00 }) },
        { "string with a surrogate", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x05, 0x05, 0xed, 0xa0, 0x80, 0, 0x00 }) },
        { "string above U+10FFFF", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x06, 0x05, 0xf4, 0x90, 0x80, 0x80, 0, 0x00 }) },
        { "string with a five-byte lead", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x03, 0x05, 0xf8, 0, 0x00 }) },
        { "array holding a bad string", textThenBytes ("VARNEL", { 0x01, 0x01, 'a', 0, 0x01, 0x08, 0x07, 0x01, 0x01, 0x01, 0x03, 0x05, 0xff, 0, 0x00 }) },
        // JUCE reads nested children recursively; this deep a tree would overflow its stack.
        { "children nested 100000 deep", nestedChildren (100000) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (wellFormed (c.bytes)) << c.what;
    EXPECT_FALSE (isWellFormedValueTree (nullptr, 0, "VARNEL"));
}

TEST (StateValidation, RefusesEveryTruncationOfAValidTree)
{
    const auto block = writeTreeBytes (richTree());
    ASSERT_TRUE (wellFormed (block));
    for (size_t length = 0; length < block.getSize(); ++length)
        EXPECT_FALSE (isWellFormedValueTree (block.getData(), length, "VARNEL")) << length;
}

TEST (StateValidation, AcceptsTheNestingOfARealState)
{
    EXPECT_TRUE (wellFormed (nestedChildren (4)));
}
