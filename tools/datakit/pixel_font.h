#pragma once
// A small pixel font of 5 x 7 glyphs for the procedural pictures: the digits 0-9, a slash and a
// colon, one string of five characters per row ('#' ink, '.' clear).
#include <functional>
#include <string>

namespace datakit {

constexpr int kPixelGlyphs = 12, kPixelGlyphWidth = 5, kPixelGlyphHeight = 7;
constexpr int kPixelSlash = 10, kPixelColon = 11;

inline constexpr const char* kPixelFont[kPixelGlyphs][kPixelGlyphHeight] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},
    {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."},
    {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."},
};

// The width in pixels of a number written with `scale`-sized pixels and one pixel column
// (scaled) between digits.
inline int pixelNumberWidth(int number, int scale) {
    const int digits = static_cast<int>(std::to_string(number < 0 ? -number : number).size());
    return (digits * (kPixelGlyphWidth + 1) - 1) * scale;
}

// Calls ink(x, y) for every ink pixel of a non-negative number whose top-left is (x, y).
inline void drawPixelNumber(int number, int x, int y, int scale, const std::function<void(int, int)>& ink) {
    const std::string text = std::to_string(number < 0 ? -number : number);
    for (size_t i = 0; i < text.size(); ++i) {
        const int glyph = text[i] - '0';
        const int left = x + static_cast<int>(i) * (kPixelGlyphWidth + 1) * scale;
        for (int row = 0; row < kPixelGlyphHeight; ++row)
            for (int column = 0; column < kPixelGlyphWidth; ++column)
                if (kPixelFont[glyph][row][column] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) ink(left + column * scale + dx, y + row * scale + dy);
    }
}

}  // namespace datakit
