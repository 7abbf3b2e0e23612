/*
 * Builds the vocal strip's captions from the processor's state. An error is tested for first in
 * both the status and the hint, so it replaces whatever else they would say.
 */
#include "editor/widgets/VocalStripTexts.h"

#include "engine/common/NoteNames.h"
#include "engine/processor/AnalysisJob.h"

namespace
{
// Three spaces, a middle dot (U+00B7), three spaces.
const juce::String separator = juce::String ("   ") + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "   ";
} // namespace

juce::String vocalErrorLine (const juce::String& errorText)
{
    return "(!) " + errorText.toUpperCase();
}

juce::String vocalStatusText (const VarnelProcessor& processor)
{
    if (processor.errorText.isNotEmpty())
        return vocalErrorLine (processor.errorText);

    const auto name = processor.vocalName.toUpperCase();
    // Comes before any use of the analysis, so its counts and key are not shown while a job is
    // still running. A null job counts as nothing to wait for.
    if (processor.analysisJob != nullptr && ! processor.analysisJob->finished.load())
        return name + separator + "LISTENING...";

    const auto& analysis = processor.analysis;
    if (analysis.onsetCount < 1)
        return name + separator + "NO CLEAN SYLLABLES FOUND (TRY A DRIER VOCAL)";

    // With 12 onsets and 16 chops the parts read "12 ONSETS" and "16 CHOPS", followed by the key,
    // with the separator between them.
    return name + separator + juce::String (analysis.onsetCount) + " ONSETS" + separator
           + juce::String ((int) analysis.chops.size()) + " CHOPS" + separator
           + "KEY " + keyName (analysis.keyRoot, analysis.keyIsMinor).toUpperCase();
}

juce::String vocalHintText (const juce::String& errorText)
{
    if (errorText.isNotEmpty())
        return vocalErrorLine (errorText);

    return "EXTRACT STEMS IN YOUR DAW FIRST" + separator + "A DRY ACAPELLA CHOPS BEST" + separator
           + "A KICK IN THE CLIP GETS CHOPPED TOO";
}
