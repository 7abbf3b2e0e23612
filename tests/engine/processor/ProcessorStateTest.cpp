/*
 * Pins how the processor saves its state to bytes, restores it, and turns parameter changes into a
 * gain or render requests. Most tests take a real state, edit its tree or bytes, feed it back
 * through setStateInformation and read the processor's fields. A vocal path takes a second step:
 * the restore leaves it pending and handleUpdateNowIfNeeded does the load, so a test has to make
 * both calls, in that order, to see a vocal or an error. Where setup could raise dirty flags, they
 * are cleared before the action under test.
 */
#include "engine/gate/Gate.h"
#include "engine/processor/ParamIDs.h"
#include "engine/processor/VarnelProcessor.h"
#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/ExportTestHome.h"
#include "tests/engine/ProcessorTestSupport.h"
#include "tests/engine/StateBytes.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
juce::MemoryBlock saveState (VarnelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (VarnelProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// The tree is parsed from saved bytes, so it shares nothing with the processor's live state and a
// test can edit it freely.
juce::ValueTree savedTree (VarnelProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

// The processor's own state with one property set (or removed, for a void value).
juce::MemoryBlock stateWithProperty (VarnelProcessor& processor, const juce::Identifier& name, const juce::var& value)
{
    // A void value needs its own branch because it stands for an absent property, which a restore
    // treats differently from a present one with odd content.
    auto tree = savedTree (processor);
    if (value.isVoid())
        tree.removeProperty (name, nullptr);
    else
        tree.setProperty (name, value, nullptr);
    return writeTreeBytes (tree);
}

// A scratch folder holding a short readable vocal and files that exist but hold no
// audio, so a load of them fails with an error text naming the file.
struct VocalFiles : ScratchFolder
{
    VocalFiles()
    {
        for (const auto* name : { "a.wav", "b.wav" })
            file (name).replaceWithText ("not audio\n");

        juce::AudioBuffer<float> voice (1, 22050);
        // The fixed seed gives the same noise on every run, within -0.25..0.25. The half second of
        // it, 22050 samples at 44100 Hz, is the length the load test expects.
        juce::Random random (3);
        for (int i = 0; i < voice.getNumSamples(); ++i)
            voice.setSample (0, i, (random.nextFloat() - 0.5f) * 0.5f);
        writeAudioFile (file ("voice.wav"), voice, 44100.0);
    }

    juce::String path (const char* name) const { return file (name).getFullPathName(); }
};
} // namespace

TEST (ProcessorState, ParameterChangesRouteToGainOrTheirRenderRequest)
{
    struct Case
    {
        const juce::String& id;
        bool chops, loop, gate;
    };
    // The flags follow what a parameter feeds. Chop parameters raise chopsDirty alone, pattern and
    // tempo parameters raise both loopDirty and gateDirty, the gate's own raise gateDirty, and
    // master raises none because it is applied as a gain.
    const Case cases[] = {
        { ParamIDs::pitch, true, false, false },     { ParamIDs::length, true, false, false },
        { ParamIDs::tight, true, false, false },     { ParamIDs::hpf, true, false, false },
        { ParamIDs::drive, true, false, false },     { ParamIDs::room, true, false, false },
        { ParamIDs::key, true, false, false },       { ParamIDs::scale, true, false, false },
        { ParamIDs::reverse, true, false, false },   { ParamIDs::pitchMode, true, false, false },
        { ParamIDs::pattern, false, true, true },    { ParamIDs::bpm, false, true, true },
        { ParamIDs::sync, false, true, true },       { ParamIDs::pump, false, true, true },
        { ParamIDs::gateSrc, false, false, true },   { ParamIDs::gateAtk, false, false, true },
        { ParamIDs::gateRel, false, false, true },   { ParamIDs::gateDepth, false, false, true },
        { ParamIDs::bright, false, false, true },    { ParamIDs::master, false, false, false },
    };

    VarnelProcessor processor;
    for (const auto& c : cases)
    {
        // Flags stay set once raised, so one left over from the previous case would hide a wrong
        // route in this one.
        clearDirtyFlags (processor);
        auto* parameter = processor.parameters.getParameter (c.id);
        // Jumps to the far side of the normalised range so that the value really changes, whatever
        // the default: sync goes from 1 to 0.1, which is off, and pattern from 1 / 8 to 0.9, which
        // is index 7.
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.9f : 0.1f);

        EXPECT_EQ (processor.chopsDirty.load(), c.chops) << c.id;
        EXPECT_EQ (processor.loopDirty.load(), c.loop) << c.id;
        EXPECT_EQ (processor.gateDirty.load(), c.gate) << c.id;
    }
}

TEST (ProcessorState, MasterSetsTheLinearGain)
{
    struct Case
    {
        float decibels, gain;
    };
    // The gain is 10^(dB / 20), so -24 dB gives 10^-1.2 = 0.0630957. The lowest setting is
    // therefore quiet, not silent.
    const Case cases[] = { { -24.0f, 0.0630957f }, { 6.0f, 1.9952623f }, { 0.0f, 1.0f }, { -6.0f, 0.5011872f } };

    VarnelProcessor processor;
    EXPECT_FLOAT_EQ (processor.masterGain.load(), 1.0f);
    for (const auto& c : cases)
    {
        setPlainValue (processor, ParamIDs::master, c.decibels);
        EXPECT_NEAR (processor.masterGain.load(), c.gain, 1.0e-6f) << c.decibels;
    }
    // Nothing in this test clears the flags, so this also requires a newly built processor to
    // start with all three down.
    EXPECT_FALSE (processor.chopsDirty.load() || processor.loopDirty.load() || processor.gateDirty.load());
}

TEST (ProcessorState, AFreshStateHoldsTheTwentyParametersAndNoExtras)
{
    VarnelProcessor processor;
    const auto tree = savedTree (processor);

    EXPECT_EQ (tree.getType().toString(), "VARNEL");
    // vocalPath and gateSteps are properties of the root, and neither is written until something
    // sets it.
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 20);

    juce::StringArray ids;
    for (const auto& child : tree)
    {
        EXPECT_EQ (child.getType().toString(), "PARAM");
        ids.add (child["id"].toString());
    }
    // Together with the count of 20 above, finding every id proves that no parameter is missing or
    // saved twice.
    for (const auto* parameter : processor.getParameters())
        EXPECT_TRUE (ids.contains (dynamic_cast<const juce::RangedAudioParameter*> (parameter)->getParameterID()));
}

TEST (ProcessorState, RoundTripRestoresValuesGainAndGateSteps)
{
    VarnelProcessor source;
    // The values lie on their parameters' steps, such as 101.5 on the 0.5 grid of bpm, so snapping
    // does not alter them and they can be compared after the round trip.
    const std::pair<const juce::String*, float> changes[] = {
        { &ParamIDs::pitch, -7.0f },  { &ParamIDs::hpf, 400.0f },   { &ParamIDs::key, 5.0f },
        { &ParamIDs::pattern, 8.0f }, { &ParamIDs::reverse, 1.0f }, { &ParamIDs::sync, 0.0f },
        { &ParamIDs::bpm, 101.5f },   { &ParamIDs::master, -24.0f }, { &ParamIDs::pitchMode, 1.0f },
    };
    for (const auto& [id, value] : changes)
        setPlainValue (source, *id, value);
    source.applyGatePreset (0);

    const auto tree = savedTree (source);
    // 18705 is 0x4911, which has bits 0, 4, 8, 11 and 14 set.
    EXPECT_EQ ((int) tree["gateSteps"], 18705);

    VarnelProcessor restored;
    // Starts from an empty mask so that the preset can only come from the restored state.
    restored.gateSteps.setMask (0);
    clearDirtyFlags (restored);
    restoreState (restored, saveState (source));

    for (const auto& [id, value] : changes)
        EXPECT_FLOAT_EQ (plainValue (restored, *id), value) << *id;
    EXPECT_NEAR (restored.masterGain.load(), 0.0630957f, 1.0e-6f);
    EXPECT_EQ (restored.gateSteps.toArray(), gatePreset (0));
    EXPECT_TRUE (restored.gateDirty.load());
    // Saving again has to give identical bytes, which also catches a difference in anything not
    // compared above.
    EXPECT_EQ (saveState (restored), saveState (source));
}

TEST (ProcessorState, GateStepsRestoreFromTheLowSixteenBits)
{
    struct Case
    {
        const char* what;
        juce::var stored;
        int expectedMask;
        bool expectDirty;
    };
    // A stored value that is present always replaces the mask and requests a gate render, even
    // when it reads as 0. Only the low 16 bits count: 65536 is bit 16 alone and gives 0, while
    // 0x1ffff gives 0xffff. An absent property leaves both the mask and the flag alone.
    const Case cases[] = {
        { "preset 0", 18705, 18705, true },
        { "bit 16 only", 65536, 0, true },
        { "higher bits dropped", 0x1ffff, 0xffff, true },
        { "text", "abc", 0, true },
        { "number as text", "255", 255, true },
        { "a double", 18705.0, 18705, true },
        { "a double far outside int", 1.0e161, 0, true },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 0, true },
        { "absent", juce::var(), 0x00f0, false },
    };

    for (const auto& c : cases)
    {
        VarnelProcessor processor;
        // 0x00f0 is the expected result of the absent case alone, so a stored value that was
        // ignored would show up in every other case.
        processor.gateSteps.setMask (0x00f0);
        const auto state = stateWithProperty (processor, "gateSteps", c.stored);
        // Cleared after the state is taken. The parameters in that state equal the current ones,
        // so the gate flag can only be raised by the steps.
        clearDirtyFlags (processor);

        restoreState (processor, state);

        EXPECT_EQ (processor.gateSteps.mask(), c.expectedMask) << c.what;
        EXPECT_EQ (processor.gateDirty.load(), c.expectDirty) << c.what;
    }
}

namespace
{
// A processor moved away from its defaults, to see that a refused restore leaves
// every part of it alone.
struct CustomisedProcessor
{
    CustomisedProcessor()
    {
        setPlainValue (processor, ParamIDs::master, -12.0f);
        setPlainValue (processor, ParamIDs::pitch, 3.0f);
        processor.applyGatePreset (3);
        // The parameter changes and the preset above raise flags, which have to be down before the
        // snapshot so that expectUnchanged can blame a raised one on the restore.
        clearDirtyFlags (processor);
        before = saveState (processor);
        gainBefore = processor.masterGain.load();
    }

    void expectUnchanged (const std::string& what)
    {
        // Comparing the saved bytes covers all parameters and properties at once. The gain, the
        // steps and the flags live outside those bytes and are checked separately.
        const bool refused = saveState (processor) == before;
        EXPECT_TRUE (refused) << what;
        EXPECT_EQ (processor.masterGain.load(), gainBefore) << what;
        EXPECT_EQ (processor.gateSteps.toArray(), gatePreset (3)) << what;
        EXPECT_FALSE (processor.chopsDirty.load() || processor.loopDirty.load() || processor.gateDirty.load()) << what;

        // The reload of a bad path that got through could overrun the heap or never
        // return: the failure above is enough.
        if (! refused)
        {
            processor.cancelPendingUpdate();
            return;
        }
        // Runs a load if the restore queued one. A refused restore must not have, so no error text
        // may appear.
        processor.handleUpdateNowIfNeeded();
        EXPECT_TRUE (processor.errorText.isEmpty()) << what;
    }

    VarnelProcessor processor;
    juce::MemoryBlock before;
    float gainBefore = 0.0f;
};

juce::MemoryBlock xmlBytes (const juce::ValueTree& tree)
{
    const auto xml = tree.toXmlString();
    // The byte count leaves out the terminating zero, so the block holds just the XML text.
    return { xml.toRawUTF8(), xml.getNumBytesAsUTF8() };
}

juce::MemoryBlock fixedRandomBytes (int64_t seed, int count, const char* prefix = "")
{
    // The prefix is copied without its terminating zero, so the random bytes continue the type
    // name instead of starting after it.
    juce::MemoryBlock block (prefix, std::strlen (prefix));
    juce::Random random (seed);
    for (int i = 0; i < count; ++i)
    {
        const auto byte = (char) random.nextInt (256);
        block.append (&byte, 1);
    }
    return block;
}
} // namespace

TEST (ProcessorState, RefusedRestoresChangeNothing)
{
    // A single processor goes through all the cases, so each one has to leave it exactly as the
    // next one expects it.
    CustomisedProcessor fixture;
    const auto real = fixture.before;
    const auto realTree = juce::ValueTree::readFromData (real.getData(), real.getSize());

    // Carries a genuine parameter child, so the tree is well formed and the type name is what has
    // to get it refused.
    juce::ValueTree otherType ("OTHER");
    otherType.appendChild (realTree.getChild (0).createCopy(), nullptr);

    struct Case
    {
        std::string what;
        juce::MemoryBlock bytes;
    };
    // In the patched states, the pair in braces replaces the property count and the child count
    // written to the stream, and an empty entry keeps the true count. The remaining bytes are
    // those of the real state, so the count alone is wrong.
    const Case cases[] = {
        { "empty", {} },
        { "zeros", juce::MemoryBlock (64, true) },
        { "garbage", fixedRandomBytes (7, 256) },
        { "garbage after the type", fixedRandomBytes (11, 256, "VARNEL") },
        { "another tree type", writeTreeBytes (otherType) },
        { "the state as XML", xmlBytes (realTree) },
        { "huge property count", writeTreeBytes (realTree, { 0x7fffffff, {} }) },
        { "huge child count", writeTreeBytes (realTree, { {}, 0x7fffffff }) },
        { "negative property count", writeTreeBytes (realTree, { -1, {} }) },
        { "one child too many", writeTreeBytes (realTree, { {}, realTree.getNumChildren() + 1 }) },
        // A vocal path holding invalid UTF-8 overran JUCE's string buffers in the reload.
        { "vocal path with a cut character", literalBytes ("VARNEL\0\x01\x01vocalPath\0\x01\x16\x05//x\xf0"
                                                            "AAAAAAAAAAAAAAAA\0\0") },
        // ... or made its separator clean-up loop for ever.
        { "vocal path whose bad byte swallows a slash", literalBytes ("VARNEL\0\x01\x01vocalPath\0\x01\x08\x05/a\xc3//b\0\0") },
        // A child type JUCE writes back without its terminator, so the next load fails.
        { "child type with a stray byte", literalBytes ("VARNEL\0\0\x01\x01X\x80\0\0\0") },
    };

    ASSERT_EQ (writeTreeBytes (realTree), real); // the patched states differ only where patched
    for (const auto& c : cases)
    {
        restoreState (fixture.processor, c.bytes);
        fixture.expectUnchanged (c.what);
    }
    fixture.processor.setStateInformation (nullptr, 0);
    fixture.expectUnchanged ("null");
}

TEST (ProcessorState, EveryTruncationOfARealStateIsRefused)
{
    CustomisedProcessor fixture;
    const auto real = fixture.before;
    // Stops one byte short of the full size, because the complete state is valid and would be
    // accepted. Length 0 is included.
    for (size_t length = 0; length < real.getSize(); ++length)
        fixture.processor.setStateInformation (real.getData(), (int) length);
    fixture.expectUnchanged ("truncations");
}

TEST (ProcessorState, ARestoredVocalLoadsLaterOnTheMessageThreadAndOnlyTheLastOne)
{
    VocalFiles files;
    VarnelProcessor processor;

    // Both files exist but hold no audio, so the error text of the later load tells which of the
    // two paths was used.
    restoreState (processor, stateWithProperty (processor, "vocalPath", files.path ("a.wav")));
    restoreState (processor, stateWithProperty (processor, "vocalPath", files.path ("b.wav")));
    EXPECT_TRUE (processor.errorText.isEmpty()); // nothing is read inside the restore

    processor.handleUpdateNowIfNeeded();
    EXPECT_TRUE (processor.errorText.startsWith ("could not read b.wav")) << processor.errorText;

    // Clearing the text and running the update again shows that the first run used up the request:
    // a second load would write the error again.
    processor.errorText.clear();
    processor.handleUpdateNowIfNeeded();
    EXPECT_TRUE (processor.errorText.isEmpty());
}

TEST (ProcessorState, AVocalPathThatCannotBeLoadedIsKeptForTheNextSave)
{
    VocalFiles files;
    ScopedExportHome home;
    home.home.getChildFile ("a.wav").replaceWithText ("not audio\n");
    struct Case
    {
        const char* what;
        juce::String path;
    };
    // The relative and home-folder paths name files that exist in the working
    // directory and the home folder: they must not be resolved against them.
    const Case cases[] = {
        { "missing file", files.path ("gone.wav") },
        { "relative path", "a.wav" },
        { "path from the home folder", "~/a.wav" },
        { "path of another system", "C:\\Users\\me\\a.wav" },
        { "a folder", files.folder.getFullPathName() },
    };

    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    // The working directory belongs to the whole process, so it is put back after the loop for the
    // tests that follow.
    files.folder.setAsCurrentWorkingDirectory();
    for (const auto& c : cases)
    {
        VarnelProcessor processor;
        restoreState (processor, stateWithProperty (processor, "vocalPath", c.path));
        processor.handleUpdateNowIfNeeded();

        EXPECT_TRUE (processor.errorText.isEmpty()) << c.what << ": " << processor.errorText;
        EXPECT_EQ (processor.vocal, nullptr) << c.what;
        // The path has to come back character for character, so that a session saved here can
        // still find its vocal on the machine where the file exists.
        EXPECT_EQ (savedTree (processor)["vocalPath"].toString(), c.path) << c.what;
    }
    previousDirectory.setAsCurrentWorkingDirectory();
}

TEST (ProcessorState, ARestoredReadableVocalLoadsOnTheMessageThreadAfterTheRestore)
{
    VocalFiles files;
    VarnelProcessor processor;

    restoreState (processor, stateWithProperty (processor, "vocalPath", files.path ("voice.wav")));
    // The file is readable, so a vocal already present here would mean that the restore itself did
    // the load.
    EXPECT_EQ (processor.vocal, nullptr);

    processor.handleUpdateNowIfNeeded();
    ASSERT_NE (processor.vocal, nullptr) << processor.errorText;
    EXPECT_EQ (processor.vocal->getNumSamples(), 22050);
    // The name is the file name without its extension, while the saved state keeps the full path.
    EXPECT_EQ (processor.vocalName, "voice");
    EXPECT_EQ (savedTree (processor)["vocalPath"].toString(), files.path ("voice.wav"));
}

TEST (ProcessorState, AStateWithoutAVocalPathKeepsTheLoadedVocal)
{
    for (const auto& stored : { juce::var(), juce::var ("") })
    {
        VarnelProcessor processor;
        giveShortVocal (processor);
        // Kept to check identity: the processor must still hold this very buffer, not an equal one
        // loaded again.
        const auto vocal = processor.vocal;

        restoreState (processor, stateWithProperty (processor, "vocalPath", stored));
        processor.handleUpdateNowIfNeeded();

        EXPECT_EQ (processor.vocal, vocal);
        EXPECT_TRUE (processor.errorText.isEmpty());
    }
}

TEST (ProcessorState, AStoredValueThatIsNotAFiniteNumberRestoresTheDefault)
{
    // A NaN tempo would reach the loop render as a NaN length.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const juce::String& id;
        double stored;
        float expected;
    };
    const Case cases[] = {
        { ParamIDs::bpm, nan, 135.0f },
        { ParamIDs::master, nan, 0.0f },
        { ParamIDs::pitch, inf, 5.0f },
        { ParamIDs::length, -inf, 220.0f },
    };

    for (const auto& c : cases)
    {
        VarnelProcessor processor;
        // Moves the parameter off its default, for example bpm from 135 to 137, so that falling
        // back to the default can be told apart from keeping the current value.
        setPlainValue (processor, c.id, plainValue (processor, c.id) + 2.0f);
        auto tree = savedTree (processor);
        tree.getChildWithProperty ("id", c.id).setProperty ("value", c.stored, nullptr);
        // A valid value beside the bad one, to show that a single bad number does not get the
        // whole state refused.
        tree.getChildWithProperty ("id", ParamIDs::drive).setProperty ("value", 0.75, nullptr);

        restoreState (processor, writeTreeBytes (tree));

        EXPECT_FLOAT_EQ (plainValue (processor, c.id), c.expected) << c.id;
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIDs::drive), 0.75f) << c.id; // the rest still restores
        // The gain has to follow the restored master value: a NaN falls back to 0 dB and so to a
        // gain of 1, instead of passing into the audio as NaN.
        EXPECT_FLOAT_EQ (processor.masterGain.load(), juce::Decibels::decibelsToGain (plainValue (processor, ParamIDs::master)));
    }
}

TEST (ProcessorState, NumbersStoredWhereTextBelongsRestoreAsNothing)
{
    // JUCE's text of a NaN is undefined, and the restore reads the path and every
    // parameter id as text.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> corrupt;
        // False where the id itself is damaged. The stored -3 then belongs to no known parameter,
        // and pitch takes its default of 5.
        bool pitchRestores;
    };
    const Case cases[] = {
        { "vocal path NaN", [&] (juce::ValueTree& t) { t.setProperty ("vocalPath", nan, nullptr); }, true },
        { "vocal path a number", [] (juce::ValueTree& t) { t.setProperty ("vocalPath", 5.0, nullptr); }, true },
        { "parameter id NaN", [&] (juce::ValueTree& t) { t.getChildWithProperty ("id", ParamIDs::pitch).setProperty ("id", nan, nullptr); }, false },
    };

    for (const auto& c : cases)
    {
        VarnelProcessor processor;
        auto tree = savedTree (processor);
        tree.getChildWithProperty ("id", ParamIDs::pitch).setProperty ("value", -3.0, nullptr);
        tree.getChildWithProperty ("id", ParamIDs::drive).setProperty ("value", 0.75, nullptr);
        // Has to come after the edits above: once the id is overwritten, looking up the pitch
        // child by that id would find nothing.
        c.corrupt (tree);

        restoreState (processor, writeTreeBytes (tree));

        // A pending update would mean that the number had been taken as a path and queued for
        // loading.
        EXPECT_FALSE (processor.isUpdatePending()) << c.what;
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIDs::drive), 0.75f) << c.what;
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIDs::pitch), c.pitchRestores ? -3.0f : 5.0f) << c.what;
    }
}

TEST (ProcessorState, HostThreadSavesAndRestoresWhileTheMessageThreadWritesProperties)
{
    // States that carry a vocal path and gate steps, restored on a host thread while
    // the message thread writes both properties: the restore must take the path of
    // the state it was given, never one the message thread wrote into the live tree.
    VarnelProcessor processor;
    const juce::String paths[] = { "/restored/first take.wav", "/restored/second take.wav" };
    juce::MemoryBlock states[2];
    for (int i = 0; i < 2; ++i)
    {
        // Each state pairs its own path with its own preset, so the pending path shows which state
        // a restore has used.
        processor.applyGatePreset (i + 1);
        processor.setStateProperty ("vocalPath", paths[i]);
        states[i] = saveState (processor);
    }

    std::atomic<bool> hostDone { false };
    // Plain ints are enough: the host thread alone changes them, and they are read after join,
    // which orders those writes before the reads.
    int misreadPaths = 0, unreadableSaves = 0;
    std::thread host ([&] {
        for (int i = 0; i < 4000; ++i)
        {
            restoreState (processor, states[i % 2]);
            {
                // The main thread does not run the pending update during the loop, so the path is
                // still waiting here. It has to match the state just restored, even though the
                // other thread keeps writing different paths into the live tree.
                const juce::ScopedLock lock (processor.pendingPathLock);
                misreadPaths += processor.pendingVocalPath == paths[i % 2] ? 0 : 1;
            }
            const auto tree = savedTree (processor);
            // A save that overlaps a write from the other thread must still parse as a complete
            // tree with all 20 parameters.
            unreadableSaves += tree.getType().toString() == "VARNEL" && tree.getNumChildren() == 20 ? 0 : 1;
        }
        hostDone = true;
    });

    // Keeps writing for as long as the host thread runs, so the two overlap however fast either
    // one is.
    for (int i = 0; ! hostDone.load(); ++i)
    {
        processor.applyGatePreset (i % 5);
        processor.setStateProperty ("vocalPath", juce::String ("/nowhere/take ") + juce::String (i) + ".wav");
    }
    host.join();
    // The last restore left a load queued for a path made up for this test, so it is dropped
    // instead of being run.
    processor.cancelPendingUpdate();

    EXPECT_EQ (misreadPaths, 0);
    EXPECT_EQ (unreadableSaves, 0);
    EXPECT_EQ (savedTree (processor).getNumChildren(), 20);
}
