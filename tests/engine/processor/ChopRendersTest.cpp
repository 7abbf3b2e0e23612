/*
 * Checks that ChopRenders makes one render for each chop and effective shift and hands out the
 * same buffer again. Renders can be announced with want and made on a WorkerPool group by
 * renderWanted, or made by the first get that needs them. The samples are compared with a direct
 * renderChop call.
 */
#include "engine/processor/ChopRenders.h"

#include "tests/engine/RenderFixtures.h"

#include "engine/render/RenderChain.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

RenderSettings varispeedInC()
{
    RenderSettings settings;
    settings.keepLength = false; // quick, and the shift still sets the pitch
    settings.pitchSemitones = 0.0f;
    // Needs a real root: with -1 nothing would snap, and shifts of 0.1 and 0.2 would no longer
    // share a render.
    settings.keyRoot = 0;
    settings.scale = chromatic;
    return settings;
}
} // namespace

TEST (ChopRenders, OneRenderPerChopAndShiftAfterTheSnap)
{
    const auto vocal = makeSyntheticVocal (4, rate); // chop 3 is unpitched
    const auto settings = varispeedInC();

    // Chop 0 sits at 57.2: extra shifts of 0.1 and 0.2 both snap to 57 (a shift of
    // -0.2); chop 3 is unpitched, so 0.1 and 0.2 are different shifts.
    const struct { int chopA; float extraA; int chopB; float extraB; bool shared; } cases[] {
        { 0, 0.1f, 0, 0.2f, true },
        { 0, 0.0f, 0, 0.0f, true },
        { 0, 0.1f, 0, 1.0f, false },
        { 0, 0.1f, 1, 0.1f, false },
        { 3, 0.1f, 3, 0.2f, false },
    };
    for (const auto& c : cases)
    {
        // In the third case 57.3 snaps to 57 but 58.2 snaps to 58, so the same chop needs two
        // renders.
        ChopRenders renders (vocal.buffer, rate, vocal.chops, settings);
        renders.want (c.chopA, c.extraA);
        renders.want (c.chopB, c.extraB);
        WorkerPool pool (2);
        {
            WorkerPool::Group group (pool);
            renders.renderWanted (group);
            // All jobs must be done before the renders are counted and fetched.
            group.wait();
        }
        EXPECT_EQ (renders.renderCount(), c.shared ? 1 : 2) << c.chopA << " " << c.extraA << " " << c.chopB << " " << c.extraB;

        const auto a = renders.get (c.chopA, c.extraA);
        const auto b = renders.get (c.chopB, c.extraB);
        EXPECT_EQ (a == b, c.shared);
        EXPECT_EQ (renders.renderCount(), c.shared ? 1 : 2); // asking again renders nothing new
        // In the first case the shared buffer must also match a render for 0.2, since both shifts
        // end on the same note.
        EXPECT_TRUE (sameSamples (*b, renderChop (*vocal.buffer, rate, vocal.chops[(size_t) c.chopB], settings, c.extraB)));
    }
}

TEST (ChopRenders, UnwantedRendersAreMadeOnDemandAndBadIndicesAreEmpty)
{
    const auto vocal = makeSyntheticVocal (2, rate);
    const auto settings = varispeedInC();
    ChopRenders renders (vocal.buffer, rate, vocal.chops, settings);

    const auto late = renders.get (1, 3.0f);
    EXPECT_TRUE (sameSamples (*late, renderChop (*vocal.buffer, rate, vocal.chops[1], settings, 3.0f)));
    EXPECT_EQ (renders.get (1, 3.0f), late);

    for (const int outside : { -1, 2 })
    {
        const auto empty = renders.get (outside, 0.0f);
        EXPECT_EQ (empty->getNumChannels(), 2);
        EXPECT_EQ (empty->getNumSamples(), 0);
    }
    // The single render is the one for chop 1; bad indices add none.
    EXPECT_EQ (renders.renderCount(), 1);

    ChopRenders withoutVocal (nullptr, rate, vocal.chops, settings);
    EXPECT_EQ (withoutVocal.get (0, 0.0f)->getNumSamples(), 0);
}
