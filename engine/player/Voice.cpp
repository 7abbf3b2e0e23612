#include "engine/player/Voice.h"

#include <algorithm>

void Voice::startFadeOut (int samples)
{
    if (! active || targetGain == 0.0f)
        return;

    targetGain = 0.0f;
    gainStep = gain / (float) std::max (1, samples);
}

void Voice::mixInto (float* const* output, int from, int to, double ratio, bool wraps)
{
    if (! active || buffer == nullptr || to <= from)
        return;

    const int count = buffer->getNumSamples();
    if ((targetGain == 0.0f && gain <= 0.0f) || count < 2)
    {
        active = false;
        buffer.reset();
        return;
    }

    // Both output channels run the same steps, so they share one pass; a one-channel
    // buffer plays on both sides. The fields are copied to locals: the output stores
    // could otherwise alias them and force a reload on every sample.
    const float* left = buffer->getReadPointer (0);
    const float* right = buffer->getReadPointer (std::min (1, buffer->getNumChannels() - 1));
    float* outLeft = output[0];
    float* outRight = output[1];
    const int last = count - 1;
    const float level = velocity, target = targetGain, step = gainStep;
    int p = position;
    float g = gain;
    bool reachedEnd = true;

    for (int i = from; i < to; ++i)
    {
        double x = (double) p * ratio;
        int k = (int) x;

        if (k >= last)
        {
            if (! wraps)
            {
                reachedEnd = false;
                break;
            }
            p = 0;
            x = 0.0;
            k = 0;
        }

        if (g != target)
        {
            g = g < target ? std::min (g + step, target) : std::max (g - step, target);
            if (target == 0.0f && g <= 0.0f)
            {
                reachedEnd = false;
                break;
            }
        }

        const float f = (float) (x - (double) k);
        outLeft[i] += (left[k] + f * (left[k + 1] - left[k])) * level * g;
        outRight[i] += (right[k] + f * (right[k + 1] - right[k])) * level * g;
        ++p;
    }

    position = p;
    gain = g;

    if (! reachedEnd)
    {
        // The keep-alive list still holds the buffer, so this never frees it here.
        active = false;
        buffer.reset();
    }
}
