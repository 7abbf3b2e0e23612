/*
 * Sets tempo, sync and host tempo on one processor and compares the whole header string, so each
 * case must overwrite both values the case before it left.
 */
#include "editor/panel/HeaderText.h"

#include "engine/processor/ParamIDs.h"
#include "tests/engine/ProcessorTestSupport.h"

#include <gtest/gtest.h>

TEST (HeaderText, ShowsTheRenderTempoAndTheHostTempoAboveForty)
{
    struct Case
    {
        bool sync;
        double hostBpm;
        // What follows the title and version. A host tempo of exactly 40 counts as no host, so
        // even with sync on the parameter's 135 is shown.
        const char* ending;
    };

    // "bpm" stays at 135 throughout.
    const Case cases[] {
        { true, 128.0, "128 BPM  (HOST 128)" },
        { false, 128.0, "135 BPM  (HOST 128)" },
        { true, 0.0, "135 BPM" },
        { true, 40.0, "135 BPM" },
        { true, 40.6, "41 BPM  (HOST 41)" },
        { false, 40.6, "135 BPM  (HOST 41)" },
        { true, 128.5, "128 BPM  (HOST 128)" }, // halves round to even
    };

    VarnelProcessor processor;
    setPlainValue (processor, ParamIDs::bpm, 135.0f);
    for (const auto& c : cases)
    {
        setPlainValue (processor, ParamIDs::sync, c.sync ? 1.0f : 0.0f);
        processor.hostBpm = c.hostBpm;
        EXPECT_EQ (headerText (processor), juce::String::fromUTF8 ("VANTRELL  \xc2\xb7  V1.0.0  \xc2\xb7  ") + c.ending)
            << "sync " << c.sync << ", host " << c.hostBpm;
    }
}
