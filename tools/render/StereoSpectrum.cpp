/*
 * Owns an FFT with its frame, spectrum and power buffers, all sized once in the constructor, so
 * transform does not allocate.
 */
#include "StereoSpectrum.h"

namespace corvane::render
{

StereoSpectrum::StereoSpectrum (int order)
    : fft (order), frame ((size_t) fft.getSize()), spectrum ((size_t) fft.getSize()), power ((size_t) fft.getSize() / 2 + 1)
{
}

const std::vector<float>& StereoSpectrum::transform (float scale) noexcept
{
    fft.perform (frame.data(), spectrum.data(), false);

    const auto size = (size_t) fft.getSize();
    const auto at = [this] (size_t k) { return spectrum[k].real() * spectrum[k].real() + spectrum[k].imag() * spectrum[k].imag(); };
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = 0.25f * (at (k) + at ((size - k) & (size - 1))) * scale;
    return power;
}

} // namespace corvane::render
