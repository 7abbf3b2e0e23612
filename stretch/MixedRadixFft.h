#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Complex FFT on split arrays (real parts and imaginary parts kept apart) for any
// N = 2^k x m with m odd. Forward uses e^(-2 pi i nk/N), inverse e^(+2 pi i nk/N);
// neither scales, so inverse(forward(x)) = N x. Input and output are in natural order.

// Scratch of n complex values is stored split, the imaginary parts from
// imaginaryOffset (n) on: 272 floats past the n real parts, so that the halves of
// a power-of-two size are not a multiple of 4 KiB apart, where they would share
// cache sets and loads would wait on unrelated stores.
constexpr std::size_t imaginaryOffset (std::size_t n) { return n + 272; }
constexpr std::size_t splitLength (std::size_t n) { return imaginaryOffset (n) + n; }

constexpr double fftTwoPi = 6.283185307179586476925286766559;

// The rule for every transform table: the angle is formed in double and rounded to
// float, and the entry is the float cosine and sine of the rounded angle.
void unitFromAngle (double angle, float& re, float& im);

// Step kinds in plan order of appearance; the numbering is fixed (0 to 13).
// permute2, permute4, finish2 and finish4 are never planned, since every factor of
// two goes into the inner transform; running them does nothing.
enum class FftStepKind : std::int32_t
{
    whole,
    permute2,
    permute3,
    permute4,
    permute5,
    permuteGeneric,
    firstBlock,
    nextBlock,
    twiddle,
    finish2,
    finish3,
    finish4,
    finish5,
    finishGeneric
};

struct FftStep
{
    std::int32_t kind = static_cast<std::int32_t> (FftStepKind::whole);
    std::uint64_t offset = 0; // block offset of a nextBlock step
};

// Self-sorting (Stockham) radix-4 transform of n = 2^k points, with one radix-2
// stage when k is odd.
class PowerOfTwoFft
{
public:
    void setSize (std::size_t n);
    std::size_t size() const { return length; }

    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm);
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm);

private:
    template <bool isInverse>
    void transform (const float* inRe, const float* inIm, float* outRe, float* outIm);

    std::size_t length = 0;
    // floor(3n/4) entries of e^(-2 pi i t/n), interleaved real and imaginary.
    std::vector<float> twiddles;
    // The same values regrouped per radix-4 level as split, contiguous runs
    // (w1, w2, w3 for k < n/4 at each level), so every level reads them in order.
    std::vector<float> levelTwiddles;
    std::vector<std::size_t> levelOffsets;
    // n real parts, then n imaginary parts from imaginaryOffset (n).
    std::vector<float> work;
};

class MixedRadixFft
{
public:
    void setSize (std::size_t n);

    std::size_t size() const { return powerOfTwo * oddFactor; }
    std::size_t steps() const { return plan.size(); }
    const FftStep& step (std::size_t index) const { return plan[index]; }

    // One step of the plan. The inputs are read by the first step only; the later
    // steps transform the outputs in place.
    void forwardStep (FftStep step, const float* inRe, const float* inIm, float* outRe, float* outIm);
    void inverseStep (FftStep step, const float* inRe, const float* inIm, float* outRe, float* outIm);

private:
    template <bool isInverse>
    void runStep (FftStep step, const float* inRe, const float* inIm, float* outRe, float* outIm);

    // The m-point DFTs across the blocks: out[i + s P] = sum_r out[i + r P] e^(-+2 pi i r s/m).
    template <bool isInverse>
    void finishGenericBlocks (float* outRe, float* outIm);

    PowerOfTwoFft inner;
    std::size_t powerOfTwo = 0;
    std::size_t oddFactor = 0;
    std::vector<float> work;
    std::vector<float> twiddleRe, twiddleIm;
    std::vector<float> genericTwiddles;
    std::vector<float> genericWork;
    std::vector<FftStep> plan;
};

// De-interleave into R blocks of P: dst[r P + j] = src[R j + r].
void permuteRadix3 (const float* src, float* dst, std::size_t P);
void permuteRadix5 (const float* src, float* dst, std::size_t P);
void permuteGeneric (const float* inRe, const float* inIm, float* workRe, float* workIm, std::size_t m, std::size_t P);

// out[i] = a[i] b[i] and out[i] = a[i] conj(b[i]); out may be a.
void multiplyTwiddles (float* outRe, float* outIm, const float* aRe, const float* aIm,
                       const float* bRe, const float* bIm, std::size_t count);
void multiplyConjugateTwiddles (float* outRe, float* outIm, const float* aRe, const float* aIm,
                                const float* bRe, const float* bIm, std::size_t count);
