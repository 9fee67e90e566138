// The video hardware as the PC's own modules see it (program thread only):
// the mode, the graphics pages, the text screen at B800:0000, the palette
// registers and the DAC, and the region changed since the last publish.
// Drawing code writes into a page and then says which rectangle it touched.
#pragma once

#include <atomic>
#include <cstdint>

#include "devices.h"
#include "pc/machine.h"
#include "video_changes.h"

namespace pc::video {

enum class Kind { text, graphics };

constexpr int text_cols = 80, text_rows = 25;    // at a mode set; see set_text_shape
constexpr int cell_w = 8, cell_h = 16;           // the text screen is 640x400 pixels (EGA: 640x350, 8x14)
constexpr uint32_t text_bytes = 0x8000;          // the block at B800:0000
constexpr uint16_t text_segment = 0xB800;
constexpr int max_pages = 4;

// Sets a mode: every page black (the text screen blank, attribute 07h), the
// active and visual page 0, the palette and DAC at their defaults, the whole
// frame changed. Graphics: `pages` pages of width x height; text: 80x25.
// 256 colours is mode 13h: one 320x200 page, a byte a pixel straight into
// the DAC, its memory at A000:0000 for the program to write.
void set_mode(Kind kind, int width = 640, int height = 400, int pages = 1, int colours = 16);
// The text screen's shape within its 640x400 picture (the EGA's 640x350,
// where 16 means 14): 80 or 40 columns,
// cells 16, 14 or 8 pixels tall (25, 28 or 50 lines; the BIOS's 8x16, 8x14
// and 8x8 fonts). A mode set gives 80x25; the cells' bytes are kept.
void set_text_shape(int columns, int cell_height);
int text_columns();
int text_lines();
int text_cell_height();
Kind kind();
int width();
int height();
int pages();

// Graphics pages, row after row, one palette index a byte; null when `n` is
// not a page of the mode.
uint8_t* page(int n);
int active_page();
int visual_page();
void set_active_page(int n);   // ignored when not a page
void set_visual_page(int n);   // ignored when not a page; the whole frame changes
inline uint8_t* active() { return page(active_page()); }

// Where drawing on the active page lands, kept up to date by the mode and
// page calls, so that a pixel writer reaches it without a call. `changes`
// is the record of the page shown when the active page is that page, else
// one nobody reads, so a writer marks it without asking which.
struct Target {
    uint8_t* page = nullptr;     // the active page; null outside graphics
    int w = 0, h = 0;
    Changes* changes = nullptr;
    bool shown = false;          // the active page is the one shown
    uint64_t touches = 0;        // see touched()
    uint64_t pixel_draws = 0;    // see pixel_draws()
};
extern Target target;            // program thread
// putpixel's inline path at the target's page, at the viewport origin it
// holds (after either changed).
void aim_pixel_path();
// A drawing call marked its pixels in target.changes itself.
inline void drawn() { target.touches += target.shown; }

// After drawing into page `n`: the pixels of [x0,x1] x [y0,y1] may have
// changed (clipped to the page here; corners in any order).
void touch(int n, int x0, int y0, int x1, int y1);
inline void touch_active(int x0, int y0, int x1, int y1) { touch(active_page(), x0, y0, x1, y1); }
// Program thread: how many times the page shown was drawn on, so a host that
// publishes nothing (headless) can tell a program that draws from one that waits.
uint64_t touched();
// How many times putpixel's inline path was seen to have drawn (its byte,
// taken at each look and before the target changes): a count that moves
// whenever a pixel may have changed, beside the library's own.
uint64_t pixel_draws();

// The text screen: character and attribute bytes, 80x25 from offset 0.
// Direct writes through MK_FP(0xB800, ...) land here too; publishing
// compares it with what was shown, so no call is needed after writing.
uint8_t* text_cells();
TextCursor text_cursor();
void set_text_cursor(const TextCursor& c);
// Draws one cell of the text screen into `out` (640 wide indices): used when
// publishing; replaceable as the text-mode font grows.
void draw_cell(uint8_t* out, int col, int row, uint8_t ch, uint8_t attr);

// The 16 palette registers (each a 6-bit index into the DAC) and the DAC's
// 256 entries of 6-bit red, green, blue. At their defaults index i shows
// pc::palette[i].
uint8_t palette_register(int i);
void set_palette_register(int i, uint8_t value);
void dac(int i, uint8_t& r, uint8_t& g, uint8_t& b);
void set_dac(int i, uint8_t r, uint8_t g, uint8_t b);
void default_palette();        // registers and DAC as at power-on
uint32_t rgb(int i);           // index i as 0xRRGGBB now
int colours();                 // 16, or 256 in mode 13h and card_mode's

// A 256-colour picture the VGA card makes from its own memory (the extended
// BIOS's modes, unchained 256 colours): one width x height page, which
// `paint` keeps up to date (it draws the rows that changed and touches
// them), called before each publish and snapshot takes the page. Until the
// next mode set.
void set_card_mode(int width, int height, void (*paint)(uint8_t* page, int width, int height));
// Called at the start of every publish and snapshot, in any mode: the VGA's
// window hands on what a program stored through it. Null: none.
void set_publish_hook(void (*fn)());
// Where the text screen shown starts (the VGA's CRTC, set by the card's
// module): the byte of B800:0000's 32 KB of the first cell, the bytes a
// row, and the picture moved up `first_line` scan lines and left `pan`
// pixels. Null: the cells from 0, a row after another, unmoved.
struct TextOrigin {
    uint32_t first_byte = 0, row_bytes = 0;
    int first_line = 0, pan = 0;
};
void set_text_origin_hook(bool (*fn)(TextOrigin& out));
// How the CRTC scans a 16-colour picture (the card's module): the counter
// of the first row (byte panning in), the counter's step a row of
// addresses (the offset register's, doubled), how counters become plane
// addresses (0 bytes, 1 words with bit 13 into bit 0, 2 words with bit 15,
// 3 doublewords), the pixels the picture moves left (0-7), the page's rows
// a row of addresses lasts (maximum scan line + 1) and the first of them
// shown (preset row scan), the scan lines a page row is (2 when scan
// doubled) and the scan line after which the counter starts again at 0
// (the line compare; the rows below unpanned if `split_unpanned`). The
// library's page n is the bytes from n x page_bytes of each plane; what no
// page holds comes from `planes`.
struct PlanarView {
    uint32_t start = 0, row_step = 0, page_bytes = 0;
    int addressing = 0, pan = 0, row_lines = 1, first_line = 0, line_step = 1, line_compare = 0;
    bool split_unpanned = false;
    const uint8_t* planes[4] = {};
};
// Null, or a hook that says false: the visual page shown as it is.
void set_planar_view_hook(bool (*fn)(PlanarView& out));

// The program used the screen or keyboard: hosts should show a window.
void want_window();
bool window_wanted();

// Publishes when a host asked for a frame since the last publish: one
// relaxed load otherwise, so drawing calls may use it after every operation.
inline StopFlag publish_wanted{KEWO_STOP_PUBLISH};
inline void maybe_publish() {
    if (publish_wanted.load(std::memory_order_relaxed)) publish();
}

// Program thread: `fn` is called after every publish that changed the
// frame (outside the lock), so a host waiting for a frame can wake. Null: none.
void set_listener(void (*fn)());
// Program thread: the serial of the last publish; differs after a publish
// that changed something, so a host can tell that the program drew.
uint64_t published();

// Back to power-on (text mode, nothing wanted, nothing published). Tests.
void reset();

// The picture shown now, as snapshots and checks see it: the visual page in
// graphics mode, else the text screen drawn (640x400, the EGA's 640x350) with blinking
// characters and the cursor in their "on" phase. Valid until the next call.
const uint8_t* shown_pixels(int& width, int& height);
// The cell must be drawn again at the next publish (the cursor moved).
void text_invalidate_cell(int col, int row);
// Blink phases from the time: true when they changed since the last call,
// and the cells they touch are due for drawing again.
bool text_blink_update();

}  // namespace pc::video
