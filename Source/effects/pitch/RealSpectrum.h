#pragma once

#include <vector>

namespace kelvo
{
// Transform of a real frame of 2^order samples (order 3 .. 14) in single
// precision: a complex transform of half the length on the even and odd
// samples, then one pass that separates the two. The forward result is the
// ordinary unscaled spectrum X[k] = sum x[n] e^(-2 pi i k n / N) for the bins
// 0 .. N/2; the inverse returns the real frame of such a spectrum divided by
// N, reading the imaginary parts of the first and last bin as zero (the real
// part of a full inverse transform of the Hermitian-extended spectrum).
//
// Construct it on the message thread: the tables and the scratch are sized
// there once. forward and inverse never allocate.
class RealSpectrum
{
public:
    explicit RealSpectrum (int order);

    int size () const noexcept { return frameSize; }
    int bins () const noexcept { return frameSize / 2 + 1; }

    // input: size() samples; re, im: bins() values each.
    void forward (const float* input, float* re, float* im) noexcept;
    // forward in two steps, for a frame whose last two samples arrive last: forwardStart reads
    // samples 0 .. size() - 3 and does all the work that does not need the other two, forwardFinish
    // takes them and completes it. The result is forward's, bit for bit. Nothing else may use the
    // transform between the two.
    void forwardStart (const float* input) noexcept;
    void forwardFinish (float secondToLast, float last, float* re, float* im) noexcept;
    // re, im: bins() values each; output: size() samples. re and im are read only.
    void inverse (const float* re, const float* im, float* output) noexcept;
    // Sample n (0 .. size() - 1) of what inverse would return, summed directly from the bins: for the
    // one sample of a frame that is needed before its whole inverse has run. It agrees with inverse
    // to single-precision rounding.
    float inverseAt (const float* re, const float* im, int n) const noexcept;

private:
    int frameSize;
    int half; // length of the complex transform
    std::vector<int> reversed; // bit-reversed index of each of the half-length positions
    std::vector<float> stageCos, stageSin; // twiddles of the stages of length 8 and more, one stage after another
    std::vector<float> splitCos, splitSin; // e^(-2 pi i k / N), k = 0 .. N/2
    std::vector<float> workRe, workIm;

    // In place over workRe/workIm, which hold the input in bit-reversed order: every block of every
    // stage, all but the last block of each, or only those.
    enum class Blocks
    {
        all,
        allButLast,
        last
    };
    void transformInPlace (float* re, float* im, Blocks blocks) const noexcept;
    // The spectrum of the real frame from the finished half-length transform in workRe/workIm.
    void separate (float* re, float* im) const noexcept;
};
} // namespace kelvo
