#pragma once

// What the editor's two embedded assets are made of: the background picture's
// size, gradient and title lettering, and the typeface's range of character
// codes. The generators draw from it and the asset tests check against it.

#include <cstdint>

namespace corvane::assets
{

constexpr int backgroundWidth = 694;
constexpr int backgroundHeight = 349;

// The second picture, for the zoomed editor: the same layout painted at this
// scale (1388 x 698), which a 200 % editor shows pixel for pixel.
constexpr int backgroundHiResScale = 2;

// A row and its colour. Rows between two stops are linear blends, each
// channel rounded to the nearest level; the last stop is the bottom row.
struct GradientStop
{
    int row;
    std::uint32_t rgb;
};

constexpr GradientStop gradientStops[] = {
    { 0,   0xffffff },
    { 50,  0xf2f2f3 },
    { 100, 0xe5e6e8 },
    { 150, 0xd8d9dd },
    { 200, 0xcbcdd1 },
    { 250, 0xbec0c5 },
    { 274, 0xb8bac0 },
    { 300, 0xb1b4ba },
    { 348, 0xa4a7af },
};

// The title's ink fills rows 22..54: the tallest letter reaches the top edge
// of row 22 and the lowest point (the overshoot of the round letters below
// the baseline) the bottom edge of row 54.
constexpr int titleFirstRow = 22;
constexpr int titleLastRow = 54;

// Each word's ink runs from the left edge of its first column to the right
// edge of its last: the maker's name over columns 19..338, the product's name
// over 369..668. Each word's letter spacing is whatever fills its span.
struct TitleWord
{
    const char* text;
    std::uint32_t argb;
    float inkLeft;
    float inkRight;
};

constexpr TitleWord makerWord { "tarnwick", 0xffa3a6ac, 19.0f, 339.0f };
constexpr TitleWord productWord { "corvane", 0xff3d3f44, 369.0f, 669.0f };

// The typeface holds the glyphs of these character codes (control codes aside).
constexpr int firstTypefaceCode = 1;
constexpr int lastTypefaceCode = 255;

} // namespace corvane::assets
