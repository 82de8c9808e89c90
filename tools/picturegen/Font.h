#pragma once
// The generator's own bitmap font: 5 x 7 cells with two rows of descenders, drawn scaled with
// an outline and a drop shadow so a caption reads on any background.

#include "tools/picturegen/Canvas.h"

#include <string_view>

namespace picturegen {

struct TextStyle {
    Rgb top{255, 255, 255};    // fill at the top of the letters
    Rgb bottom{230, 230, 230}; // fill at their baseline
    Rgb outline{20, 20, 30};
    double outlineWidth = 2; // pixels
    double shadowOffset = 3; // pixels; 0 for none
    double shadowAlpha = 0.45;
};

// Width of the text in font units (one unit is one glyph pixel before scaling).
int textUnits(std::string_view text);
constexpr int kGlyphHeight = 7; // cap height in units; descenders go two units below

// Draws text with its top-left corner at (x, y); every font unit becomes scale pixels.
void drawText(Canvas& c, std::string_view text, double x, double y, double scale,
              const TextStyle& style);

} // namespace picturegen
