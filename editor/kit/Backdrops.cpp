/*
 * Renders two decorative images off-screen, each starting from a transparent ARGB image. The halo
 * strokes noisy ring paths and then blurs the result, while the speckles take position, size and
 * opacity from lattice values indexed by dot number. Seeds are offset per ring and per dot
 * property, so that each reads a different noise stream.
 */
#include "editor/kit/Backdrops.h"

#include "editor/kit/Palette.h"
#include "editor/kit/SketchNoise.h"

#include <cmath>

namespace
{
juce::Path wobblyRing (float centre, float radius, float jitter, int seed)
{
    constexpr int pointsPerTurn = 96;
    juce::Path ring;

    // The last point repeats the first.
    for (int j = 0; j <= pointsPerTurn; ++j)
    {
        // At j = 96 this wraps to 0, so the noise is read at 0 again instead of at 33.6 and the
        // outline meets its start.
        const auto jm = j % pointsPerTurn;
        const auto angle = (float) jm * juce::MathConstants<float>::twoPi / (float) pointsPerTurn;
        const auto rho = radius + sketchNoise (seed, 0.35f * (float) jm) * jitter;
        const juce::Point<float> point (centre + std::cos (angle) * rho, centre + std::sin (angle) * rho);

        if (j == 0)
            ring.startNewSubPath (point);
        else
            ring.lineTo (point);
    }

    ring.closeSubPath();
    return ring;
}
} // namespace

juce::Image makeHaloImage (int size, int rings, int seed)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    // Also keeps the divisions by rings below from dividing by zero.
    if (rings <= 0)
        return image;

    {
        // The inner scope ends the drawing context before the blur reads and rewrites the pixels.
        juce::Graphics g (image);
        const auto c = (float) size / 2.0f;
        const auto strokeWidth = c / (float) rings * 0.3f;
        const auto jitter = 0.9f * strokeWidth;
        const juce::Colour colours[] { Palette::pink, Palette::purple, Palette::goldDark };

        for (int i = 0; i < rings; ++i)
        {
            const auto radius = (float) (i + 1) * c / (float) rings;
            // Rings are opaque up to 0.55 of the half-size, then fade linearly: at 0.8 alpha is
            // 0.2 / 0.45 = 0.44, and the outermost ring gets 0.
            const auto alpha = juce::jlimit (0.0f, 1.0f, (1.0f - radius / c) / 0.45f);
            g.setColour (colours[i % 3].withAlpha (alpha));
            g.strokePath (wobblyRing (c, radius, jitter, seed + i), juce::PathStrokeType (strokeWidth));
        }
    }

    juce::ImageConvolutionKernel blur (7);
    blur.createGaussianBlur (2.5f);
    blur.applyToImage (image, image, image.getBounds());
    return image;
}

juce::Image makeSpeckleImage (int width, int height, int seed, juce::Colour colour, int count)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto cx = (float) width / 2.0f;
    const auto cy = (float) height / 2.0f;

    // Averaging three values pulls results towards the middle of their range, which crowds dots
    // near the centre. Steps of three keep dots from sharing values.
    const auto meanOfThree = [] (int stream, int i)
    {
        return (latticeValue (stream, 3 * i) + latticeValue (stream, 3 * i + 1) + latticeValue (stream, 3 * i + 2)) / 3.0f;
    };

    for (int i = 0; i < count; ++i)
    {
        const auto vx = meanOfThree (seed, i);
        const auto vy = meanOfThree (seed + 1, i);
        const auto diameter = (latticeValue (seed + 2, i) * 0.5f + 0.5f) * 2.2f + 0.8f;
        // Alpha reaches 0 at a distance of 0.9 / 1.1 = 0.82, which the 1.3 factor below places
        // just past the edge.
        const auto alpha = juce::jlimit (0.0f, 1.0f, 0.9f - 1.1f * std::sqrt (vx * vx + vy * vy));

        // Dots near or past the edge are simply clipped.
        g.setColour (colour.withAlpha (alpha));
        g.fillEllipse (cx + 1.3f * cx * vx, cy + 1.3f * cy * vy, diameter, diameter);
    }

    return image;
}
