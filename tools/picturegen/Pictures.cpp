/*
 * Draws the sample pictures and the application icon entirely in code. A shared table gives each
 * picture its id, caption, size and scene function, and renderPicture looks up the id, runs the
 * scene on a new canvas and returns the resolved image. A scene paints from back to front, so
 * later shapes cover earlier ones, and the caption and frame come last. Positions are mostly
 * fractions of the canvas width W and height H, with y growing downwards, and random details come
 * from a generator that each scene seeds with its own constant. The icon is separate: the raster
 * and SVG versions share one grid layout and one set of tile colours.
 */
#include "tools/picturegen/Pictures.h"

#include "res/PictureTable.h"
#include "tools/picturegen/Kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace picturegen {

namespace {

constexpr double kPi = 3.141592653589793;
// Handed to the canvas by renderPicture as its sample count; renderIcon passes its own value
// instead.
constexpr int kSamples = 3;

// A row of people across [x0, x1], feet on feetY, each about height tall.
void crowd(Canvas& c, Rng& rng, int count, double x0, double x1, double feetY, double height,
           const std::vector<Rgb>& shirts, bool ties = false) {
    // The span is cut into count equal slots and each person stands near the middle of one. With
    // five people from 0.02 W to 0.98 W, the first stands at 0.02 + 0.96 * 0.5 / 5 = 0.116 W, give
    // or take 4 pixels. A count of zero draws nobody.
    for (int i = 0; i < count; ++i) {
        const double x = x0 + (x1 - x0) * (i + 0.5) / count + rng.uniform(-4, 4);
        // The person comes back by value, so the changes below affect this figure alone. Each
        // random draw moves the shared generator on, so an added or removed draw changes the
        // people and details that follow in the scene.
        Person p = somebody(rng, shirts);
        // With ties on, the shirts list supplies the tie colours and must not be empty, because
        // the index is taken modulo its size. The clothes themselves alternate between two dark
        // suit colours.
        if (ties) {
            p.tie = true;
            p.accent = shirts[static_cast<std::size_t>(i) % shirts.size()];
            p.shirt = i % 2 == 0 ? hex(0x263248) : hex(0x3A3F4A);
            p.trousers = shade(p.shirt, 0.9);
            // The accent colours both tie and cap, so a capped person would get a cap matching the
            // tie; short hair replaces it.
            if (p.hairStyle == 3) {
                p.hairStyle = 0;
            }
            // Both arms raised becomes a one-arm wave for people in suits.
            if (p.pose == 2) {
                p.pose = 1;
            }
        }
        person(c, x, feetY + rng.uniform(-3, 3), height * rng.uniform(0.92, 1.06), p);
    }
}

// A star-shaped badge with a word on it.
void badge(Canvas& c, double x, double y, double r, Rgb fill, std::string_view word) {
    // The outline has 24 corners, 15 degrees apart, alternating between radius r and 0.8 r. That
    // gives twelve points and closes the full turn.
    std::vector<Pt> pts;
    for (int i = 0; i < 24; ++i) {
        const double a = kPi * i / 12;
        const double rr = i % 2 == 0 ? r : r * 0.8;
        pts.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr});
    }
    // The light centre sits up and to the left of the middle, which makes the flat shape look
    // domed.
    c.polygon(pts, Paint::radial(shade(fill, 1.3), {x - r * 0.3, y - r * 0.3}, fill, r));
    TextStyle ts;
    ts.top = hex(0xD0202A);
    ts.bottom = hex(0x901018);
    ts.outline = hex(0xFFFFFF);
    ts.outlineWidth = 1;
    ts.shadowOffset = 0;
    // The word may be 0.6 r high and starts 0.3 r above the centre, so at full height it is
    // centred vertically on the badge.
    caption(c, word, x, y - r * 0.3, r * 1.5, r * 0.6, ts);
}

// Paints the stage first, then the large box, then the badge, small cubes and people. The box is
// an oblique drawing: a plain rectangle for the front, with the top and side made by shifting its
// edges by one fixed offset.
void vxBox(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(129);
    const double floorY = H * 0.66;
    bandGradient(c, 0, floorY, {{0, hex(0x160833)}, {0.55, hex(0x45187A)}, {1, hex(0x9A3FAE)}});
    // Spotlight beams fanning out from above the box.
    for (int k = 0; k < 7; ++k) {
        // The beams start 8 pixels apart at the top but land 0.24 W apart on the floor, so they
        // fan out. The outermost, with k = 3, is aimed at 0.5 W + 0.72 W = 1.22 W, beyond the
        // right edge. Starting at y = -5 keeps the upper ends out of sight.
        const double top = W * 0.5 + (k - 3) * 8;
        const double spread = (k - 3) * W * 0.24;
        c.polygon(
            {{top - 3, -5},
             {top + 3, -5},
             {W * 0.5 + spread + 22, floorY},
             {W * 0.5 + spread - 22, floorY}},
            Paint::linear(hex(0xFFE6FF), {0, 0}, hex(0xFFB0F0), {0, floorY}).alpha(0.16, 0.03));
    }
    stars(c, rng, 0, H * 0.16, W, floorY - 10, 45, hex(0xFFF2C8));
    // Floor in perspective.
    c.rect(0, floorY, W, H - floorY,
           Paint::linear(hex(0x6A2A80), {0, floorY}, hex(0x220A30), {0, H}));
    // The floor lines aim at this point above the floor's back edge, but are drawn only from that
    // edge downwards.
    const Pt vp{W * 0.5, floorY - H * 0.25};
    for (int k = -8; k <= 8; ++k) {
        const double bx = W * 0.5 + k * W * 0.16;
        // Share of the way from the vanishing point to the bottom edge at which the floor begins:
        // 0.25 H / 0.59 H, about 0.42. A line that meets the bottom edge 0.16 W from the middle
        // therefore starts about 0.068 W from it.
        const double t = (floorY - vp.y) / (H - vp.y);
        c.line(vp.x + (bx - vp.x) * t, floorY, bx, H, 1.4, Paint(hex(0xE070FF), 0.45));
    }
    for (int k = 1; k <= 6; ++k) {
        const double f = static_cast<double>(k) / 6;
        // Squaring the fraction crowds the cross lines together at the back and spreads them
        // towards the viewer: the third of six lies only a quarter of the way down.
        const double y = floorY + (H - floorY) * f * f;
        c.line(0, y, W, y, 1.2, Paint(hex(0xE070FF), 0.4));
    }
    // A ringed planet to mark the upper left.
    const Pt pl{W * 0.11, H * 0.3};
    // The ring's inner radius of 0.075 W is larger than the planet's 0.055 W, so a strip of
    // background shows between them.
    c.arc(pl.x, pl.y, W * 0.075, W * 0.09, kPi, 2 * kPi, hex(0xF5C76A));
    c.circle(pl.x, pl.y, W * 0.055,
             Paint::radial(hex(0x9EE8FF), {pl.x - 5, pl.y - 5}, hex(0x2C7FB8), W * 0.07));
    c.arc(pl.x, pl.y, W * 0.075, W * 0.09, 0, kPi, hex(0xF5C76A));

    // The box: front face, top and right side.
    const double fx0 = W * 0.17, fx1 = W * 0.66, fy0 = H * 0.33, fy1 = H * 0.79;
    // Offset from the front face to the back of the box: right and up, hence the negative dy. The
    // top, side, tape, stripe and edge lines all use it, so changing it here keeps them joined.
    const double dx = W * 0.17, dy = -H * 0.09;
    c.ellipse(W * 0.5, fy1 + 4, W * 0.42, H * 0.035, Paint(hex(0x000000), 0.45));
    c.polygon({{fx0, fy0}, {fx1, fy0}, {fx1 + dx, fy0 + dy}, {fx0 + dx, fy0 + dy}},
              Paint::linear(hex(0xFFD089), {0, fy0 + dy}, hex(0xFFB04A), {0, fy0}));
    // Tape across the lid, 16 pixels wide, following the same slant as the top face so that it
    // runs from the front edge to the back.
    c.polygon({{(fx0 + fx1) / 2 - 8, fy0},
               {(fx0 + fx1) / 2 + 8, fy0},
               {(fx0 + fx1) / 2 + dx + 8, fy0 + dy},
               {(fx0 + fx1) / 2 + dx - 8, fy0 + dy}},
              hex(0xC98A3A));
    c.polygon({{fx1, fy0}, {fx1 + dx, fy0 + dy}, {fx1 + dx, fy1 + dy}, {fx1, fy1}},
              Paint::linear(hex(0xD0641A), {0, fy0}, hex(0x8A3A0C), {0, fy1}));
    c.rect(fx0, fy0, fx1 - fx0, fy1 - fy0,
           Paint::linear(hex(0xFFA532), {fx0, fy0}, hex(0xE0520F), {fx1, fy1}));
    // Stripe across the front and its lettering.
    c.polygon(
        {{fx0, fy1 - H * 0.13}, {fx1, fy1 - H * 0.2}, {fx1, fy1 - H * 0.14}, {fx0, fy1 - H * 0.07}},
        hex(0xFFF1D6));
    // Starts at the same two heights, 0.2 H and 0.14 H above the bottom, at which the front stripe
    // reaches this edge, so the band seems to wrap round the corner. Change both polygons
    // together.
    c.polygon({{fx1, fy1 - H * 0.2},
               {fx1 + dx, fy1 - H * 0.2 + dy},
               {fx1 + dx, fy1 - H * 0.14 + dy},
               {fx1, fy1 - H * 0.14}},
              hex(0xD8C4A0));
    TextStyle big;
    big.top = hex(0xFFFFFF);
    big.bottom = hex(0xFFE3B0);
    big.outline = hex(0x5A1A00);
    big.outlineWidth = 3;
    caption(c, "VX", (fx0 + fx1) / 2, fy0 + H * 0.05, (fx1 - fx0) * 0.8, H * 0.16, big);
    // Rings on the side face.
    const Pt sc{fx1 + dx * 0.5, (fy0 + fy1) / 2 + dy * 0.5 - H * 0.04};
    // Largest first, because each smaller ellipse must be painted over the one before it; counting
    // upwards would leave just the outer one visible.
    for (int k = 3; k >= 1; --k) {
        c.ellipse(sc.x, sc.y, dx * 0.13 * k, H * 0.03 * k,
                  k % 2 == 1 ? hex(0xFFE08A) : hex(0xB8500F));
    }
    // Edges.
    c.line(fx0, fy0, fx1, fy0, 2, hex(0x6A2A05));
    c.line(fx1, fy0, fx1, fy1, 2, hex(0x6A2A05));
    c.line(fx1, fy0, fx1 + dx, fy0 + dy, 2, hex(0x6A2A05));
    c.line(fx1 + dx, fy0 + dy, fx1 + dx, fy1 + dy, 2, hex(0x6A2A05));

    badge(c, W * 0.84, H * 0.255, W * 0.11, hex(0xFFD83A), "NEW");
    // Little boxes and people on the floor in front.
    auto cube = [&](double x, double y, double s, Rgb col) {
        c.polygon({{x, y}, {x + s, y}, {x + s * 1.35, y - s * 0.3}, {x + s * 0.35, y - s * 0.3}},
                  shade(col, 1.3));
        c.polygon(
            {{x + s, y}, {x + s * 1.35, y - s * 0.3}, {x + s * 1.35, y + s * 0.7}, {x + s, y + s}},
            shade(col, 0.7));
        c.rect(x, y, s, s, col);
        TextStyle ts;
        ts.outlineWidth = 1;
        ts.shadowOffset = 0;
        caption(c, "VX", x + s / 2, y + s * 0.3, s * 0.8, s * 0.4, ts);
    };
    cube(W * 0.36, H * 0.86, W * 0.11, hex(0x2F9BD6));
    cube(W * 0.52, H * 0.88, W * 0.09, hex(0x38B24A));
    cube(W * 0.44, H * 0.8 + 2, W * 0.08, hex(0xE83A5A));
    // The values are positional: shirt, trousers, skin, hair, then pose and hair style. The first
    // person waves and has short hair; the second holds the hands together and has long hair.
    // Reordering the fields of Person would change these silently.
    Person a{hex(0x2EC4B6), hex(0x28324A), hex(0xE8B48F), hex(0x2B1B12), 1, 0};
    Person b{hex(0xFFD23C), hex(0x3B3B3B), hex(0x9C6644), hex(0x0F0D0C), 3, 1};
    b.glasses = true;
    person(c, W * 0.11, H * 0.97, H * 0.36, a);
    person(c, W * 0.86, H * 0.965, H * 0.34, b);

    TextStyle ts;
    ts.top = hex(0xFFFFFF);
    ts.bottom = hex(0xFFC8F0);
    ts.outline = hex(0x2A0845);
    ts.outlineWidth = 3;
    caption(c, title, W * 0.5, H * 0.03, W * 0.92, H * 0.14, ts);
    frame(c, 3, hex(0x12052A), hex(0xC070E0));
}

// Gives the team pictures one caption look, with the same outline and shadow widths, so that only
// the three colours differ between scenes.
TextStyle captionStyle(Rgb top, Rgb bottom, Rgb outline) {
    TextStyle ts;
    ts.top = top;
    ts.bottom = bottom;
    ts.outline = outline;
    ts.outlineWidth = 3;
    ts.shadowOffset = 4;
    return ts;
}

// A sunset meadow with two rows of people. The sky stops at 0.56 H and leaves the rest to the
// hills, which are filled down to the bottom edge and so must follow the gradient and the sun.
void fullTeam(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(134);
    bandGradient(
        c, 0, H * 0.56,
        {{0, hex(0x3A1C5C)}, {0.45, hex(0xD8503E)}, {0.8, hex(0xF79A45)}, {1, hex(0xFFD36A)}});
    sun(c, W * 0.5, H * 0.5, W * 0.085, hex(0xFFE07A), hex(0xFFB347));
    cloud(c, W * 0.14, H * 0.27, W * 0.09, hex(0xFFB3A0));
    cloud(c, W * 0.66, H * 0.25, W * 0.07, hex(0xFFC0A8));
    cloud(c, W * 0.9, H * 0.34, W * 0.06, hex(0xF7A890));
    birds(c, rng, W * 0.3, H * 0.22, W * 0.55, H * 0.36, 5, 7, hex(0x3A1C3A));
    hills(c, H * 0.52, H * 0.04, H, 0.8, 2.5,
          Paint::linear(hex(0xA5487A), {0, H * 0.45}, hex(0x6A2F5C), {0, H * 0.6}));
    // The nearer ridge has its base lower than the first and is painted over it; its different
    // phase and wave count keep the two outlines from running parallel.
    hills(c, H * 0.6, H * 0.03, H, 2.1, 1.7,
          Paint::linear(hex(0x5A7A2E), {0, H * 0.56}, hex(0x2F4A1A), {0, H}));
    tree(c, W * 0.07, H * 0.66, H * 0.4, hex(0x5A3A22), hex(0x3E7A2E));
    tree(c, W * 0.94, H * 0.64, H * 0.36, hex(0x5A3A22), hex(0x4F8A30));
    grass(c, rng, H * 0.62, H, 120, hex(0x6FA23A));
    flowers(c, rng, H * 0.8, H * 0.99, 30,
            {hex(0xFFFFFF), hex(0xFF6F91), hex(0xFFD23C), hex(0xB38CFF)});
    const std::vector<Rgb> shirts = {hex(0xE63946), hex(0x1D7FD6), hex(0x2BB673), hex(0xFFC300),
                                     hex(0x8E44AD), hex(0x16A6A6), hex(0xFF7F11), hex(0xFF5FA2)};
    // The back row goes first so that the front row overlaps it. Seven people stand behind six,
    // which puts the rows out of step: the middle back person at 0.5 W shows between front people
    // at 0.42 W and 0.58 W.
    crowd(c, rng, 7, W * 0.06, W * 0.94, H * 0.79, H * 0.33, shirts);
    crowd(c, rng, 6, W * 0.02, W * 0.98, H * 0.97, H * 0.36, shirts);
    caption(c, title, W * 0.5, H * 0.03, W * 0.9, H * 0.15,
            captionStyle(hex(0xFFF6D6), hex(0xFFC34D), hex(0x4A1030)));
    frame(c, 3, hex(0x3A1020), hex(0xFFB060));
}

// Takes x as the centre and y as the line where lid and base meet. The lid is s wide and rises
// 0.62 s above that line, while the base is slightly wider and hangs just below it.
void laptop(Canvas& c, double x, double y, double s, Rgb glow) {
    c.roundRect(x - s * 0.5, y - s * 0.62, s, s * 0.62, s * 0.05,
                Paint::linear(hex(0xC8CED8), {0, y - s * 0.62}, hex(0x8A93A3), {0, y}));
    c.circle(x, y - s * 0.31, s * 0.1, glow);
    // A halo of one colour whose opacity falls from a half at the centre to nothing at the rim,
    // laid over the solid lamp so that its light fades into the lid.
    c.circle(x, y - s * 0.31, s * 0.22,
             Paint::radial(glow, {x, y - s * 0.31}, glow, s * 0.22).alpha(0.5, 0));
    c.rect(x - s * 0.58, y, s * 1.16, s * 0.07, hex(0x5A6272));
}

// Places text directly at a position and scale, without the fitting that caption does, and derives
// the whole style from one colour: lighter at the top, much darker for the outline.
void codeText(Canvas& c, std::string_view text, double x, double y, double scale, Rgb col) {
    TextStyle ts;
    ts.top = shade(col, 1.3);
    ts.bottom = col;
    ts.outline = shade(col, 0.35);
    ts.outlineWidth = 1.2;
    ts.shadowOffset = 0;
    drawText(c, text, x, y, scale, ts);
}

// A night scene: skyline, code screen, neon floor, then five developers. The number of random
// draws depends on how many windows and code words fit, so resizing buildings or the screen also
// changes the people drawn later.
void devTeam(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(135);
    bandGradient(c, 0, H * 0.6, {{0, hex(0x040818)}, {0.6, hex(0x0D2446)}, {1, hex(0x1A5A6E)}});
    stars(c, rng, 0, H * 0.17, W, H * 0.4, 40, hex(0xD8F4FF));
    // Crescent moon.
    c.circle(W * 0.9, H * 0.27, W * 0.045, hex(0xF4F0C8));
    // The crescent is a full disc partly hidden by this one, so this colour has to match the sky
    // behind it. Blending the gradient linearly at 0.26 H gives about 0x0A1C39, almost this value;
    // change the two together.
    c.circle(W * 0.915, H * 0.26, W * 0.04, hex(0x0A1B38));
    // Skyline with lit windows.
    double x = -4;
    // Each building is at least 0.05 W wide, so the loop always moves on and ends. The last one
    // may run past the right edge.
    while (x < W) {
        const double bw = rng.uniform(W * 0.05, W * 0.1);
        const double top = H * rng.uniform(0.28, 0.46);
        c.rect(x, top, bw - 2, H * 0.62 - top,
               Paint::linear(hex(0x10264A), {0, top}, hex(0x081428), {0, H * 0.6}));
        for (double wy = top + 5; wy < H * 0.58; wy += 8) {
            // A window is 3.5 pixels wide and starts more than 7 pixels before the end of the
            // building's slot, so it stays on the wall, which is 2 pixels narrower than the slot.
            for (double wx = x + 4; wx < x + bw - 7; wx += 7) {
                // About two windows in three are lit, and about one in four of those is cyan
                // instead of yellow.
                if (rng.below(3) != 0) {
                    c.rect(wx, wy, 3.5, 4, rng.below(4) == 0 ? hex(0x5FE8FF) : hex(0xFFD86A));
                }
            }
        }
        x += bw;
    }
    // Code wall in the middle.
    const double sx0 = W * 0.27, sx1 = W * 0.73, sy0 = H * 0.2, sy1 = H * 0.54;
    c.roundRect(sx0 - 6, sy0 - 6, sx1 - sx0 + 12, sy1 - sy0 + 12, 6, hex(0x2A3448));
    c.rect(sx0, sy0, sx1 - sx0, sy1 - sy0,
           Paint::linear(hex(0x0B1F2A), {0, sy0}, hex(0x06303A), {0, sy1}));
    const Rgb codeCols[] = {hex(0x7CFC9A), hex(0x5FD7FF), hex(0xFFB86C), hex(0xFF79C6),
                            hex(0xF1FA8C)};
    // Indent steps of 12 pixels, one entry for each of the ten code lines below; the loop count
    // and this list must agree.
    const int indents[] = {0, 1, 2, 2, 3, 2, 1, 1, 2, 0};
    for (int line = 0; line < 10; ++line) {
        const double ly = sy0 + 8 + line * (sy1 - sy0 - 14) / 10;
        double lx = sx0 + 10 + indents[line] * 12;
        const int words = 2 + rng.below(4);
        // Two to five words are planned for a line, but it stops early near the right edge. A word
        // starts more than 20 pixels from that edge and is cut to end 10 pixels before it, so the
        // drawn width stays above 10 pixels.
        for (int k = 0; k < words && lx < sx1 - 20; ++k) {
            const double lw = rng.uniform(14, 52);
            c.roundRect(lx, ly, std::min(lw, sx1 - 10 - lx), 5, 2, codeCols[rng.below(5)]);
            lx += lw + 6;
        }
    }
    // A white block at the lower left of the screen, standing in for a text cursor.
    c.rect(sx0 + 10, sy1 - 12, 8, 6, hex(0xFFFFFF));
    codeText(c, "</>", W * 0.04, H * 0.3, 3.2, hex(0x5FE8FF));
    codeText(c, "{ }", W * 0.81, H * 0.39, 3.2, hex(0xFF79C6));
    // Neon floor.
    const double fy = H * 0.6;
    c.rect(0, fy, W, H - fy, Paint::linear(hex(0x0E2240), {0, fy}, hex(0x050A18), {0, H}));
    // Same perspective method as the floor in vxBox. Here the floor starts at 0.2 H / 0.6 H, one
    // third of the way from the vanishing point, so the outermost line runs from 0.83 W at the
    // back to 1.5 W at the bottom.
    const Pt vp{W * 0.5, fy - H * 0.2};
    for (int k = -10; k <= 10; ++k) {
        const double bx = W * 0.5 + k * W * 0.1;
        const double t = (fy - vp.y) / (H - vp.y);
        c.line(vp.x + (bx - vp.x) * t, fy, bx, H, 1.3, Paint(hex(0x22E0FF), 0.55));
    }
    // Counting starts at zero so that one line lies exactly on the floor's back edge.
    for (int k = 0; k <= 7; ++k) {
        const double f = static_cast<double>(k) / 7;
        c.line(0, fy + (H - fy) * f * f, W, fy + (H - fy) * f * f, 1.2, Paint(hex(0xFF3FD8), 0.45));
    }
    // The developers, each with a laptop.
    const std::vector<Rgb> shirts = {hex(0x3DDC97), hex(0x4C6EF5), hex(0xF76707),
                                     hex(0xAE3EC9), hex(0x1098AD), hex(0xE8590C)};
    // One glow for each of the five developers, indexed directly by the loop, so adding a
    // developer needs another colour here.
    const Rgb glows[] = {hex(0x5FE8FF), hex(0x7CFC9A), hex(0xFF79C6), hex(0xF1FA8C), hex(0xFFB86C)};
    for (int i = 0; i < 5; ++i) {
        const double px = W * (0.1 + 0.2 * i) + rng.uniform(-5, 5);
        const double ph = H * rng.uniform(0.43, 0.48);
        Person p = somebody(rng, shirts);
        // Hands together suits the laptop drawn in front of the body. These settings replace what
        // somebody chose.
        p.pose = 3;
        p.glasses = i % 2 == 0;
        person(c, px, H * 0.965, ph, p);
        // Drawn straight after its owner so that it covers the hands, at 0.52 of the person's
        // height above the feet. Its size follows that height too, so tall and short people keep
        // the same proportions.
        laptop(c, px, H * 0.965 - ph * 0.52, ph * 0.3, glows[i]);
    }
    caption(c, title, W * 0.5, H * 0.03, W * 0.88, H * 0.15,
            captionStyle(hex(0xC8FFE0), hex(0x3DDC97), hex(0x02202A)));
    frame(c, 3, hex(0x02060F), hex(0x22E0FF));
}

// One stroke through three points: down to the low corner, then up to a longer right arm. The
// given point lies near the middle of the mark, and the stroke thickens with s.
void checkMark(Canvas& c, double x, double y, double s, Rgb col) {
    c.polyline({{x - s * 0.5, y}, {x - s * 0.15, y + s * 0.4}, {x + s * 0.55, y - s * 0.45}},
               s * 0.25, col);
}

// Faces right. The head is drawn before the body, so only the part beyond the body's edge shows,
// reaching x + 1.35 s.
void ladybug(Canvas& c, double x, double y, double s) {
    c.circle(x + s * 0.9, y, s * 0.45, hex(0x1A1A1A));
    c.circle(x, y, s,
             Paint::radial(hex(0xFF5A4A), {x - s * 0.3, y - s * 0.4}, hex(0xB81E1E), s * 1.2));
    c.line(x + s, y, x - s, y, s * 0.12, hex(0x1A1A1A));
    // Spot centres as fractions of the body radius. With a spot radius of 0.2, the farthest
    // reaches about 0.84 of the body radius, so no spot spills over the edge.
    const double spots[][2] = {{-0.45, -0.45}, {0.35, -0.5}, {-0.5, 0.4}, {0.4, 0.45}, {0, -0.05}};
    for (const auto& sp : spots) {
        c.circle(x + sp[0] * s, y + sp[1] * s, s * 0.2, hex(0x1A1A1A));
    }
}

// A sunny meadow holding a clipboard, a magnifying glass, a medal and a row of testers. The props
// are painted before the people, who may therefore cover their lower parts.
void qualityAssurance(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(136);
    bandGradient(c, 0, H * 0.6, {{0, hex(0x5EC8F0)}, {0.7, hex(0xB8ECFF)}, {1, hex(0xE8FFF4)}});
    sun(c, W * 0.08, H * 0.08, W * 0.05, hex(0xFFF07A), hex(0xFFF6B0));
    cloud(c, W * 0.5, H * 0.3, W * 0.08, hex(0xFFFFFF));
    cloud(c, W * 0.95, H * 0.22, W * 0.06, hex(0xFFFFFF));
    hills(c, H * 0.58, H * 0.035, H, 0.3, 2.2,
          Paint::linear(hex(0x9BDB6A), {0, H * 0.52}, hex(0x4FA63E), {0, H * 0.75}));
    c.rect(0, H * 0.72, W, H * 0.28,
           Paint::linear(hex(0x5DB84A), {0, H * 0.72}, hex(0x2F7A2E), {0, H}));
    grass(c, rng, H * 0.6, H, 140, hex(0x2E8B3A));
    flowers(c, rng, H * 0.64, H * 0.99, 34, {hex(0xFFFFFF), hex(0xFFD23C), hex(0xFF8FB1)});
    // Clipboard with the checklist.
    const double bx = W * 0.63, by = H * 0.2, bw = W * 0.29, bh = H * 0.52;
    c.roundRect(bx + 5, by + 6, bw, bh, 8, Paint(hex(0x000000), 0.25));
    c.roundRect(bx, by, bw, bh, 8,
                Paint::linear(hex(0xC98A4A), {bx, by}, hex(0x8A5426), {bx + bw, by + bh}));
    c.rect(bx + bw * 0.07, by + bh * 0.08, bw * 0.86, bh * 0.88, hex(0xFFFFF4));
    c.roundRect(
        bx + bw * 0.3, by - bh * 0.05, bw * 0.4, bh * 0.12, 5,
        Paint::linear(hex(0xE8ECF0), {0, by - bh * 0.05}, hex(0x8A94A0), {0, by + bh * 0.07}));
    for (int k = 0; k < 4; ++k) {
        // Rows start at 0.2, 0.39, 0.58 and 0.77 of the board's height. The last box ends at 0.88,
        // still above the paper's lower edge at 0.96.
        const double ry = by + bh * (0.2 + 0.19 * k);
        const double s = bh * 0.11;
        c.rect(bx + bw * 0.14, ry, s, s, hex(0xFFFFFF));
        c.line(bx + bw * 0.14, ry, bx + bw * 0.14 + s, ry, 2, hex(0x556070));
        c.line(bx + bw * 0.14, ry + s, bx + bw * 0.14 + s, ry + s, 2, hex(0x556070));
        c.line(bx + bw * 0.14, ry, bx + bw * 0.14, ry + s, 2, hex(0x556070));
        c.line(bx + bw * 0.14 + s, ry, bx + bw * 0.14 + s, ry + s, 2, hex(0x556070));
        c.roundRect(bx + bw * 0.38, ry + s * 0.2, bw * (0.48 - 0.06 * (k % 2)), s * 0.25, 2,
                    hex(0x9AA4B4));
        c.roundRect(bx + bw * 0.38, ry + s * 0.6, bw * 0.3, s * 0.25, 2, hex(0xC4CAD4));
        // The first three rows get a tick and the last a red cross made of two diagonal strokes.
        if (k < 3) {
            checkMark(c, bx + bw * 0.14 + s * 0.55, ry + s * 0.35, s * 1.1, hex(0x21A336));
        } else {
            c.line(bx + bw * 0.14 + s * 0.1, ry + s * 0.1, bx + bw * 0.14 + s * 0.9, ry + s * 0.9,
                   s * 0.22, hex(0xE03131));
            c.line(bx + bw * 0.14 + s * 0.9, ry + s * 0.1, bx + bw * 0.14 + s * 0.1, ry + s * 0.9,
                   s * 0.22, hex(0xE03131));
        }
    }
    // Magnifying glass over a bug.
    const Pt lens{W * 0.19, H * 0.38};
    const double lr = W * 0.095;
    // The handle comes first and starts about 0.99 of the lens radius from the centre. The rim,
    // drawn last, covers the radii from 1 to 1.18 and hides the joint.
    c.line(lens.x + lr * 0.7, lens.y + lr * 0.7, lens.x + lr * 1.9, lens.y + lr * 1.9, lr * 0.32,
           hex(0x5A3A22));
    // Slightly transparent, so the scenery remains faintly visible through the glass. The insect
    // reaches about 0.6 of the lens radius to the right and so stays inside the rim.
    c.circle(lens.x, lens.y, lr, Paint(hex(0xDFF6FF), 0.85));
    ladybug(c, lens.x, lens.y + lr * 0.1, lr * 0.45);
    c.arc(lens.x, lens.y, lr * 0.55, lr * 0.7, kPi * 0.55, kPi * 0.85, Paint(hex(0xFFFFFF), 0.8));
    c.arc(lens.x, lens.y, lr, lr * 1.18, 0, 2 * kPi,
          Paint::linear(hex(0xE0E4EA), {0, lens.y - lr}, hex(0x7A8290), {0, lens.y + lr}));
    // Medal.
    const Pt m{W * 0.45, H * 0.44};
    // Two ribbon ends that cross just above the disc; the second lies over the first. The medal
    // uses fixed pixel sizes, so only its position depends on the canvas size.
    c.polygon({{m.x - 16, m.y - 46}, {m.x - 2, m.y - 46}, {m.x + 6, m.y - 6}, {m.x - 8, m.y - 6}},
              hex(0x1C7ED6));
    c.polygon({{m.x + 2, m.y - 46}, {m.x + 16, m.y - 46}, {m.x + 8, m.y - 6}, {m.x - 6, m.y - 6}},
              hex(0xE03131));
    c.circle(m.x, m.y + 6, 20, Paint::radial(hex(0xFFF0A0), {m.x - 6, m.y}, hex(0xD4A017), 24));
    std::vector<Pt> star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternating between radius 12 and 5, make a five-pointed
        // star. Starting at minus a quarter turn puts the first point at the top, because y grows
        // downwards.
        const double a = -kPi / 2 + kPi * i / 5;
        const double r = i % 2 == 0 ? 12 : 5;
        star.push_back({m.x + std::cos(a) * r, m.y + 7 + std::sin(a) * r});
    }
    c.polygon(star, hex(0xFFFBEA));
    ladybug(c, W * 0.42, H * 0.92, 6);
    ladybug(c, W * 0.83, H * 0.86, 5);
    const std::vector<Rgb> shirts = {hex(0x2BB673), hex(0xF5F5F5), hex(0xFFD43B),
                                     hex(0x94D82D), hex(0x20C997), hex(0xFF922B)};
    for (int i = 0; i < 5; ++i) {
        Person p = somebody(rng, shirts);
        // Every second person, beginning with the first, wears an orange cap. The others keep the
        // hair they were given, and if that happens to be a cap it is blue.
        p.hairStyle = i % 2 == 0 ? 3 : p.hairStyle;
        p.accent = i % 2 == 0 ? hex(0xFF6B00) : hex(0x1C7ED6);
        const double px = W * (0.1 + 0.2 * i) + rng.uniform(-4, 4);
        const double ph = H * rng.uniform(0.4, 0.45);
        person(c, px, H * 0.965, ph, p);
        // A green tick on every shirt.
        checkMark(c, px, H * 0.965 - ph * 0.6, ph * 0.1, hex(0xFFFFFF));
    }
    caption(c, title, W * 0.5, H * 0.035, W * 0.95, H * 0.14,
            captionStyle(hex(0xFFFFFF), hex(0xC8F5A0), hex(0x0E4A1E)));
    frame(c, 3, hex(0x0E4A1E), hex(0xB8F07A));
}

// An office scene in which towers, floor, board and pie chart form the backdrop for a crowd in
// suits. The crowd and the briefcase are painted last, in front of the charts.
void managementTeam(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(138);
    bandGradient(c, 0, H * 0.62, {{0, hex(0x12284E)}, {0.55, hex(0x4F7FB8)}, {1, hex(0xD6E6F5)}});
    sun(c, W * 0.88, H * 0.24, W * 0.04, hex(0xFFD45A), hex(0xFFE9A0));
    // Office towers.
    const double towers[][3] = {{0.0, 0.3, 0.1},    {0.1, 0.22, 0.08}, {0.2, 0.36, 0.09},
                                {0.3, 0.26, 0.07},  {0.38, 0.17, 0.1}, {0.5, 0.3, 0.08},
                                {0.59, 0.21, 0.09}, {0.7, 0.33, 0.08}, {0.79, 0.27, 0.1},
                                {0.9, 0.35, 0.11}};
    for (const auto& t : towers) {
        const double tx = W * t[0], ty = H * t[1], tw = W * t[2] - 3;
        c.rect(tx, ty, tw, H * 0.63 - ty,
               Paint::linear(hex(0x6C8AB0), {tx, 0}, hex(0x2F4A70), {tx + tw, 0}));
        for (double wy = ty + 6; wy < H * 0.6; wy += 9) {
            c.rect(tx + 3, wy, tw - 6, 3, Paint(hex(0xCFE3F7), 0.55));
        }
        c.rect(tx, ty, tw, 3, hex(0xE8C25A));
    }
    // A mast on the tallest tower. That tower runs from 0.38 W to 0.48 W with its top at 0.17 H,
    // so the mast stands on its middle; move the two together.
    c.line(W * 0.43, H * 0.17, W * 0.43, H * 0.08, 2.5, hex(0xE8C25A));
    // Floor.
    const double fy = H * 0.62;
    c.rect(0, fy, W, H - fy, Paint::linear(hex(0x9AA8BC), {0, fy}, hex(0x3C4A60), {0, H}));
    // The perspective here comes from two spacings, 0.06 W at the back and 0.16 W at the bottom.
    // Extended upwards, the lines would meet at about 0.39 H.
    for (int k = -12; k <= 12; ++k) {
        c.line(W * 0.5 + k * W * 0.06, fy, W * 0.5 + k * W * 0.16, H, 1.2,
               Paint(hex(0xFFFFFF), 0.25));
    }
    // Each gap grows with the distance already covered, so the lines spread towards the viewer:
    // they lie 8, 18.8 and about 33.4 pixels below the back edge. The constant 8 also guarantees
    // progress, since the loop has no counter.
    for (double y = fy + 8; y < H; y += (y - fy) * 0.35 + 8) {
        c.line(0, y, W, y, 1.2, Paint(hex(0xFFFFFF), 0.25));
    }
    // Presentation board with a rising bar chart.
    const double bx = W * 0.05, by = H * 0.2, bw = W * 0.36, bh = H * 0.34;
    c.line(bx + bw * 0.2, by + bh, bx + bw * 0.1, fy + H * 0.08, 4, hex(0x4A3A2A));
    c.line(bx + bw * 0.8, by + bh, bx + bw * 0.9, fy + H * 0.08, 4, hex(0x4A3A2A));
    c.roundRect(bx - 4, by - 4, bw + 8, bh + 8, 4, hex(0xC9A227));
    c.rect(bx, by, bw, bh, hex(0xFDFDF8));
    const Rgb bars[] = {hex(0x4DABF7), hex(0x20C997), hex(0xFFA94D), hex(0xF03E3E)};
    for (int k = 0; k < 4; ++k) {
        // Bar heights are 0.2, 0.38, 0.56 and 0.74 of the board. All stand on the base line at
        // 0.92, so the tallest ends at 0.18, inside the board.
        const double bhk = bh * (0.2 + 0.18 * k);
        c.rect(bx + bw * (0.1 + 0.21 * k), by + bh * 0.92 - bhk, bw * 0.15, bhk, bars[k]);
    }
    c.line(bx + bw * 0.06, by + bh * 0.92, bx + bw * 0.95, by + bh * 0.92, 2, hex(0x343A40));
    c.polyline({{bx + bw * 0.1, by + bh * 0.7},
                {bx + bw * 0.35, by + bh * 0.55},
                {bx + bw * 0.55, by + bh * 0.6},
                {bx + bw * 0.85, by + bh * 0.18}},
               4, hex(0x2B8A3E));
    c.polygon({{bx + bw * 0.92, by + bh * 0.08},
               {bx + bw * 0.8, by + bh * 0.13},
               {bx + bw * 0.88, by + bh * 0.25}},
              hex(0x2B8A3E));
    // Pie chart on a round stand at the right.
    const Pt pc{W * 0.8, H * 0.46};
    const double pr = W * 0.08;
    c.circle(pc.x + 3, pc.y + 4, pr, Paint(hex(0x000000), 0.25));
    // The three slices take 40, 35 and 25 percent and together close the circle.
    c.arc(pc.x, pc.y, 0, pr, 0, kPi * 0.8, hex(0xFFD43B));
    c.arc(pc.x, pc.y, 0, pr, kPi * 0.8, kPi * 1.5, hex(0x5C7CFA));
    c.arc(pc.x, pc.y, 0, pr, kPi * 1.5, kPi * 2, hex(0xFF6B6B));
    // Painted over the start of the first slice and shifted by a tenth of the radius, so it looks
    // like a piece pulled out of the pie.
    c.arc(pc.x + pr * 0.1, pc.y - pr * 0.1, 0, pr, 0, kPi * 0.3, hex(0x51CF66));
    const std::vector<Rgb> ties = {hex(0xE03131), hex(0xF59F00), hex(0x1971C2), hex(0x9C36B5),
                                   hex(0x2F9E44)};
    // The last argument switches to suits, so the colours passed here end up on the ties, not on
    // the shirts.
    crowd(c, rng, 5, W * 0.02, W * 0.98, H * 0.965, H * 0.44, ties, true);
    // A briefcase.
    c.roundRect(W * 0.47, H * 0.87, W * 0.07, H * 0.08, 3, hex(0x6B3E1E));
    c.arc(W * 0.505, H * 0.87, 5, 8, 0, kPi, hex(0x3A220F));
    caption(c, title, W * 0.5, H * 0.035, W * 0.95, H * 0.15,
            captionStyle(hex(0xFFF3C4), hex(0xE8B93A), hex(0x14213D)));
    frame(c, 3, hex(0x14213D), hex(0xE8C25A));
}

// A spring landscape built from far to near: mountain, lake, meadow, gate, cherry tree, then
// lantern, bush and people.
void japanTeam(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(131);
    bandGradient(c, 0, H * 0.67, {{0, hex(0xF7A8C0)}, {0.6, hex(0xFFD8DE)}, {1, hex(0xFFF3E4)}});
    sun(c, W * 0.8, H * 0.3, W * 0.075, hex(0xE8343C), hex(0xFF8A80));
    // Long stylised clouds.
    for (int k = 0; k < 3; ++k) {
        const double cy = H * (0.28 + 0.1 * k), cx = W * (0.12 + 0.08 * k);
        c.roundRect(cx - W * 0.1, cy, W * 0.22, H * 0.035, H * 0.017, Paint(hex(0xFFFFFF), 0.85));
    }
    // Mount Fuji.
    std::vector<Pt> mountain;
    const double peakY = H * 0.22, baseY = H * 0.66;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        // The power of 1.7 makes the slope gentle at the foot and steep near the top. The left
        // side climbs from 0.08 W to 0.44 W.
        mountain.push_back({W * (0.08 + 0.36 * t), baseY - (baseY - peakY) * std::pow(t, 1.7)});
    }
    for (int i = 0; i <= 40; ++i) {
        // Here t runs back from 1 to 0, so the outline goes down the right side from 0.56 W to
        // 0.92 W. The jump from 0.44 W to 0.56 W forms the flat summit.
        const double t = 1 - i / 40.0;
        mountain.push_back(
            {W * (0.56 + 0.36 * (1 - t)), baseY - (baseY - peakY) * std::pow(t, 1.7)});
    }
    c.polygon(mountain, Paint::linear(hex(0x4A5FA0), {0, peakY}, hex(0x8C9CCC), {0, baseY}));
    std::vector<Pt> snow = {{W * 0.44, peakY}, {W * 0.56, peakY}};
    const double snowY = H * 0.36;
    // Solves the slope formula for x at the snow line. The height share is 0.30 / 0.44, about
    // 0.68; its 1.7th root is about 0.80, which gives x of about 0.63 W. The exponent and the 0.56
    // and 0.36 must match the mountain's.
    const double sxR =
        W * (0.56 + 0.36 * (1 - std::pow((baseY - snowY) / (baseY - peakY), 1 / 1.7)));
    // The mountain is symmetric about the middle of the canvas, so the left end is the mirror
    // image of the right.
    const double sxL = W - sxR;
    snow.push_back({sxR, snowY});
    for (int k = 1; k < 8; ++k) {
        const double x = sxR + (sxL - sxR) * k / 8;
        // Odd points hang 0.045 H below the snow line and even ones sit just above it, which gives
        // four tongues of snow along the lower edge.
        snow.push_back({x, snowY + (k % 2 == 1 ? H * 0.045 : -H * 0.005)});
    }
    snow.push_back({sxL, snowY});
    c.polygon(snow, Paint::linear(hex(0xFFFFFF), {0, peakY}, hex(0xDDE4F4), {0, snowY}));
    // Lake.
    c.rect(0, baseY, W, H * 0.1,
           Paint::linear(hex(0x6E8FD0), {0, baseY}, hex(0x3E5FA8), {0, baseY + H * 0.1}));
    for (int k = 0; k < 14; ++k) {
        const double x = rng.uniform(0, W), y = rng.uniform(baseY + 3, baseY + H * 0.09);
        c.line(x, y, x + rng.uniform(10, 30), y, 1.5, Paint(hex(0xFFFFFF), 0.6));
    }
    c.rect(0, H * 0.76, W, H * 0.24,
           Paint::linear(hex(0xB8D88A), {0, H * 0.76}, hex(0x6E9A4A), {0, H}));
    // Torii gate.
    const Rgb red = hex(0xD62828);
    const double gx0 = W * 0.05, gx1 = W * 0.29, gTop = H * 0.38, gBase = H * 0.8;
    c.rect(gx0 + W * 0.03, gTop, W * 0.03, gBase - gTop,
           Paint::linear(shade(red, 1.2), {gx0, 0}, shade(red, 0.7), {gx0 + W * 0.09, 0}));
    c.rect(gx1 - W * 0.06, gTop, W * 0.03, gBase - gTop,
           Paint::linear(shade(red, 1.2), {gx1 - W * 0.06, 0}, shade(red, 0.7), {gx1, 0}));
    c.polygon({{gx0 - W * 0.02, gTop - H * 0.05},
               {gx1 + W * 0.02, gTop - H * 0.05},
               {gx1, gTop},
               {gx0, gTop}},
              hex(0x2A1A1A));
    c.rect(gx0, gTop, gx1 - gx0, H * 0.03, red);
    c.rect(gx0 + W * 0.015, gTop + H * 0.08, gx1 - gx0 - W * 0.03, H * 0.025, red);
    // The short post fills the gap between the two beams exactly: it starts where the upper beam
    // ends and stops at the top of the lower one.
    c.rect((gx0 + gx1) / 2 - W * 0.01, gTop + H * 0.03, W * 0.02, H * 0.05, red);
    // Cherry tree with blossom.
    const double tx = W * 0.86, ty = H * 0.8;
    c.polyline({{tx, ty}, {tx - W * 0.02, H * 0.6}, {tx - W * 0.08, H * 0.45}}, W * 0.025,
               hex(0x5A3226));
    // This branch starts at the middle point of the trunk's path, so a change to one must be made
    // to the other. The blossom drawn next hides much of the wood.
    c.polyline({{tx - W * 0.02, H * 0.6}, {tx + W * 0.06, H * 0.48}}, W * 0.018, hex(0x5A3226));
    for (int k = 0; k < 28; ++k) {
        const double bx = tx + rng.uniform(-W * 0.17, W * 0.12), by = H * rng.uniform(0.37, 0.58);
        const double r = rng.uniform(W * 0.025, W * 0.045);
        c.circle(bx, by, r,
                 Paint::radial(hex(0xFFE4EE), {bx - r * 0.3, by - r * 0.3}, hex(0xF48FB1), r));
    }
    for (int k = 0; k < 24; ++k) {
        const double px = rng.uniform(W * 0.5, W), py = H * rng.uniform(0.6, 0.98);
        c.ellipse(px, py, 2.2, 1.4, hex(0xF8A5C2));
    }
    grass(c, rng, H * 0.78, H, 50, hex(0x4E7A34));
    // Stone lantern at the left and an azalea bush at the right.
    const double lx = W * 0.09, lg = H * 0.97;
    const Rgb stone = hex(0x9A968C);
    c.rect(lx - W * 0.045, lg - H * 0.03, W * 0.09, H * 0.03, shade(stone, 0.8));
    c.rect(lx - W * 0.015, lg - H * 0.12, W * 0.03, H * 0.09, stone);
    c.rect(lx - W * 0.035, lg - H * 0.2, W * 0.07, H * 0.08, shade(stone, 1.1));
    c.rect(lx - W * 0.02, lg - H * 0.185, W * 0.04, H * 0.05, hex(0xFFD27A));
    c.polygon({{lx - W * 0.06, lg - H * 0.2},
               {lx + W * 0.06, lg - H * 0.2},
               {lx + W * 0.02, lg - H * 0.25},
               {lx - W * 0.02, lg - H * 0.25}},
              shade(stone, 0.7));
    c.circle(lx, lg - H * 0.26, W * 0.012, shade(stone, 0.7));
    for (int k = 0; k < 9; ++k) {
        // Integer division and remainder arrange the nine circles in rows of four, four and one,
        // each row 0.04 H higher, so the bush narrows at the top.
        const double bx = W * (0.84 + 0.035 * (k % 4)) + rng.uniform(-3, 3),
                     by = H * (0.9 - 0.04 * (k / 4));
        c.circle(bx, by, W * 0.035,
                 Paint::radial(hex(0x5FA84A), {bx - 3, by - 3}, hex(0x2E6A2A), W * 0.04));
    }
    for (int k = 0; k < 14; ++k) {
        c.circle(W * rng.uniform(0.83, 0.97), H * rng.uniform(0.8, 0.93), 2.5,
                 k % 2 == 0 ? hex(0xFF4F8B) : hex(0xFFFFFF));
    }
    const std::vector<Rgb> shirts = {hex(0xE63946), hex(0x3A86FF), hex(0xFFFFFF),
                                     hex(0x8338EC), hex(0xFB5607), hex(0x06D6A0)};
    for (int i = 0; i < 4; ++i) {
        Person p = somebody(rng, shirts);
        // Feet are placed at 0.30, 0.45, 0.60 and 0.75 W, instead of across the full width as
        // crowd does, which leaves room for the lantern on the left and the bush on the right.
        person(c, W * (0.3 + 0.15 * i) + rng.uniform(-4, 4), H * 0.965, H * rng.uniform(0.38, 0.43),
               p);
    }
    caption(c, title, W * 0.5, H * 0.03, W * 0.9, H * 0.15,
            captionStyle(hex(0xFFFFFF), hex(0xFFD0D8), hex(0x8A1020)));
    frame(c, 3, hex(0x8A1020), hex(0xFFD0D8));
}

// The given point is where the leaves meet. The stem goes first so that the leaves cover its upper
// end.
void shamrock(Canvas& c, double x, double y, double s, Rgb col) {
    c.line(x, y, x + s * 0.3, y + s * 1.2, s * 0.18, shade(col, 0.8));
    // Straight up, lower right and lower left, 120 degrees apart; the minus sign means up because
    // y grows downwards.
    const double a[] = {-kPi / 2, kPi / 6, 5 * kPi / 6};
    for (double ang : a) {
        const double lx = x + std::cos(ang) * s * 0.5, ly = y + std::sin(ang) * s * 0.5;
        c.circle(lx, ly, s * 0.45,
                 Paint::radial(shade(col, 1.3), {lx - s * 0.15, ly - s * 0.15}, col, s * 0.5));
    }
}

// A street of houses, a river with an arched bridge and a green quay, stacked as horizontal bands
// from the horizon down, with the crowd in front.
void dublinTeam(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(139);
    bandGradient(c, 0, H * 0.6, {{0, hex(0x4FA3A5)}, {0.6, hex(0xA8DCCB)}, {1, hex(0xEAF7E4)}});
    cloud(c, W * 0.12, H * 0.24, W * 0.07, hex(0xFFFFFF));
    cloud(c, W * 0.5, H * 0.21, W * 0.06, hex(0xF4FFF8));
    // Georgian terrace with coloured doors.
    const Rgb walls[] = {hex(0xA0442C), hex(0xB5653A), hex(0x8C3A2A),
                         hex(0xC9A46A), hex(0xA8502E), hex(0x95402C)};
    const Rgb doors[] = {hex(0xD62828), hex(0x1D4ED8), hex(0x15803D),
                         hex(0xFACC15), hex(0x7C3AED), hex(0x0EA5E9)};
    const double streetY = H * 0.5;
    for (int k = 0; k < 8; ++k) {
        const double hx = W * k / 8, hw = W / 8;
        // The remainder cycles through 0, 2, 1, so neighbouring roofs differ: they start at 0.25
        // H, 0.30 H and 0.275 H, then repeat.
        const double top = H * (0.25 + 0.025 * ((k * 5) % 3));
        // Eight houses share six wall colours and six door colours, so the seventh and eighth
        // repeat the first two.
        c.rect(hx, top, hw, streetY - top,
               Paint::linear(walls[k % 6], {hx, 0}, shade(walls[k % 6], 0.8), {hx + hw, 0}));
        c.rect(hx, top - 4, hw, 5, hex(0xE8E0D0));
        for (int r = 0; r < 2; ++r) {
            for (int w = 0; w < 2; ++w) {
                const double wx = hx + hw * (0.14 + 0.46 * w),
                             wy = top + 8 + r * (streetY - top) * 0.3;
                c.rect(wx, wy, hw * 0.3, (streetY - top) * 0.2, hex(0xF4F1E8));
                // The dark pane is inset by 2 pixels on each side, and what remains of the pale
                // rectangle beneath forms the window frame.
                c.rect(wx + 2, wy + 2, hw * 0.3 - 4, (streetY - top) * 0.2 - 4, hex(0x2A3A4A));
                c.line(wx + hw * 0.15, wy, wx + hw * 0.15, wy + (streetY - top) * 0.2, 1.5,
                       hex(0xF4F1E8));
            }
        }
        const double dx = hx + hw * 0.35, dw = hw * 0.3, dTop = streetY - (streetY - top) * 0.32;
        c.arc(dx + dw / 2, dTop, 0, dw / 2 + 2, 0, kPi, hex(0xF4F1E8));
        // The smaller half disc leaves a pale rim 3 pixels wide from the one below it.
        c.arc(dx + dw / 2, dTop, 0, dw / 2 - 1, 0, kPi, hex(0xFFE9A8));
        c.rect(dx, dTop, dw, streetY - dTop, doors[k % 6]);
        c.circle(dx + dw * 0.75, dTop + (streetY - dTop) * 0.5, 1.5, hex(0xFFD700));
    }
    // The Spire, in front of the terrace along the street.
    const double spx = W * 0.8;
    // Tapers from 0.032 W at the street to 1.4 pixels at the tip. It is painted after the houses
    // so that it stands in front of them.
    c.polygon(
        {{spx - W * 0.016, streetY + 2},
         {spx - 0.7, H * 0.02},
         {spx + 0.7, H * 0.02},
         {spx + W * 0.016, streetY + 2}},
        Paint::linear(hex(0xFFFFFF), {spx - W * 0.016, 0}, hex(0x6A7A86), {spx + W * 0.016, 0}));
    c.circle(spx, H * 0.03, 2.5, Paint::radial(hex(0xFFFFFF), {spx, H * 0.03}, hex(0xFFF4A0), 3));
    // River Liffey and the Ha'penny Bridge.
    const double riverY = H * 0.52, riverB = H * 0.72;
    c.rect(0, streetY, W, riverY - streetY, hex(0x8A8A80));
    c.rect(0, riverY, W, riverB - riverY,
           Paint::linear(hex(0x2F6F7A), {0, riverY}, hex(0x1A4550), {0, riverB}));
    for (int k = 0; k < 22; ++k) {
        const double x = rng.uniform(0, W), y = rng.uniform(riverY + 3, riverB - 3);
        c.line(x, y, x + rng.uniform(8, 24), y, 1.4, Paint(hex(0xCFF4F0), 0.6));
    }
    const Pt ac{W * 0.34, riverB - 2};
    const double arx = W * 0.3, ary = H * 0.2;
    const Rgb iron = hex(0xF8F8F2);
    // Lower edge of the bridge: the upper half of an ellipse centred on ac. At either end t is 1
    // or -1, and rounding could make 1 - t * t slightly negative; the max keeps the square root
    // from returning NaN, which would spoil the outline.
    auto archY = [&](double x) {
        const double t = (x - ac.x) / arx;
        return ac.y - ary * std::sqrt(std::max(0.0, 1 - t * t));
    };
    // The walkway is a shallow parabola, 0.03 H above the arch at the middle and 0.03 H lower at
    // its ends than at its middle.
    auto deckY = [&](double x) {
        const double t = (x - ac.x) / arx;
        return ac.y - ary - H * 0.03 + H * 0.03 * t * t;
    };
    // Thin uprights every 7 pixels join deck and arch. They are drawn before both curves, whose
    // thicker strokes cover the ends.
    for (double x = ac.x - arx + 6; x < ac.x + arx - 4; x += 7) {
        c.line(x, deckY(x), x, archY(x), 1.2, iron);
    }
    std::vector<Pt> arch, deck;
    for (int i = 0; i <= 40; ++i) {
        const double x = ac.x - arx + 2 * arx * i / 40;
        arch.push_back({x, archY(x)});
        deck.push_back({x, deckY(x)});
    }
    c.polyline(arch, 3, iron);
    c.polyline(deck, 3.5, iron);
    for (int k = -1; k <= 1; ++k) {
        // The lamp's foot is taken from deckY, so lamps stay on the walkway if the bridge is
        // reshaped.
        const double lx = ac.x + k * arx * 0.55, ly = deckY(lx);
        c.line(lx, ly, lx, ly - H * 0.09, 2, hex(0x2A2A2A));
        c.circle(lx, ly - H * 0.095, 4,
                 Paint::radial(hex(0xFFF8C0), {lx, ly - H * 0.095}, hex(0xFFC830), 5));
    }
    // Quay.
    c.rect(0, riverB, W, H - riverB,
           Paint::linear(hex(0x8FBF6A), {0, riverB}, hex(0x3F7A3A), {0, H}));
    for (int k = 0; k < 16; ++k) {
        shamrock(c, rng.uniform(0, W), rng.uniform(H * 0.76, H * 0.98), rng.uniform(4, 7),
                 hex(0x1E9E3E));
    }
    const std::vector<Rgb> shirts = {hex(0x169B62), hex(0xFF883E), hex(0xFFFFFF),
                                     hex(0x2563EB), hex(0xFACC15), hex(0x0F766E)};
    crowd(c, rng, 5, W * 0.03, W * 0.97, H * 0.965, H * 0.34, shirts);
    caption(c, title, W * 0.5, H * 0.03, W * 0.9, H * 0.15,
            captionStyle(hex(0xFFFFFF), hex(0xB8F0B8), hex(0x0B4A24)));
    frame(c, 3, hex(0x0B4A24), hex(0xFF9A3C));
}

// The glow keeps one colour and fades out through its opacity. The paper body is wider at the top,
// and its gradient starts at the lower edge, so it is palest where a flame would be.
void skyLantern(Canvas& c, double x, double y, double s) {
    c.circle(x, y, s * 2.2,
             Paint::radial(hex(0xFFC060), {x, y}, hex(0xFFC060), s * 2.2).alpha(0.45, 0));
    c.polygon({{x - s * 0.55, y - s * 0.7},
               {x + s * 0.55, y - s * 0.7},
               {x + s * 0.4, y + s * 0.7},
               {x - s * 0.4, y + s * 0.7}},
              Paint::linear(hex(0xFFF0B0), {0, y + s * 0.7}, hex(0xF77F00), {0, y - s * 0.7}));
    c.line(x - s * 0.4, y + s * 0.7, x + s * 0.4, y + s * 0.7, s * 0.12, hex(0xA04000));
}

// An evening scene in which the lanterns float behind the hills, the tower and the temple, since
// they are painted first.
void taiwanTeam(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(141);
    bandGradient(
        c, 0, H * 0.62,
        {{0, hex(0x0B3550)}, {0.5, hex(0x2E7F8C)}, {0.85, hex(0xF0A050)}, {1, hex(0xFFC880)}});
    c.circle(W * 0.86, H * 0.27, W * 0.04,
             Paint::radial(hex(0xFFFBE8), {W * 0.85, H * 0.26}, hex(0xF0E0B0), W * 0.045));
    for (int k = 0; k < 22; ++k) {
        const double x = rng.uniform(W * 0.03, W * 0.97), y = rng.uniform(H * 0.18, H * 0.52);
        // Leaves out lanterns within 0.08 W of the tower's centre line or 0.07 W of the moon, so
        // 22 is an upper limit. The centres repeat the positions used for the moon above and the
        // tower below; if either moves, change them here as well.
        if (std::abs(x - W * 0.3) < W * 0.08 || std::hypot(x - W * 0.86, y - H * 0.27) < W * 0.07) {
            continue;
        }
        skyLantern(c, x, y, rng.uniform(7, 13));
    }
    hills(c, H * 0.5, H * 0.06, H, 1.3, 1.6,
          Paint::linear(hex(0x3F7A78), {0, H * 0.42}, hex(0x2A5A5E), {0, H * 0.65}));
    hills(c, H * 0.58, H * 0.04, H, 3.0, 2.4,
          Paint::linear(hex(0x23555A), {0, H * 0.52}, hex(0x173A40), {0, H * 0.7}));
    // Low buildings.
    for (int k = 0; k < 14; ++k) {
        const double bx = W * k / 14, top = H * rng.uniform(0.55, 0.62);
        c.rect(bx, top, W / 14 - 2, H * 0.67 - top, hex(0x2C3E50));
        for (double wy = top + 4; wy < H * 0.65; wy += 6) {
            c.rect(bx + 3, wy, W / 14 - 8, 2, Paint(hex(0xFFD27A), 0.7));
        }
    }
    // The tower: eight flared sections on a podium.
    const double tx = W * 0.3;
    const double segH = H * 0.052;
    // Running height of the tower. It starts at the podium's top, and each section lifts it by
    // segH, so after eight sections it is 0.6 H - 0.416 H = 0.184 H. The roof blocks and mast
    // below depend on that final value.
    double y = H * 0.6;
    c.rect(tx - W * 0.07, y, W * 0.14, H * 0.08,
           Paint::linear(hex(0x5FB3A6), {tx - W * 0.07, 0}, hex(0x2A6A62), {tx + W * 0.07, 0}));
    for (int k = 0; k < 8; ++k) {
        const double top = y - segH;
        // Each section is 0.07 W wide at its foot and 0.10 W at its top, so the next one starts
        // narrower and leaves a visible step.
        c.polygon(
            {{tx - W * 0.035, y}, {tx + W * 0.035, y}, {tx + W * 0.05, top}, {tx - W * 0.05, top}},
            Paint::linear(hex(0x8FE0D0), {tx - W * 0.05, 0}, hex(0x2F7A70), {tx + W * 0.05, 0}));
        c.line(tx - W * 0.05, top, tx + W * 0.05, top, 2, hex(0xE6FFF8));
        for (int w = 1; w < 4; ++w) {
            const double wy = y - segH * w / 4;
            // The half width grows from 0.035 W to 0.05 W with height, so each floor line ends at
            // the sloping wall: the middle one reaches 0.0425 W to either side.
            c.line(tx - W * (0.035 + 0.015 * w / 4), wy, tx + W * (0.035 + 0.015 * w / 4), wy, 1,
                   Paint(hex(0x1F4E4A), 0.6));
        }
        y = top;
    }
    c.rect(tx - W * 0.03, y - H * 0.04, W * 0.06, H * 0.04, hex(0x4FA69A));
    c.rect(tx - W * 0.015, y - H * 0.07, W * 0.03, H * 0.03, hex(0x6FC6B8));
    c.line(tx, y - H * 0.07, tx, H * 0.04, 2.2, hex(0xD8F0EC));
    c.circle(tx, H * 0.04, 3, hex(0xFF5050));
    // Temple roof with swallow-tail ridge.
    const double rx0 = W * 0.68, rx1 = W * 0.96, ry = H * 0.52;
    c.rect(rx0 + W * 0.03, ry, rx1 - rx0 - W * 0.06, H * 0.15, hex(0xB3261E));
    for (int k = 0; k < 5; ++k) {
        c.rect(rx0 + W * 0.04 + k * (rx1 - rx0 - W * 0.09) / 4, ry, 4, H * 0.15, hex(0xF4C430));
    }
    // The outer tips rise 0.09 H above the eaves but the ridge only 0.05 H, which gives the roof
    // its upswept ends.
    c.polygon({{rx0 - W * 0.02, ry - H * 0.09},
               {rx0 + W * 0.02, ry - H * 0.05},
               {rx1 - W * 0.02, ry - H * 0.05},
               {rx1 + W * 0.02, ry - H * 0.09},
               {rx1 + W * 0.01, ry},
               {rx0 - W * 0.01, ry}},
              Paint::linear(hex(0xE8A33A), {0, ry - H * 0.09}, hex(0x9A4A1A), {0, ry}));
    c.line(rx0 + W * 0.02, ry - H * 0.055, rx1 - W * 0.02, ry - H * 0.055, 3, hex(0x2E8B57));
    // Plaza.
    const double py = H * 0.67;
    c.rect(0, py, W, H - py, Paint::linear(hex(0xD9A066), {0, py}, hex(0x8A5A3A), {0, H}));
    for (int r = 0; r < 6; ++r) {
        const double y0 = py + (H - py) * r / 6;
        for (int k = 0; k < 12; ++k) {
            // Lightens every second tile, like a chessboard, with faint white, so the plaza's own
            // gradient still shows through.
            if ((k + r) % 2 == 0) {
                c.rect(W * k / 12, y0, W / 12, (H - py) / 6, Paint(hex(0xFFFFFF), 0.12));
            }
        }
    }
    const std::vector<Rgb> shirts = {hex(0xFF6B35), hex(0x2EC4B6), hex(0xE71D36),
                                     hex(0x3A86FF), hex(0xFFBE0B), hex(0x8AC926)};
    crowd(c, rng, 5, W * 0.03, W * 0.97, H * 0.965, H * 0.4, shirts);
    caption(c, title, W * 0.5, H * 0.03, W * 0.9, H * 0.14,
            captionStyle(hex(0xFFF2D0), hex(0xFFB347), hex(0x06283D)));
    frame(c, 3, hex(0x06283D), hex(0xFFB347));
}

// A gatehouse in an autumn courtyard. The building goes up in layers: stone base and gates, then
// the pavilion, then the roof, which covers the upper ends of the pillars.
void koreaTeam(Canvas& c, std::string_view title) {
    const double W = c.width(), H = c.height();
    Rng rng(140);
    bandGradient(c, 0, H * 0.6, {{0, hex(0x1F4E9A)}, {0.6, hex(0x7FB8E8)}, {1, hex(0xE6F2FA)}});
    cloud(c, W * 0.9, H * 0.25, W * 0.05, hex(0xFFFFFF));
    cloud(c, W * 0.1, H * 0.3, W * 0.055, hex(0xFFFFFF));
    hills(c, H * 0.42, H * 0.09, H, 0.4, 1.2,
          Paint::linear(hex(0x2F6A58), {0, H * 0.3}, hex(0x6A9A78), {0, H * 0.6}));
    // Autumn maples.
    tree(c, W * 0.06, H * 0.74, H * 0.45, hex(0x4A2A1A), hex(0xD9480F));
    tree(c, W * 0.95, H * 0.74, H * 0.42, hex(0x4A2A1A), hex(0xF59F00));
    // Stone base with three arched gates.
    const double bx0 = W * 0.2, bx1 = W * 0.8, bTop = H * 0.56, bBot = H * 0.72;
    c.rect(bx0, bTop, bx1 - bx0, bBot - bTop,
           Paint::linear(hex(0xC8C0B0), {0, bTop}, hex(0x8A8474), {0, bBot}));
    for (double y = bTop + 6; y < bBot; y += 8) {
        c.line(bx0, y, bx1, y, 1, Paint(hex(0x5A5448), 0.5));
    }
    for (int k = -1; k <= 1; ++k) {
        // The middle gate is wider than the two beside it. Each opening is a dark rectangle with a
        // half disc of the same half width, so the two join without a step.
        const double gx = W * 0.5 + k * W * 0.17, gw = k == 0 ? W * 0.055 : W * 0.045;
        c.rect(gx - gw, bTop + H * 0.06, gw * 2, bBot - bTop - H * 0.06, hex(0x2A2018));
        c.arc(gx, bTop + H * 0.06, 0, gw, 0, kPi, hex(0x2A2018));
    }
    // Pavilion: pillars, painted beams, roof with upturned eaves.
    const double pTop = H * 0.42;
    c.rect(bx0 + W * 0.03, pTop, bx1 - bx0 - W * 0.06, bTop - pTop, hex(0x6E2A1E));
    for (int k = 0; k < 7; ++k) {
        const double px = bx0 + W * 0.04 + k * (bx1 - bx0 - W * 0.08) / 6;
        c.rect(px - 3, pTop, 6, bTop - pTop,
               Paint::linear(hex(0xE03A2A), {px - 3, 0}, hex(0x8A1A10), {px + 3, 0}));
    }
    c.rect(bx0 + W * 0.02, pTop - H * 0.03, bx1 - bx0 - W * 0.04, H * 0.035, hex(0x2A9D8F));
    for (int k = 0; k < 16; ++k) {
        const double dx = bx0 + W * 0.035 + k * (bx1 - bx0 - W * 0.07) / 15;
        c.circle(dx, pTop - H * 0.013, 2.4,
                 k % 3 == 0 ? hex(0xFFD23C) : (k % 3 == 1 ? hex(0xE63946) : hex(0xFFFFFF)));
    }
    // The roof is one closed outline: along the ridge, down the right slope, back along the lower
    // edge and up the left slope. The four parts must stay in this order, or the outline would
    // cross itself.
    std::vector<Pt> roof;
    const double ridge = H * 0.22, eave = H * 0.39;
    const double rl = W * 0.1, rr = W * 0.9;
    roof.push_back({W * 0.3, ridge});
    roof.push_back({W * 0.7, ridge});
    for (int i = 0; i <= 30; ++i) {
        const double t = i / 30.0;
        const double x = W * 0.7 + (rr - W * 0.7) * t;
        // The sine curve brings the slope down quickly and then flattens it. The sixth power adds
        // almost nothing until close to the end, where it lifts the corner: at t = 1 the height is
        // 0.39 H - 0.05 H = 0.34 H.
        roof.push_back(
            {x, ridge + (eave - ridge) * std::sin(t * kPi * 0.5) - H * 0.05 * std::pow(t, 6)});
    }
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        const double x = rr - (rr - rl) * t;
        // Runs from -1 at the right corner through 0 in the middle to 1 at the left. The lower
        // edge therefore lies at 0.41 H in the middle and at 0.35 H in both corners, just below
        // the slope's end at 0.34 H.
        const double u = 2 * t - 1;
        roof.push_back({x, eave + H * 0.02 - H * 0.06 * std::pow(std::abs(u), 5)});
    }
    for (int i = 0; i <= 30; ++i) {
        // Counts t down so that this side is traced from the corner back up to the ridge,
        // mirroring the right slope.
        const double t = 1 - i / 30.0;
        const double x = W * 0.3 - (W * 0.3 - rl) * t;
        roof.push_back(
            {x, ridge + (eave - ridge) * std::sin(t * kPi * 0.5) - H * 0.05 * std::pow(t, 6)});
    }
    c.polygon(roof, Paint::linear(hex(0x5A6270), {0, ridge}, hex(0x2A2E36), {0, eave}));
    for (int k = 0; k < 20; ++k) {
        const double x = W * 0.3 + k * W * 0.4 / 19;
        // The lower end moves outwards by a quarter of the distance from the middle, so the lines
        // fan out: the leftmost runs from 0.30 W to 0.25 W.
        c.line(x, ridge + 3, x + (x - W * 0.5) * 0.25, eave - 2, 1.2, Paint(hex(0x8A94A4), 0.6));
    }
    c.rect(W * 0.28, ridge - H * 0.02, W * 0.44, H * 0.025, hex(0x1E2228));
    // Courtyard.
    const double cy = H * 0.72;
    c.rect(0, cy, W, H - cy, Paint::linear(hex(0xE8DCC4), {0, cy}, hex(0xA89878), {0, H}));
    for (int k = -10; k <= 10; ++k) {
        c.line(W * 0.5 + k * W * 0.07, cy, W * 0.5 + k * W * 0.16, H, 1,
               Paint(hex(0x6A5A40), 0.45));
    }
    // As on the floor in managementTeam, the gaps widen towards the viewer: the lines lie 6, 13.8
    // and about 23.9 pixels below the edge.
    for (double y = cy + 6; y < H; y += (y - cy) * 0.3 + 6) {
        c.line(0, y, W, y, 1, Paint(hex(0x6A5A40), 0.45));
    }
    for (int k = 0; k < 18; ++k) {
        c.circle(rng.uniform(0, W), rng.uniform(cy + 4, H * 0.98), rng.uniform(1.5, 3),
                 k % 2 == 0 ? hex(0xD9480F) : hex(0xF59F00));
    }
    const std::vector<Rgb> shirts = {hex(0xF06595), hex(0x12B886), hex(0xFCC419),
                                     hex(0xE03131), hex(0x3B5BDB), hex(0xFFFFFF)};
    crowd(c, rng, 5, W * 0.03, W * 0.97, H * 0.965, H * 0.4, shirts);
    caption(c, title, W * 0.5, H * 0.03, W * 0.9, H * 0.15,
            captionStyle(hex(0xFFFFFF), hex(0xCFE3FF), hex(0x8A1020)));
    frame(c, 3, hex(0x0F2A5A), hex(0xE03131));
}

// The picture table, and the scene that draws each row's picture.
#define MOSAIQ_INFO_ROW(id, caption, width, height, scene) {id, caption, width, height},
// This array and kScenes are expanded from the same table, so equal indexes belong to the same
// picture, and renderPicture relies on that. Here the scene column is dropped.
constexpr PictureInfo kPictures[] = {MOSAIQ_PICTURE_TABLE(MOSAIQ_INFO_ROW)};
#undef MOSAIQ_INFO_ROW

using Scene = void (*)(Canvas& c, std::string_view title);
#define MOSAIQ_SCENE_ROW(id, caption, width, height, scene) scene,
// Takes just the scene name from each row. That name must be a function already declared above, so
// a new picture needs its scene written before this point.
constexpr Scene kScenes[] = {MOSAIQ_PICTURE_TABLE(MOSAIQ_SCENE_ROW)};
#undef MOSAIQ_SCENE_ROW

} // namespace

// The array lasts for the whole run of the program, so the returned view stays valid.
std::span<const PictureInfo> pictureTable() {
    return kPictures;
}

// Searches the table for the id and uses the first row that matches. The canvas takes its size
// from that row, and the scale is passed on to it. An unknown id throws std::invalid_argument with
// the id in its message.
Image renderPicture(unsigned id, int scale) {
    for (std::size_t i = 0; i < std::size(kPictures); ++i) {
        const PictureInfo& p = kPictures[i];
        if (p.id == id) {
            Canvas c(p.width, p.height, kSamples, scale);
            kScenes[i](c, p.caption);
            return c.resolve();
        }
    }
    throw std::invalid_argument("no picture with id " + std::to_string(id));
}

namespace {

// Expects a hue of zero or more, because fmod keeps the sign of a negative one; s and v run from 0
// to 1. Hue 205 with 0.7 and 0.97 gives h of about 3.42, c = 0.679, x of about 0.396 and m =
// 0.291, so the colour is about (74, 175, 247).
Rgb hsv(double hueDegrees, double s, double v) {
    const double h = std::fmod(hueDegrees, 360.0) / 60.0;
    const double c = v * s, x = c * (1 - std::abs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    // The sixth of the colour circle that h falls in decides which channel gets the full amount c,
    // which gets x, and which stays at zero before m is added to all three.
    if (h < 1) {
        r = c, g = x;
    } else if (h < 2) {
        r = x, g = c;
    } else if (h < 3) {
        g = c, b = x;
    } else if (h < 4) {
        g = x, b = c;
    } else if (h < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    return {static_cast<float>((r + m) * 255), static_cast<float>((g + m) * 255),
            static_cast<float>((b + m) * 255)};
}

} // namespace

namespace {

// Where the icon's tiles sit: a 5 x 5 grid from origin, pitch pixels a tile, gap pixels
// between tiles, a highlight and shadow line of line pixels on each.
struct IconLayout {
    int origin, pitch, gap, line;
};

IconLayout iconLayout(int size) {
    // Up to 48 pixels, tiles sit on whole pixels with one-pixel gaps so the grid stays sharp
    // at 16 pixels; larger icons scale the 48-pixel grid and centre it.
    if (size < 48) {
        // The grid needs 1 + 5 * pitch - 1 pixels from the left edge. At 16 pixels the pitch is 3
        // and the tiles end at 15; at 24 it is 22 / 5 = 4 and they end at 20; from 32 up it is 6
        // and they end at 30.
        const int pitch = size >= 32 ? 6 : size > 16 ? std::max(3, (size - 2) / 5) : 3;
        return {1, pitch, 1, 1};
    }
    const int gap = std::max(1, static_cast<int>(std::lround(size / 48.0)));
    const int margin = static_cast<int>(std::lround(size / 24.0));
    // The gap is added because five tiles have only four gaps between them. At 256 pixels the gap
    // is 5, the margin 11 and the pitch 239 / 5 = 47.
    const int pitch = (size - 2 * margin + gap) / 5;
    // Centres what the rounded pitch really covers, not the planned margin. At 256 the grid is 5 *
    // 47 - 5 = 230 pixels wide, so it starts at 13.
    return {(size - (5 * pitch - gap)) / 2, pitch, gap, std::max(1, size / 48)};
}

// Counted from zero, so the empty slot is in the fourth row and fourth column. Both icon versions
// read these constants.
constexpr int kMissingRow = 3, kMissingCol = 3;
constexpr double kCornerRadius = 0.16; // of the icon's size
const Rgb kIconTop = hex(0x2A3358), kIconBottom = hex(0x121730), kIconGap = hex(0x080A16);

Rgb iconTile(int row, int col) {
    // Tiles on the same rising diagonal share a colour. The hue goes from 205 at the top left down
    // to 205 - 8 * 22 = 29 at the bottom right, so it stays positive, as hsv requires.
    return hsv(205 - (row + col) * 22, 0.7, 0.97);
}

std::string svgColour(Rgb c) {
    // Brightened colours can exceed 255: a blue of 247 times 1.25 is about 309. Clamping keeps
    // each channel to two hex digits, so the sign, six digits and the terminator exactly fill the
    // eight characters of text.
    auto channel = [](float v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
    return text;
}

} // namespace

// Draws the rounded background and then the 25 grid slots on top of it. The shading factors 1.25,
// 0.8, 1.45 and 0.62 are repeated in renderIconSvg; change them in both places to keep the two
// icons alike.
Image renderIcon(int size) {
    const IconLayout l = iconLayout(size);
    const int tile = l.pitch - l.gap;
    Canvas c(size, size, 4);
    c.roundRect(0, 0, size, size, size * kCornerRadius,
                Paint::linear(kIconTop, {0, 0}, kIconBottom, {0, static_cast<double>(size)}));
    for (int r = 0; r < 5; ++r) {
        for (int col = 0; col < 5; ++col) {
            const double x = l.origin + col * l.pitch, y = l.origin + r * l.pitch;
            if (r == kMissingRow && col == kMissingCol) {
                // The empty slot is filled with a colour darker than the background, so it reads
                // as a hole.
                c.rect(x, y, tile, tile, kIconGap);
                continue;
            }
            const Rgb base = iconTile(r, col);
            // Smaller tiles get one flat colour, since a light and a dark line would leave at most
            // one row between them. At 24 pixels a tile is 3 wide and stays flat; at 32 it is 5
            // and gets the full shading.
            if (tile >= 4) {
                c.rect(x, y, tile, tile,
                       Paint::linear(shade(base, 1.25), {x, y}, shade(base, 0.8),
                                     {x + tile, y + tile}));
                c.rect(x, y, tile, l.line, shade(base, 1.45));
                c.rect(x, y + tile - l.line, tile, l.line, shade(base, 0.62));
            } else {
                c.rect(x, y, tile, tile, base);
            }
        }
    }
    return c.resolve(true);
}

// Builds the same icon as text from the same layout and colours. It applies the full shading to
// each coloured tile without the size test in renderIcon, so kIconSvgSize should be large enough
// for tiles of at least 4 pixels.
std::string renderIconSvg() {
    const int size = kIconSvgSize;
    const IconLayout l = iconLayout(size);
    const int tile = l.pitch - l.gap;
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(size) + "\" height=\"" + std::to_string(size) +
                      "\" viewBox=\"0 0 " + std::to_string(size) + " " + std::to_string(size) +
                      "\">\n<defs>\n"
                      "<linearGradient id=\"back\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
                      "y1=\"0\" x2=\"0\" y2=\"" +
                      std::to_string(size) + "\"><stop offset=\"0\" stop-color=\"" +
                      svgColour(kIconTop) + "\"/><stop offset=\"1\" stop-color=\"" +
                      svgColour(kIconBottom) + "\"/></linearGradient>\n";
    // Gradient definitions are appended to svg while its definitions section is still open, and
    // the shapes gather here. They are joined at the end, so one pass over the grid fills both.
    std::string tiles;
    for (int r = 0; r < 5; ++r) {
        for (int col = 0; col < 5; ++col) {
            const int x = l.origin + col * l.pitch, y = l.origin + r * l.pitch;
            auto box = [&](int top, int height, const std::string& fill) {
                return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(top) +
                       "\" width=\"" + std::to_string(tile) + "\" height=\"" +
                       std::to_string(height) + "\" fill=\"" + fill + "\"/>\n";
            };
            if (r == kMissingRow && col == kMissingCol) {
                tiles += box(y, tile, svgColour(kIconGap));
                continue;
            }
            const Rgb base = iconTile(r, col);
            // Row and column are single digits, so each tile gets its own id, from t00 to t44,
            // which its fill then refers to.
            const std::string id = "t" + std::to_string(r) + std::to_string(col);
            // The gradient uses absolute picture coordinates, so its end points are the tile's own
            // corners, as in the raster icon.
            svg += "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
                   std::to_string(x) + "\" y1=\"" + std::to_string(y) + "\" x2=\"" +
                   std::to_string(x + tile) + "\" y2=\"" + std::to_string(y + tile) +
                   "\"><stop offset=\"0\" stop-color=\"" + svgColour(shade(base, 1.25)) +
                   "\"/><stop offset=\"1\" stop-color=\"" + svgColour(shade(base, 0.8)) +
                   "\"/></linearGradient>\n";
            tiles += box(y, tile, "url(#" + id + ")");
            // The light and dark lines follow the tile's body because later SVG shapes are painted
            // over earlier ones.
            tiles += box(y, l.line, svgColour(shade(base, 1.45)));
            tiles += box(y + tile - l.line, l.line, svgColour(shade(base, 0.62)));
        }
    }
    // Only the horizontal radius is written, since SVG uses it for the vertical one as well when
    // that is left out.
    const std::string radius = std::to_string(size * kCornerRadius);
    // The background must come before the tiles, or it would cover them.
    return svg + "</defs>\n<rect width=\"" + std::to_string(size) + "\" height=\"" +
           std::to_string(size) + "\" rx=\"" + radius + "\" fill=\"url(#back)\"/>\n" + tiles +
           "</svg>\n";
}

// This and the three functions below contain no naming rule of their own; each passes its
// arguments on to the function with the matching name, so a file name has to be changed there.
std::string pictureFileName(unsigned id) {
    return PictureFileName(id);
}

std::string picture2xFileName(unsigned id) {
    return Picture2xFileName(id);
}

std::string iconFileName(int size) {
    return IconFileName(size);
}

std::string iconSvgFileName() {
    return IconSvgFileName();
}

} // namespace picturegen
