/*
 * Turns a Spectrogram into an RGB image and writes images to PNG files. drawSpectrogram fills a
 * background, gives each plot pixel column the loudest level among the spectrogram columns it
 * covers, and colours it through levelColour. It then adds a log-frequency grid with labels, time
 * ticks and a colour scale. Every label is drawn by drawText from the glyph table above it.
 * writePng does not depend on the drawing, and it reports a failure as a message instead of
 * throwing.
 */
#include "SpectrogramPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::render
{
namespace
{
// A 5 x 7 pixel font for the axis labels: only the characters they use, so
// the picture needs no installed fonts.
struct Glyph
{
    char character;
    // Seven strings of five characters each, top row first; '#' marks a lit pixel, and any other
    // character leaves the pixel untouched.
    std::array<const char*, 7> rows;
};

// drawText looks glyphs up by a linear search on the character. A character missing from here
// draws nothing but still moves the pen on, so any new label character needs its glyph added.
constexpr std::array<Glyph, 19> glyphs { {
    { '0', { " ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### " } },
    { '1', { "  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### " } },
    { '2', { " ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####" } },
    { '3', { "#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### " } },
    { '4', { "   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # " } },
    { '5', { "#####", "#    ", "#### ", "    #", "    #", "#   #", " ### " } },
    { '6', { "  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### " } },
    { '7', { "#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   " } },
    { '8', { " ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### " } },
    { '9', { " ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  " } },
    { '.', { "     ", "     ", "     ", "     ", "     ", " ##  ", " ##  " } },
    { '-', { "     ", "     ", "     ", " ### ", "     ", "     ", "     " } },
    { 'k', { "#    ", "#    ", "#  # ", "# #  ", "##   ", "# #  ", "#  # " } },
    { 's', { "     ", "     ", " ####", "#    ", " ### ", "    #", "#### " } },
    { 'H', { "#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #" } },
    { 'z', { "     ", "     ", "#####", "   # ", "  #  ", " #   ", "#####" } },
    { 'd', { "    #", "    #", " ## #", "#  ##", "#   #", "#   #", " ####" } },
    { 'B', { "#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### " } },
    { ' ', { "     ", "     ", "     ", "     ", "     ", "     ", "     " } },
} };

// A glyph is 5 pixels wide with a one-pixel gap after it, so each character takes 6 pixels across.
constexpr int glyphWidth = 5, glyphHeight = 7, glyphAdvance = 6;

// Pixel width of a label without the trailing gap: "12k" gives 3 * 6 - 1 = 17, and an empty string
// gives -1.
int textWidth (const std::string& text) { return (int) text.size() * glyphAdvance - 1; }

// (x, y) is the top-left corner of the first glyph. Each pixel is clipped to the bitmap, so labels
// near an edge or at negative positions are cut off and never written out of range.
void drawText (juce::Image::BitmapData& pixels, int x, int y, const std::string& text, juce::Colour colour)
{
    for (const char c : text)
    {
        const auto glyph = std::find_if (glyphs.begin(), glyphs.end(), [c] (const Glyph& g) { return g.character == c; });
        if (glyph != glyphs.end())
            for (int row = 0; row < glyphHeight; ++row)
                for (int col = 0; col < glyphWidth; ++col)
                    if (glyph->rows[(size_t) row][col] == '#' && x + col >= 0 && x + col < pixels.width && y + row >= 0 && y + row < pixels.height)
                        pixels.setPixelColour (x + col, y + row, colour);
        x += glyphAdvance;
    }
}

//==============================================================================
// Level to colour: black through violet, red and orange to pale yellow.
juce::Colour levelColour (float level01)
{
    struct Stop
    {
        float at;
        juce::uint8 r, g, b;
    };
    static constexpr std::array<Stop, 6> stops { {
        { 0.00f, 0, 0, 4 },
        { 0.25f, 50, 12, 100 },
        { 0.50f, 150, 40, 110 },
        { 0.70f, 230, 80, 60 },
        { 0.87f, 252, 170, 40 },
        { 1.00f, 252, 252, 190 },
    } };

    // The level is clamped first, so levels outside 0..1 (below -110 dB or above 0 dB) take the
    // end colours.
    level01 = juce::jlimit (0.0f, 1.0f, level01);
    size_t i = 1;
    // Finds the first stop at or above the level. Starting at 1 keeps i - 1 valid, and the loop
    // stops at the last stop for level 1. For 0.6 it stops at i = 3 (0.70), so the colour lies
    // halfway between the 0.50 and 0.70 stops, with t = 0.5.
    while (i < stops.size() - 1 && level01 > stops[i].at)
        ++i;
    const auto& a = stops[i - 1];
    const auto& b = stops[i];
    const float t = (level01 - a.at) / (b.at - a.at);
    // Each channel is rounded to the nearest integer between the two stops; with t = 0.5, a red of
    // 150 to 230 gives 190.
    const auto mix = [t] (juce::uint8 x, juce::uint8 y) { return (juce::uint8) std::lround (x + (y - x) * t); };
    return juce::Colour (mix (a.r, b.r), mix (a.g, b.g), mix (a.b, b.b));
}

std::string frequencyLabel (double hz)
{
    // Values of 1000 Hz and above are divided by 1000 and marked with k; lower values are
    // truncated to whole hertz.
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0).toStdString() + "k";
    return juce::String ((int) hz).toStdString();
}

std::string secondsLabel (double seconds)
{
    // Steps are 0.1 s or whole multiples of the ladder below: one decimal at most.
    const auto tenths = std::lround (seconds * 10.0);
    // Rounding to tenths first absorbs floating error in i * step: 0.30000000000000004 becomes 3
    // tenths and prints as "0.3s", while 20 tenths prints as "2s".
    if (tenths % 10 == 0)
        return std::to_string (tenths / 10) + "s";
    return std::to_string (tenths / 10) + "." + std::to_string (tenths % 10) + "s";
}
} // namespace

juce::Image drawSpectrogram (const Spectrogram& spectrogram)
{
    constexpr auto numRows = Spectrogram::numRows;
    constexpr auto lowestHz = Spectrogram::lowestHz;
    constexpr int leftMargin = 40, rightMargin = 70, topMargin = 12, bottomMargin = 24;
    constexpr float rangeDb = 110.0f; // the picture shows 0 down to -110 dB

    // Held at one or more columns, so the divisions below never divide by zero for an empty
    // spectrogram.
    const int numColumns = std::max (1, spectrogram.getNumColumns());
    // The plot is as wide as the column count, but held between 640 and 1600 pixels; fewer columns
    // are stretched and more are merged.
    const int plotWidth = juce::jlimit (640, 1600, numColumns);
    // Each frequency row is one pixel, so the image height is fixed by Spectrogram::numRows.
    const int plotHeight = numRows;
    const int width = leftMargin + plotWidth + rightMargin;
    const int height = topMargin + plotHeight + bottomMargin;

    // A cleared RGB image in software memory, so BitmapData writes its pixels directly.
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    const juce::Colour background (22, 22, 26), text (205, 205, 210), grid (255, 255, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixelColour (x, y, background);

    // The plot: each pixel column shows the loudest of the columns it covers.
    for (int x = 0; x < plotWidth; ++x)
    {
        const int first = (int) ((int64_t) x * numColumns / plotWidth);
        // Maps pixel x to the columns first..last. With 3200 columns on 1600 pixels, x = 5 covers
        // columns 10 and 11. With 320 columns on 640 pixels, each column spans two pixels, and
        // last is held at first so the range is never empty.
        const int last = std::max (first, (int) ((int64_t) (x + 1) * numColumns / plotWidth) - 1);
        for (int row = 0; row < numRows; ++row)
        {
            float level = Spectrogram::floorDb;
            // The bound on getNumColumns() matters for an empty spectrogram: numColumns was forced
            // to 1, nothing is read, and the pixel keeps floorDb.
            for (int c = first; c <= last && c < spectrogram.getNumColumns(); ++c)
                level = std::max (level, spectrogram.getLevelDb (c, row));
            // Row 0 is drawn at the bottom. The dB level maps to 1 + dB / 110, so -55 dB gives
            // 0.5.
            pixels.setPixelColour (leftMargin + x, topMargin + plotHeight - 1 - row, levelColour (1.0f + level / rangeDb));
        }
    }

    // Frequency axis: faint lines and labels at 1-2-5 steps.
    const double topHz = spectrogram.getSampleRate() / 2.0;
    // Position of a frequency on a log scale running from lowestHz at row 0 to the Nyquist
    // frequency at row numRows; it is rounded where it is used.
    const auto rowOf = [&] (double hz) { return std::log (hz / lowestHz) / std::log (topHz / lowestHz) * numRows; };
    for (double decade = 10.0; decade < topHz; decade *= 10.0)
        for (const double step : { 1.0, 2.0, 5.0 })
        {
            const double hz = decade * step;
            // Candidates run 10, 20, 50, 100 and so on. Steps of 5 can pass Nyquist, and lines
            // under 1.5 times lowestHz would crowd the bottom edge, so both are skipped.
            if (hz < lowestHz * 1.5 || hz > topHz)
                continue;
            const int y = topMargin + plotHeight - 1 - (int) std::lround (rowOf (hz));
            // Every second pixel is blended 30% towards white, which gives a dotted line with the
            // plot still visible between the dots.
            for (int x = 0; x < plotWidth; x += 2)
                pixels.setPixelColour (leftMargin + x, y, pixels.getPixelColour (leftMargin + x, y).interpolatedWith (grid, 0.3f));
            const auto label = frequencyLabel (hz);
            // Right-aligned 5 pixels left of the plot and centred on the line, since glyphs are 7
            // pixels tall.
            drawText (pixels, leftMargin - 5 - textWidth (label), y - 3, label, text);
        }
    drawText (pixels, 4, topMargin - 10 + 2, "Hz", text);

    // Time axis: ticks at a step that leaves room for the labels.
    const double totalSeconds = spectrogram.getNumColumns() * spectrogram.getSecondsPerColumn();
    // The 1 ms floor keeps an empty spectrogram from dividing by zero.
    const double pixelsPerSecond = plotWidth / std::max (totalSeconds, 1e-3);
    double step = 0.1;
    // Keeps the first step that is at least 60 pixels wide; if none is, 3600 s stays. For example,
    // 10 s over 1000 pixels is 100 px/s: 0.1 gives 10 px and 0.5 gives 50, so 1.0 (100 px) is
    // chosen.
    for (const double candidate : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0, 3600.0 })
    {
        step = candidate;
        if (candidate * pixelsPerSecond >= 60.0)
            break;
    }
    for (int i = 0; i * step <= totalSeconds; ++i)
    {
        const int x = leftMargin + (int) std::lround (i * step * pixelsPerSecond);
        // A tick landing exactly on the right edge would fall outside the plot, so it ends the
        // loop.
        if (x >= leftMargin + plotWidth)
            break;
        for (int y = topMargin + plotHeight; y < topMargin + plotHeight + 4; ++y)
            pixels.setPixelColour (x, y, text);
        const auto label = secondsLabel (i * step);
        // Each label is centred under its tick but never starts left of the plot, so the label at
        // 0 begins at its tick.
        drawText (pixels, juce::jmax (leftMargin, x - textWidth (label) / 2), topMargin + plotHeight + 8, label, text);
    }

    // Level scale beside the plot.
    const int barX = leftMargin + plotWidth + 12;
    for (int y = 0; y < plotHeight; ++y)
    {
        // The top of the bar is 0 dB (level 1) and the bottom is -110 dB (level 0), the same
        // mapping the plot uses.
        const auto colour = levelColour (1.0f - (float) y / (float) (plotHeight - 1));
        for (int x = barX; x < barX + 12; ++x)
            pixels.setPixelColour (x, topMargin + y, colour);
    }
    for (int db = 0; db >= -100; db -= 20)
    {
        // Labels every 20 dB sit at the same fraction down the bar: -20 dB is 20/110 of the way
        // down.
        const int y = topMargin + (int) std::lround (-db / rangeDb * (plotHeight - 1));
        drawText (pixels, barX + 16, y - 3, std::to_string (db), text);
    }
    drawText (pixels, barX + 16, topMargin + plotHeight + 8, "dB", text);

    return image;
}

std::string writePng (const juce::Image& image, const std::string& path)
{
    juce::FileOutputStream stream { juce::File (path) };
    if (! stream.openedOk())
        return stream.getStatus().getErrorMessage().toStdString();
    // juce::FileOutputStream opens an existing file at its end, so the position is rewound and the
    // rest truncated; otherwise a shorter PNG would leave the old file's tail behind.
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return "the PNG encoder failed";
    // Flushed before the status check, so errors from buffered writes are still reported.
    stream.flush();
    if (stream.getStatus().failed())
        return stream.getStatus().getErrorMessage().toStdString();
    return {};
}

} // namespace corvane::render
