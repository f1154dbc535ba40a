// Reads the editor's two embedded assets back from the compiled-in byte
// arrays: the background picture through JUCE's PNG decoder, and the typeface
// stream both through an independent parser of the serialised layout and
// through JUCE's CustomTypeface reader, the way the look and feel loads it.

#include "AssetLayout.h"
#include "CorvaneAssets.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
//==============================================================================
// Background picture

using namespace corvane::assets;

// Every background test decodes from here; an array the decoder cannot read yields an invalid
// Image, which each test stops on through isValid or a size assert before it reads any pixel.
juce::Image decodeBackground()
{
    // ImageCache::getFromMemory, which the editor uses, decodes through this.
    return juce::ImageFileFormat::loadFrom (CorvaneAssets::background_png,
                                            (size_t) CorvaneAssets::background_pngSize);
}

// Largest absolute difference over red, green and blue, with alpha ignored; for example
// 0x10,0x20,0x30 against 0x11,0x20,0x2e gives 2, so the callers' limit of 1 allows one step in any
// channel.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

// Colour as lower-case hex without alpha, so failure messages print the actual and expected
// colours in the same form.
std::string hex (juce::Colour c)
{
    return c.toDisplayString (false).toLowerCase().toStdString();
}

TEST (BackgroundImage, IsAPngThatJucesDecoderReadsAs694x349OpaquePixels)
{
    juce::PNGImageFormat png;
    // The stream is made with copying off, so canUnderstand reads the embedded array in place and
    // only checks its header, before the full decode below.
    juce::MemoryInputStream header (CorvaneAssets::background_png,
                                    (size_t) CorvaneAssets::background_pngSize, false);
    ASSERT_TRUE (png.canUnderstand (header));

    const auto image = decodeBackground();
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), backgroundWidth);
    ASSERT_EQ (image.getHeight(), backgroundHeight);

    // Any pixel with alpha below 255 counts, so a single translucent pixel anywhere in the picture
    // fails the test.
    int translucent = 0;

    for (int y = 0; y < backgroundHeight; ++y)
        for (int x = 0; x < backgroundWidth; ++x)
            if (image.getPixelAt (x, y).getAlpha() != 255)
                ++translucent;

    EXPECT_EQ (translucent, 0);
}

TEST (BackgroundImage, GradientRowsHaveTheTabledColoursBesideTheLettering)
{
    // The shared table of gradient rows is copied so this test can add its own rows without
    // changing it.
    std::vector<GradientStop> stops (std::begin (gradientStops), std::end (gradientStops));
    // Where the editor writes its white hint and version texts.
    stops.push_back ({ 205, 0xcaccd0 });
    stops.push_back ({ 265, 0xbabcc2 });

    const auto image = decodeBackground();
    ASSERT_EQ (image.getHeight(), backgroundHeight);

    // Columns left of, between and right of the two words.
    for (const int column : { 0, 10, 353, 680, backgroundWidth - 1 })
        for (const auto& stop : stops)
        {
            // The table's colours are 24-bit, so full alpha is or-ed in; the comparison itself
            // ignores alpha, but the Colour then matches what the image returns.
            const auto expected = juce::Colour (0xff000000 | stop.rgb);
            const auto actual = image.getPixelAt (column, stop.row);
            EXPECT_LE (channelDistance (actual, expected), 1)
                << "row " << stop.row << " column " << column << ": " << hex (actual)
                << ", expected " << hex (expected);
        }
}

TEST (BackgroundImage, RowsAreSingleColoursThatDarkenDownwardsOutsideTheTitleBand)
{
    const auto image = decodeBackground();
    ASSERT_EQ (image.getHeight(), backgroundHeight);

    for (int y = 0; y < backgroundHeight; ++y)
    {
        // Column 0 stands for the row's colour in every row; the lettering check below treats any
        // other colour in the same row as ink.
        const auto rowColour = image.getPixelAt (0, y);

        // Darkening is checked on every row, the title band included, since only column 0 is
        // compared and it lies left of the first word, which is expected to start at column 19.
        if (y > 0)
        {
            const auto above = image.getPixelAt (0, y - 1);
            EXPECT_TRUE (rowColour.getRed() <= above.getRed() && rowColour.getGreen() <= above.getGreen()
                         && rowColour.getBlue() <= above.getBlue())
                << "row " << y << " " << hex (rowColour) << " is lighter than the row above " << hex (above);
        }

        // Inside the title band the lettering breaks the single colour, so the exact-match count
        // below is made only outside it.
        if (y >= titleFirstRow && y <= titleLastRow)
            continue;

        int offColour = 0;

        for (int x = 0; x < backgroundWidth; ++x)
            if (image.getPixelAt (x, y) != rowColour)
                ++offColour;

        EXPECT_EQ (offColour, 0) << "row " << y;
    }
}

TEST (BackgroundImage, TitleWordsSitInTheirColumnsInTheirColours)
{
    const auto image = decodeBackground();
    ASSERT_EQ (image.getWidth(), backgroundWidth);

    // Ink: any pixel that differs from its row's gradient colour.
    struct Word
    {
        const char* name;
        int firstColumnSearched, lastColumnSearched;
        int expectedLeft, expectedRight, leftTolerance, rightTolerance;
        juce::Colour colour;
    };

    // The two search windows meet between columns 353 and 354, so each word is measured on its
    // own; each word's nonzero tolerance is on its side facing the other word, and the outer edges
    // must match exactly.
    const Word words[] = {
        { "maker",   0,   353,                 19,  338, 0, 3, juce::Colour (0xffa3a6ac) },
        { "product", 354, backgroundWidth - 1, 369, 668, 3, 0, juce::Colour (0xff3d3f44) },
    };

    for (const auto& word : words)
    {
        // Bounds start inverted so the first ink pixel sets all four; if no pixel differs, right
        // stays -1 and the ASSERT_GE below reports it.
        int left = backgroundWidth, right = -1, top = backgroundHeight, bottom = -1;
        int fullyInked = 0;

        for (int y = 0; y < backgroundHeight; ++y)
        {
            const auto rowColour = image.getPixelAt (0, y);

            for (int x = word.firstColumnSearched; x <= word.lastColumnSearched; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                if (pixel == rowColour)
                    continue;

                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);

                // Anti-aliased edge pixels widen the bounds but only pixels within 1 of the word's
                // colour count here, so more than 100 such pixels shows the solid inside of the
                // strokes.
                if (channelDistance (pixel, word.colour) <= 1)
                    ++fullyInked;
            }
        }

        SCOPED_TRACE (word.name);
        ASSERT_GE (right, 0) << "no lettering found";
        // With a tolerance of 0, EXPECT_NEAR demands the exact column.
        EXPECT_NEAR (left, word.expectedLeft, word.leftTolerance);
        EXPECT_NEAR (right, word.expectedRight, word.rightTolerance);
        EXPECT_GE (top, titleFirstRow);
        EXPECT_LE (bottom, titleLastRow);
        // Stems are several pixels wide, so their inside is the pure colour.
        EXPECT_GT (fullyInked, 100);
    }
}

TEST (BackgroundImage, TwiceTheSizePictureIsTheSameLayoutPaintedAtDoubleResolution)
{
    const auto image = decodeBackground();
    // The large picture comes from its own embedded array, and its size must be exactly the scale
    // times the 1x size before any pixel is indexed by 2x coordinates.
    const auto large = juce::ImageFileFormat::loadFrom (CorvaneAssets::background2x_png,
                                                        (size_t) CorvaneAssets::background2x_pngSize);
    ASSERT_TRUE (large.isValid());
    ASSERT_EQ (large.getWidth(), backgroundHiResScale * backgroundWidth);
    ASSERT_EQ (large.getHeight(), backgroundHiResScale * backgroundHeight);

    // Outside the title each row of the picture is two rows of the same colour.
    int offRows = 0;
    // Outside the title band each sampled 1x pixel at (x, y) is compared with the 2x pixels at
    // (2x, 2y) and (2x, 2y + 1); for y = 10 that is 2x rows 20 and 21. The counter counts
    // mismatched samples, not rows.
    for (int y = 0; y < backgroundHeight; ++y)
    {
        if (y >= titleFirstRow && y <= titleLastRow)
            continue;
        for (const int x : { 0, 353, backgroundWidth - 1 })
            for (int dy = 0; dy < 2; ++dy)
                if (large.getPixelAt (2 * x, 2 * y + dy) != image.getPixelAt (x, y))
                    ++offRows;
    }
    EXPECT_EQ (offRows, 0);

    // In the title band, each 2 x 2 block averages to about the 1x pixel: the
    // same letters in the same places, only their edges drawn finer.
    double difference = 0.0;
    int blocks = 0;
    // The range reaches two rows beyond the band on each side so the band's edges are covered too;
    // blocks advances with x in the inner loop's increment, giving the divisor for the mean below.
    for (int y = titleFirstRow - 2; y <= titleLastRow + 2; ++y)
        for (int x = 0; x < backgroundWidth; ++x, ++blocks)
        {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    sum += large.getPixelAt (2 * x + dx, 2 * y + dy).getGreen();
            // Only green is compared: the four 2x green values are averaged and set against the 1x
            // green, and the mean of these differences over all blocks must stay under 2 levels.
            difference += std::abs (sum / 4.0 - image.getPixelAt (x, y).getGreen());
        }
    EXPECT_LT (difference / blocks, 2.0) << "levels on average";
}

//==============================================================================
// Typeface stream

constexpr int firstCode = firstTypefaceCode;
constexpr int lastCode = lastTypefaceCode;

// Codes below 0x20 and from 0x7f to 0x9f count as control codes, which the outline test requires
// to have no sub-paths and zero advance.
bool isControlCode (int c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Little-endian reader over the inflated stream that remembers the first
// failure instead of throwing, so the test can report where parsing broke.
class StreamReader
{
public:
    // The reader keeps the block's pointer and size without copying, so the block must outlive it;
    // parseTypeface keeps the caller's block for the whole parse.
    explicit StreamReader (const juce::MemoryBlock& block)
        : data (static_cast<const std::uint8_t*> (block.getData())), size (block.getSize()) {}

    bool failed() const { return ! error.empty(); }
    const std::string& failure() const { return error; }
    size_t position() const { return pos; }
    // Cannot underflow, as need refuses any read that would move pos past size.
    size_t remaining() const { return size - pos; }

    // Only the first failure is kept, with the byte position at that moment; later reads return 0
    // at once, so the message points at where parsing first broke rather than where it stopped.
    void fail (const std::string& why)
    {
        if (error.empty())
            error = why + " at byte " + std::to_string (pos);
    }

    // Once failed or out of data this returns 0 without moving, so parsing can run on and check
    // failed() only where a result matters.
    std::uint8_t byte()
    {
        if (! need (1))
            return 0;

        return data[pos++];
    }

    int uint16()
    {
        if (! need (2))
            return 0;

        // Little-endian, low byte first: the bytes 0x41 0x00 read as 65.
        const auto v = data[pos] | (data[pos + 1] << 8);
        pos += 2;
        return v;
    }

    std::int32_t int32()
    {
        if (! need (4))
            return 0;

        // Bytes are widened to unsigned before shifting so the top byte never shifts into a sign
        // bit; the result is converted to signed only at the end.
        const auto v = (std::uint32_t) data[pos] | ((std::uint32_t) data[pos + 1] << 8)
                     | ((std::uint32_t) data[pos + 2] << 16) | ((std::uint32_t) data[pos + 3] << 24);
        pos += 4;
        return (std::int32_t) v;
    }

    float float32()
    {
        // The four bytes are copied bit for bit into a float, with no numeric conversion; a failed
        // read gives bits 0 and so 0.0f.
        const auto bits = (std::uint32_t) int32();
        float v;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }

    // Reads up to a zero byte, which is consumed but not stored; if the data ends first, the text
    // so far comes back and the failure is recorded.
    std::string zeroTerminatedText()
    {
        std::string text;

        for (;;)
        {
            const auto c = byte();

            if (failed() || c == 0)
                return text;

            text.push_back ((char) c);
        }
    }

private:
    // Written as size - pos < n, which cannot overflow since pos never exceeds size, where pos + n
    // could.
    bool need (size_t n)
    {
        if (failed())
            return false;

        if (size - pos < n)
        {
            fail ("stream ends early");
            return false;
        }

        return true;
    }

    const std::uint8_t* data;
    size_t size;
    size_t pos = 0;
    std::string error;
};

// Holds what the tests check for one glyph: its code, advance, winding, how many sub-paths it
// opens and the extent of its coordinates.
struct GlyphRecord
{
    int code = 0;
    float advance = 0.0f;
    bool nonZeroWinding = true;
    int subPaths = 0;
    // Extent of every coordinate in the record, control points included,
    // which is what juce::Path::getBounds() reports too.
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct ParsedTypeface
{
    std::string name;
    int bold = -1, italic = -1;
    float ascent = 0.0f;
    int defaultCharacter = -1;
    int glyphCount = -1;
    std::vector<GlyphRecord> glyphs;
    int kerningPairs = -1;
    // Bytes after the kerning table; the layout test requires 0, so any trailing data counts as a
    // parse mismatch.
    size_t bytesLeftOver = 0;
};

// A path record: winding byte, then elements until 'e'. Every sub-path must
// start with a move and end with a close, and coordinates must be finite and
// within a couple of font heights of the glyph origin.
void parsePath (StreamReader& in, GlyphRecord& glyph)
{
    // Only 'n' (non-zero) or 'z' is accepted; anything else fails at once, before any element is
    // read.
    const auto winding = in.byte();

    if (winding != 'n' && winding != 'z')
        return in.fail ("bad winding byte");

    glyph.nonZeroWinding = winding == 'n';

    auto open = false;
    auto any = false;

    // Each coordinate pair passes through here: the first point sets the extent outright and later
    // points widen it, so a glyph with no points keeps all four at 0. Values beyond 2 in either
    // direction fail the parse.
    auto point = [&]
    {
        const auto x = in.float32();
        const auto y = in.float32();

        if (! std::isfinite (x) || ! std::isfinite (y) || std::abs (x) > 2.0f || std::abs (y) > 2.0f)
            return in.fail ("implausible coordinate");

        glyph.left = any ? std::min (glyph.left, x) : x;
        glyph.right = any ? std::max (glyph.right, x) : x;
        glyph.top = any ? std::min (glyph.top, y) : y;
        glyph.bottom = any ? std::max (glyph.bottom, y) : y;
        any = true;
    };

    for (;;)
    {
        const auto element = in.byte();

        if (in.failed())
            return;

        switch (element)
        {
            case 'm':
                // A move is only legal after the previous sub-path closed, which together with the
                // 'c' and 'e' checks makes every sub-path start with a move and end with a close.
                if (open)
                    return in.fail ("sub-path left open before a move");
                point();
                open = true;
                ++glyph.subPaths;
                break;

            case 'l': case 'q': case 'b':
            {
                if (! open)
                    return in.fail ("curve or line outside a sub-path");
                // Points per element: a line has 1, a quadratic 2 control and end points, a cubic
                // 3.
                const auto points = element == 'l' ? 1 : element == 'q' ? 2 : 3;
                for (int i = 0; i < points; ++i)
                    point();
                break;
            }

            case 'c':
                if (! open)
                    return in.fail ("close without a sub-path");
                open = false;
                break;

            // 'e' ends the record and is only valid with no sub-path open; an empty path is just
            // the winding byte followed by 'e'.
            case 'e':
                if (open)
                    return in.fail ("path ends inside a sub-path");
                return;

            default:
                return in.fail ("unknown path element '" + std::string (1, (char) element) + "'");
        }
    }
}

// Inflates the whole embedded stream into memory; -1 reads until the decompressor stops.
juce::MemoryBlock inflateTypeface()
{
    juce::MemoryInputStream packed (CorvaneAssets::typeface_bin,
                                    (size_t) CorvaneAssets::typeface_binSize, false);
    juce::GZIPDecompressorInputStream unpacked (packed);   // zlib format by default
    juce::MemoryOutputStream inflated;
    inflated.writeFromInputStream (unpacked, -1);
    return inflated.getMemoryBlock();
}

// Reads in layout order: name, bold and italic bytes, ascent, default character, glyph count, then
// code, advance and path per glyph, then the kerning count and its entries. The error comes back
// empty on success.
ParsedTypeface parseTypeface (const juce::MemoryBlock& inflated, std::string& error)
{
    StreamReader in (inflated);
    ParsedTypeface parsed;

    parsed.name = in.zeroTerminatedText();
    parsed.bold = in.byte();
    parsed.italic = in.byte();
    parsed.ascent = in.float32();
    parsed.defaultCharacter = in.uint16();
    parsed.glyphCount = in.int32();

    // The loop stops at the first failed read, so a corrupt glyph count does not keep pushing
    // records; the record that failed is still pushed.
    for (int i = 0; i < parsed.glyphCount && ! in.failed(); ++i)
    {
        GlyphRecord glyph;
        glyph.code = in.uint16();
        glyph.advance = in.float32();
        parsePath (in, glyph);
        parsed.glyphs.push_back (glyph);
    }

    parsed.kerningPairs = in.int32();

    for (int i = 0; i < parsed.kerningPairs && ! in.failed(); ++i)
    {
        // Each kerning entry is two codes and an amount, read only to move past them.
        in.uint16();
        in.uint16();
        in.float32();
    }

    parsed.bytesLeftOver = in.remaining();
    error = in.failure();
    return parsed;
}

// Linear search returning the first record with that code, or nullptr when none has it.
const GlyphRecord* findGlyph (const ParsedTypeface& parsed, int code)
{
    for (const auto& glyph : parsed.glyphs)
        if (glyph.code == code)
            return &glyph;

    return nullptr;
}

TEST (TypefaceStream, IsZlibAndItsInflatedLayoutIsConsumedExactly)
{
    ASSERT_GE (CorvaneAssets::typeface_binSize, 2);
    const auto* bytes = reinterpret_cast<const unsigned char*> (CorvaneAssets::typeface_bin);
    // The two leading bytes are checked against fixed header values before the stream is inflated.
    EXPECT_EQ (bytes[0], 0x78);
    EXPECT_EQ (bytes[1], 0x9c);

    const auto inflated = inflateTypeface();
    ASSERT_GT (inflated.getSize(), 1000u);

    std::string error;
    const auto parsed = parseTypeface (inflated, error);
    ASSERT_EQ (error, "");

    EXPECT_EQ (parsed.name, "League Spartan");
    EXPECT_EQ (parsed.bold, 0);
    EXPECT_EQ (parsed.italic, 0);
    EXPECT_GT (parsed.ascent, 0.5f);
    EXPECT_LT (parsed.ascent, 1.0f);
    EXPECT_EQ (parsed.defaultCharacter, ' ');
    // One record per code from first to last inclusive, hence the + 1.
    ASSERT_EQ (parsed.glyphCount, lastCode - firstCode + 1);
    ASSERT_EQ ((int) parsed.glyphs.size(), parsed.glyphCount);

    // Records must come in ascending code order with no gaps, so record i holds code firstCode +
    // i.
    for (int i = 0; i < parsed.glyphCount; ++i)
        EXPECT_EQ (parsed.glyphs[(size_t) i].code, firstCode + i) << "record " << i;

    EXPECT_EQ (parsed.kerningPairs, 0);
    EXPECT_EQ (parsed.bytesLeftOver, 0u);
}

TEST (TypefaceStream, PrintingCodesHaveOutlinesAndControlCodesDrawNothing)
{
    std::string error;
    const auto parsed = parseTypeface (inflateTypeface(), error);
    ASSERT_EQ (error, "");
    ASSERT_EQ ((int) parsed.glyphs.size(), lastCode - firstCode + 1);

    for (const auto& glyph : parsed.glyphs)
    {
        SCOPED_TRACE ("code " + std::to_string (glyph.code));
        EXPECT_TRUE (glyph.nonZeroWinding);
        EXPECT_TRUE (std::isfinite (glyph.advance));
        EXPECT_GE (glyph.advance, 0.0f);
        EXPECT_LT (glyph.advance, 1.5f);

        // Space and no-break space must have an advance but no outline.
        const auto blank = glyph.code == ' ' || glyph.code == 0xa0;   // space, no-break space

        if (isControlCode (glyph.code))
        {
            EXPECT_EQ (glyph.subPaths, 0);
            EXPECT_EQ (glyph.advance, 0.0f);
        }
        else if (blank)
        {
            EXPECT_EQ (glyph.subPaths, 0);
            EXPECT_GT (glyph.advance, 0.1f);
        }
        else if (glyph.code != 0xad)   // soft hyphen: drawn or not, either is fine
        {
            EXPECT_GT (glyph.subPaths, 0);
            EXPECT_GT (glyph.advance, 0.0f);
        }
    }
}

TEST (TypefaceStream, OutlinesSitOnTheBaselineWithYGrowingDownwards)
{
    std::string error;
    const auto parsed = parseTypeface (inflateTypeface(), error);
    ASSERT_EQ (error, "");

    const auto* capitalA = findGlyph (parsed, 'A');
    const auto* x = findGlyph (parsed, 'x');
    const auto* k = findGlyph (parsed, 'k');
    const auto* g = findGlyph (parsed, 'g');
    ASSERT_TRUE (capitalA != nullptr && x != nullptr && k != nullptr && g != nullptr);

    // A stands on the baseline and rises above it (negative y).
    EXPECT_NEAR (capitalA->bottom, 0.0f, 0.01f);
    EXPECT_LT (capitalA->top, -0.4f);
    EXPECT_GT (capitalA->top, -parsed.ascent - 0.01f);
    // An ascender reaches higher than the x-height; g descends below the baseline.
    EXPECT_LT (k->top, x->top - 0.1f);
    EXPECT_GT (g->bottom, 0.1f);
    // The descender must stay below 1 - ascent (plus tolerance), so ascent and descent together
    // fit within one unit of height.
    EXPECT_LT (g->bottom, 1.0f - parsed.ascent + 0.01f);
}

TEST (TypefaceStream, JuceReaderLoadsItWithTheParsedMetrics)
{
    std::string error;
    const auto parsed = parseTypeface (inflateTypeface(), error);
    ASSERT_EQ (error, "");

    // As the look and feel does it: the reader inflates the zlib stream itself.
    juce::MemoryInputStream stream (CorvaneAssets::typeface_bin,
                                    (size_t) CorvaneAssets::typeface_binSize, false);
    // Typeface::Ptr is reference counted and takes ownership of the new typeface.
    juce::Typeface::Ptr typeface (new juce::CustomTypeface (stream));

    EXPECT_EQ (typeface->getName().toStdString(), parsed.name);
    EXPECT_EQ (typeface->getAscent(), parsed.ascent);

    // With no kerning pairs, a one-character string is exactly as wide as that glyph's advance,
    // compared without tolerance.
    for (const auto& glyph : parsed.glyphs)
        EXPECT_EQ (typeface->getStringWidth (juce::String::charToString ((juce::juce_wchar) glyph.code)),
                   glyph.advance)
            << "code " << glyph.code;

    const auto width = [&] (const char* text) { return typeface->getStringWidth (text); };
    EXPECT_GT (width (" "), 0.0f);
    EXPECT_GT (width ("i"), 0.0f);
    EXPECT_GT (width ("m"), width ("i"));
    EXPECT_GT (width ("W"), width ("I"));
    // No kerning: a pair is as wide as its two letters.
    EXPECT_EQ (width ("AV"), width ("A") + width ("V"));

    juce::Path outline;
    ASSERT_TRUE (typeface->getOutlineForGlyph ('A', outline));
    const auto bounds = outline.getBounds();
    const auto* capitalA = findGlyph (parsed, 'A');
    ASSERT_NE (capitalA, nullptr);
    // Both sides take the extent over every coordinate, control points included, so the reader's
    // bounds must match the parsed extent to float precision.
    EXPECT_FLOAT_EQ (bounds.getX(), capitalA->left);
    EXPECT_FLOAT_EQ (bounds.getRight(), capitalA->right);
    EXPECT_FLOAT_EQ (bounds.getY(), capitalA->top);
    EXPECT_FLOAT_EQ (bounds.getBottom(), capitalA->bottom);

    // Text layout through a Font at the editor's height uses these glyphs.
    juce::Font font (typeface);
    font.setHeight (18.0f);
    // Widths scale linearly with font height: at height 18 a string measures 18 times its
    // unit-height width, within 0.01.
    EXPECT_NEAR (font.getStringWidthFloat ("mix"), 18.0f * width ("mix"), 0.01f);
}
} // namespace
