/*
 * Rasterises filled shapes and strokes onto a grid of float samples and averages that grid down to
 * an 8-bit image. Area shapes are cut into sample rows by rows(), each row is handed to span() as
 * an interval, and blend() composites the paint into single samples; line() and arc() test every
 * sample of a bounding box and call blend() directly. Colour (m_rgb) and coverage (m_cover) are
 * updated together, so later shapes lie over earlier ones and the order of drawing calls is the
 * order of layers. resolve() only reads the samples, so drawing may go on after it.
 */
#include "tools/picturegen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace picturegen {

Rgb hex(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
            static_cast<float>(rgb & 0xFF)};
}

// t is not limited here, so values outside 0 to 1 extrapolate past a or b; Paint::at() and shade()
// keep theirs in range.
Rgb mix(Rgb a, Rgb b, double t) {
    const auto f = static_cast<float>(t);
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

// A factor above 1 gives its excess as the share of white: 1.25 moves each channel a quarter of
// the way to 255, and 2 or more is plain white.
Rgb shade(Rgb c, double factor) {
    if (factor <= 1) {
        const auto f = static_cast<float>(factor);
        return {c.r * f, c.g * f, c.b * f};
    }
    return mix(c, Rgb{255, 255, 255}, std::min(1.0, factor - 1));
}

Paint Paint::linear(Rgb a, Pt from, Rgb b, Pt to) {
    Paint p(a);
    p.m_kind = Kind::Linear;
    p.m_b = b;
    p.m_p0 = from;
    p.m_p1 = to;
    return p;
}

Paint Paint::radial(Rgb inner, Pt centre, Rgb outer, double radius) {
    Paint p(inner);
    p.m_kind = Kind::Radial;
    p.m_b = outer;
    p.m_p0 = centre;
    // at() divides by the radius, so zero or a negative one becomes 1.
    p.m_radius = radius > 0 ? radius : 1;
    return p;
}

Paint& Paint::alpha(double inner, double outer) {
    m_alphaA = inner;
    m_alphaB = outer;
    return *this;
}

void Paint::at(double x, double y, Rgb& out, double& alpha) const {
    double t = 0;
    if (m_kind == Kind::Linear) {
        const double dx = m_p1.x - m_p0.x, dy = m_p1.y - m_p0.y;
        const double len2 = dx * dx + dy * dy;
        // Projects the point onto the line between the stops: 0 at m_p0, 1 at m_p1, and the same
        // along any perpendicular. Two equal stops have no direction, so t stays 0 and the first
        // colour is used.
        t = len2 > 0 ? ((x - m_p0.x) * dx + (y - m_p0.y) * dy) / len2 : 0;
    } else if (m_kind == Kind::Radial) {
        t = std::hypot(x - m_p0.x, y - m_p0.y) / m_radius;
    }
    // Beyond the stops the end colours and end opacities carry on unchanged.
    t = std::clamp(t, 0.0, 1.0);
    out = mix(m_a, m_b, t);
    alpha = m_alphaA + (m_alphaB - m_alphaA) * t;
}

// m_unit, m_sw and m_sh are used by the initialisers after them, so their declaration order in the
// class matters. A width of 100 with 4 samples and scale 2 gives m_unit 8 and 800 samples a row.
Canvas::Canvas(int width, int height, int samples, int scale)
    : m_width(width), m_height(height), m_samples(samples), m_scale(scale), m_unit(samples * scale),
      m_sw(width * m_unit), m_sh(height * m_unit),
      m_rgb(static_cast<std::size_t>(m_sw) * m_sh * 3, 0.0f),
      m_cover(static_cast<std::size_t>(m_sw) * m_sh, 0.0f) {}

// Paints one sample, with the paint evaluated at the sample's centre in units. There is no bounds
// check: callers clip sx and sy to the canvas first.
void Canvas::blend(int sx, int sy, const Paint& p) {
    Rgb c;
    double a = 1;
    p.at((sx + 0.5) / m_unit, (sy + 0.5) / m_unit, c, a);
    if (a <= 0) {
        return;
    }
    const std::size_t i = static_cast<std::size_t>(sy) * m_sw + sx;
    float* d = &m_rgb[i * 3];
    const auto fa = static_cast<float>(std::min(a, 1.0));
    // Colour and coverage start at 0 and move by the same fraction, so m_rgb stays premultiplied
    // by m_cover, which resolve() relies on. Two layers at 0.5 give a coverage of 0.5, then 0.75.
    d[0] += (c.r - d[0]) * fa;
    d[1] += (c.g - d[1]) * fa;
    d[2] += (c.b - d[2]) * fa;
    m_cover[i] += (1.0f - m_cover[i]) * fa;
}

// Fills the samples of row sy whose centres lie in [x0, x1).
void Canvas::span(int sy, double x0, double x1, const Paint& p) {
    // Written as !(x1 > x0) so that a NaN edge is turned away along with an empty interval.
    if (sy < 0 || sy >= m_sh || !(x1 > x0)) {
        return;
    }
    // Sample s has its centre at (s + 0.5) / m_unit, so the first one at or after x0 is ceil(x0 *
    // m_unit - 0.5). With m_unit 4, [0.25, 0.75) gives a = 1 and b = 3, so columns 1 and 2 are
    // filled. Shapes that share an edge neither overlap nor leave a gap.
    int a = static_cast<int>(std::ceil(x0 * m_unit - 0.5));
    int b = static_cast<int>(std::ceil(x1 * m_unit - 0.5));
    a = std::max(a, 0);
    b = std::min(b, m_sw);
    for (int sx = a; sx < b; ++sx) {
        blend(sx, sy, p);
    }
}

namespace {
// Sample rows whose centres fall in [y0, y1), clipped to the canvas.
struct RowRange {
    int first, last;
};
// Uses the same half-open rule as span(), with samples counted per unit. A range off the canvas
// comes back with last not above first, and the callers' loops then do nothing.
RowRange rows(double y0, double y1, int samples, int sh) {
    int a = static_cast<int>(std::ceil(y0 * samples - 0.5));
    int b = static_cast<int>(std::ceil(y1 * samples - 0.5));
    return {std::max(a, 0), std::min(b, sh)};
}
} // namespace

void Canvas::rect(double x, double y, double w, double h, const Paint& p) {
    const RowRange r = rows(y, y + h, m_unit, m_sh);
    for (int sy = r.first; sy < r.last; ++sy) {
        span(sy, x, x + w, p);
    }
}

void Canvas::boxes(const std::vector<Box>& bs, const Paint& p) {
    if (bs.empty()) {
        return;
    }
    double y0 = bs[0].y, y1 = bs[0].y + bs[0].h;
    for (const Box& b : bs) {
        y0 = std::min(y0, b.y);
        y1 = std::max(y1, b.y + b.h);
    }
    const RowRange r = rows(y0, y1, m_unit, m_sh);
    std::vector<std::pair<double, double>> xs;
    for (int sy = r.first; sy < r.last; ++sy) {
        const double py = (sy + 0.5) / m_unit;
        xs.clear();
        for (const Box& b : bs) {
            if (py >= b.y && py < b.y + b.h) {
                xs.emplace_back(b.x, b.x + b.w);
            }
        }
        // Sorted by left edge, the intervals can be merged in one pass: each either extends the
        // current run or starts a new one. [0, 4), [2, 6) and [6, 8) become the single span [0,
        // 8).
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i < xs.size();) {
            double a = xs[i].first, e = xs[i].second;
            std::size_t j = i + 1;
            // The <= also joins boxes that only touch.
            while (j < xs.size() && xs[j].first <= e) {
                e = std::max(e, xs[j].second);
                ++j;
            }
            span(sy, a, e, p);
            i = j;
        }
    }
}

void Canvas::roundRect(double x, double y, double w, double h, double rad, const Paint& p) {
    // A radius above half the shorter side would make opposite corners overlap. w and h must not
    // be negative, since std::clamp needs an upper limit no lower than 0.
    rad = std::clamp(rad, 0.0, std::min(w, h) / 2);
    const RowRange r = rows(y, y + h, m_unit, m_sh);
    for (int sy = r.first; sy < r.last; ++sy) {
        const double py = (sy + 0.5) / m_unit;
        double inset = 0;
        // d is how far the row lies above the centres of the top corners or below those of the
        // bottom ones; it is 0 on the straight part of the sides.
        const double d = py < y + rad ? y + rad - py : (py > y + h - rad ? py - (y + h - rad) : 0);
        if (d > 0) {
            // The corner circle gives the inset: with rad 5 and d 3 its half-width is 4, so the
            // row starts 1 unit in.
            inset = rad - std::sqrt(std::max(0.0, rad * rad - d * d));
        }
        span(sy, x + inset, x + w - inset, p);
    }
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, const Paint& p) {
    if (rx <= 0 || ry <= 0) {
        return;
    }
    const RowRange r = rows(cy - ry, cy + ry, m_unit, m_sh);
    for (int sy = r.first; sy < r.last; ++sy) {
        const double dy = ((sy + 0.5) / m_unit - cy) / ry;
        // Half the width of the ellipse at this row; the max keeps rounding near the tips from
        // taking the root of a negative number.
        const double dx = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
        span(sy, cx - dx, cx + dx, p);
    }
}

void Canvas::polygon(const std::vector<Pt>& pts, const Paint& p) {
    if (pts.size() < 3) {
        return;
    }
    double y0 = pts[0].y, y1 = pts[0].y;
    for (const Pt& q : pts) {
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    const RowRange r = rows(y0, y1, m_unit, m_sh);
    std::vector<double> xs;
    for (int sy = r.first; sy < r.last; ++sy) {
        const double py = (sy + 0.5) / m_unit;
        xs.clear();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Pt& a = pts[i];
            const Pt& b = pts[(i + 1) % pts.size()];
            // An edge counts when exactly one end is at or above the row. A vertex on the row is
            // therefore not counted twice where the outline passes through it, and horizontal
            // edges never reach the division by b.y - a.y.
            if ((a.y <= py) != (b.y <= py)) {
                xs.push_back(a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(xs.begin(), xs.end());
        // Pairs of sorted crossings bound the inside (even-odd rule), so an area the outline
        // covers twice stays empty.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            span(sy, xs[i], xs[i + 1], p);
        }
    }
}

void Canvas::line(double x0, double y0, double x1, double y1, double width, const Paint& p) {
    const double hw = width / 2;
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    const RowRange r = rows(std::min(y0, y1) - hw, std::max(y0, y1) + hw, m_unit, m_sh);
    const int sxa = std::max(0, static_cast<int>(std::floor((std::min(x0, x1) - hw) * m_unit)));
    // The box is a little generous at its edges; the distance test below decides which samples are
    // painted.
    const int sxb =
        std::min(m_sw, static_cast<int>(std::ceil((std::max(x0, x1) + hw) * m_unit)) + 1);
    for (int sy = r.first; sy < r.last; ++sy) {
        const double py = (sy + 0.5) / m_unit;
        for (int sx = sxa; sx < sxb; ++sx) {
            const double px = (sx + 0.5) / m_unit;
            double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
            // Clamping t picks the nearest point of the segment itself, which rounds the ends. A
            // line of no length becomes a dot of the given width.
            t = std::clamp(t, 0.0, 1.0);
            const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
            if (ex * ex + ey * ey <= hw * hw) {
                blend(sx, sy, p);
            }
        }
    }
}

// Each segment is a separate stroke whose round ends form the joints, so a translucent paint is
// laid twice where segments meet.
void Canvas::polyline(const std::vector<Pt>& pts, double width, const Paint& p) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, width, p);
    }
}

void Canvas::arc(double cx, double cy, double r0, double r1, double a0, double a1, const Paint& p) {
    constexpr double kTwoPi = 6.283185307179586;
    const RowRange r = rows(cy - r1, cy + r1, m_unit, m_sh);
    const int sxa = std::max(0, static_cast<int>(std::floor((cx - r1) * m_unit)));
    const int sxb = std::min(m_sw, static_cast<int>(std::ceil((cx + r1) * m_unit)) + 1);
    const double sweep = a1 - a0;
    for (int sy = r.first; sy < r.last; ++sy) {
        const double dy = (sy + 0.5) / m_unit - cy;
        for (int sx = sxa; sx < sxb; ++sx) {
            const double dx = (sx + 0.5) / m_unit - cx;
            const double d2 = dx * dx + dy * dy;
            if (d2 < r0 * r0 || d2 > r1 * r1) {
                continue;
            }
            double a = std::atan2(-dy, dx) - a0;
            // Brings the angle past a0 into one turn from 0, so an arc may cross the positive x
            // axis. From 1.5 pi to 2.5 pi, a sample at 0.25 pi gives -1.25 pi, wrapped to 0.75 pi,
            // inside the sweep of pi. If a1 is below a0 nothing is painted.
            a -= kTwoPi * std::floor(a / kTwoPi);
            if (a <= sweep) {
                blend(sx, sy, p);
            }
        }
    }
}

Image Canvas::resolve(bool withAlpha) const {
    Image img;
    img.width = m_width * m_scale;
    img.height = m_height * m_scale;
    img.channels = withAlpha ? 4 : 3;
    img.data.resize(static_cast<std::size_t>(img.width) * img.height * img.channels);
    const double n = static_cast<double>(m_samples) * m_samples;
    auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            double acc[3] = {0, 0, 0};
            double cover = 0;
            for (int j = 0; j < m_samples; ++j) {
                for (int i = 0; i < m_samples; ++i) {
                    const std::size_t s =
                        static_cast<std::size_t>(y * m_samples + j) * m_sw + (x * m_samples + i);
                    acc[0] += m_rgb[s * 3];
                    acc[1] += m_rgb[s * 3 + 1];
                    acc[2] += m_rgb[s * 3 + 2];
                    cover += m_cover[s];
                }
            }
            std::uint8_t* d =
                &img.data[(static_cast<std::size_t>(y) * img.width + x) * img.channels];
            // Without alpha the canvas starts black, so the sums are the colour itself; with
            // alpha they are premultiplied by the coverage.
            const double div = withAlpha ? (cover > 0 ? cover : 1) : n;
            // If one of four samples holds opaque red 200, the sum is 200 and the coverage 1: with
            // alpha the pixel is red 200 at opacity 64, without it red 50. Unpainted pixels divide
            // by 1 and stay 0.
            for (int c = 0; c < 3; ++c) {
                d[c] = byte(acc[c] / div);
            }
            if (withAlpha) {
                d[3] = byte(cover / n * 255);
            }
        }
    }
    return img;
}

} // namespace picturegen
