#pragma once
// A short message that rises above a unit and fades out (damage, healing, experience, notices).
// Every army figure owns two; a running text is also in the figure map's floating-text list,
// which ticks and draws it after the figures.
#include <cstdint>

#include "world/figures/figure_services.h"

namespace world {

class Figure;

constexpr int kFloatingTextSize = 35;  // with the terminating zero
constexpr int kFloatingTextLife = 1500;

class FloatingText {
public:
    explicit FloatingText(Figure* textOwner) : owner(textOwner) {}
    // Leaves the figure map's list.
    virtual ~FloatingText();
    FloatingText(const FloatingText&) = delete;
    FloatingText& operator=(const FloatingText&) = delete;

    void startFloatingText(const char* message, int kind, int32_t startTime, int extraMs);
    void startFloatingTextNow(const char* message, int kind, int extraMs);
    void tickFloatingText(int32_t now);
    void drawFloatingText(const FigureRect* clip);
    void invalidateFloatingText();

    uint8_t active = 0;
    char text[kFloatingTextSize] = {};
    Figure* owner;
    int32_t start = 0;
    int32_t end = 0;
    int32_t x = 0;
    int32_t startY = 0;
    int32_t y = 0;
    int32_t font = 37;
    int32_t fade = 0;
    FloatingText* next = nullptr;
};

// The font of a text kind.
int floatingTextFont(int kind);
void resetFloatingTextStacking();

}  // namespace world
