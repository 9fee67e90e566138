// Shapes and fills: the fill patterns, bars, circles, arcs and ellipses
// (whole, as slices, filled), polygons, and the seed fill. Every shape is
// scanned row by row over the rows the clip rectangle holds, and each row
// over the columns it holds, so a huge radius costs no more than the screen.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "bgi.h"
#include "devices.h"

namespace pc::bgi {
namespace {

// The patterns' 8x8 cells, row 0 at the top, bit 7 the left pixel; a cell
// lines up with the screen's own grid of 8x8 cells.
constexpr uint8_t patterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EMPTY_FILL
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // SOLID_FILL
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // LINE_FILL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LTSLASH_FILL
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // SLASH_FILL
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // BKSLASH_FILL
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // LTBKSLASH_FILL
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // HATCH_FILL
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // XHATCH_FILL
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // INTERLEAVE_FILL
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WIDE_DOT_FILL
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CLOSE_DOT_FILL
};

const uint8_t* cell() {
    const State& s = st();
    return s.fill_style == USER_FILL ? s.user_fill : patterns[s.fill_style];
}

// A run of the outline: most are a few pixels, asked for first.
[[gnu::always_inline]] inline void run(uint8_t* p, uint8_t colour, std::size_t n) {
    if (n <= 2) {
        p[0] = colour, p[n - 1] = colour;
        return;
    }
    if (n == 3) {
        p[0] = colour, p[1] = colour, p[2] = colour;
        return;
    }
    fill_bytes(p, colour, n);
}

// Grows a bounding box, for what the hosts are told.
struct Box {
    i64 x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    void add(i64 ax0, i64 ay0, i64 ax1, i64 ay1) {
        if (ax0 > ax1 || ay0 > ay1) return;
        if (x0 > x1) {
            *this = Box{ax0, ay0, ax1, ay1};
            return;
        }
        x0 = std::min(x0, ax0), y0 = std::min(y0, ay0);
        x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
    void report() const {
        if (x0 <= x1) drew(x0, y0, x1, y1);
        else drew(0, 0, -1, -1);
    }
};

// ------------------------------------------------------------ ellipses

// An ellipse about (cx, cy): per row k = |y - cy| (0..ry) its half-width
// w(k), the outer edge of the row; the outline of row k runs from w(k+1)+1
// out to w(k), joining it to the row beyond. w(k) is rx sqrt(1 - k²/ry²)
// rounded half up, found in integers: the largest b with b = 0 or
// (2b - 1)² ry² <= 4 rx² (ry² - k²).
struct Ellipse {
    i64 cx, cy, rx, ry;
    i64 w(i64 k) const {
        if (k > ry) return -1;
        if (ry == 0 || k == 0) return rx;
        if (k == ry) return 0;
        // 64 bits hold both sides for radii of the screen's size; 128 beyond.
        if (rx < (1 << 14) && ry < (1 << 14)) return w_in<i64>(k);
        return w_in<__int128>(k);
    }
    template <class T>
    i64 w_in(i64 k) const {
        T right = T(4) * rx * rx * (T(ry) * ry - T(k) * k);
        auto fits = [&](i64 b) {
            T t = T(2) * b - 1;
            return b == 0 || t * t * ry * ry <= right;
        };
        double t = double(k) / double(ry);
        // At least 0.5, so the cast's truncation is the floor.
        i64 b = i64(double(rx) * std::sqrt(std::max(0.0, 1.0 - t * t)) + 0.5);
        b = std::clamp<i64>(b, 0, rx);
        while (b < rx && fits(b + 1)) ++b;
        while (!fits(b)) --b;
        return b;
    }
    // The outline's columns on row k: [a, b] each side, or [-b, b] when a is 0.
    void row(i64 k, i64& a, i64& b) const {
        b = w(k);
        a = std::min(b, w(k + 1) + 1);
    }
};

// Cosines and sines of the whole degrees, made once: the sweep's edges take
// cos(d * (pi / 180)), the end points cos(d * pi / 180), each its own rounding.
struct Turns {
    double c[360], s[360];
};
const Turns& edge_turns() {
    static const Turns t = [] {
        Turns t;
        const double rad = M_PI / 180.0;
        for (int d = 0; d < 360; ++d) t.c[d] = std::cos(d * rad), t.s[d] = std::sin(d * rad);
        return t;
    }();
    return t;
}
const Turns& end_turns() {
    static const Turns t = [] {
        Turns t;
        for (int d = 0; d < 360; ++d) {
            double a = d * M_PI / 180.0;
            t.c[d] = std::cos(a), t.s[d] = std::sin(a);
        }
        return t;
    }();
    return t;
}

// Angles: a sweep from `st` counter-clockwise through `sweep` degrees, on
// the ellipse's own parameter (x = rx cos t, y = ry sin t, y up).
struct Sweep {
    bool full = true;
    int start = 0, sweep = 360;   // degrees, start in [0, 360)
    double ax = 1, ay = 0, bx = 1, by = 0;
    // What the sweep holds of the open quadrant q (0 up right, 1 up left,
    // 2 down left, 3 down right): none, all, or part (an edge inside it).
    // The outline's sides off the centre row and column lie inside one
    // quadrant, whose whole is then answered at once.
    enum Holds : uint8_t { none, all, part };
    Holds quadrant(int q) const {
        if (full) return all;
        if (sweep == 0) return none;
        int r = (90 * q - start + 360) % 360;   // the quadrant's start past the sweep's
        if (r > 270) return part;               // the start edge lies inside it
        if (r + 90 <= sweep) return all;
        return r >= sweep ? none : part;
    }
    static Sweep of(int stangle, int endangle) {
        Sweep s;
        long long d = (long long)endangle - stangle;
        if (d >= 360 || d <= -360) return s;
        int a = int(((long long)stangle % 360 + 360) % 360), b = int(((long long)endangle % 360 + 360) % 360);
        s.full = false;
        s.start = a;
        s.sweep = (b - a + 360) % 360;
        if (s.sweep == 0 && d != 0) s.full = true;
        const Turns& t = edge_turns();
        s.ax = t.c[a], s.ay = t.s[a];
        s.bx = t.c[b], s.by = t.s[b];
        return s;
    }
};

double row_py(const Ellipse& e, i64 y) { return double(e.cy - y) / double(std::max<i64>(e.ry, 1)); }

// Whether a pixel of one row lies in the sweep: (px, py) in the ellipse's
// normalised frame, y up, on the inner side of both edges (within 1e-12)
// for a sweep up to 180 degrees, else outside neither's outer side. py is
// the same along the row, so its products are made once.
// The columns' px, divided once a shape rather than once a test, and only
// for the columns tested: those of the clip that the ellipse spans.
struct Columns {
    i64 base = 0;
    double r = 1;
    double* px = nullptr;   // NaN: not divided yet
    // Without `table` each test divides for itself: for shapes that test few pixels.
    Columns(const Ellipse& e, const Sweep& s, const Clip& c, bool table = true) {
        r = double(std::max<i64>(e.rx, 1));
        if (s.full || !table) return;
        base = std::max(c.x0, e.cx - e.rx);
        i64 last = std::min(c.x1, e.cx + e.rx);
        std::vector<double>& v = st().columns;
        v.assign(std::size_t(std::max<i64>(last - base + 1, 0)), std::numeric_limits<double>::quiet_NaN());
        px = v.data();
    }
};

struct RowTest {
    i64 cx = 0;
    bool centre = false;   // the centre's row: its pixel is in
    bool wide = false;     // the sweep exceeds 180 degrees
    bool none = false;     // an empty sweep
    double axpy = 0, bxpy = 0, ay = 0, by = 0;
    double* px = nullptr;   // the table's, from its base
    i64 base = 0;
    double r = 1;
    RowTest() = default;
    RowTest(const Ellipse& e, const Sweep& s, const Columns& cols, i64 y) {
        const double py = row_py(e, y);
        cx = e.cx;
        centre = y == e.cy;
        wide = s.sweep > 180;
        none = s.sweep == 0;
        axpy = s.ax * py, bxpy = py * s.bx, ay = s.ay, by = s.by;
        px = cols.px;
        base = cols.base;
        r = cols.r;
    }
    // x lies in the columns the table holds.
    bool in(i64 x) const {
        double px;
        if (!this->px) {
            px = double(x - cx) / r;
        } else {
            double& known = this->px[x - base];
            if (known != known) known = double(x - cx) / r;
            px = known;
        }
        if (centre && x == cx) return true;
        if (none) return false;
        double ca = axpy - ay * px, cb = px * by - bxpy;
        if (!wide) return ca >= -1e-12 && cb >= -1e-12;
        return !(cb < -1e-12 && ca < -1e-12);   // -ca and -cb: the sides turned round
    }
    // The inner side of the start edge, and of the end edge, as in() asks at px.
    bool edge_a(double px) const { return axpy - ay * px >= -1e-12; }
    bool edge_b(double px) const { return px * by - bxpy >= -1e-12; }
};

// Where along row y the answer of the sweep's test may change: each of the
// sweep's two edges changes it at most once, where its line crosses the
// row, and the centre is in. Pixels within 2 of those crossings are tested
// one by one, and each stretch between by one test. Above the centre the
// crossings keep their order from row to row (and below it theirs), so a
// stretch with as many crossings to its left has the same answer on every
// row of that half: an outline's side away from the edges is answered from
// the first test of its kind. Crossings are held to a few columns beyond
// the clip's, where they touch no run inside it.
struct RowSweep {
    // Per shape: the edges' crossings move along the rows by a fixed step.
    struct Edges {
        bool a = false, b = false;   // the edge is not along the rows
        double ka = 0, kb = 0;       // its crossing's columns from the centre per row up
        int8_t answers[2][4];        // per half, per crossings to the left: -1 not yet known
        i64 cx;
        Edges(const Ellipse& e, const Sweep& s) : cx(e.cx) {
            std::memset(answers, -1, sizeof answers);
            if (s.full) return;
            double k = double(std::max<i64>(e.rx, 1)) / double(std::max<i64>(e.ry, 1));
            a = std::fabs(s.ay) >= 1e-9, b = std::fabs(s.by) >= 1e-9;
            if (a) ka = s.ax / s.ay * k;
            if (b) kb = s.bx / s.by * k;
        }
    };
    const Ellipse& e;
    const Sweep& s;
    const Columns& cols;
    Edges& ed;
    i64 y;
    int half = -1;   // 0 above the centre, 1 below, -1 its row
    i64 cuts[3];
    int n = 0;
    double cross_at[2];   // the edges' crossings, before the floor (unsorted)
    int edges = 0;
    bool tested = false;
    RowTest t;
    RowSweep(const Ellipse& e, const Sweep& s, Edges& ed, const Columns& cols, i64 y, const Clip& c)
        : e(e), s(s), cols(cols), ed(ed), y(y) {
        if (s.full) return;
        half = y < e.cy ? 0 : y > e.cy ? 1 : -1;
        const double up = double(e.cy - y), lo = double(c.x0) - 8, hi = double(c.x1) + 8;
        if (ed.a) cross_at[edges++] = std::clamp(double(e.cx) + up * ed.ka, lo, hi);
        if (ed.b) cross_at[edges++] = std::clamp(double(e.cx) + up * ed.kb, lo, hi);
    }
    // The crossings as columns, in order, for a run near them.
    void sort_cuts() {
        if (n) return;
        for (int i = 0; i < edges; ++i) {
            i64 f = i64(cross_at[i]);
            cuts[n++] = double(f) > cross_at[i] ? f - 1 : f;   // the floor
        }
        cuts[n++] = e.cx;
        // Three at most, sorted by hand: gcc 12 misreads std::sort's inlined
        // insertion step on so short an array as reading past its end.
        auto order = [&](int i, int j) {
            if (cuts[j] < cuts[i]) std::swap(cuts[i], cuts[j]);
        };
        if (n > 1) order(0, 1);
        if (n > 2) order(1, 2), order(0, 1);
    }
    bool in(i64 x) {
        if (!tested) t = RowTest(e, s, cols, y), tested = true;
        return t.in(x);
    }
};

// The runs of columns [x0, x1] (inside the clip and the ellipse's columns)
// of the row that lie in the sweep, in order, to `emit(l, r)`.
template <class Emit>
[[gnu::always_inline]] inline void sweep_runs(const Sweep& s, RowSweep& rs, i64 x0, i64 x1, Emit&& emit) {
    if (x0 > x1) return;
    if (s.full) return emit(x0, x1);
    if (rs.half >= 0) {
        // floor(c) < x0 - 2 just when c < x0 - 2, and floor(c) > x1 + 2 when c >= x1 + 3.
        const double l = double(x0 - 2), r = double(x1 + 3);
        int left = rs.ed.cx < x0 - 2;
        bool far = left || rs.ed.cx > x1 + 2;
        for (int i = 0; i < rs.edges; ++i) {
            double c = rs.cross_at[i];
            left += c < l;
            far &= c < l || c >= r;
        }
        if (far) {
            int8_t& known = rs.ed.answers[rs.half][left];
            if (known < 0) known = rs.in(x0 + (x1 - x0) / 2);
            if (known) emit(x0, x1);
            return;
        }
    }
    rs.sort_cuts();
    i64 run = -1, x = x0;
    // The stretch from column a on is inside or not.
    auto take = [&](i64 a, bool inside) {
        if (inside && run < 0) run = a;
        if (!inside && run >= 0) emit(run, a - 1), run = -1;
    };
    for (int i = 0; i < rs.n && x <= x1; ++i) {
        i64 near0 = std::max(x, rs.cuts[i] - 2), near1 = std::min(x1, rs.cuts[i] + 2);
        if (near0 > near1) continue;
        if (x < near0) take(x, rs.in(x + (near0 - 1 - x) / 2));
        for (i64 p = near0; p <= near1; ++p) take(p, rs.in(p));
        x = near1 + 1;
    }
    if (x <= x1) take(x, rs.in(x + (x1 - x) / 2));
    if (run >= 0) emit(run, x1);
}

// The half-widths w(k) of rows k0..k1 (ry > 0) in turn, each call of
// next() the next row's: from the first row on, the midpoint walk, both
// sides of the test and what each loses a step kept as running sums (`in`
// what the left side loses at the next column in, `out` what the right side
// loses at the next row out), so each row costs a few additions.
template <class T>
struct Walk {
    i64 b, k, ry, rx;
    T left, right, in, out, in_step, out_step;
    Walk(const Ellipse& e, i64 k0) : k(k0), ry(e.ry), rx(e.rx) {
        const T rx2 = T(e.rx) * e.rx, ry2 = T(e.ry) * e.ry;
        right = 4 * rx2 * (ry2 - T(k0) * k0);
        in_step = 8 * ry2;
        out = 4 * rx2 * (T(2) * k0 + 1), out_step = 8 * rx2;
        seed(e.w(k0));
    }
    void seed(i64 w) {
        const T ry2 = T(ry) * ry;
        b = w;
        left = (T(2) * b - 1) * (T(2) * b - 1) * ry2;
        in = ry2 * (T(8) * b - 8);
    }
    [[gnu::always_inline]] i64 next() {
        if (k > ry) return ++k, -1;
        return step();
    }
    // next() for a row known not to lie past the top.
    [[gnu::always_inline]] i64 step() {
        // A wide flat ellipse loses many columns a row near its top: a row
        // that would take more than 64 steps in is found directly.
        if (left - right > 64 * in && b > 64) [[unlikely]]
            seed(Ellipse{0, 0, rx, ry}.w(k));
        while (b > 0 && left > right) {
            left -= in;
            in -= in_step;
            --b;
        }
        right -= out;
        out += out_step;
        ++k;
        return b;
    }
};
template <class T, class Out>
void walk_in(const Ellipse& e, i64 k0, i64 k1, Out&& out) {
    Walk<T> wk(e, k0);
    for (i64 k = k0; k <= k1; ++k) out(wk.next());
}
template <class Out>
void walk_widths(const Ellipse& e, i64 k0, i64 k1, Out&& out) {
    // 64 bits hold the sums for radii of the screen's size; 128 beyond.
    if (e.rx < (1 << 14) && e.ry < (1 << 14)) walk_in<i64>(e, k0, k1, out);
    else walk_in<__int128>(e, k0, k1, out);
}

// std::llround's answer (halves away from zero) for |v| < 2^62, without its call.
inline i64 round_out(double v) {
    const i64 t = i64(v);            // toward zero
    const double f = v - double(t);  // exact
    return t + (f >= 0.5) - (f <= -0.5);
}

// Half-widths of rows k0..k0+n-1 of an outline of radii rx, ry, walked
// while its arc was drawn: its end points look on the same rows.
struct Walked {
    i64 rx = -1, ry = -1, k0 = 0;
    int n = 0;
    i64 w[8];
};

// The outline's pixel nearest the point at angle `deg`, as an offset from the centre.
void end_point(const Ellipse& e, int deg, i64& ox, i64& oy, const Walked* known = nullptr) {
    const Turns& t = end_turns();
    const int d = int(((long long)deg % 360 + 360) % 360);
    double want_x = double(e.rx) * t.c[d], want_up = double(e.ry) * t.s[d];
    i64 k0 = round_out(std::fabs(want_up));
    double best = -1;
    // The half-widths of the rows tried and of the row beyond each, once each.
    const i64 first = std::max<i64>(0, k0 - 2);
    i64 widths[6];
    const i64 beyond = std::min(e.ry, k0 + 2) + 1;
    if (known && known->rx == e.rx && known->ry == e.ry && first >= known->k0 && beyond < known->k0 + known->n) {
        for (i64 k = first; k <= beyond; ++k) widths[k - first] = known->w[k - known->k0];
    } else if (e.ry == 0) {
        for (i64 k = first; k <= beyond; ++k) widths[k - first] = e.w(k);
    } else {
        int n = 0;
        walk_widths(e, first, beyond, [&](i64 b) { widths[n++] = b; });
    }
    for (i64 k = first; k <= std::min(e.ry, k0 + 2); ++k) {
        i64 b = widths[k - first], a = std::min(b, widths[k - first + 1] + 1);
        i64 wx = round_out(want_x), x;
        if (a == 0) x = std::clamp(wx, -b, b);
        else x = (want_x >= 0 ? 1 : -1) * std::clamp(wx < 0 ? -wx : wx, a, b);
        i64 up = want_up < 0 ? -k : k;
        double d = (double(x) - want_x) * (double(x) - want_x) + (double(up) - want_up) * (double(up) - want_up);
        if (best < 0 || d < best) best = d, ox = x, oy = -up;
    }
}

// The rows out from the centre that the rows ylo..yhi (not empty) hold.
void row_span(const Ellipse& e, i64 ylo, i64 yhi, i64& k0, i64& k1) {
    i64 ka = ylo < e.cy ? e.cy - ylo : ylo - e.cy, kb = yhi < e.cy ? e.cy - yhi : yhi - e.cy;
    k0 = ylo <= e.cy && e.cy <= yhi ? 0 : std::min(ka, kb);
    k1 = std::max(ka, kb);
}

// The half-widths w(k) of the rows ylo..yhi (and of the row beyond each),
// worked out once by the walk: the halves above and below the centre share them.
struct Widths {
    i64 k0 = 0;
    std::vector<i64>& v;
    Widths(const Ellipse& e, i64 ylo, i64 yhi) : v(st().widths) {
        v.clear();
        if (ylo > yhi) return;
        i64 k1;
        row_span(e, ylo, yhi, k0, k1);
        ++k1;   // the row beyond the last too
        if (e.ry == 0) {
            for (i64 k = k0; k <= k1; ++k) v.push_back(e.w(k));
            return;
        }
        v.resize(std::size_t(k1 - k0 + 1));
        i64* out = v.data();
        walk_widths(e, k0, k1, [&](i64 b) { *out++ = b; });
    }
    i64 w(i64 k) const { return v[std::size_t(k - k0)]; }
    void row(i64 k, i64& a, i64& b) const {
        b = w(k);
        a = std::min(b, w(k + 1) + 1);
    }
};

// The outline's rows k0..k1 out from the centre (k1 <= ry), each with its
// columns [a, b] (as Ellipse::row) to `out(k, a, b)`: the walk's widths as it
// makes them, each row's taken with the next one's, the top's last.
template <class T, class Out>
[[gnu::always_inline]] inline void outline_rows_in(const Ellipse& e, i64 k0, i64 k1, Out& out) {
    Walk<T> wk(e, k0);
    i64 b = wk.next();
    const i64 last = std::min(k1, e.ry - 1);
    for (i64 k = k0; k <= last; ++k) {
        const i64 next = wk.step();   // row k + 1 <= ry
        out(k, std::min(b, next + 1), b);
        b = next;
    }
    if (k1 == e.ry && k1 >= k0) out(k1, i64(0), b);   // no row beyond: w(ry + 1) is -1
}
template <class Out>
[[gnu::always_inline]] inline void outline_rows(const Ellipse& e, i64 k0, i64 k1, Out&& out) {
    if (e.ry == 0) {
        for (i64 k = k0; k <= k1; ++k) {
            i64 a, b;
            e.row(k, a, b);
            out(k, a, b);
        }
        return;
    }
    if (e.rx < (1 << 14) && e.ry < (1 << 14)) outline_rows_in<i64>(e, k0, k1, out);
    else outline_rows_in<__int128>(e, k0, k1, out);
}

// `n` pixels of `colour` from each of `p` and `q`: an outline's two sides
// of one row, or one side above the centre and below it, as long as each other.
[[gnu::always_inline]] inline void run2(uint8_t* p, uint8_t* q, uint8_t colour, std::size_t n) {
    if (n <= 3) {
        p[0] = colour, p[n / 2] = colour, p[n - 1] = colour;
        q[0] = colour, q[n / 2] = colour, q[n - 1] = colour;
        return;
    }
    fill_bytes(p, colour, n);
    fill_bytes(q, colour, n);
}

// The whole outline, rows ylo..yhi: each row out from the centre drawn above
// it and below it at once, its four sides as long as each other.
[[gnu::noinline]] void full_outline(const Clip& c, const Ellipse& e, uint8_t colour, i64 ylo, i64 yhi) {
    uint8_t* const page = fb();
    const std::size_t w = std::size_t(st().w);
    i64 k0, k1;
    row_span(e, ylo, yhi, k0, k1);
    const i64 cx = e.cx, cy = e.cy;
    if (cx - e.rx >= c.x0 && cx + e.rx <= c.x1) {
        // No side reaches past the clip's columns.
        outline_rows(e, k0, k1, [&](i64 k, i64 a, i64 b) __attribute__((always_inline)) {
            const i64 yu = cy - k, yd = cy + k;
            const bool up = yu >= ylo && yu <= yhi, down = k > 0 && yd >= ylo && yd <= yhi;
            uint8_t* ru = page + std::size_t(up ? yu : yd) * w + std::size_t(cx);
            uint8_t* rd = page + std::size_t(down ? yd : yu) * w + std::size_t(cx);
            if (a == 0) {
                run2(ru - b, rd - b, colour, std::size_t(2 * b + 1));
                return;
            }
            const std::size_t n = std::size_t(b - a + 1);
            run2(ru - b, ru + a, colour, n);
            if (up && down) run2(rd - b, rd + a, colour, n);
        });
        return;
    }
    auto side = [&](i64 y, i64 x0, i64 x1) __attribute__((always_inline)) {
        x0 = std::max(x0, c.x0), x1 = std::min(x1, c.x1);
        if (x0 <= x1) run(page + std::size_t(y) * w + std::size_t(x0), colour, std::size_t(x1 - x0 + 1));
    };
    outline_rows(e, k0, k1, [&](i64 k, i64 a, i64 b) {
        for (i64 y : {cy - k, cy + k}) {
            if (y >= ylo && y <= yhi) {
                if (a == 0) side(y, cx - b, cx + b);
                else side(y, cx - b, cx - a), side(y, cx + a, cx + b);
            }
            if (k == 0) break;
        }
    });
}


// What a sweep short of the whole holds of one open quadrant: all, none, or
// part, then cut at up to two turning pixels (row out from the centre,
// column out from the centre column) in the order rows and columns are
// taken, holding v[0] before the first, v[1] between, v[2] after the last.
struct Plan {
    Sweep::Holds h = Sweep::none;
    int n = 0;
    i64 tk[2] = {}, tx[2] = {};
    bool v[3] = {};
    // Whether it holds row k whole (a row no turning pixel lies on).
    bool whole(i64 k) const {
        if (h != Sweep::part) return h == Sweep::all;
        int i = 0;
        while (i < n && tk[i] < k) ++i;
        return v[i];
    }
};

// Where a partial outline's rows are drawn: the page and the outline's
// centre, the clip's columns, the colour.
struct Canvas {
    uint8_t* page;
    std::size_t w;
    i64 cx, cy, x0, x1;
    uint8_t colour;
};

// Rows k..last of a partial outline whose sides in the quadrants of mask M
// (bit q for quadrant q) are drawn whole: the walk's next widths in turn,
// the sides' runs as long as each other unless the clip cuts them (Clip).
template <class T, int M, bool Clip>
[[gnu::noinline]] void masked_rows(Walk<T>& walk, i64& next_b, i64 k, i64 last, const Canvas& cv) {
    Walk<T> wk = walk;
    i64 next = next_b;
    uint8_t* const page = cv.page;
    const std::size_t w = cv.w;
    const i64 cx = cv.cx, cy = cv.cy, x0 = cv.x0, x1 = cv.x1;
    const uint8_t colour = cv.colour;
    auto put = [&](uint8_t* row, i64 l, i64 r) __attribute__((always_inline)) {
        l = std::max(l, x0), r = std::min(r, x1);
        if (l <= r) run(row + l, colour, std::size_t(r - l + 1));
    };
    for (; k <= last; ++k) {
        const i64 b = next;
        next = wk.step();   // row k + 1 <= K + 1 <= ry
        const i64 a = std::min(b, next + 1);
        // Only the halves the mask draws: the other's row may be off the page.
        uint8_t* const ru = (M & 3) ? page + std::size_t(cy - k) * w : nullptr;
        uint8_t* const rd = (M & 12) ? page + std::size_t(cy + k) * w : nullptr;
        if constexpr (Clip) {
            if (M & 2) put(ru, cx - b, cx - a);
            if (M & 1) put(ru, cx + a, cx + b);
            if (M & 4) put(rd, cx - b, cx - a);
            if (M & 8) put(rd, cx + a, cx + b);
        } else {
            const std::size_t n = std::size_t(b - a + 1);
            // Each quadrant's side in turn, written out (not a loop an -O2 build might keep).
            auto each = [&](auto&& put) __attribute__((always_inline)) {
                if (M & 1) put(ru + cx + a);
                if (M & 2) put(ru + cx - b);
                if (M & 4) put(rd + cx - b);
                if (M & 8) put(rd + cx + a);
            };
            // Off the flat ends a side is one pixel a row.
            if (n == 1) each([&](uint8_t* p) __attribute__((always_inline)) { p[0] = colour; });
            else if (n <= 3) each([&](uint8_t* p) __attribute__((always_inline)) { p[0] = colour, p[1] = colour, p[n - 1] = colour; });
            else each([&](uint8_t* p) __attribute__((always_inline)) { fill_bytes(p, colour, n); });
        }
    }
    walk = wk;
    next_b = next;
}

template <class T, bool Clip, int M = 0>
void rows_of_mask(int m, Walk<T>& walk, i64& next, i64 k, i64 last, const Canvas& cv) {
    if constexpr (M < 16) {
        if (m == M) return masked_rows<T, M, Clip>(walk, next, k, last, cv);
        return rows_of_mask<T, Clip, M + 1>(m, walk, next, k, last, cv);
    }
}

// The rows k0..k1 of a partial outline, k0 <= k1 <= ry, ry > 0. Rows 1..K
// have each side wholly inside one quadrant: between the rows where an edge
// turns (`cuts`) or the clip's rows begin or end, each quadrant's side is
// drawn whole or not at all, all four from one walk; the others (the centre
// row, the rows across the centre column, the edges' own rows) go to
// `slow(k, a, b)`.
template <class T, class Slow>
void partial_rows(const Clip& c, const Ellipse& e, const Plan* plan, i64 K, i64 k0, i64 k1, i64 ylo, i64 yhi,
                  uint8_t colour, Slow&& slow) {
    const Canvas cv{fb(), std::size_t(st().w), e.cx, e.cy, c.x0, c.x1, colour};
    const bool clipx = e.cx - e.rx < c.x0 || e.cx + e.rx > c.x1;
    // The rows out where the sweep's answer or a half's showing may change.
    i64 cuts[12], edge_rows[8];
    int nc = 0, ne = 0;
    for (int q = 0; q < 4; ++q)
        if (plan[q].h == Sweep::part)
            for (int i = 0; i < plan[q].n; ++i) cuts[nc++] = edge_rows[ne++] = plan[q].tk[i];
    const i64 up0 = e.cy - yhi, up1 = e.cy - ylo, down0 = ylo - e.cy, down1 = yhi - e.cy;
    for (i64 v : {up0, up1 + 1, down0, down1 + 1}) cuts[nc++] = v;
    for (int i = 1; i < nc; ++i)   // by hand: gcc 12 misreads std::sort's on so short an array
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    int ci = 0;
    Walk<T> wk(e, k0);
    i64 next = wk.next();
    for (i64 k = k0; k <= k1;) {
        bool cut = false;
        for (int i = 0; i < ne; ++i) cut |= edge_rows[i] == k;
        while (ci < nc && cuts[ci] <= k) ++ci;
        const i64 last = std::min(std::min(k1, K), ci < nc ? cuts[ci] - 1 : k1);
        if (k == 0 || k > K || cut) {
            const i64 b = next;
            next = wk.next();
            slow(k, std::min(b, next + 1), b);
            ++k;
            continue;
        }
        int m = 0;
        for (int q = 0; q < 4; ++q) m |= int(plan[q].whole(k)) << q;
        if (k < up0 || k > up1) m &= ~3;
        if (k < down0 || k > down1) m &= ~12;
        if (clipx) rows_of_mask<T, true>(m, wk, next, k, last, cv);
        else rows_of_mask<T, false>(m, wk, next, k, last, cv);
        k = last + 1;
    }
}

// The outline where a sweep short of the whole holds, rows ylo..yhi.
//
// Inside one open quadrant the outline's pixels, taken row by row out from
// the centre and in each row from the outer end in, go round strictly one
// way, so each edge's own test (which side of its line a pixel lies) turns
// over once along them, and only an edge inside the quadrant can change
// what the sweep holds there. Each such edge's turning pixel is searched
// for once, with the very test a pixel gets, and the quadrant's rows are
// then drawn whole before it and after it, or not at all, and split on its
// row. Rows on the centre row or across the centre column lie in more than
// one quadrant and are tested as they come (they are few).
[[gnu::noinline]] void partial_outline(const Clip& c, const Ellipse& e, const Sweep& s, uint8_t colour, i64 ylo,
                                       i64 yhi, Walked* walked) {
    uint8_t* const page = fb();
    const std::size_t w = std::size_t(st().w);
    const Columns cols(e, s, c, false);
    const i64 cx = e.cx, cy = e.cy;
    // A row's crossings, made once for its sides that need them (few do:
    // the edges' steps are made for the first).
    std::optional<RowSweep::Edges> edges;
    std::optional<RowSweep> rs;
    auto test = [&](i64 y, i64 x0, i64 x1) {
        x0 = std::max(x0, c.x0), x1 = std::min(x1, c.x1);
        if (x0 > x1) return;
        if (!edges) edges.emplace(e, s);
        if (!rs || rs->y != y) rs.emplace(e, s, *edges, cols, y, c);
        uint8_t* row = page + std::size_t(y) * w;
        sweep_runs(s, *rs, x0, x1, [&](i64 l, i64 r) { run(row + std::size_t(l), colour, std::size_t(r - l + 1)); });
    };
    i64 k0, k1;
    row_span(e, ylo, yhi, k0, k1);
    if (e.ry == 0) {
        i64 a, b;
        e.row(0, a, b);
        if (a == 0) test(cy, cx - b, cx + b);
        else test(cy, cx - b, cx - a), test(cy, cx + a, cx + b);
        return;
    }
    // Quadrant q's pixel `x` columns out from the centre column on row k:
    // its signs, and its test, whole or by one edge.
    auto sx = [](int q) { return q == 1 || q == 2 ? i64(-1) : i64(1); };
    auto sy = [](int q) { return q < 2 ? i64(1) : i64(-1); };
    auto holds = [&](int q, i64 k, i64 x) { return RowTest(e, s, cols, cy - sy(q) * k).in(cx + sx(q) * x); };
    auto edge_at = [&](const RowTest& t, int q, int edge, i64 x) {
        const double px = double(sx(q) * x) / t.r;
        return edge ? t.edge_b(px) : t.edge_a(px);
    };
    auto by_edge = [&](int q, int edge, i64 k, i64 x) {
        return edge_at(RowTest(e, s, cols, cy - sy(q) * k), q, edge, x);
    };
    // The open quadrants' rows: 1..K, those whose sides lie off the centre
    // column (the row beyond each top is a single pixel).
    auto inner = [&](i64 k) { return std::min(e.w(k), e.w(k + 1) + 1); };
    i64 K = 0;
    if (e.rx > 0 && e.ry >= 2) {
        K = e.ry - 1;
        // w(ry - 1) >= 1 just when 1 fits: ry^2 <= 4 rx^2 (2 ry - 1).
        const __int128 ry_ = e.ry, rx_ = e.rx;
        if (ry_ * ry_ > 4 * rx_ * rx_ * (2 * ry_ - 1)) {
            // The rows next to the top of a tall thin one are a single column.
            i64 lo = 1, hi = K;   // w(lo) >= 1 > w(hi)
            while (hi - lo > 1) {
                i64 m = lo + (hi - lo) / 2;
                (e.w(m) >= 1 ? lo : hi) = m;
            }
            K = lo;
        }
    }
    Plan plan[4];
    const int end = (s.start + s.sweep) % 360;
    i64 first_x = -1;   // w(1), once
    for (int q = 0; q < 4; ++q) {
        Plan& p = plan[q];
        p.h = s.quadrant(q);
        if (p.h != Sweep::part || K < 1) continue;
        bool before = false;   // the one turning edge's own answer before it
        for (int edge = 0; edge < 2; ++edge) {
            const int deg = edge ? end : s.start;
            if (deg % 90 == 0 || deg / 90 != q) continue;
            // The edge's side where the quadrant starts, on its axis (far from the line).
            // (There py is 0 and px is 1 or -1, as the test would divide them.)
            const double px = double(sx(q)), zero = 0.0;
            const bool v = edge ? px * s.by - zero * s.bx >= -1e-12 : s.ax * zero - s.ay * px >= -1e-12;
            // The first row whose innermost pixel has turned over: looked for
            // on the few rows about the edge's point, their widths walked;
            // failing that, halving.
            const double sin_t = edge ? s.by : s.ay;
            const i64 g = std::clamp<i64>(round_out(double(e.ry) * std::fabs(sin_t)), 1, K);
            const i64 g0 = std::max<i64>(1, g - 2), g1 = std::min(K, g0 + 6);
            i64 near[8] = {};
            int nn = 0;
            walk_widths(e, g0, g1 + 1, [&](i64 b) { near[nn++] = b; });
            if (walked) {
                Walked& wd = walked[edge];
                wd.rx = e.rx, wd.ry = e.ry, wd.k0 = g0, wd.n = nn;
                for (int i = 0; i < 8; ++i) wd.w[i] = near[i];
            }
            auto turned = [&](i64 k) {
                i64 x = k >= g0 && k <= g1 ? std::min(near[k - g0], near[k - g0 + 1] + 1) : inner(k);
                return by_edge(q, edge, k, x) != v;
            };
            i64 lo = -1, hi = -1;   // !turned(lo) or lo == 0; turned(hi)
            // It is mostly the point's row or the next: asked from the row before.
            const i64 s0 = std::max(g0, g - 1);
            if (turned(s0)) {
                if (s0 > g0 && !turned(g0)) lo = g0, hi = s0;
                else lo = 0, hi = g0;
            } else {
                for (i64 k = s0 + 1; k <= g1 && hi < 0; ++k)
                    if (turned(k)) lo = k - 1, hi = k;
                if (hi < 0) {
                    if (!turned(K)) continue;   // no pixel past its line
                    lo = g1, hi = K;
                }
            }
            while (hi - lo > 1) {
                i64 m = lo + (hi - lo) / 2;
                (turned(m) ? hi : lo) = m;
            }
            // In that row, the outermost pixel turned over.
            const bool walked = hi >= g0 && hi <= g1;
            i64 xh = walked ? near[hi - g0] : e.w(hi);
            i64 xl = walked ? std::min(xh, near[hi - g0 + 1] + 1) : inner(hi);   // turned at xl
            if (xh > xl) {   // (a side of one pixel has turned there already)
                const RowTest row(e, s, cols, cy - sy(q) * hi);
                if (edge_at(row, q, edge, xh) != v) {
                    xl = xh;
                } else {
                    while (xh - xl > 1) {
                        i64 m = xl + (xh - xl) / 2;
                        (edge_at(row, q, edge, m) != v ? xl : xh) = m;
                    }
                }
            }
            p.tk[p.n] = hi, p.tx[p.n] = xl, before = v, ++p.n;
        }
        if (p.n == 2 && (p.tk[1] < p.tk[0] || (p.tk[1] == p.tk[0] && p.tx[1] > p.tx[0])))
            std::swap(p.tk[0], p.tk[1]), std::swap(p.tx[0], p.tx[1]);
        if (p.n == 1) {
            // Only that edge's line crosses what the sweep holds here, so
            // about it the sweep holds what the edge's own test answers.
            p.v[0] = before, p.v[1] = !before;
            continue;
        }
        if (first_x < 0) first_x = e.w(1);
        p.v[0] = holds(q, 1, first_x);
        for (int i = 0; i < p.n; ++i) p.v[i + 1] = holds(q, p.tk[i], p.tx[i]);
    }
    // Columns lo..hi out from the centre column on row y, side sgn.
    auto draw = [&](i64 y, i64 sgn, i64 lo, i64 hi) {
        i64 x0 = sgn < 0 ? cx - hi : cx + lo, x1 = sgn < 0 ? cx - lo : cx + hi;
        x0 = std::max(x0, c.x0), x1 = std::min(x1, c.x1);
        if (x0 <= x1) run(page + std::size_t(y) * w + std::size_t(x0), colour, std::size_t(x1 - x0 + 1));
    };
    // Quadrant q's side on row y (k out), columns a..b out, cut where it turns.
    auto side = [&](int q, i64 y, i64 k, i64 a, i64 b) {
        const Plan& p = plan[q];
        if (p.h == Sweep::none) return;
        const i64 sgn = sx(q);
        if (p.h == Sweep::all) return draw(y, sgn, a, b);
        i64 hi = b;
        for (int i = 0; i < p.n; ++i) {
            if (k < p.tk[i]) {
                if (p.v[i]) draw(y, sgn, a, hi);
                return;
            }
            if (k == p.tk[i] && p.tx[i] < hi) {
                if (p.v[i]) draw(y, sgn, std::max(a, p.tx[i] + 1), hi);
                hi = p.tx[i];
            }
        }
        if (p.v[p.n] && a <= hi) draw(y, sgn, a, hi);
    };
    auto slow = [&](i64 k, i64 a, i64 b) {
        const i64 yu = cy - k, yd = cy + k;
        const bool up = yu >= ylo && yu <= yhi, down = k > 0 && yd >= ylo && yd <= yhi;
        if (k == 0 && a > 0) {
            // Each side lies along the axis: one answer for all its pixels
            // (each edge's test there is the sign of its sine times the side's,
            // the sine 0, tiny or at least sin 1 degree), asked of one.
            const RowTest t(e, s, cols, cy);
            for (i64 sgn : {i64(-1), i64(1)}) {
                i64 x0 = std::max(sgn < 0 ? cx - b : cx + a, c.x0), x1 = std::min(sgn < 0 ? cx - a : cx + b, c.x1);
                if (x0 <= x1 && t.in(x0)) run(page + std::size_t(cy) * w + std::size_t(x0), colour, std::size_t(x1 - x0 + 1));
            }
            return;
        }
        if (k > 0 && b == 0) {
            // A row's single pixel on the centre column.
            if (cx < c.x0 || cx > c.x1) return;
            for (i64 y : {yu, yd})
                if ((y == yu ? up : down) && RowTest(e, s, cols, y).in(cx)) page[std::size_t(y) * w + std::size_t(cx)] = colour;
            return;
        }
        if (k == 0 || a == 0) {
            for (i64 y : {yu, yd}) {
                if (y == yu ? up : down) {
                    if (a == 0) test(y, cx - b, cx + b);
                    else test(y, cx - b, cx - a), test(y, cx + a, cx + b);
                }
            }
            return;
        }
        if (up) side(1, yu, k, a, b), side(0, yu, k, a, b);
        if (down) side(2, yd, k, a, b), side(3, yd, k, a, b);
    };
    // 64 bits hold the walk's sums for radii of the screen's size; 128 beyond.
    if (e.rx < (1 << 14) && e.ry < (1 << 14)) partial_rows<i64>(c, e, plan, K, k0, k1, ylo, yhi, colour, slow);
    else partial_rows<__int128>(c, e, plan, K, k0, k1, ylo, yhi, colour, slow);
}

// Draws the outline in `colour`, only where the sweep holds (plus both ends).
void outline(const Clip& c, const Ellipse& e, const Sweep& s, uint8_t colour, Box& box, Walked* walked = nullptr) {
    if (e.rx < 0 || e.ry < 0) return;
    i64 ylo = std::max(c.y0, e.cy - e.ry), yhi = std::min(c.y1, e.cy + e.ry);
    if (ylo <= yhi) {
        if (s.full) full_outline(c, e, colour, ylo, yhi);
        else partial_outline(c, e, s, colour, ylo, yhi, walked);
    }
    box.add(e.cx - e.rx, e.cy - e.ry, e.cx + e.rx, e.cy + e.ry);
}

// The outline in the current colour and thickness; records the arc's ends
// (a whole outline whose caller keeps no record passes null `ends`).
void draw_arc(i64 cx, i64 cy, int stangle, int endangle, i64 rx, i64 ry, Box& box, i64 ends[4]) {
    Clip c = clip();
    Ellipse e{ax(cx), ay(cy), rx, ry};
    Sweep s = Sweep::of(stangle, endangle);
    uint8_t colour = st().colour;
    Walked walked[2];
    outline(c, e, s, colour, box, walked);
    if (st().thickness == THICK_WIDTH) {
        if (rx > 0 && ry > 0) outline(c, Ellipse{e.cx, e.cy, rx - 1, ry - 1}, s, colour, box);
        outline(c, Ellipse{e.cx, e.cy, rx + 1, ry + 1}, s, colour, box);
    }
    if (!ends && s.full) return;
    i64 sx, sy, ex, ey;
    end_point(e, stangle, sx, sy, &walked[0]);
    end_point(e, endangle, ex, ey, &walked[1]);
    if (!s.full) {
        plot(c, e.cx + sx, e.cy + sy, colour);
        plot(c, e.cx + ex, e.cy + ey, colour);
    }
    if (ends) ends[0] = sx, ends[1] = sy, ends[2] = ex, ends[3] = ey;
    auto to_int = [](i64 v) { return int(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); };
    st().arc = arccoordstype{to_int(cx), to_int(cy), to_int(cx + sx), to_int(cy + sy), to_int(cx + ex),
                             to_int(cy + ey)};
}

// The inside of the ellipse where the sweep holds, in the fill pattern.
void fill_inside(const Ellipse& e, const Sweep& s, Box& box) {
    Clip c = clip();
    i64 ylo = std::max(c.y0, e.cy - e.ry), yhi = std::min(c.y1, e.cy + e.ry);
    const Widths ws(e, ylo, yhi);
    RowSweep::Edges edges(e, s);
    const Columns cols(e, s, c);
    for (i64 y = ylo; y <= yhi; ++y) {
        i64 k = y < e.cy ? e.cy - y : y - e.cy, b = ws.w(k);
        i64 x0 = std::max(c.x0, e.cx - b), x1 = std::min(c.x1, e.cx + b);
        RowSweep rs(e, s, edges, cols, y, c);
        sweep_runs(s, rs, x0, x1, [&](i64 l, i64 r) { pattern_span(c, y, l, r); });
    }
    box.add(e.cx - e.rx, e.cy - e.ry, e.cx + e.rx, e.cy + e.ry);
}

i64 aspect_ry(i64 r) {
    const State& s = st();
    return (r * s.xasp + s.yasp / 2) / s.yasp;
}

void slice(int x, int y, int stangle, int endangle, i64 rx, i64 ry) {
    Box box;
    Ellipse e{ax(x), ay(y), rx, ry};
    Sweep s = Sweep::of(stangle, endangle);
    fill_inside(e, s, box);
    i64 ends[4];
    draw_arc(x, y, stangle, endangle, rx, ry, box, s.full ? nullptr : ends);
    if (!s.full) {
        Clip c = clip();
        solid_line(c, e.cx, e.cy, e.cx + ends[0], e.cy + ends[1]);
        solid_line(c, e.cx, e.cy, e.cx + ends[2], e.cy + ends[3]);
    }
    box.add(e.cx - rx - 1, e.cy - ry - 1, e.cx + rx + 1, e.cy + ry + 1);
    box.report();
}

// ------------------------------------------------------------ seed fill

void seed_fill(i64 sx, i64 sy, uint8_t border) {
    State& s = st();
    Clip c = clip();
    if (!c.in(sx, sy)) return;
    uint8_t* px = fb();
    const std::size_t w = std::size_t(s.w);
    if (px[std::size_t(sy) * w + std::size_t(sx)] == border) return;
    uint32_t seen = new_stamp();
    uint32_t* stamp = s.stamp.data();
    // Each pixel is pushed at most once from the row above and once from
    // the row below: this bound holds every fill, so the stack never grows.
    std::size_t bound = 2 * w * std::size_t(s.h) + 1;
    if (s.seeds.capacity() < bound) s.seeds.reserve(bound);
    std::vector<uint32_t>& stack = s.seeds;
    stack.clear();
    auto open = [&](i64 x, i64 y) {
        std::size_t at = std::size_t(y) * w + std::size_t(x);
        return stamp[at] != seen && px[at] != border;
    };
    stack.push_back(uint32_t(std::size_t(sy) * w + std::size_t(sx)));
    Box box;
    while (!stack.empty()) {
        uint32_t at = stack.back();
        stack.pop_back();
        i64 y = at / w, x = at % w;
        if (!open(x, y)) continue;
        i64 l = x, r = x;
        while (l > c.x0 && open(l - 1, y)) --l;
        while (r < c.x1 && open(r + 1, y)) ++r;
        for (i64 i = l; i <= r; ++i) stamp[std::size_t(y) * w + std::size_t(i)] = seen;
        pattern_span(c, y, l, r);
        box.add(l, y, r, y);
        for (i64 ny : {y - 1, y + 1}) {
            if (ny < c.y0 || ny > c.y1) continue;
            bool prev = false;
            for (i64 i = l; i <= r; ++i) {
                bool o = open(i, ny);
                if (o && !prev) stack.push_back(uint32_t(std::size_t(ny) * w + std::size_t(i)));
                prev = o;
            }
        }
    }
    box.report();
}

// ------------------------------------------------------------ polygons

void poly_fill(int n, const int* pts, Box& box) {
    Clip c = clip();
    i64 ylo = INT64_MAX, yhi = INT64_MIN;
    for (int i = 0; i < n; ++i) ylo = std::min<i64>(ylo, ay(pts[2 * i + 1])), yhi = std::max<i64>(yhi, ay(pts[2 * i + 1]));
    ylo = std::max(ylo, c.y0);
    yhi = std::min(yhi, c.y1);
    std::vector<double> xs;
    for (i64 y = ylo; y <= yhi; ++y) {
        xs.clear();
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            double x0 = double(ax(pts[2 * i])), y0 = double(ay(pts[2 * i + 1]));
            double x1 = double(ax(pts[2 * j])), y1 = double(ay(pts[2 * j + 1]));
            if (y0 == y1) continue;
            double yy = double(y);
            if ((yy >= y0 && yy < y1) || (yy >= y1 && yy < y0)) xs.push_back(x0 + (yy - y0) * (x1 - x0) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            double a = std::max(xs[i], double(c.x0) - 1), b = std::min(xs[i + 1], double(c.x1) + 1);
            i64 l = i64(std::llround(a)), r = i64(std::llround(b));
            if (l <= r) pattern_span(c, y, l, r), box.add(l, y, r, y);
        }
    }
}

}  // namespace

void pattern_span(const Clip& c, i64 y, i64 x0, i64 x1) {
    if (y < c.y0 || y > c.y1) return;
    x0 = std::max(x0, c.x0);
    x1 = std::min(x1, c.x1);
    if (x0 > x1) return;
    const State& s = st();
    uint8_t bits = cell()[y & 7];
    if (bits == 0xFF || bits == 0x00) {
        span(c, y, x0, x1, bits ? s.fill_colour : 0);
        return;
    }
    // The cell's row as eight pixels, copied eight at a time where the
    // screen's cells line up.
    uint8_t eight[8];
    for (int j = 0; j < 8; ++j) eight[j] = (bits & (0x80 >> j)) ? s.fill_colour : 0;
    uint8_t* row = fb() + std::size_t(y) * s.w;
    i64 x = x0;
    for (; x <= x1 && (x & 7); ++x) row[x] = eight[x & 7];
    for (; x + 7 <= x1; x += 8) std::memcpy(row + x, eight, 8);
    for (; x <= x1; ++x) row[x] = eight[x & 7];
}

void pattern_rect(const Clip& c, i64 l, i64 t, i64 r, i64 b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    for (i64 y = std::max(t, c.y0); y <= std::min(b, c.y1); ++y) pattern_span(c, y, l, r);
}

}  // namespace pc::bgi

using namespace pc;
using namespace pc::bgi;

extern "C" {

KEWO_WEAK void setfillstyle(int pattern, int color) {
    Call in;
    note("setfillstyle", {pattern, color});
    State& s = st();
    if (pattern < EMPTY_FILL || pattern > USER_FILL) return fail(grError);
    s.fill_style = pattern;
    s.fill_colour = uint8_t(color & 0x0F);
}

KEWO_WEAK void setfillpattern(const char* upattern, int color) {
    Call in;
    note("setfillpattern", {color});
    State& s = st();
    if (!upattern) return fail(grError);
    std::memcpy(s.user_fill, upattern, 8);
    s.fill_style = USER_FILL;
    s.fill_colour = uint8_t(color & 0x0F);
}

KEWO_WEAK void getfillpattern(char* pattern) {
    if (pattern) std::memcpy(pattern, st().user_fill, 8);
}

KEWO_WEAK void getfillsettings(struct fillsettingstype* info) {
    if (!info) return;
    info->pattern = st().fill_style;
    info->color = st().fill_colour;
}

KEWO_WEAK void bar(int left, int top, int right, int bottom) {
    Call in;
    note("bar", {left, top, right, bottom});
    if (!drawing()) return;
    pattern_rect(clip(), ax(left), ay(top), ax(right), ay(bottom));
    drew(ax(left), ay(top), ax(right), ay(bottom));
}

KEWO_WEAK void bar3d(int left, int top, int right, int bottom, int depth, int topflag) {
    Call in;
    note("bar3d", {left, top, right, bottom, depth, topflag});
    if (!drawing()) return;
    i64 l = std::min(left, right), r = std::max(left, right);
    i64 t = std::min(top, bottom), b = std::max(top, bottom);
    Clip c = clip();
    pattern_rect(c, ax(l), ay(t), ax(r), ay(b));
    // The depth goes up and right at 45 degrees as the monitor shows it.
    i64 dx = depth, dy = aspect_ry(depth < 0 ? -i64(depth) : depth) * (depth < 0 ? -1 : 1);
    int front[] = {int(l), int(t), int(r), int(t), int(r), int(b), int(l), int(b)};
    poly_outline(4, front, true);
    if (depth != 0) {
        uint32_t once = st().write_mode == XOR_PUT ? new_stamp() : 0;
        styled_line(c, ax(r + dx), ay(t - dy), ax(r + dx), ay(b - dy), once);
        styled_line(c, ax(r), ay(b), ax(r + dx), ay(b - dy), once);
        if (topflag) {
            styled_line(c, ax(l), ay(t), ax(l + dx), ay(t - dy), once);
            styled_line(c, ax(l + dx), ay(t - dy), ax(r + dx), ay(t - dy), once);
            styled_line(c, ax(r), ay(t), ax(r + dx), ay(t - dy), once);
        }
    }
    Box box;
    box.add(ax(l) - 1, ay(t) - 1, ax(r) + 1, ay(b) + 1);
    box.add(ax(std::min(l, l + dx)) - 1, ay(std::min(t, t - dy)) - 1, ax(std::max(r, r + dx)) + 1,
            ay(std::max(b, b - dy)) + 1);
    box.report();
}

KEWO_WEAK void circle(int x, int y, int radius) {
    Call in;
    note("circle", {x, y, radius});
    if (!drawing() || radius < 0) return;
    Box box;
    arccoordstype keep = st().arc;
    draw_arc(x, y, 0, 360, radius, aspect_ry(radius), box, nullptr);
    st().arc = keep;
    box.add(ax(x) - radius - 1, ay(y) - aspect_ry(radius) - 1, ax(x) + radius + 1, ay(y) + aspect_ry(radius) + 1);
    box.report();
}

KEWO_WEAK void arc(int x, int y, int stangle, int endangle, int radius) {
    Call in;
    note("arc", {x, y, stangle, endangle, radius});
    if (!drawing() || radius < 0) return;
    Box box;
    i64 ends[4];
    i64 ry = aspect_ry(radius);
    draw_arc(x, y, stangle, endangle, radius, ry, box, ends);
    box.add(ax(x) - radius - 1, ay(y) - ry - 1, ax(x) + radius + 1, ay(y) + ry + 1);
    box.report();
}

KEWO_WEAK void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    Call in;
    note("ellipse", {x, y, stangle, endangle, xradius, yradius});
    if (!drawing() || xradius < 0 || yradius < 0) return;
    Box box;
    i64 ends[4];
    draw_arc(x, y, stangle, endangle, xradius, yradius, box, ends);
    box.add(ax(x) - i64(xradius) - 1, ay(y) - i64(yradius) - 1, ax(x) + i64(xradius) + 1, ay(y) + i64(yradius) + 1);
    box.report();
}

KEWO_WEAK void getarccoords(struct arccoordstype* a) {
    if (a) *a = st().arc;
}

KEWO_WEAK void pieslice(int x, int y, int stangle, int endangle, int radius) {
    Call in;
    note("pieslice", {x, y, stangle, endangle, radius});
    if (!drawing() || radius < 0) return;
    slice(x, y, stangle, endangle, radius, aspect_ry(radius));
}

KEWO_WEAK void sector(int x, int y, int stangle, int endangle, int xradius, int yradius) {
    Call in;
    note("sector", {x, y, stangle, endangle, xradius, yradius});
    if (!drawing() || xradius < 0 || yradius < 0) return;
    slice(x, y, stangle, endangle, xradius, yradius);
}

KEWO_WEAK void fillellipse(int x, int y, int xradius, int yradius) {
    Call in;
    note("fillellipse", {x, y, xradius, yradius});
    if (!drawing() || xradius < 0 || yradius < 0) return;
    arccoordstype keep = st().arc;
    slice(x, y, 0, 360, xradius, yradius);
    st().arc = keep;
}

KEWO_WEAK void fillpoly(int numpoints, const int* polypoints) {
    Call in;
    note("fillpoly", {numpoints});
    if (!drawing() || numpoints <= 0 || !polypoints) return;
    Box box;
    poly_fill(numpoints, polypoints, box);
    poly_outline(numpoints, polypoints, true);
    for (int i = 0; i < numpoints; ++i)
        box.add(ax(polypoints[2 * i]) - 1, ay(polypoints[2 * i + 1]) - 1, ax(polypoints[2 * i]) + 1,
                ay(polypoints[2 * i + 1]) + 1);
    box.report();
}

KEWO_WEAK void floodfill(int x, int y, int border) {
    Call in;
    note("floodfill", {x, y, border});
    if (!drawing()) return;
    seed_fill(ax(x), ay(y), uint8_t(border & 0x0F));
}

}  // extern "C"
