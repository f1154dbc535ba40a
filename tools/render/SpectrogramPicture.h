#pragma once

// The spectrogram as a picture: time across, log frequency up, the level in
// colour, labelled axes and a level scale. The labels use a pixel font of
// their own, so the picture needs no installed fonts.

#include "Spectrogram.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace corvane::render
{

juce::Image drawSpectrogram (const Spectrogram& spectrogram);

// Writes `image` as a PNG to `path`; an empty string on success, else the reason.
std::string writePng (const juce::Image& image, const std::string& path);

} // namespace corvane::render
