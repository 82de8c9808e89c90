#pragma once
// A supersampled drawing surface: shapes are filled with hard edges at several samples per
// pixel and averaged down, which gives smooth edges without any anti-aliasing per shape.

#include <cstdint>
#include <vector>

namespace picturegen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// 0xRRGGBB as a colour.
Rgb hex(std::uint32_t rgb);
Rgb mix(Rgb a, Rgb b, double t);
Rgb shade(Rgb c, double factor); // factor < 1 darkens, > 1 lightens towards white

struct Pt {
    double x = 0, y = 0;
};

// The colour and opacity of a fill: solid, or blended between two stops along a line or
// around a centre.
class Paint {
public:
    Paint(Rgb c) : m_a(c), m_b(c) {} // NOLINT: a colour is a solid paint
    Paint(Rgb c, double alpha) : m_a(c), m_b(c), m_alphaA(alpha), m_alphaB(alpha) {}
    static Paint linear(Rgb a, Pt from, Rgb b, Pt to);
    static Paint radial(Rgb inner, Pt centre, Rgb outer, double radius);
    Paint& alpha(double inner, double outer);
    // Colour and opacity at one point.
    void at(double x, double y, Rgb& out, double& alpha) const;

private:
    enum class Kind { Solid, Linear, Radial };
    Kind m_kind = Kind::Solid;
    Rgb m_a, m_b;
    double m_alphaA = 1, m_alphaB = 1;
    Pt m_p0, m_p1;
    double m_radius = 1;
};

// 8-bit image, rows from the top; 3 or 4 channels.
struct Image {
    int width = 0, height = 0, channels = 3;
    std::vector<std::uint8_t> data;
    const std::uint8_t* pixel(int x, int y) const {
        return &data[(static_cast<std::size_t>(y) * width + x) * channels];
    }
};

class Canvas {
public:
    // A picture of width x height units drawn at scale output pixels a unit (1, or 2 for
    // the double-size copy): the same scene, in the same coordinates, at that resolution.
    Canvas(int width, int height, int samples, int scale = 1);
    // The size in units, whatever the scale.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // All coordinates are in units (output pixels at scale 1).
    void rect(double x, double y, double w, double h, const Paint& p);
    struct Box {
        double x, y, w, h;
    };
    // The union of the boxes, each sample painted once however many boxes cover it, so a
    // translucent fill keeps one even tone.
    void boxes(const std::vector<Box>& bs, const Paint& p);
    void roundRect(double x, double y, double w, double h, double r, const Paint& p);
    void ellipse(double cx, double cy, double rx, double ry, const Paint& p);
    void circle(double cx, double cy, double r, const Paint& p) { ellipse(cx, cy, r, r, p); }
    void polygon(const std::vector<Pt>& pts, const Paint& p);
    // A stroke of the given width with round ends.
    void line(double x0, double y0, double x1, double y1, double width, const Paint& p);
    void polyline(const std::vector<Pt>& pts, double width, const Paint& p);
    // The band between radii r0 and r1, from angle a0 to a1 (radians, counter-clockwise on
    // screen from the positive x axis, y growing downwards).
    void arc(double cx, double cy, double r0, double r1, double a0, double a1, const Paint& p);

    // Averages the samples down to width x height times scale pixels; with withAlpha the coverage
    // becomes a fourth channel.
    Image resolve(bool withAlpha = false) const;

private:
    void span(int sy, double x0, double x1, const Paint& p);
    void blend(int sx, int sy, const Paint& p);

    int m_width, m_height, m_samples; // samples a side of an output pixel
    int m_scale;
    int m_unit; // samples a side of a unit: m_samples * m_scale
    int m_sw, m_sh;
    std::vector<float> m_rgb;   // m_sw * m_sh * 3
    std::vector<float> m_cover; // opacity already painted, for icons with transparent parts
};

} // namespace picturegen
