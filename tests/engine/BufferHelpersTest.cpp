/*
 * Checks how a peak overview stretches a buffer with fewer samples than columns.
 */
#include "engine/BufferHelpers.h"

#include <gtest/gtest.h>
#include <limits>

TEST (MakePeakOverview, ShortBufferRepeatsSamples)
{
    juce::AudioBuffer<float> buffer (1, 10);
    for (int i = 0; i < 10; ++i)
        buffer.setSample (0, i, (i % 2 == 0 ? -1.0f : 1.0f) * (float) (i + 1) * 0.05f);

    const auto overview = makePeakOverview (buffer, 48);
    ASSERT_EQ (overview.size(), 48u);
    // Integer division picks the sample: columns 0 to 4 show sample 0, and column 47 shows sample
    // 9.
    for (int j = 0; j < 48; ++j)
        EXPECT_FLOAT_EQ (overview[(size_t) j], std::abs (buffer.getSample (0, j * 10 / 48))) << j;
}
