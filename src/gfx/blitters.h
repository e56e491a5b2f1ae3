#pragma once
// Per-pixel rules of the blitters, in both back-buffer formats: the blend of two pixels at a
// level of 0-15 and the shadow that darkens a pixel to 3/8. Channels are 5 bits each (the lowest
// green bit of 5-6-5 is dropped); results from 5-5-5 pixels have bit 15 clear.
#include <cstdint>

namespace gfx {

struct Channels {
    int red, green, blue;
};

inline Channels splitPixel(uint16_t v, bool rgb555) {
    return rgb555 ? Channels{(v >> 10) & 31, (v >> 5) & 31, v & 31} : Channels{v >> 11, (v >> 6) & 31, v & 31};
}

inline uint16_t packPixel(Channels c, bool rgb555) {
    return rgb555 ? static_cast<uint16_t>(c.red << 10 | c.green << 5 | c.blue)
                  : static_cast<uint16_t>(c.red << 11 | c.green << 6 | c.blue);
}

// floor((level * destination + (16 - level) * source) / 16) per channel.
inline uint16_t blendPixel(uint16_t source, uint16_t destination, int level, bool rgb555) {
    const Channels s = splitPixel(source, rgb555);
    const Channels d = splitPixel(destination, rgb555);
    const int keep = 16 - level;
    return packPixel(Channels{(level * d.red + keep * s.red) / 16, (level * d.green + keep * s.green) / 16,
                              (level * d.blue + keep * s.blue) / 16},
                     rgb555);
}

inline uint16_t shadowPixel(uint16_t destination, bool rgb555) {
    const Channels d = splitPixel(destination, rgb555);
    return packPixel(Channels{d.red * 3 / 8, d.green * 3 / 8, d.blue * 3 / 8}, rgb555);
}

}  // namespace gfx
