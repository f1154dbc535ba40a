#pragma once

// The power spectrum of a stereo frame from one complex transform
// (juce::dsp::FFT, forward and unscaled): the left side as the real part,
// the right side as the imaginary part. Their spectra are
// L = (Z[k] + Z*[N-k]) / 2 and R = (Z[k] - Z*[N-k]) / 2i, so
// |L|^2 + |R|^2 = (|Z[k]|^2 + |Z[N-k]|^2) / 2 without separating them.
// Allocates nothing once made.

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <vector>

namespace corvane::render
{

class StereoSpectrum
{
public:
    explicit StereoSpectrum (int order);

    int getSize() const noexcept { return fft.getSize(); }

    // Where the caller puts the frame, getSize() samples: left in the real
    // parts, right in the imaginary parts.
    std::complex<float>* getFrame() noexcept { return frame.data(); }

    // The mean of the two sides' power in bins 0 .. getSize() / 2, times
    // `scale`: (|L[k]|^2 + |R[k]|^2) / 2 * scale.
    const std::vector<float>& transform (float scale) noexcept;

private:
    juce::dsp::FFT fft;
    std::vector<std::complex<float>> frame, spectrum;
    std::vector<float> power;
};

} // namespace corvane::render
