// Paints the editor's background picture and writes it as a PNG, and the
// same picture at twice the size for the zoomed editor.
//
//   corvane_make_background <typeface stream> <output .png> [<output 2x .png>]
//
// The picture is 694 x 349 opaque pixels: a vertical gradient with one colour
// per row, and the title lettering "tarnwick corvane" across the top. The
// lettering uses the embedded typeface itself (the output of
// corvane_make_typeface), so the title matches every other text of the editor.
//
// Both pictures are painted by the same code in the 694 x 349 layout; the 2x
// one through a scale of 2, so each gradient row covers two pixel rows and
// the title's outlines are filled at the doubled resolution (sharp, not
// enlarged pixels).

#include "AssetLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
using namespace corvane::assets;

constexpr int imageWidth = backgroundWidth;
constexpr int imageHeight = backgroundHeight;
constexpr float titleTopY = (float) titleFirstRow;
constexpr float titleBottomY = (float) (titleLastRow + 1);

juce::Colour gradientColourForRow (int row)
{
    const auto* upper = std::begin (gradientStops);
    const auto* lower = upper + 1;

    while (lower + 1 != std::end (gradientStops) && row > lower->row)
    {
        ++upper;
        ++lower;
    }

    const auto t = (double) (row - upper->row) / (double) (lower->row - upper->row);

    auto blend = [t] (juce::uint32 a, juce::uint32 b, int shift)
    {
        const auto from = (double) ((a >> shift) & 0xff);
        const auto to = (double) ((b >> shift) & 0xff);
        return (juce::uint8) std::lround (from + (to - from) * t);
    };

    return juce::Colour (blend (upper->rgb, lower->rgb, 16),
                         blend (upper->rgb, lower->rgb, 8),
                         blend (upper->rgb, lower->rgb, 0));
}

struct Glyph
{
    juce::Path outline;            // font-height units, origin on the baseline
    juce::Rectangle<float> ink;    // the outline's extent, curves included
    float advance = 0.0f;          // font-height units
};

// Path::getBounds() also counts the curves' control points; the ink extent
// comes from the flattened outline. Glyph contours are closed, so every
// vertex turns up as the end of some segment.
juce::Rectangle<float> inkBounds (const juce::Path& outline)
{
    auto left = std::numeric_limits<float>::max();
    auto top = left;
    auto right = std::numeric_limits<float>::lowest();
    auto bottom = right;

    for (juce::PathFlatteningIterator it (outline, {}, 1.0e-4f); it.next();)
    {
        left = std::min (left, it.x2);
        right = std::max (right, it.x2);
        top = std::min (top, it.y2);
        bottom = std::max (bottom, it.y2);
    }

    return left <= right ? juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom)
                         : juce::Rectangle<float>();
}

Glyph loadGlyph (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

    Glyph glyph;

    if (glyphs.size() == 1 && offsets.size() == 2)
    {
        typeface.getOutlineForGlyph (glyphs.getFirst(), glyph.outline);
        glyph.ink = inkBounds (glyph.outline);
        glyph.advance = offsets[1];
    }

    return glyph;
}

std::vector<Glyph> loadWord (juce::Typeface& typeface, const char* text)
{
    std::vector<Glyph> word;

    for (auto* p = text; *p != 0; ++p)
        word.push_back (loadGlyph (typeface, (juce::juce_wchar) *p));

    return word;
}

// Width from the first glyph's ink to the last glyph's ink at this height,
// with no extra letter spacing.
float untrackedInkWidth (const std::vector<Glyph>& word, float fontHeight)
{
    auto penX = 0.0f;

    for (size_t i = 0; i + 1 < word.size(); ++i)
        penX += word[i].advance;

    return (penX + word.back().ink.getRight() - word.front().ink.getX()) * fontHeight;
}

// Extra space between neighbouring letters that makes the word's ink span
// exactly its target columns.
float letterSpacingToFill (const std::vector<Glyph>& word, float fontHeight, const TitleWord& target)
{
    const auto gaps = (float) word.size() - 1.0f;
    return (target.inkRight - target.inkLeft - untrackedInkWidth (word, fontHeight)) / gaps;
}

// Pen position for each glyph so the word's ink starts at inkLeft.
std::vector<float> layoutWord (const std::vector<Glyph>& word, float fontHeight,
                               float letterSpacing, float inkLeft)
{
    std::vector<float> penX;
    auto x = inkLeft - word.front().ink.getX() * fontHeight;

    for (const auto& glyph : word)
    {
        penX.push_back (x);
        x += glyph.advance * fontHeight + letterSpacing;
    }

    return penX;
}

void drawWord (juce::Graphics& g, const std::vector<Glyph>& word, const std::vector<float>& penX,
               float fontHeight, float baselineY, juce::Colour colour)
{
    g.setColour (colour);

    for (size_t i = 0; i < word.size(); ++i)
        g.fillPath (word[i].outline,
                    juce::AffineTransform::scale (fontHeight).translated (penX[i], baselineY));
}

int fail (const juce::String& message)
{
    std::cerr << "corvane_make_background: " << message << std::endl;
    return 1;
}

int run (int argc, char* argv[])
{
    if (argc != 3 && argc != 4)
        return fail ("usage: corvane_make_background <typeface stream> <output .png> [<output 2x .png>]");

    const juce::File typefaceFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File outputFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    juce::MemoryBlock typefaceData;

    if (! typefaceFile.loadFileAsData (typefaceData) || typefaceData.isEmpty())
        return fail ("cannot read " + typefaceFile.getFullPathName());

    // Read the stream the way the editor's look and feel does.
    juce::MemoryInputStream typefaceStream (typefaceData, false);
    juce::Typeface::Ptr typeface (new juce::CustomTypeface (typefaceStream));

    const auto maker = loadWord (*typeface, makerWord.text);
    const auto product = loadWord (*typeface, productWord.text);

    // Font height and baseline: the title's ink fills the band exactly.
    auto inkTop = 0.0f;
    auto inkBottom = 0.0f;

    for (const auto* word : { &maker, &product })
        for (const auto& glyph : *word)
        {
            inkTop = std::min (inkTop, glyph.ink.getY());
            inkBottom = std::max (inkBottom, glyph.ink.getBottom());
        }

    if (inkBottom - inkTop <= 0.0f)
        return fail (typefaceFile.getFullPathName() + " has no outlines for the title letters");

    const auto fontHeight = (titleBottomY - titleTopY) / (inkBottom - inkTop);
    const auto baselineY = titleBottomY - inkBottom * fontHeight;

    const auto makerSpacing = letterSpacingToFill (maker, fontHeight, makerWord);
    const auto productSpacing = letterSpacingToFill (product, fontHeight, productWord);
    const auto makerPen = layoutWord (maker, fontHeight, makerSpacing, makerWord.inkLeft);
    const auto productPen = layoutWord (product, fontHeight, productSpacing, productWord.inkLeft);

    std::cout << "title font height " << fontHeight << " px, baseline " << baselineY << ", letter spacing "
              << makerSpacing << " px (" << makerWord.text << "), "
              << productSpacing << " px (" << productWord.text << ")" << std::endl;

    const auto paint = [&] (juce::Graphics& g)
    {
        for (int row = 0; row < imageHeight; ++row)
        {
            g.setColour (gradientColourForRow (row));
            g.fillRect (0, row, imageWidth, 1);
        }

        drawWord (g, maker, makerPen, fontHeight, baselineY, juce::Colour (makerWord.argb));
        drawWord (g, product, productPen, fontHeight, baselineY, juce::Colour (productWord.argb));
    };

    struct Output
    {
        juce::File file;
        int scale;
    };

    std::vector<Output> outputs { { outputFile, 1 } };

    if (argc == 4)
        outputs.push_back ({ juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]), backgroundHiResScale });

    for (const auto& output : outputs)
    {
        juce::Image image (juce::Image::RGB, imageWidth * output.scale, imageHeight * output.scale, false);

        {
            juce::Graphics g (image);

            // The 1x picture is painted without any transform, exactly as it always was.
            if (output.scale != 1)
                g.addTransform (juce::AffineTransform::scale ((float) output.scale));

            paint (g);
        }

        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return fail ("PNG encoding failed");

        if (! output.file.getParentDirectory().createDirectory()
            || ! output.file.replaceWithData (png.getData(), png.getDataSize()))
            return fail ("cannot write " + output.file.getFullPathName());

        std::cout << "wrote " << output.file.getFullPathName() << ": " << image.getWidth() << " x "
                  << image.getHeight() << ", " << png.getDataSize() << " bytes" << std::endl;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto result = run (argc, argv);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
