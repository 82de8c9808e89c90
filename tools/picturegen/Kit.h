#pragma once
// Building blocks shared by the pictures: sky, sun, clouds, hills, trees, people, captions.

#include "tools/picturegen/Canvas.h"
#include "tools/picturegen/Font.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace picturegen {

// Small deterministic generator, so every run scatters details the same way.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_state(seed != 0 ? seed : 0x9E3779B9u) {}
    std::uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() % 100000) / 100000.0; }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state;
};

struct Stop {
    double at; // 0 to 1 across the band
    Rgb colour;
};

// Vertical gradient through several stops, filling the band [y0, y1) across the canvas.
void bandGradient(Canvas& c, double y0, double y1, const std::vector<Stop>& stops);
void sun(Canvas& c, double x, double y, double r, Rgb core, Rgb glow);
void cloud(Canvas& c, double x, double y, double size, Rgb colour, double alpha = 0.95);
void birds(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1, int count, double size,
           Rgb colour);
void stars(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1, int count, Rgb colour);
// A ridge line from x = 0 to the canvas width around baseY, filled down to bottom.
void hills(Canvas& c, double baseY, double amplitude, double bottom, double phase, double waves,
           const Paint& p);
void tree(Canvas& c, double x, double groundY, double height, Rgb trunk, Rgb leaves);
void grass(Canvas& c, Rng& rng, double y0, double y1, int count, Rgb blade);
void flowers(Canvas& c, Rng& rng, double y0, double y1, int count, const std::vector<Rgb>& petals);
// A frame a few pixels wide round the whole picture, which helps to place the edge tiles.
void frame(Canvas& c, double width, Rgb outer, Rgb inner);

struct Person {
    Rgb shirt, trousers, skin, hair;
    int pose = 0;      // 0 arms down, 1 one arm waving, 2 both arms up, 3 hands together
    int hairStyle = 0; // 0 short, 1 long, 2 none, 3 cap
    bool tie = false;
    bool glasses = false;
    bool skirt = false;
    Rgb accent{200, 30, 40}; // tie or cap colour
};

// Draws a person standing on (x, feetY), height pixels tall.
void person(Canvas& c, double x, double feetY, double height, const Person& who);
// A varied person from the palettes, picked by the generator.
Person somebody(Rng& rng, const std::vector<Rgb>& shirts);

// Caption centred on centreX with its top at y, scaled to fit maxWidth and maxHeight.
// Returns the height drawn.
double caption(Canvas& c, std::string_view text, double centreX, double y, double maxWidth,
               double maxHeight, const TextStyle& style);

} // namespace picturegen
