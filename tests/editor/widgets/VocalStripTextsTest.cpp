/*
 * Checks the wording of the strip's status line and hint, without building the strip itself. Each
 * status case writes the vocal name, error, analysis counts and key straight into a fresh
 * processor, adds an analysis job in the wanted state if there is one, and compares the whole
 * text. Together the cases fix the order of precedence: error, then running analysis, then
 * results.
 */
#include "editor/widgets/VocalStripTexts.h"

#include "engine/processor/AnalysisJob.h"
#include "tests/engine/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The middle dot is two bytes in UTF-8, so it goes through CharPointer_UTF8; a plain char literal
// is meant for ASCII only in juce::String.
const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));

juce::String joined (std::initializer_list<juce::String> parts)
{
    juce::StringArray list;
    for (const auto& part : parts)
        list.add (part);
    return list.joinIntoString ("   " + dot + "   ");
}

enum class Job { none, running, finished };
} // namespace

TEST (VocalStripTexts, StatusFollowsErrorThenAnalysisThenCounts)
{
    struct Case
    {
        const char* what;
        const char* error;
        Job job;
        int onsets, chops, keyRoot;
        bool minor;
        juce::String expected;
    };
    // Key roots count semitones from C, so 9 is A and 1 is C#; -1 means no key, and the minor flag
    // is then ignored. The running case carries old counts to show that they stay hidden, and a
    // count of one keeps the plural.
    const Case cases[] {
        { "an error hides the name", "could not read b.wav: too short", Job::none, 12, 9, 9, true,
          "(!) COULD NOT READ B.WAV: TOO SHORT" },
        { "an error wins over a running analysis", "bad file", Job::running, 0, 0, -1, true, "(!) BAD FILE" },
        { "running", "", Job::running, 12, 9, 9, true, joined ({ "TAKE 1", "LISTENING..." }) },
        { "finished but not handed over", "", Job::finished, 0, 0, -1, true,
          joined ({ "TAKE 1", "NO CLEAN SYLLABLES FOUND (TRY A DRIER VOCAL)" }) },
        { "no onsets", "", Job::none, 0, 0, -1, true, joined ({ "TAKE 1", "NO CLEAN SYLLABLES FOUND (TRY A DRIER VOCAL)" }) },
        { "counts and key", "", Job::none, 12, 9, 9, true, joined ({ "TAKE 1", "12 ONSETS", "9 CHOPS", "KEY A MIN" }) },
        { "one onset, a major key", "", Job::finished, 1, 1, 1, false, joined ({ "TAKE 1", "1 ONSETS", "1 CHOPS", "KEY C# MAJ" }) },
        { "no key", "", Job::none, 3, 2, -1, true, joined ({ "TAKE 1", "3 ONSETS", "2 CHOPS", "KEY -" }) },
    };

    for (const auto& c : cases)
    {
        VarnelProcessor processor;
        // Must come before the job is made, since the job is given processor.vocal.
        giveShortVocal (processor);
        processor.vocalName = "take 1";
        processor.errorText = c.error;
        processor.analysis.onsetCount = c.onsets;
        // Only the number of chops matters to the text, so default ones will do.
        processor.analysis.chops.resize ((size_t) c.chops);
        processor.analysis.keyRoot = c.keyRoot;
        processor.analysis.keyIsMinor = c.minor;
        if (c.job != Job::none)
        {
            // Never started: its flags are exactly what the case sets.
            processor.analysisJob = std::make_unique<VarnelProcessor::AnalysisJob> (processor.vocal, 44100.0, processor.workers);
            processor.analysisJob->finished = c.job == Job::finished;
        }

        EXPECT_EQ (vocalStatusText (processor), c.expected) << c.what;
    }
}

TEST (VocalStripTexts, HintShowsTheErrorWhenThereIsOne)
{
    EXPECT_EQ (vocalHintText ("could not read x.caf"), "(!) COULD NOT READ X.CAF");
    EXPECT_EQ (vocalHintText ({}), joined ({ "EXTRACT STEMS IN YOUR DAW FIRST", "A DRY ACAPELLA CHOPS BEST",
                                             "A KICK IN THE CLIP GETS CHOPPED TOO" }));
}
