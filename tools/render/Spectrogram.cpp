#include "Spectrogram.h"

#include <algorithm>
#include <cmath>

namespace corvane::render
{
namespace
{
int fftOrderFor (double sampleRate)
{
    // About 85 ms: fine enough in frequency to separate the semitone steps
    // of a shifted tail in the low mids, coarse enough in time to show it.
    int order = 8;
    while ((1 << order) < sampleRate / 12.0 && order < 16)
        ++order;
    return order;
}
} // namespace

//==============================================================================
Spectrogram::Spectrogram (double rate)
    : sampleRate (rate), spectrum (fftOrderFor (rate)), hopSamples (spectrum.getSize() / 4)
{
    const int size = spectrum.getSize();
    window.resize ((size_t) size);
    double windowSum = 0.0;
    for (int n = 0; n < size; ++n)
    {
        window[(size_t) n] = (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * n / size));
        windowSum += window[(size_t) n];
    }
    // A full-scale sine then reads 0 dB in its bin.
    powerScale = (float) ((2.0 / windowSum) * (2.0 / windowSum));

    historyLeft.assign ((size_t) size, 0.0f);
    historyRight.assign ((size_t) size, 0.0f);
    // The first spectrum is centred on the first sample.
    samplesSinceAnalysis = hopSamples - size / 2;

    const double binHz = sampleRate / size;
    const double highestHz = sampleRate / 2.0;
    const auto edge = [&] (double r) { return lowestHz * std::pow (highestHz / lowestHz, r / numRows); };
    rowSources.resize (numRows);
    for (int row = 0; row < numRows; ++row)
    {
        auto& source = rowSources[(size_t) row];
        source.firstBin = (int) std::ceil (edge (row) / binHz);
        source.lastBin = std::min ((int) std::floor (edge (row + 1) / binHz), size / 2);
        source.interpolateAt = (float) (getRowFrequency (row) / binHz);
    }
}

double Spectrogram::getRowFrequency (int row) const noexcept
{
    return lowestHz * std::pow (sampleRate / 2.0 / lowestHz, (row + 0.5) / numRows);
}

int Spectrogram::getNumColumns() const noexcept
{
    return (int) (columns.size() / numRows);
}

double Spectrogram::getSecondsPerColumn() const noexcept
{
    return hopSamples * analysesPerColumn / sampleRate;
}

float Spectrogram::getLevelDb (int column, int row) const noexcept
{
    const float power = columns[(size_t) column * numRows + (size_t) row];
    return std::max (floorDb, 10.0f * std::log10 (std::max (power, 1e-30f)));
}

void Spectrogram::addSamples (const float* left, const float* right, int numSamples)
{
    const int size = spectrum.getSize();
    for (int i = 0; i < numSamples; ++i)
    {
        historyLeft[(size_t) historyPos] = left[i];
        historyRight[(size_t) historyPos] = right[i];
        historyPos = (historyPos + 1) & (size - 1);
        if (++samplesSinceAnalysis == hopSamples)
        {
            samplesSinceAnalysis = 0;
            analyse();
        }
    }
}

void Spectrogram::startColumn()
{
    if (getNumColumns() == maxColumns)
    {
        // Merge neighbours: half the columns, each twice as long.
        for (int c = 0; c < maxColumns / 2; ++c)
            for (int row = 0; row < numRows; ++row)
                columns[(size_t) c * numRows + (size_t) row] = std::max (columns[(size_t) (2 * c) * numRows + (size_t) row],
                                                                         columns[(size_t) (2 * c + 1) * numRows + (size_t) row]);
        columns.resize ((size_t) (maxColumns / 2) * numRows);
        analysesPerColumn *= 2;
    }
    columns.resize (columns.size() + numRows, 0.0f);
    analysesInColumn = 0;
}

void Spectrogram::analyse()
{
    // historyPos is the oldest sample.
    const int size = spectrum.getSize();
    auto* frame = spectrum.getFrame();
    for (int n = 0; n < size; ++n)
    {
        const auto k = (size_t) ((historyPos + n) & (size - 1));
        frame[n] = { historyLeft[k] * window[(size_t) n], historyRight[k] * window[(size_t) n] };
    }
    const auto& binPower = spectrum.transform (powerScale);

    if (columns.empty() || analysesInColumn == analysesPerColumn)
        startColumn();
    ++analysesInColumn;

    float* column = columns.data() + columns.size() - numRows;
    const int lastBin = (int) binPower.size() - 1;
    for (int row = 0; row < numRows; ++row)
    {
        const auto& source = rowSources[(size_t) row];
        float power = 0.0f;
        if (source.lastBin >= source.firstBin)
        {
            for (int k = source.firstBin; k <= source.lastBin; ++k)
                power = std::max (power, binPower[(size_t) k]);
        }
        else
        {
            // A parabola through the log power of the three nearest bins:
            // the window's main lobe is close to one, so a low tone shows at
            // its own frequency instead of at the nearest bin's.
            const int centre = juce::jlimit (1, lastBin - 1, (int) std::lround (source.interpolateAt));
            const float d = source.interpolateAt - (float) centre;
            const float below = std::log (binPower[(size_t) centre - 1] + 1e-30f);
            const float at = std::log (binPower[(size_t) centre] + 1e-30f);
            const float above = std::log (binPower[(size_t) centre + 1] + 1e-30f);
            power = std::exp (at + 0.5f * d * (above - below) + 0.5f * d * d * (above - 2.0f * at + below));
        }
        column[row] = std::max (column[row], power);
    }
}

} // namespace corvane::render
