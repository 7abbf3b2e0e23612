// Loads the built Stabwright.vst3 through JUCE's VST3 hosting, the way a DAW does, and
// checks what a host sees: the module's classes, buses, parameters, state and audio.

#include "tests/engine/AudioFileFixtures.h"
#include "tests/engine/SyntheticVocal.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The path is fixed at build time. A VST3 bundle is a folder, which is why the tests check
// isDirectory before loading it.
const juce::File bundle (STABWRIGHT_VST3_BUNDLE);

// Returns one description for each class found in the module, owned by the array. The array is
// empty when nothing could be loaded.
juce::OwnedArray<juce::PluginDescription> scanBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    return types;
}

// Builds a fresh plug-in from the first class found, or returns null when the scan finds none. The
// EXPECT only records an error, so callers still have to check the pointer.
std::unique_ptr<juce::AudioPluginInstance> createInstance()
{
    const auto types = scanBundle();
    if (types.isEmpty())
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Takes the first parameter whose name matches exactly, or null. The instance owns the result, so
// it must not be used after the instance is gone.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}

// Runs blocks of silence so that parameter changes reach the component, as a host's
// audio callback delivers them.
void processBlocks (juce::AudioPluginInstance& instance, int count)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
        instance.processBlock (buffer, midi);
}

juce::MemoryBlock writeTree (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    // The stream reserves more room than it has written; flushing trims the block to the real
    // size. withPluginTree uses that size as an offset, so spare bytes would shift the wrapper's
    // data.
    out.flush();
    return block;
}

// A state saved by the host. The host keeps the component's bytes (the plug-in's own
// state tree, then the wrapper's data) in base64 inside its XML.
struct HostState
{
    explicit HostState (const juce::MemoryBlock& saved)
        : xml (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
    {
        // If the saved data isn't the expected XML, xml is null and componentBytes stays empty.
        if (auto* component = componentElement())
            componentBytes.fromBase64Encoding (component->getAllSubText());
    }

    juce::XmlElement* componentElement() const { return xml != nullptr ? xml->getChildByName ("IComponent") : nullptr; }

    juce::ValueTree pluginTree() const
    {
        // The tree format marks its own end, so reading stops there and ignores the wrapper's
        // bytes behind it.
        return juce::ValueTree::readFromData (componentBytes.getData(), componentBytes.getSize());
    }

    // The state with the plug-in's tree replaced, the wrapper's data kept.
    juce::MemoryBlock withPluginTree (const juce::ValueTree& tree)
    {
        // Nothing stores where the wrapper's data begins, so the current tree is written out again
        // to measure it. If the tree takes 300 of 340 bytes, the last 40 are carried over behind
        // the new tree, whatever its length. This relies on a tree that was read back being
        // written with the same size.
        const auto oldSize = writeTree (pluginTree()).getSize();
        auto bytes = writeTree (tree);
        bytes.append (componentBytes.begin() + oldSize, componentBytes.getSize() - oldSize);

        auto* component = componentElement();
        // The old text has to go first: addTextElement appends, and two encodings in a row would
        // not decode. The state must have held an IComponent element, since the pointer is used
        // without a check.
        component->deleteAllTextElements();
        // MemoryBlock's own base64 form, which puts the byte count in front; the constructor reads
        // it with the matching call.
        component->addTextElement (bytes.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    std::unique_ptr<juce::XmlElement> xml;
    // Stays as first read. withPluginTree changes xml but not these bytes, so pluginTree still
    // returns the original tree afterwards and a second replacement starts from it.
    juce::MemoryBlock componentBytes;
};

// The state a project saved after dropping `vocal` on `instance` holds: the vocal's
// path in the plug-in's tree.
juce::MemoryBlock projectWithVocal (juce::AudioPluginInstance& instance, const juce::File& vocal)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    // The instance is only asked for its state and never loads the vocal itself; the path is
    // written into the saved copy.
    HostState state (saved);
    auto tree = state.pluginTree();
    EXPECT_EQ (tree.getType().toString(), "VARNEL");
    tree.setProperty ("vocalPath", vocal.getFullPathName(), nullptr);
    return state.withPluginTree (tree);
}

// The plug-in reads and analyses a restored vocal on its own threads: plays pad 0
// now and then until it sounds, for at most 20 s, and returns the loudest sample.
float playPadZeroUntilItSounds (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;
    // Bounds the wait, so a vocal that never loads ends in a low peak that the caller's check
    // reports, not in a hang.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (peak < 0.01f && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (50);
        juce::MidiBuffer midi;
        // Each try sends a new note, because one played before the vocal is ready makes no sound
        // and is not caught up later.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
            // The note belongs to the first of the four blocks; left in the buffer it would start
            // the pad again in each one.
            midi.clear();
            peak = std::max (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
        }
    }
    return peak;
}

// Gives each test its own new instance, so parameters and state can't leak between them. A failed
// ASSERT in SetUp keeps the test body from running, so the bodies use the pointer without checking
// it.
class VST3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName() << " is not built";
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST (VST3Module, ScanFindsOneInstrumentWithTheVendorAndVersion)
{
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName() << " is not built";
    const auto types = scanBundle();
    // Stops here on any other count, since types[0] is read next.
    ASSERT_EQ (types.size(), 1);

    const auto& type = *types[0];
    EXPECT_EQ (type.name, "Stabwright");
    EXPECT_EQ (type.descriptiveName, "Stabwright");
    EXPECT_EQ (type.manufacturerName, "Vantrell");
    EXPECT_EQ (type.version, "1.0.0");
    EXPECT_EQ (type.category, "Instrument|Sampler");
    EXPECT_TRUE (type.isInstrument);
    EXPECT_EQ (type.pluginFormatName, "VST3");
    EXPECT_EQ (type.numInputChannels, 0);
    EXPECT_EQ (type.numOutputChannels, 2);
}

TEST (VST3Module, ExportsTheModuleEntryPoints)
{
    // Linux modules have ModuleEntry and ModuleExit where Windows ones have InitDll and ExitDll.
    const auto binaries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "Stabwright.so");
    // The search is recursive because the binary lies in a folder named after the platform's
    // architecture. Exactly one match also makes binaries[0] valid.
    ASSERT_EQ (binaries.size(), 1);
    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (binaries[0].getFullPathName()));
    for (const auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (module.getFunction (name), nullptr) << name;
}

TEST_F (VST3Host, HasOneStereoOutputNamedOutputAndTakesMidi)
{
    EXPECT_EQ (instance->getName(), "Stabwright");
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_TRUE (instance->hasEditor());

    // A rate and block size other than those used at creation, so the tail is read after a real
    // change of setup.
    instance->prepareToPlay (48000.0, 256);
    EXPECT_NEAR (instance->getTailLengthSeconds(), 0.5, 1.0e-4);
    instance->releaseResources();
}

TEST_F (VST3Host, ListsTheTwentyParametersInOrderWithTheirDefaults)
{
    struct Expected
    {
        const char* name;
        const char* defaultText;
    };
    // Host order; the wrapper appends its own bypass switch after them.
    const Expected expected[] = {
        { "Pitch", "5" },          { "Length", "220" },     { "Tight", "0.50" },        { "HPF", "250" },
        { "Drive", "0.30" },       { "Room", "0.15" },      { "Key", "AUTO" },          { "Scale", "MINOR PENTA" },
        { "Reverse", "Off" },      { "Pitch Mode", "KEEP TIME" }, { "Pattern", "STUTTER x4" }, { "BPM", "135.0" },
        { "Sync", "On" },          { "Pump", "0.40" },      { "Gate Source", "VOCAL HOLD" }, { "Gate Attack", "3.0" },
        { "Gate Release", "45" },  { "Gate Depth", "1.00" }, { "Bright", "0.50" },       { "Master", "0.0" },
    };

    const auto& parameters = instance->getParameters();
    // The twenty listed below plus the bypass. Hosts may address parameters by position, so the
    // order is checked as well as the names.
    ASSERT_EQ (parameters.size(), 21);
    EXPECT_EQ (parameters[20]->getName (64), "Bypass");

    for (int i = 0; i < 20; ++i)
    {
        const auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (64), expected[i].name) << "position " << i + 1;
        // Turning the default into text checks two things at once: the default value and how it is
        // shown to the user.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), expected[i].defaultText) << expected[i].name;
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << expected[i].name;
    }
}

TEST_F (VST3Host, StateSavedFromOneInstanceRestoresIntoAnother)
{
    instance->prepareToPlay (44100.0, 512);
    auto* pitch = parameterNamed (*instance, "Pitch");
    auto* pattern = parameterNamed (*instance, "Pattern");
    auto* sync = parameterNamed (*instance, "Sync");
    ASSERT_TRUE (pitch != nullptr && pattern != nullptr && sync != nullptr);

    // Parameter values are normalised to 0..1, so the text is converted first. All three settings
    // differ from their defaults (5, STUTTER x4 and On); a new instance that ignored the state
    // would fail.
    pitch->setValueNotifyingHost (pitch->getValueForText ("-7"));
    pattern->setValueNotifyingHost (pattern->getValueForText ("STOP & GO"));
    sync->setValueNotifyingHost (0.0f);
    // The changes have to be processed before the state is taken, or the component might still
    // save its old values.
    processBlocks (*instance, 2);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    instance->releaseResources();

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    for (const auto* name : { "Pitch", "Pattern", "Sync" })
    {
        const auto* before = parameterNamed (*instance, name);
        const auto* after = parameterNamed (*restored, name);
        ASSERT_NE (after, nullptr) << name;
        EXPECT_NEAR (after->getValue(), before->getValue(), 1.0e-6f) << name;
    }
    // The loop only shows that the two instances agree; the texts show that they agree on the
    // values set above.
    EXPECT_EQ (parameterNamed (*restored, "Pitch")->getCurrentValueAsText(), "-7");
    EXPECT_EQ (parameterNamed (*restored, "Pattern")->getCurrentValueAsText(), "STOP & GO");
    EXPECT_EQ (parameterNamed (*restored, "Sync")->getCurrentValueAsText(), "Off");
}

// A pad note sounds from its own sample of the block on, in both channels, and
// nothing plays before it.
TEST_F (VST3Host, APadNotePlaysItsChopFromTheNotesSample)
{
    const ScratchFolder scratch;
    const auto vocal = scratch.file ("sung.wav");
    writeAudioFile (vocal, renderSyllables (syllableTrain ({ 57, 60, 64, 57, 69, 64, 57 }, 0.25, 0.2), 44100.0, 3.6), 44100.0);

    instance->prepareToPlay (44100.0, 512);
    const auto project = projectWithVocal (*instance, vocal);
    instance->setStateInformation (project.getData(), (int) project.getSize());
    // Waits for loading and analysis to finish, so that silence further down can't be blamed on a
    // vocal that isn't ready.
    ASSERT_GE (playPadZeroUntilItSounds (*instance), 0.01f);

    // Let the pad die away.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer none;
    int quietBlocks = 0;
    // At most 400 blocks of 512 samples, about 4.6 s. A block with sound sets the count back to 0,
    // so the two quiet blocks must follow each other.
    for (int block = 0; block < 400 && quietBlocks < 2; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, none);
        // Compared with exact zero because the search below takes any non-zero sample as the start
        // of the new note.
        quietBlocks = buffer.getMagnitude (0, 0, buffer.getNumSamples()) == 0.0f ? quietBlocks + 1 : 0;
    }
    ASSERT_EQ (quietBlocks, 2);

    // Well inside the first 512-sample block, so a note started at the block's edge would show up
    // as sound before sample 300.
    const int noteAt = 300;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), noteAt);
    // -1 means nothing has been heard; if it stays so, the first check after the loop fails.
    int firstSound = -1;
    float peak[2] {};
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        midi.clear();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto v = buffer.getSample (channel, i);
                ASSERT_TRUE (std::isfinite (v)) << "block " << block << ", sample " << i;
                // Counts across blocks: sample 10 of block 1 is 522.
                if (v != 0.0f && firstSound < 0)
                    firstSound = block * buffer.getNumSamples() + i;
                peak[channel] = std::max (peak[channel], std::abs (v));
            }
    }
    // The chop fades in over 2 ms (88 samples).
    EXPECT_GE (firstSound, noteAt);
    // The fade's first gain is 0, so the first audible sample may come a little after the note,
    // but still within the 88-sample ramp.
    EXPECT_LT (firstSound, noteAt + 88);
    EXPECT_GE (peak[0], 0.01f);
    EXPECT_GE (peak[1], 0.01f);
    instance->releaseResources();
}

TEST_F (VST3Host, AReopenedProjectReloadsItsVocalAndPlaysAPad)
{
    const juce::File voice (STABWRIGHT_FIXTURES_DIR "/speech-female.wav");
    // The recordings are optional, so without them the test is skipped and not failed.
    if (! voice.existsAsFile())
        GTEST_SKIP() << "no voice recordings in " << STABWRIGHT_FIXTURES_DIR;

    // A project saved after dropping the vocal, opened in a new instance.
    const auto project = projectWithVocal (*instance, voice);
    auto reopened = createInstance();
    ASSERT_NE (reopened, nullptr);
    reopened->prepareToPlay (44100.0, 512);
    reopened->setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_GE (playPadZeroUntilItSounds (*reopened), 0.01f);

    juce::MemoryBlock resaved;
    reopened->getStateInformation (resaved);
    // Saving again must keep the path, or the vocal would be lost the second time the project is
    // opened.
    EXPECT_EQ (HostState (resaved).pluginTree()["vocalPath"].toString(), voice.getFullPathName());
    reopened->releaseResources();
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // JUCE's message manager must exist before a plug-in is created and outlive the last one.
    // Declared here, it is torn down only after all tests have run and their instances are gone.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
