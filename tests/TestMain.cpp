#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE GUI initialiser for the whole test run: processors, timers and
// components need the message manager, but no display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
