// Restores arbitrary bytes as a saved state, runs the deferred vocal reload the state
// may ask for, and checks that whatever the processor then saves is a state it accepts
// again, with the same parameter values.
#include "engine/processor/StateValidation.h"
#include "engine/processor/VarnelProcessor.h"

#include <climits>
#include <cstdlib>

namespace
{
// Two processors live for the whole run, as one plug-in instance lives through many
// restores: building one per input would cost most of the time.
VarnelProcessor* fuzzed = nullptr;
VarnelProcessor* reloaded = nullptr;

juce::MemoryBlock restoreAndSave (VarnelProcessor& processor, const void* data, size_t size)
{
    processor.setStateInformation (data, (int) size);

    // The deferred reload arrives as a host's message loop would deliver it; delivering
    // each message also keeps the queue from growing across inputs.
    while (processor.isUpdatePending())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return saved;
}
} // namespace

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down: libFuzzer ends the process with exit(), and JUCE's shutdown from
    // a static destructor would free its singletons a second time.
    juce::initialiseJuce_GUI();
    fuzzed = new VarnelProcessor();
    reloaded = new VarnelProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;

    const auto saved = restoreAndSave (*fuzzed, data, size);
    if (! isWellFormedValueTree (saved.getData(), saved.getSize(), "VARNEL"))
        std::abort(); // a state the plug-in writes but would refuse to read

    restoreAndSave (*reloaded, saved.getData(), saved.getSize());
    const auto& parameters = fuzzed->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != reloaded->getParameters()[i]->getValue())
            std::abort(); // a save that does not restore what it holds
    return 0;
}
