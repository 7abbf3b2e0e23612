/*
 * Builds the list of named two-bar patterns. A step holds a start beat, a chop offset, a shift in
 * semitones, a length in beats and a level; beats run from 0 to just under 8, four to a bar. Most
 * builders start from the same five hits per bar and then vary chop, pitch, density or level. They
 * append to one vector, which makePatterns stores under the pattern's name.
 */
#include "engine/Patterns.h"

// Appends without clearing, so calls can be stacked: a barOffset of 4.0 adds hits at beats 4, 5,
// 6, 6.75 and 7.5.
void addBarHits (double barOffset, int chopOffset, float semitones, double lengthBeats, std::vector<PatternStep>& steps)
{
    for (double beat : { 0.0, 1.0, 2.0, 2.75, 3.5 })
        steps.push_back ({ barOffset + beat, chopOffset, semitones, lengthBeats, 1.0f });
}

namespace
{
// The same five beats addBarHits loops over, held as an array so that they can be indexed; a
// change to one list does not reach the other.
const double barBeats[] = { 0.0, 1.0, 2.0, 2.75, 3.5 };

// The ten beats of two plain bars, each with its own shift.
std::vector<PatternStep> twoBarsWithShifts (const float (&semitones)[10])
{
    std::vector<PatternStep> steps;
    // Integer division gives the bar and the remainder the place in it: hit 8 is in bar 1 at place
    // 3, so it lands on 4 + 2.75 = 6.75.
    for (int hit = 0; hit < 10; ++hit)
        steps.push_back ({ (hit / 5) * 4.0 + barBeats[hit % 5], 0, semitones[hit], 0.0, 1.0f });
    return steps;
}

std::vector<PatternStep> bounce()
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    // The second bar repeats the rhythm one chop further on.
    addBarHits (4.0, 1, 0.0f, 0.0, steps);
    return steps;
}

std::vector<PatternStep> stutter (int hits)
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    // The roll fills two beats whatever the number of hits: 4 hits last 0.5 beat each and 8 last
    // 0.25, so it ends at beat 6, where the plain hits resume.
    const double length = 2.0 / hits;
    // Only the eight-hit roll softens its odd hits to 0.8.
    for (int k = 0; k < hits; ++k)
        steps.push_back ({ 4.0 + length * k, 0, 0.0f, length, hits == 8 && k % 2 == 1 ? 0.8f : 1.0f });
    for (double beat : { 6.0, 6.75, 7.5 })
        steps.push_back ({ beat, 0, 0.0f, 0.0, 1.0f });
    return steps;
}

std::vector<PatternStep> fifthUp()
{
    std::vector<PatternStep> steps;
    for (double b : { 0.0, 4.0 })
    {
        steps.push_back ({ b, 0, 0.0f, 0.0, 1.0f });
        steps.push_back ({ b + 1.0, 1, 0.0f, 0.0, 0.9f });
        steps.push_back ({ b + 2.0, 0, 0.0f, 0.0, 1.0f });
        // Seven semitones make a fifth; only the last two hits of each bar are raised.
        steps.push_back ({ b + 2.75, 1, 7.0f, 0.0, 0.9f });
        steps.push_back ({ b + 3.5, 1, 7.0f, 0.0, 0.9f });
    }
    return steps;
}

std::vector<PatternStep> callAndResponse()
{
    std::vector<PatternStep> steps;
    for (double b : { 0.0, 4.0 })
    {
        // Chop 0 calls on the first two beats, and chops 1, 2 and 1 answer in the rest of the bar.
        steps.push_back ({ b, 0, 0.0f, 0.0, 1.0f });
        steps.push_back ({ b + 1.0, 0, 0.0f, 0.0, 1.0f });
        steps.push_back ({ b + 2.0, 1, 0.0f, 0.0, 1.0f });
        steps.push_back ({ b + 2.75, 2, 0.0f, 0.0, 0.9f });
        steps.push_back ({ b + 3.5, 1, 0.0f, 0.0, 0.9f });
    }
    return steps;
}

std::vector<PatternStep> tripletRoll()
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    for (double beat : { 4.0, 5.0, 6.0 })
        steps.push_back ({ beat, 0, 0.0f, 0.0, 1.0f });
    // Six hits split the last beat evenly: the final one starts at 7 + 5/6, about 7.83, and ends
    // at beat 8 with the pattern. Dividing by 6.0 keeps the fraction that integer division would
    // drop.
    for (int k = 0; k < 6; ++k)
        steps.push_back ({ 7.0 + k / 6.0, 0, 0.0f, 1.0 / 6.0, k % 2 == 0 ? 0.85f : 1.0f });
    return steps;
}

std::vector<PatternStep> stopAndGo()
{
    std::vector<PatternStep> steps;
    addBarHits (0.0, 0, 0.0f, 0.0, steps);
    // Added after the hit at beat 3.5 although they come earlier, so a step list is not always in
    // time order.
    steps.push_back ({ 0.5, 1, 0.0f, 0.0, 0.8f });
    steps.push_back ({ 1.5, 1, 0.0f, 0.0, 0.8f });
    // Quarter-beat hits from 6.0 to 6.75 climb by 0, 2, 4 and 6 semitones.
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
        { "STUTTER x4", 2, stutter (4) },
        { "STUTTER x8", 2, stutter (8) },
        { "FOURTH UP", 2, twoBarsWithShifts ({ 0, 5, 0, 5, 0, 5, 0, 5, 0, 5 }) },
        { "FIFTH UP", 2, fifthUp() },
        { "PENTA WALK", 2, twoBarsWithShifts ({ 0, 3, 5, 7, 5, 3, 0, -2, 0, 3 }) },
        { "CALL & RESPONSE", 2, callAndResponse() },
        { "TRIPLET ROLL", 2, tripletRoll() },
        { "STOP & GO", 2, stopAndGo() },
    };
}
