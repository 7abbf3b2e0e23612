/*
 * Exports the selected pattern as a MIDI file, or hands back the last one while it is still valid.
 * exportPatternMidi() compares a key of pattern, pad count, tempo and vocal name, then the file's
 * stamp; on a miss patternSequence() builds the track. The remembered key, file and stamp change
 * together, and only after a complete write.
 */
#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"

namespace
{
// The pattern as one track at 960 ticks per quarter note: tempo, then a note per step
// that plays pad (chop offset mod loaded pads) on channel 1.
juce::MidiMessageSequence patternSequence (const Pattern& pattern, int loadedPads, double bpm)
{
    constexpr double ticksPerBeat = 960.0;
    juce::MidiMessageSequence sequence;
    // The tempo event takes microseconds per quarter note: 120 bpm gives 500000.
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / bpm)), 0.0);

    for (const auto& step : pattern.steps)
    {
        // The second modulo brings negative offsets into range: -1 with 5 pads gives 4, so note
        // 64. loadedPads must be above 0, which the caller checks.
        const int note = 60 + ((step.chopOffset % loadedPads) + loadedPads) % loadedPads;
        const auto velocity = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (step.velocity * 127.0f));
        const double length = step.lengthBeats > 0.0 ? step.lengthBeats : 0.25;
        sequence.addEvent (juce::MidiMessage::noteOn (1, note, velocity), step.beat * ticksPerBeat);
        // Ends one tick early, so a repeated note is released before it starts again: a
        // quarter-beat step from 0 ends at 239, and the next starts at 240.
        sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), (step.beat + length) * ticksPerBeat - 1.0);
    }

    sequence.updateMatchedPairs();
    return sequence;
}
} // namespace

juce::File VarnelProcessor::exportPatternMidi()
{
    const int loadedPads = loadedPadCount();
    if (loadedPads == 0 || patterns.empty())
        return {};

    const int index = juce::jlimit (0, (int) patterns.size() - 1, (int) parameterValue (ParamIDs::pattern));
    const double bpm = effectiveBpm();
    const auto key = juce::String (index) + "|" + juce::String (loadedPads) + "|" + juce::String (bpm, 3) + "|" + vocalName;

    if (key == midiExportKey && isUnchangedSince (midiExportFile, midiExportStamp))
        return midiExportFile;

    const auto& pattern = patterns[(size_t) index];
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (patternSequence (pattern, loadedPads, bpm));

    auto target = createExportFile ("MIDI", { vocalName, " " + pattern.name + (patternHasPitchMoves() ? " rhythm" : "") }, ".mid");
    if (target.stream == nullptr)
        return {};

    const auto written = target.finish (midi.writeTo (*target.stream, 1));
    if (written.file == juce::File())
        return {};

    midiExportKey = key;
    midiExportFile = written.file;
    midiExportStamp = written.stamp;
    return written.file;
}
