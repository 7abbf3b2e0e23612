/*
 * Builds the step lists of the rhythm patterns as plain data; no audio is touched here. Each
 * builder appends PatternStep entries with beats counted from the loop's start, so the second bar
 * begins at beat 4. Steps need not be in time order, because renderPattern compares start samples
 * when it cuts one hit by the next of the same chop.
 */
#include "engine/loop/Patterns.h"

void addBarHits (double barOffset, int chopOffset, float semitones, double lengthBeats, std::vector<PatternStep>& steps)
{
    for (double beat : barHitBeats)
        steps.push_back ({ barOffset + beat, chopOffset, semitones, lengthBeats, 1.0f });
}

namespace
{
// Chop offset, shift and velocity of one hit of the five-hit bar.
struct BarHit
{
    // Relative index; renderPattern wraps it, so an offset of 1 falls back to chop 0 when a single
    // chop is loaded.
    int chopOffset;
    float semitones;
    float velocity;
};

// Two five-hit bars (hits 0-4 in the first, 5-9 in the second) at natural length.
std::vector<PatternStep> twoBars (const BarHit (&hits)[10])
{
    std::vector<PatternStep> steps;
    // The quotient picks the bar and the remainder the beat: hit 7 gives 1 * 4.0 + barHitBeats[2]
    // = beat 6.0.
    for (int hit = 0; hit < 10; ++hit)
        steps.push_back ({ (hit / 5) * 4.0 + barHitBeats[hit % 5], hits[hit].chopOffset, hits[hit].semitones, 0.0,
                           hits[hit].velocity });
    return steps;
}

// The same rhythm twice, the second bar on the following chop.
std::vector<PatternStep> bounce()
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    addBarHits (4.0, 1, 0.0f, 0.0, steps);
    return steps;
}

// The first bar, then `hits` even repeats over beats 4 to 6 and three closing hits.
std::vector<PatternStep> stutter (int hits, float offbeatVelocity)
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    // Both the spacing and the longest length of a repeat, so each ends where the next begins: 4
    // hits give 0.5 beat, 8 hits 0.25.
    const double length = 2.0 / hits;
    for (int k = 0; k < hits; ++k)
        steps.push_back ({ 4.0 + length * k, 0, 0.0f, length, k % 2 == 1 ? offbeatVelocity : 1.0f });
    for (double beat : { 6.0, 6.75, 7.5 })
        steps.push_back ({ beat, 0, 0.0f, 0.0, 1.0f });
    return steps;
}

std::vector<PatternStep> tripletRoll()
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    for (double beat : { 4.0, 5.0, 6.0 })
        steps.push_back ({ beat, 0, 0.0f, 0.0, 1.0f });
    // Six hits fill the last beat, from 7.0 to about 7.83, with the even ones softer.
    for (int k = 0; k < 6; ++k)
        steps.push_back ({ 7.0 + k / 6.0, 0, 0.0f, 1.0 / 6.0, k % 2 == 0 ? 0.85f : 1.0f });
    return steps;
}

std::vector<PatternStep> stopAndGo()
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    // These fall between the main beats on chop offset 1, so with two or more chops loaded they
    // don't cut the hits of offset 0.
    steps.push_back ({ 0.5, 1, 0.0f, 0.0, 0.8f });
    steps.push_back ({ 1.5, 1, 0.0f, 0.0, 0.8f });
    // After a gap from beat 3.5 to 6, four quarter-beat hits climb by 0, 2, 4 and 6 semitones.
    for (int k = 0; k < 4; ++k)
        steps.push_back ({ 6.0 + 0.25 * k, 0, 2.0f * (float) k, 0.25, 1.0f });
    steps.push_back ({ 7.0, 0, 5.0f, 0.0, 1.0f });
    steps.push_back ({ 7.5, 0, 7.0f, 0.0, 1.0f });
    return steps;
}
} // namespace

std::vector<Pattern> makePatterns()
{
    return {
        { "BOUNCE", 2, bounce() },
        { "STUTTER x4", 2, stutter (4, 1.0f) },
        { "STUTTER x8", 2, stutter (8, 0.8f) },
        { "FOURTH UP", 2, twoBars ({ { 0, 0, 1 }, { 0, 5, 1 }, { 0, 0, 1 }, { 0, 5, 1 }, { 0, 0, 1 },
                                     { 0, 5, 1 }, { 0, 0, 1 }, { 0, 5, 1 }, { 0, 0, 1 }, { 0, 5, 1 } }) },
        { "FIFTH UP", 2, twoBars ({ { 0, 0, 1 }, { 1, 0, 0.9f }, { 0, 0, 1 }, { 1, 7, 0.9f }, { 1, 7, 0.9f },
                                    { 0, 0, 1 }, { 1, 0, 0.9f }, { 0, 0, 1 }, { 1, 7, 0.9f }, { 1, 7, 0.9f } }) },
        { "PENTA WALK", 2, twoBars ({ { 0, 0, 1 }, { 0, 3, 1 }, { 0, 5, 1 }, { 0, 7, 1 }, { 0, 5, 1 },
                                      { 0, 3, 1 }, { 0, 0, 1 }, { 0, -2, 1 }, { 0, 0, 1 }, { 0, 3, 1 } }) },
        { "CALL & RESPONSE", 2, twoBars ({ { 0, 0, 1 }, { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 0.9f }, { 1, 0, 0.9f },
                                           { 0, 0, 1 }, { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 0.9f }, { 1, 0, 0.9f } }) },
        { "TRIPLET ROLL", 2, tripletRoll() },
        { "STOP & GO", 2, stopAndGo() },
    };
}
