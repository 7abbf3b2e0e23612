#include "editor/panel/SharedBackdrops.h"

#include "editor/kit/Backdrops.h"

juce::Image contentHaloImage()
{
    // A juce::Image copy shares its pixel data: each window holds a reference.
    static const juce::Image halo = makeHaloImage (1500, 14, 7);
    return halo;
}
