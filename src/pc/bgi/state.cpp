// The library's state and modes: drivers, initgraph and its relatives, the
// error codes and their texts, pages, the viewport, and the operation log.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bgi.h"
#include "devices.h"
#include "video.h"

namespace pc {

// Keeps the library's single State and carries its changes over to the video layer and the host
// window. initgraph and setgraphmode check a driver and mode pair with mode_info, then hand it to
// start_mode, which sets the size, switches the video mode and restores the defaults. Two flags
// steer the rest: init means a driver and mode are chosen, on means the graphics screen is up;
// restorecrtmode drops only on, closegraph drops both. Error codes wait in result until
// graphresult collects them. Changes to the picture raise generation, which screen() passes on to
// whoever displays it.
const uint32_t palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace bgi {

// constinit makes the compiler prove that this needs no run-time constructor, so static
// initialisers in other translation units can already use it.
constinit State state;

// Adds an entry only while a recording runs. A null text is stored as an empty string, because
// std::string can't be built from null.
void note(const char* name, std::initializer_list<int> args, const char* text) {
    State& s = st();
    if (s.logging) s.log.push_back(GraphOp{name, std::vector<int>(args), text ? text : ""});
}

// Reports a drawn rectangle, its corners inclusive and in either order. It is cut to the clip
// rectangle while still 64 bits wide, so far-off coordinates are gone before the casts to int.
// generation rises even when nothing is left after the cut.
void drew(i64 x0, i64 y0, i64 x1, i64 y1) {
    State& s = st();
    ++s.generation;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    Clip c = clip();
    x0 = std::max(x0, c.x0), y0 = std::max(y0, c.y0);
    x1 = std::min(x1, c.x1), y1 = std::min(y1, c.y1);
    if (x0 <= x1 && y0 <= y1) video::touch_active(int(x0), int(y0), int(x1), int(y1));
    video::maybe_publish();
}

// Hands out a mark that no cell of the per-pixel stamp buffer holds yet, so a caller can tag
// visited pixels without clearing the buffer each time. Zero is what fresh cells hold, so it is
// never returned: when the screen size changed or the counter wraps round to 0, the buffer is
// refilled with zeros and counting restarts at 1.
uint32_t new_stamp() {
    State& s = st();
    std::size_t n = std::size_t(s.w) * s.h;
    if (s.stamp.size() != n || ++s.stamp_gen == 0) {
        s.stamp.assign(n, 0);
        s.stamp_gen = 1;
    }
    return s.stamp_gen;
}

namespace {

// Indexed by mode number, so the order matters and the bounds in mode_info must match the length.
// The third field is the number of pages.
constexpr ModeInfo ega_modes[] = {
    {640, 200, 4, "640 x 200 EGA"},
    {640, 350, 2, "640 x 350 EGA"},
};
constexpr ModeInfo vga_modes[] = {
    {640, 200, 4, "640 x 200 VGA"},
    {640, 350, 2, "640 x 350 VGA"},
    {640, 480, 1, "640 x 480 VGA"},
};

// The palette register value behind each colour number. They differ from the index at 6, which
// holds 20, and from 8 on, which hold 56 to 63.
constexpr signed char default_colours[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

bool vga_adapter() { return settings().adapter == Adapter::vga; }

// Modes each driver number has on its own hardware, as getmoderange answers.
struct Range {
    int lo, hi;
};
// Indexed by driver number, so the rows must stay in the order of the driver constants. A range
// here doesn't mean initgraph accepts the driver: it takes only EGA and VGA.
constexpr Range driver_ranges[] = {
    {0, 0},   // DETECT: not a driver
    {0, 4},   // CGA
    {0, 5},   // MCGA
    {0, 1},   // EGA
    {0, 1},   // EGA64
    {3, 3},   // EGAMONO
    {0, 1},   // IBM8514
    {0, 0},   // HERCMONO
    {0, 5},   // ATT400
    {0, 2},   // VGA
    {0, 0},   // PC3270
};

// A string a program may keep: the classic library answered pointers into its own data.
char* keep(const char* text) { return const_cast<char*>(text); }

void host_open(State& s) {
    video::want_window();
    video::publish();
    host().open(s.w, s.h);
}

}  // namespace

// Null for a pair that can't be set, which makes this the validity test for initgraph and
// setgraphmode as well as a lookup.
const ModeInfo* mode_info(int driver, int mode) {
    if (driver == EGA && mode >= 0 && mode <= 1) return &ega_modes[mode];
    if (driver == VGA && mode >= 0 && mode <= 2) return &vga_modes[mode];
    return nullptr;
}

void reset_text_state() {
    State& s = st();
    s.text = textsettingstype{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
    s.multx = s.divx = s.multy = s.divy = 1;
}

// The library's defaults for the mode now set.
void defaults(State& s) {
    s.colour = MAXCOLORS;
    s.bkcolour = BLACK;
    s.pal.size = 16;
    std::memcpy(s.pal.colors, default_colours, sizeof s.pal.colors);
    video::default_palette();
    s.line_style = SOLID_LINE;
    s.line_pattern = s.user_line = 0xFFFF;
    s.thickness = NORM_WIDTH;
    s.write_mode = COPY_PUT;
    s.fill_style = SOLID_FILL;
    s.fill_colour = MAXCOLORS;
    std::memset(s.user_fill, 0xFF, sizeof s.user_fill);
    // Needs s.w and s.h of the new mode, so start_mode stores them before it calls defaults.
    set_viewport(s, viewporttype{0, 0, s.w - 1, s.h - 1, 1});
    s.cpx = s.cpy = 0;
    // The screen is shown at 4:3, so a pixel is (4 / w) / (3 / h) as wide as tall.
    s.yasp = 10000;
    // Adding half the divisor rounds to nearest. At 640 x 350 this is (14000000 + 960) / 1920 =
    // 7292, at 640 x 200 it is 4167, and at 640 x 480 exactly 10000, square pixels.
    s.xasp = int((40000LL * s.h + 3LL * s.w / 2) / (3LL * s.w));
    s.arc = arccoordstype{};
    reset_text_state();
}

// The pair must already have passed mode_info, since m is used without a null test. All drawing
// settings go back to their defaults, even when the mode is the one already set.
void start_mode(int driver, int mode) {
    State& s = st();
    const ModeInfo* m = mode_info(driver, mode);
    // Read before on is set below: only a screen that was up has its host closed before the new
    // one opens.
    bool was_on = s.on;
    s.driver = driver;
    s.mode = mode;
    s.w = m->w;
    s.h = m->h;
    s.init = s.on = true;
    video::set_mode(video::Kind::graphics, s.w, s.h, m->pages);
    defaults(s);
    s.seeds.clear();
    // clear() alone would keep the old capacity.
    s.seeds.shrink_to_fit();
    ++s.generation;
    sync_pixel_path();
    if (was_on) host().close();
    host_open(s);
}

}  // namespace bgi

// The page pointer is null while no graphics screen is up. The generation adds the video layer's
// own count of pixel draws, so either kind of drawing changes the sum.
Screen screen() {
    bgi::State& g = bgi::st();
    return Screen{g.on, g.w, g.h, g.on ? video::page(video::visual_page()) : nullptr,
                  g.generation + video::pixel_draws()};
}

// Copies the visible page and lays the mouse cursor over the copy, so the page itself never holds
// cursor pixels. Without a graphics screen out comes back empty.
void compose(std::vector<uint8_t>& out, bool with_cursor) {
    bgi::State& g = bgi::st();
    const uint8_t* shown = g.on ? video::page(video::visual_page()) : nullptr;
    if (!shown) {
        out.clear();
        return;
    }
    out.assign(shown, shown + std::size_t(g.w) * g.h);
    if (!with_cursor) return;
    mouse::Cursor c = mouse::cursor();
    if (!c.shown) return;
    for (int row = 0; row < 16; ++row) {
        // The hot spot, not the cell's corner, sits at the mouse position, so part of the 16 x 16
        // cell can fall off the screen and is skipped.
        int y = c.y - c.hoty + row;
        if (y < 0 || y >= g.h) continue;
        for (int col = 0; col < 16; ++col) {
            int x = c.x - c.hotx + col;
            if (x < 0 || x >= g.w) continue;
            // Bit 15 is the leftmost column.
            uint16_t bit = uint16_t(0x8000 >> col);
            uint8_t& p = out[std::size_t(y) * g.w + x];
            // The screen mask is ANDed first, then the cursor mask XORed. For a pixel of colour 5:
            // mask bits 1 and 0 keep 5, 0 and 0 give 0, 0 and 1 give 15, and 1 and 1 invert it to
            // 10.
            p = uint8_t((p & ((c.screen_mask[row] & bit) ? 0x0F : 0)) ^
                        ((c.cursor_mask[row] & bit) ? 0x0F : 0));
        }
    }
}

// What a snapshot saves: the graphics screen composed, or the picture the
// video hardware shows (text mode, a graphics mode set through the BIOS alone).
void shown_screen(std::vector<uint8_t>& out, int& width, int& height, bool with_cursor) {
    Screen s = screen();
    // Both tests are needed: the library's flag can still be set after the video hardware has been
    // put in another kind of mode.
    if (s.on && video::kind() == video::Kind::graphics) {
        width = s.width;
        height = s.height;
        compose(out, with_cursor);
        return;
    }
    const uint8_t* px = video::shown_pixels(width, height);
    out.assign(px, px + std::size_t(width) * height);
}

// Drops whatever an earlier recording left. sync_pixel_path follows here, as it does wherever
// logging or on changes.
void oplog_start() {
    bgi::st().log.clear();
    bgi::st().logging = true;
    bgi::sync_pixel_path();
}

std::vector<GraphOp> oplog_stop() {
    bgi::st().logging = false;
    bgi::sync_pixel_path();
    // Moves the entries out to the caller and leaves an empty log behind.
    return std::exchange(bgi::st().log, {});
}

void oplog_note(const std::string& name, std::vector<int> args) {
    bgi::State& g = bgi::st();
    if (g.logging) g.log.push_back(GraphOp{name, std::move(args), ""});
}

namespace dev {
// Puts the whole State back to its initial values except the recording: the flag and the entries
// are lifted out first and put back, so a log can span a reset.
void graphics_reset() {
    bgi::State& g = bgi::st();
    bool logging = g.logging;
    std::vector<GraphOp> log = std::move(g.log);
    g = bgi::State{};
    g.logging = logging;
    g.log = std::move(log);
    bgi::sync_pixel_path();
}
}  // namespace dev

}  // namespace pc

using namespace pc;
using namespace pc::bgi;

extern "C" {

// These bodies do nothing; only the addresses count, which driver_number compares with what the
// program registers. The arrays below serve the same purpose for the far variants.
void EGAVGA_driver(void) {}
void CGA_driver(void) {}
void Herc_driver(void) {}
void ATT_driver(void) {}
void PC3270_driver(void) {}
void IBM8514_driver(void) {}
int EGAVGA_driver_far[1];
int CGA_driver_far[1];
int Herc_driver_far[1];
int ATT_driver_far[1];
int PC3270_driver_far[1];
int IBM8514_driver_far[1];

namespace {
// Returns the driver's number, or the negative grInvalidDriver for an unknown or null address.
// Callers rely on the sign to tell the two apart.
int driver_number(const void* d) {
    struct Known {
        const void *code, *far;
        int number;
    } known[] = {
        {reinterpret_cast<const void*>(EGAVGA_driver), EGAVGA_driver_far, EGA},
        {reinterpret_cast<const void*>(CGA_driver), CGA_driver_far, CGA},
        {reinterpret_cast<const void*>(Herc_driver), Herc_driver_far, HERCMONO},
        {reinterpret_cast<const void*>(ATT_driver), ATT_driver_far, ATT400},
        {reinterpret_cast<const void*>(PC3270_driver), PC3270_driver_far, PC3270},
        {reinterpret_cast<const void*>(IBM8514_driver), IBM8514_driver_far, IBM8514},
    };
    for (const Known& k : known)
        if (d && (d == k.code || d == k.far)) return k.number;
    return grInvalidDriver;
}
}  // namespace

KEWO_WEAK int registerbgidriver(void (*driver)(void)) {
    boot();
    Call in;
    note("registerbgidriver", {});
    int n = driver_number(reinterpret_cast<const void*>(driver));
    // An unknown driver is both recorded as an error and returned as the negative code.
    if (n < 0) fail(n);
    // The EGA/VGA driver answers 0 as it always has here; the others their number.
    return n == EGA ? 0 : n;
}

KEWO_WEAK int registerfarbgidriver(void* driver) {
    boot();
    Call in;
    int n = driver_number(driver);
    if (n < 0) fail(n);
    return n == EGA ? 0 : n;
}

// Refuses whatever it is given, both as the return value and through fail(); installuserfont does
// the same.
KEWO_WEAK int installuserdriver(const char*, int (*)(void)) {
    Call in;
    fail(grError);
    return grError;
}

KEWO_WEAK int installuserfont(const char*) {
    Call in;
    fail(grError);
    return grError;
}

KEWO_WEAK void detectgraph(int* driver, int* mode) {
    boot();
    Call in;
    bool vga = vga_adapter();
    if (driver) *driver = vga ? VGA : EGA;
    if (mode) *mode = vga ? VGAHI : EGAHI;
    // grNoInitGraph must survive until a mode is set, so it is cleared only when init is true.
    // graphresult keeps the same rule.
    if (st().result != grNoInitGraph || st().init) st().result = grOk;
}

// Reports through *driver as well as graphresult: the driver in use on success, the negative error
// code on failure. A failed call changes nothing but result, so a mode already set stays up, and
// *mode is left as it was. A null driver counts as DETECT.
KEWO_WEAK void initgraph(int* driver, int* mode, const char* path) {
    boot();
    Call in;
    (void)path;
    note("initgraph", {driver ? *driver : 0});
    State& g = st();
    bool vga = vga_adapter();
    int want = driver ? *driver : DETECT;
    int m = mode ? *mode : 0;
    if (want == DETECT) {
        want = vga ? VGA : EGA;
        // Detection picks the highest mode and overrides the one the caller passed.
        m = vga ? VGAHI : EGAHI;
    }
    int err = grOk;
    // The order decides which error is reported: a number out of range is invalid, a known driver
    // the adapter lacks is not detected, and only then is the mode looked at. CGA gives
    // grNotDetected, while EGA with mode 2 gives grInvalidMode. EGA is accepted on a VGA adapter.
    if (want < 1 || want > PC3270) err = grInvalidDriver;
    else if (want != EGA && want != VGA) err = grNotDetected;  // the adapter has no such hardware
    else if (want == VGA && !vga) err = grNotDetected;
    else if (!mode_info(want, m)) err = grInvalidMode;
    if (err != grOk) {
        g.result = err;
        if (driver) *driver = err;
        return;
    }
    start_mode(want, m);
    g.result = grOk;
    if (driver) *driver = want;
    if (mode) *mode = m;
}

KEWO_WEAK void closegraph(void) {
    boot();
    Call in;
    note("closegraph", {});
    State& g = st();
    bool was_on = g.on;
    g.init = g.on = false;
    // As before initgraph: what is drawn now reports that no mode is set.
    g.result = grNoInitGraph;
    // With no graphics screen up, the flags and result are all there is to change.
    if (!was_on) return;
    sync_pixel_path();
    ++g.generation;
    // An empty buffer no longer matches the screen size, so the next new_stamp builds a fresh one.
    g.stamp.clear();
    g.stamp.shrink_to_fit();
    video::set_mode(video::Kind::text);
    video::publish();
    host().close();
}

KEWO_WEAK void setgraphmode(int mode) {
    Call in;
    note("setgraphmode", {mode});
    State& g = st();
    // Tests init rather than on, so a program can come back to graphics after restorecrtmode.
    if (!g.init) return fail(grNoInitGraph);
    if (!mode_info(g.driver, mode)) return fail(grInvalidMode);
    start_mode(g.driver, mode);
}

KEWO_WEAK int getgraphmode(void) {
    if (!st().init) {
        fail(grNoInitGraph);
        return grNoInitGraph;
    }
    // Still answers after restorecrtmode, so the number can be handed back to setgraphmode.
    return st().mode;
}

KEWO_WEAK void restorecrtmode(void) {
    Call in;
    note("restorecrtmode", {});
    State& g = st();
    if (!g.on) return;
    // init, driver and mode stay as they are, which is what lets setgraphmode return.
    g.on = false;
    ++g.generation;
    sync_pixel_path();
    video::set_mode(video::Kind::text);
    video::publish();
}

KEWO_WEAK int getmaxmode(void) { return st().driver == EGA ? EGAHI : VGAHI; }

KEWO_WEAK void getmoderange(int driver, int* lomode, int* himode) {
    if (driver == CURRENT_DRIVER) driver = st().driver;
    // Must come before the table lookup below, and it also catches a current driver that isn't
    // set. Both limits become -1.
    if (driver < 1 || driver > PC3270) {
        if (lomode) *lomode = -1;
        if (himode) *himode = -1;
        fail(grInvalidDriver);
        return;
    }
    if (lomode) *lomode = driver_ranges[driver].lo;
    if (himode) *himode = driver_ranges[driver].hi;
}

KEWO_WEAK char* getmodename(int mode) {
    const ModeInfo* m = mode_info(st().driver, mode);
    // Never null. The text is a constant behind a cast, so callers must not write to it.
    return keep(m ? m->name : "invalid mode");
}

KEWO_WEAK char* getdrivername(void) { return keep("EGAVGA"); }

KEWO_WEAK void graphdefaults(void) {
    Call in;
    note("graphdefaults", {});
    // Like setgraphmode this depends on init, so the settings can be reset while the text screen
    // is up.
    if (!st().init) return;
    defaults(st());
    video::maybe_publish();
}

// Reading clears the code: a second call answers grOk, so a program that wants to test and print
// it must keep the first answer. grNoInitGraph alone stays until a mode is set.
KEWO_WEAK int graphresult(void) {
    int r = st().result;
    if (r != grNoInitGraph || st().init) st().result = grOk;
    return r;
}

KEWO_WEAK char* grapherrormsg(int code) {
    switch (code) {
    case grOk: return keep("No error");
    case grNoInitGraph: return keep("Graphics not initialized (use initgraph)");
    case grNotDetected: return keep("Graphics hardware not detected");
    case grFileNotFound: return keep("Device driver file not found");
    case grInvalidDriver: return keep("Invalid device driver file");
    case grNoLoadMem: return keep("Not enough memory to load driver");
    case grNoScanMem: return keep("Out of memory in scan fill");
    case grNoFloodMem: return keep("Out of memory in flood fill");
    case grFontNotFound: return keep("Font file not found");
    case grNoFontMem: return keep("Not enough memory to load font");
    case grInvalidMode: return keep("Invalid graphics mode for selected driver");
    case grError: return keep("Graphics error");
    case grIOerror: return keep("Graphics I/O error");
    case grInvalidFont: return keep("Invalid font file");
    case grInvalidFontNum: return keep("Invalid font number");
    case grInvalidDeviceNum: return keep("Invalid device number");
    case grInvalidVersion: return keep("Invalid file version number");
    default: return keep("Unknown graphics error");
    }
}

KEWO_WEAK unsigned setgraphbufsize(unsigned size) {
    // The fill needs no buffer of the program's; the size is kept for show.
    static unsigned current = 4096;
    // Answers the previous size, 4096 on the first call.
    return std::exchange(current, size);
}

// malloc(0) may return null, which a caller would take for lack of memory, so one byte is
// requested instead.
KEWO_WEAK void* _graphgetmem(unsigned size) { return std::malloc(size ? size : 1); }
KEWO_WEAK void _graphfreemem(void* ptr, unsigned) { std::free(ptr); }

// The largest coordinate, not the width: 639 in a 640-wide mode, and 0 while no graphics screen is
// up.
KEWO_WEAK int getmaxx(void) { return st().on ? st().w - 1 : 0; }
KEWO_WEAK int getmaxy(void) { return st().on ? st().h - 1 : 0; }
KEWO_WEAK int getmaxcolor(void) { return MAXCOLORS; }

KEWO_WEAK void getaspectratio(int* xasp, int* yasp) {
    if (xasp) *xasp = st().xasp;
    if (yasp) *yasp = st().yasp;
}

KEWO_WEAK void setaspectratio(int xasp, int yasp) {
    Call in;
    // One bad value refuses both, so the stored pair stays consistent. Accepted values last until
    // defaults() computes them again.
    if (xasp <= 0 || yasp <= 0) return fail(grError);
    st().xasp = xasp;
    st().yasp = yasp;
}

KEWO_WEAK void setactivepage(int page) {
    Call in;
    note("setactivepage", {page});
    if (!st().on) return;
    // The count depends on the mode: 640 x 350 has pages 0 and 1, 640 x 480 only page 0.
    if (page < 0 || page >= video::pages()) return fail(grError);
    video::set_active_page(page);
}

KEWO_WEAK void setvisualpage(int page) {
    Call in;
    note("setvisualpage", {page});
    if (!st().on) return;
    if (page < 0 || page >= video::pages()) return fail(grError);
    video::set_visual_page(page);
    // No pixel was drawn, but another picture is now shown, so the generation has to move.
    ++st().generation;
    video::maybe_publish();
}

// ---------------------------------------------------------------- palette

KEWO_WEAK void setpalette(int colornum, int color) {
    Call in;
    note("setpalette", {colornum, color});
    State& g = st();
    if (!g.init) return;
    if (colornum < 0 || colornum > MAXCOLORS || color < 0 || color > 63) return fail(grError);
    // The colour is kept twice: here for getpalette and setbkcolor to read, and in the video
    // register for the display. The two must change together.
    g.pal.colors[colornum] = static_cast<signed char>(color);
    video::set_palette_register(colornum, uint8_t(color));
    video::maybe_publish();
}

KEWO_WEAK void setallpalette(const struct palettetype* p) {
    Call in;
    note("setallpalette", {});
    State& g = st();
    if (!g.init || !p) return;
    // Reads all 16 entries whatever the size field says. A bad entry records an error but the
    // others still take effect.
    for (int i = 0; i < 16; ++i) {
        int c = p->colors[i];
        if (c == -1) continue;  // unchanged
        if (c < 0 || c > 63) {
            fail(grError);
            continue;
        }
        g.pal.colors[i] = static_cast<signed char>(c);
        video::set_palette_register(i, uint8_t(c));
    }
    video::maybe_publish();
}

KEWO_WEAK void getpalette(struct palettetype* p) {
    if (p) *p = st().pal;
}

// The static copy is refilled on each call, so changes a caller made to it don't last, and all
// callers share the one pointer.
struct palettetype* getdefaultpalette(void) {
    static palettetype d;
    d.size = 16;
    std::memcpy(d.colors, default_colours, sizeof d.colors);
    return &d;
}

KEWO_WEAK int getpalettesize(void) { return 16; }

KEWO_WEAK void setbkcolor(int color) {
    Call in;
    note("setbkcolor", {color});
    State& g = st();
    if (!g.init) return;
    if (color < 0 || color > MAXCOLORS) return fail(grError);
    // Entry 0 shows what entry `color` shows.
    g.bkcolour = color;
    // After the defaults, setbkcolor(6) puts 20 in entry 0. Pixels of colour 0 change their look
    // without being redrawn, and bkcolour keeps the number 6.
    g.pal.colors[0] = g.pal.colors[color];
    video::set_palette_register(0, uint8_t(g.pal.colors[0]));
    video::maybe_publish();
}

KEWO_WEAK int getbkcolor(void) { return st().bkcolour; }

KEWO_WEAK void setrgbpalette(int colornum, int red, int green, int blue) {
    Call in;
    note("setrgbpalette", {colornum, red, green, blue});
    State& g = st();
    if (!g.init) return;
    if (g.driver != VGA || colornum < 0 || colornum > 255) return fail(grError);
    // The low 8 bits of each component become 6: 255 gives 63, 128 gives 32, and 256 wraps to 0.
    // colornum addresses the DAC entry directly, without going through g.pal.
    video::set_dac(colornum, uint8_t((red & 0xFF) >> 2), uint8_t((green & 0xFF) >> 2),
                   uint8_t((blue & 0xFF) >> 2));
    video::maybe_publish();
}

KEWO_WEAK void setcolor(int color) {
    Call in;
    note("setcolor", {color});
    // Takes the low four bits instead of reporting an error, so 17 selects colour 1.
    st().colour = uint8_t(color & 0x0F);
}

KEWO_WEAK int getcolor(void) { return st().colour; }

// ---------------------------------------------------------------- viewport

KEWO_WEAK void setviewport(int left, int top, int right, int bottom, int clip) {
    Call in;
    note("setviewport", {left, top, right, bottom, clip});
    State& g = st();
    if (!g.init) return;
    // Edges are inclusive, so a viewport of one pixel is allowed. A refused call leaves the old
    // viewport and position alone.
    if (left < 0 || top < 0 || right >= g.w || bottom >= g.h || left > right || top > bottom)
        return fail(grError);
    set_viewport(g, viewporttype{left, top, right, bottom, clip ? 1 : 0});
    g.cpx = g.cpy = 0;
}

KEWO_WEAK void getviewsettings(struct viewporttype* v) {
    if (v) *v = st().vp;
}

KEWO_WEAK void clearviewport(void) {
    Call in;
    note("clearviewport", {});
    State& g = st();
    if (!drawing()) return;
    const viewporttype& v = g.vp;
    // Built from the viewport itself, so the fill stays inside it even if the program turned
    // clipping off.
    Clip c{v.left, v.top, v.right, v.bottom};
    for (i64 y = c.y0; y <= c.y1; ++y) span(c, y, c.x0, c.x1, 0);
    g.cpx = g.cpy = 0;
    drew(c.x0, c.y0, c.x1, c.y1);
}

KEWO_WEAK void cleardevice(void) {
    Call in;
    note("cleardevice", {});
    State& g = st();
    if (!drawing()) return;
    // Clears the full page whatever the viewport is. The change is reported directly rather than
    // through drew, which would cut it to the clip rectangle.
    std::memset(fb(), 0, std::size_t(g.w) * g.h);
    g.cpx = g.cpy = 0;
    ++g.generation;
    video::touch_active(0, 0, g.w - 1, g.h - 1);
    video::maybe_publish();
}

}  // extern "C"
