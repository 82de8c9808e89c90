/*
 * Draws the reusable parts of a scene, such as skies, plants, people, borders and captions, from
 * the basic shapes of Canvas. Each function paints straight onto the canvas from back to front, so
 * callers must also place far things before near ones. Sizes are fractions of one given measure,
 * so a figure scales as a whole. The scattering functions and somebody() take their variety from
 * the caller's Rng, so adding, removing or reordering a draw changes what later draws are used
 * for.
 */
#include "tools/picturegen/Kit.h"

#include <algorithm>
#include <cmath>

namespace picturegen {

namespace {
constexpr double kPi = 3.141592653589793;
}

// Stops hold fractions of the height from y0 to y1 and must ascend, as a band with its end above
// its start paints nothing. With y0 0 and y1 200, stops at 0.25 and 0.5 fill from 50 to 100.
// Neighbouring bands share an edge without a seam, and fewer than two stops draw nothing.
void bandGradient(Canvas& c, double y0, double y1, const std::vector<Stop>& stops) {
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const double a = y0 + (y1 - y0) * stops[i].at;
        const double b = y0 + (y1 - y0) * stops[i + 1].at;
        c.rect(0, a, c.width(), b - a,
               Paint::linear(stops[i].colour, {0, a}, stops[i + 1].colour, {0, b}));
    }
}

void sun(Canvas& c, double x, double y, double r, Rgb core, Rgb glow) {
    // The glow has one colour throughout and only its opacity falls, from 0.55 to 0 at the rim, so
    // it melts into any sky. It goes first so that the disc covers its middle.
    c.circle(x, y, r * 2.6, Paint::radial(glow, {x, y}, glow, r * 2.6).alpha(0.55, 0));
    c.circle(x, y, r, Paint::radial(shade(core, 1.35), {x - r * 0.3, y - r * 0.3}, core, r * 1.2));
}

void cloud(Canvas& c, double x, double y, double s, Rgb colour, double alpha) {
    // One translucent layer per puff would darken the overlaps, so the puffs are drawn
    // opaque in the light colour over a slightly darker base.
    const Rgb base = shade(colour, 0.88);
    c.roundRect(x - s * 1.1, y - s * 0.25, s * 2.2, s * 0.55, s * 0.27, Paint(base, alpha));
    // Offset across, offset down and radius of each puff, as multiples of s.
    const double puffs[][3] = {
        {-0.7, 0.05, 0.38}, {-0.25, -0.2, 0.52}, {0.3, -0.12, 0.45}, {0.75, 0.08, 0.32}};
    for (const auto& p : puffs) {
        // The gradient runs over the height of the whole cloud, not of each puff, so puffs that
        // overlap have the same tone at the same height.
        c.circle(x + p[0] * s, y + p[1] * s, p[2] * s,
                 Paint::linear(shade(colour, 1.08), {0, y - s * 0.7}, base, {0, y + s * 0.3})
                     .alpha(alpha, alpha));
    }
}

void birds(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1, int count, double size,
           Rgb colour) {
    for (int i = 0; i < count; ++i) {
        // Separate initialisers fix x as the first draw and y as the second; as arguments of one
        // call their order would be unspecified.
        const double x = rng.uniform(x0, x1), y = rng.uniform(y0, y1);
        const double s = size * rng.uniform(0.7, 1.2);
        // Two bent strokes that meet at (x, y) form the wings, with their highest points at the
        // bends.
        c.polyline({{x - s, y - s * 0.35}, {x - s * 0.45, y - s * 0.45}, {x, y}}, s * 0.22, colour);
        c.polyline({{x, y}, {x + s * 0.45, y - s * 0.45}, {x + s, y - s * 0.35}}, s * 0.22, colour);
    }
}

void stars(Canvas& c, Rng& rng, double x0, double y0, double x1, double y1, int count, Rgb colour) {
    for (int i = 0; i < count; ++i) {
        const double x = rng.uniform(x0, x1), y = rng.uniform(y0, y1);
        const double r = rng.uniform(0.8, 2.2);
        c.circle(x, y, r * 3, Paint::radial(colour, {x, y}, colour, r * 3).alpha(0.35, 0));
        c.circle(x, y, r, colour);
        // Only the larger stars get the cross of rays.
        if (r > 1.8) {
            c.line(x - r * 3, y, x + r * 3, y, 0.8, colour);
            c.line(x, y - r * 3, x, y + r * 3, 0.8, colour);
        }
    }
}

// Fills the area between a wavy ridge and bottom. waves is the number of periods of the main sine
// across the canvas, and phase shifts the ridge so that several layers can differ.
void hills(Canvas& c, double baseY, double amplitude, double bottom, double phase, double waves,
           const Paint& p) {
    std::vector<Pt> pts;
    const double w = c.width();
    const int steps = 96;
    // The lower corners lie 2 units outside the canvas, so the sloping sides of the polygon stay
    // out of view.
    pts.push_back({-2, bottom});
    for (int i = 0; i <= steps; ++i) {
        const double x = w * i / steps;
        const double t = 2 * kPi * waves * i / steps + phase;
        // The weights add up to 1, so the ridge stays within amplitude of baseY: 100 and 20 keep
        // it between 80 and 120. The factor 2.3 keeps the second sine out of step with the first,
        // so the humps are not all alike.
        const double y = baseY - amplitude * (0.6 * std::sin(t) + 0.4 * std::sin(2.3 * t + 1.7));
        pts.push_back({x, y});
    }
    pts.push_back({w + 2, bottom});
    c.polygon(pts, p);
}

// h sets the proportions rather than the exact height: the top blob reaches 1.13 h above the
// ground.
void tree(Canvas& c, double x, double groundY, double h, Rgb trunk, Rgb leaves) {
    c.polygon(
        {{x - h * 0.06, groundY},
         {x - h * 0.035, groundY - h * 0.55},
         {x + h * 0.035, groundY - h * 0.55},
         {x + h * 0.06, groundY}},
        Paint::linear(shade(trunk, 1.2), {x - h * 0.06, 0}, shade(trunk, 0.7), {x + h * 0.06, 0}));
    // The crown's lowest blobs reach down to about 0.37 h above the ground, below the trunk's top
    // at 0.55 h, so the flat end of the trunk is hidden.
    const double cy = groundY - h * 0.68;
    const double blobs[][3] = {{0, -0.12, 0.26}, {-0.2, 0.02, 0.2},  {0.2, 0.02, 0.2},
                               {-0.1, 0.1, 0.2}, {0.12, 0.12, 0.19}, {0, -0.28, 0.17}};
    for (const auto& b : blobs) {
        const double bx = x + b[0] * h, by = cy + b[1] * h, r = b[2] * h;
        // The light centre of each blob is moved up and to the left, which makes it look round and
        // lit from that side.
        c.circle(bx, by, r,
                 Paint::radial(shade(leaves, 1.25), {bx - r * 0.35, by - r * 0.4},
                               shade(leaves, 0.75), r * 1.3));
    }
}

void grass(Canvas& c, Rng& rng, double y0, double y1, int count, Rgb blade) {
    for (int i = 0; i < count; ++i) {
        const double x = rng.uniform(0, c.width()), y = rng.uniform(y0, y1);
        // Blades lower on the canvas look nearer, so the factor grows from 0.6 at y0 to 1.2 at y1.
        // The max keeps an empty range from dividing by zero.
        const double s = rng.uniform(4, 8) * (0.6 + 0.6 * (y - y0) / std::max(1.0, y1 - y0));
        const Rgb col = shade(blade, rng.uniform(0.75, 1.25));
        c.line(x, y, x - s * 0.4, y - s, 1.1, col);
        c.line(x, y, x, y - s * 1.2, 1.1, col);
        c.line(x, y, x + s * 0.45, y - s * 0.9, 1.1, col);
    }
}

void flowers(Canvas& c, Rng& rng, double y0, double y1, int count, const std::vector<Rgb>& petals) {
    for (int i = 0; i < count; ++i) {
        const double x = rng.uniform(0, c.width()), y = rng.uniform(y0, y1);
        const double r = rng.uniform(1.8, 3.4) * (0.7 + 0.5 * (y - y0) / std::max(1.0, y1 - y0));
        // petals must not be empty, as one entry is read for each flower.
        const Rgb col =
            petals[static_cast<std::size_t>(rng.below(static_cast<int>(petals.size())))];
        // Five petals, 72 degrees apart, lie around the point; the yellow centre is drawn last to
        // cover where they meet.
        for (int k = 0; k < 5; ++k) {
            const double a = 2 * kPi * k / 5;
            c.circle(x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75, col);
        }
        c.circle(x, y, r * 0.55, hex(0xFFD23C));
    }
}

void frame(Canvas& c, double w, Rgb outer, Rgb inner) {
    const double W = c.width(), H = c.height();
    const Paint o(outer);
    c.rect(0, 0, W, w, o);
    c.rect(0, H - w, W, w, o);
    c.rect(0, 0, w, H, o);
    c.rect(W - w, 0, w, H, o);
    // The inner line is a third of the border's width but at least 1 unit: 9 gives 3, and 2 gives
    // 1.
    const double t = std::max(1.0, w / 3);
    const Paint in(inner);
    c.rect(w, w, W - 2 * w, t, in);
    c.rect(w, H - w - t, W - 2 * w, t, in);
    c.rect(w, w, t, H - 2 * w, in);
    c.rect(W - w - t, w, t, H - 2 * w, in);
}

// The figure stands with its feet at feetY and the top of its head circle h above. Parts overlap
// on purpose and each hides the ends of those before it, so the drawing order must be kept. For h
// 100 the head radius is 12.5, the shoulders are about 72 above the feet and the hips 42.
void person(Canvas& c, double x, double feetY, double h, const Person& who) {
    const double headR = h * 0.125;
    const double headY = feetY - h + headR;
    const double shoulderY = headY + headR * 1.25;
    const double hipY = feetY - h * 0.42;
    const double bodyW = h * 0.32;
    const double legW = h * 0.11;

    // Long hair hangs behind the shoulders.
    if (who.hairStyle == 1) {
        c.roundRect(x - headR * 1.1, headY - headR * 0.5, headR * 2.2, headR * 2.6, headR,
                    shade(who.hair, 0.9));
    }
    // Legs and shoes; under a skirt the legs show below the knee.
    const Rgb legs = who.skirt ? shade(who.skin, 0.9) : who.trousers;
    const Rgb shoes = who.skirt ? shade(who.trousers, 0.6) : hex(0x2A2520);
    for (int side = -1; side <= 1; side += 2) {
        const double lx = x + side * bodyW * 0.22;
        const double lw = who.skirt ? legW * 0.7 : legW;
        // The legs begin legW above the hips, where the body later covers their rounded tops, and
        // end at the middle of the shoes.
        c.roundRect(lx - lw / 2, hipY - legW, lw, feetY - hipY + legW - h * 0.02, lw * 0.3,
                    Paint::linear(shade(legs, 1.15), {lx - lw / 2, 0}, shade(legs, 0.75),
                                  {lx + lw / 2, 0}));
        c.ellipse(lx + side * legW * 0.25, feetY - h * 0.02, legW * 0.75, h * 0.03, shoes);
    }
    if (who.skirt) {
        // The hem is 55% of the way from hip to foot: for h 100, about 19 above the feet.
        const double hem = hipY + (feetY - hipY) * 0.55;
        c.polygon({{x - bodyW * 0.42, hipY - h * 0.02},
                   {x + bodyW * 0.42, hipY - h * 0.02},
                   {x + bodyW * 0.62, hem},
                   {x - bodyW * 0.62, hem}},
                  Paint::linear(shade(who.trousers, 1.2), {x - bodyW * 0.6, 0},
                                shade(who.trousers, 0.75), {x + bodyW * 0.6, 0}));
    }
    // Body: shoulders wider than the hips, light from the left.
    const Paint shirt = Paint::linear(shade(who.shirt, 1.25), {x - bodyW / 2, 0},
                                      shade(who.shirt, 0.72), {x + bodyW / 2, 0});
    c.polygon({{x - bodyW * 0.5, shoulderY + h * 0.03},
               {x - bodyW * 0.35, shoulderY - h * 0.01},
               {x + bodyW * 0.35, shoulderY - h * 0.01},
               {x + bodyW * 0.5, shoulderY + h * 0.03},
               {x + bodyW * 0.42, hipY + h * 0.02},
               {x - bodyW * 0.42, hipY + h * 0.02}},
              shirt);
    if (who.tie) {
        // The white collar goes under the tie, which takes the accent colour.
        c.polygon({{x - h * 0.05, shoulderY - h * 0.01},
                   {x + h * 0.05, shoulderY - h * 0.01},
                   {x, shoulderY + h * 0.09}},
                  hex(0xF4F4F4));
        c.polygon({{x - h * 0.015, shoulderY + h * 0.01},
                   {x + h * 0.015, shoulderY + h * 0.01},
                   {x + h * 0.03, shoulderY + h * 0.17},
                   {x, shoulderY + h * 0.2},
                   {x - h * 0.03, shoulderY + h * 0.17}},
                  who.accent);
    }
    // Arms.
    const double armW = h * 0.085;
    const Rgb sleeve = shade(who.shirt, 0.85);
    for (int side = -1; side <= 1; side += 2) {
        const double sx = x + side * bodyW * 0.44, sy = shoulderY + armW * 0.5;
        // Shoulder, elbow and hand make up the arm. Hanging is the default, used for pose 0; pose
        // 1 raises the arm on the right of the picture, pose 2 both, and pose 3 brings the hands
        // together.
        double hx = sx + side * h * 0.07, hy = hipY + h * 0.02; // hanging down
        double ex = sx + side * h * 0.05, ey = (sy + hy) / 2;
        const bool up = who.pose == 2 || (who.pose == 1 && side == 1);
        if (up) {
            ex = sx + side * h * 0.12;
            ey = sy - h * 0.08;
            hx = sx + side * h * 0.16;
            hy = sy - h * 0.24;
        } else if (who.pose == 3) {
            ex = sx + side * h * 0.06;
            ey = sy + h * 0.14;
            // Measured from the middle of the body and not from the shoulder, so the hands nearly
            // meet: for h 100 they are 4 to either side.
            hx = x + side * h * 0.04;
            hy = sy + h * 0.2;
        }
        c.polyline({{sx, sy}, {ex, ey}, {hx, hy}}, armW, sleeve);
        c.circle(hx, hy, armW * 0.62, who.skin);
    }
    // Neck and head.
    c.rect(x - headR * 0.35, headY + headR * 0.7, headR * 0.7, headR * 0.6, shade(who.skin, 0.85));
    // Style 2 is bald. Otherwise this ellipse is larger than the face painted over it and sits
    // higher, so a rim of hair is left around the top and sides.
    if (who.hairStyle != 2) {
        c.ellipse(x, headY - headR * 0.12, headR * 1.08, headR * 0.98, who.hair);
    }
    c.ellipse(x, headY + headR * 0.1, headR * 0.92, headR * 0.9,
              Paint::radial(shade(who.skin, 1.12), {x - headR * 0.3, headY - headR * 0.1},
                            shade(who.skin, 0.88), headR * 1.3));
    if (who.hairStyle == 0 || who.hairStyle == 1) {
        // Fringe.
        c.ellipse(x, headY - headR * 0.55, headR * 0.85, headR * 0.38, who.hair);
    } else if (who.hairStyle == 3) {
        // Style 3 wears a cap in the accent colour, with a peak pointing right.
        c.ellipse(x, headY - headR * 0.45, headR * 1.0, headR * 0.55, who.accent);
        c.ellipse(x + headR * 0.7, headY - headR * 0.25, headR * 0.7, headR * 0.16,
                  shade(who.accent, 0.8));
    }
    // Face.
    const Rgb dark = hex(0x1E1A1A);
    c.circle(x - headR * 0.35, headY + headR * 0.08, headR * 0.13, dark);
    c.circle(x + headR * 0.35, headY + headR * 0.08, headR * 0.13, dark);
    // Angles run counter-clockwise, so 1.5 pi is straight down and this stretch around it is the
    // lower part of a ring: a smile.
    c.arc(x, headY + headR * 0.2, headR * 0.38, headR * 0.5, kPi * 1.15, kPi * 1.85, hex(0x8A2B2B));
    c.circle(x - headR * 0.55, headY + headR * 0.4, headR * 0.16, Paint(hex(0xFF7A7A), 0.35));
    c.circle(x + headR * 0.55, headY + headR * 0.4, headR * 0.16, Paint(hex(0xFF7A7A), 0.35));
    if (who.glasses) {
        for (int side = -1; side <= 1; side += 2) {
            // A sweep of a full turn makes a closed ring around each eye; the line below joins the
            // two.
            c.arc(x + side * headR * 0.35, headY + headR * 0.08, headR * 0.22, headR * 0.32, 0,
                  2 * kPi, dark);
        }
        c.line(x - headR * 0.13, headY + headR * 0.05, x + headR * 0.13, headY + headR * 0.05,
               headR * 0.08, dark);
    }
}

// Makes up a person from random choices; shirts must not be empty. tie and accent are not set
// here.
Person somebody(Rng& rng, const std::vector<Rgb>& shirts) {
    static const std::uint32_t skins[] = {0xF6D2B5, 0xE8B48F, 0xC98E66,
                                          0x9C6644, 0x6E4630, 0xF1C6A0};
    static const std::uint32_t hairs[] = {0x2B1B12, 0x4A2E1B, 0x0F0D0C, 0x8C5A2B,
                                          0xC9A15A, 0x6B6B6B, 0xA0421E};
    static const std::uint32_t trousers[] = {0x2C4A7A, 0x3B3B3B, 0x6B4A2A, 0xB89A64,
                                             0x7A7F88, 0x5A6A3A, 0x6A2030, 0x1F2A44};
    Person p;
    p.shirt = shirts[static_cast<std::size_t>(rng.below(static_cast<int>(shirts.size())))];
    // The limits given to below() are the lengths of the tables above, so a colour added or
    // removed needs the matching number changed.
    p.skin = hex(skins[rng.below(6)]);
    p.hair = hex(hairs[rng.below(7)]);
    p.trousers = hex(trousers[rng.below(8)]);
    p.pose = rng.below(4);
    const int style = rng.below(10);
    // Out of ten values, 0 to 4 give style 0, 5 to 7 style 1, 8 style 2 and 9 style 3.
    p.hairStyle = style < 5 ? 0 : (style < 8 ? 1 : (style < 9 ? 2 : 3));
    p.glasses = rng.below(4) == 0;
    // The second draw is made only for hair style 1, so people do not all use the same number of
    // draws.
    p.skirt = p.hairStyle == 1 && rng.below(2) == 0;
    if (p.skirt) {
        p.trousers = shade(p.shirt, 0.7);
    }
    return p;
}

// Draws the text centred on centreX at the largest scale that fits both limits. 50 units in 300 by
// 70 allow 6 by width and 10 by height, so 6 is used and 42 returned. That is the height of the
// capitals alone; descenders, outline and shadow reach further, so a caller must leave room for
// them.
double caption(Canvas& c, std::string_view text, double centreX, double y, double maxWidth,
               double maxHeight, const TextStyle& style) {
    const int units = textUnits(text);
    const double scale = std::min(maxWidth / units, maxHeight / kGlyphHeight);
    drawText(c, text, centreX - units * scale / 2, y, scale, style);
    return kGlyphHeight * scale;
}

} // namespace picturegen
