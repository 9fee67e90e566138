// The text screen: its shape, its cells drawn into the picture with the
// BIOS's fonts, the blink phases, the cursors and the snapshot.
#include <algorithm>
#include <chrono>

#include "devices.h"
#include "font.h"
#include "font16.h"
#include "video_state.h"

namespace pc::video {
namespace hw {

namespace {
// A hidden cursor returns the default cell, so two hidden states compare equal in follow_mouse
// wherever the pointer has moved meanwhile.
MouseCell mouse_cell() {
    mouse::Cursor c = mouse::cursor();
    MouseCell m;
    if (!c.shown) return m;
    m.on = true;
    // The x position counts across the 640-pixel picture, so 639 gives column 79 with 8-pixel
    // cells and 39 with 16-pixel ones.
    m.col = std::clamp(c.x / tcw(), 0, tcols() - 1);
    m.row = std::clamp(c.y / 8, 0, trows() - 1);   // the driver's cells are 8x8
    m.hardware = c.text_hardware;
    if (m.hardware) {
        m.start = c.text_start;
        m.end = c.text_end;
    } else {
        m.and_mask = c.text_and;
        m.xor_mask = c.text_xor;
    }
    return m;
}

}  // namespace

void invalidate(const MouseCell& m) {
    if (m.on) text_invalidate_cell(m.col, m.row);
}

// Runs before cells are read or drawn, since shown_cell and draw_cell both take the cursor from
// v.mouse. The comparison covers masks and scan lines too, so a change of shape on the same cell
// also redraws it. The old cell is invalidated before v.mouse is overwritten, otherwise its place
// would be lost.
void follow_mouse(Video& v) {
    MouseCell m = mouse_cell();
    if (m == v.mouse) return;
    invalidate(v.mouse);
    v.mouse = m;
    invalidate(m);
}

// The card's text origin (a hook of the VGA's module).
bool (*origin_hook)(TextOrigin&) = nullptr;

TextOrigin origin() {
    TextOrigin o;
    // A hook that returns false may already have written to o, so it is reset to the defaults.
    if (!origin_hook || !origin_hook(o)) o = TextOrigin{};
    // A zero row length means rows packed end to end: 160 bytes for 80 columns.
    if (!o.row_bytes) o.row_bytes = uint32_t(tcols()) * 2;
    return o;
}

// Under the software mouse cursor a cell's word is masked. The driver draws into the picture, not into the program's video memory, so a
// program that reads the screen back never finds the cursor in it.
void shown_cell(const Video& v, int col, int row, uint8_t& ch, uint8_t& attr, const TextOrigin& o) {
    // The mask wraps the address within 32 KB and keeps it even, so the attribute at the next byte
    // stays inside as well. With first_byte 0x7F60 and 160-byte rows, row 1 starts at 0x8000,
    // which wraps to 0.
    const std::size_t at = (o.first_byte + uint32_t(row) * o.row_bytes + uint32_t(col) * 2) & 0x7FFE;
    ch = v.text[at];
    attr = v.text[at + 1];
    const MouseCell& m = v.mouse;
    if (!m.on || m.hardware || m.col != col || m.row != row) return;
    // Character in the low byte, attribute in the high one; AND first, then XOR. With masks 0x77FF
    // and 0x7700, 0x0741 becomes 0x7041: the same letter in reverse video.
    uint16_t word = uint16_t((ch | attr << 8) & m.and_mask) ^ m.xor_mask;
    ch = uint8_t(word);
    attr = uint8_t(word >> 8);
}

// Moved by scan lines or pixels: the cells one row and column more drawn
// aside, the picture taken from them shifted.
void draw_text_moved(Video& v, const TextOrigin& o) {
    static std::vector<uint8_t> cells, right;
    const int h = (trows() + 1) * tch();
    cells.assign(std::size_t(640) * h, 0);
    // The extra column has a buffer of its own because a picture row is 640 wide: drawn at column
    // tcols() in cells, it would spill into the left edge of the next scan line.
    right.assign(std::size_t(640) * h, 0);
    for (int row = 0; row <= trows(); ++row)
        for (int col = 0; col <= tcols(); ++col) {
            uint8_t ch = 0, attr = 0;
            shown_cell(v, col, row, ch, attr, o);
            if (col < tcols()) draw_cell(cells.data(), col, row, ch, attr);
            else draw_cell(right.data(), 0, row, ch, attr);
        }
    for (int y = 0; y < v.text_height; ++y) {
        const std::size_t from = std::size_t(y + o.first_line) * 640;
        uint8_t* out = v.text_pixels.data() + std::size_t(y) * 640;
        for (int x = 0; x < 640; ++x) {
            // With a pan of 3, x = 636 reads the last pixel of cells and x = 637 the first of
            // right.
            const int sx = x + o.pan;
            out[x] = sx < 640 ? cells[from + sx] : right[from + sx - 640];
        }
    }
    std::fill(v.stale.begin(), v.stale.end(), true);   // drawn another way: all again when unmoved
    v.dirty.mark(0, 0, 639, v.text_height - 1);
}

void draw_text(Video& v, bool all) {
    const TextOrigin o = origin();
    std::size_t n = std::size_t(tcols()) * trows() * 2;
    // Also true after set_text_shape, which empties shown_text: old contents cannot be compared
    // with cells of another shape.
    if (v.shown_text.size() != n) {
        v.shown_text.assign(n, 0);
        all = true;
    }
    // Has to come before the loop, which picks up the stale marks it sets.
    follow_mouse(v);
    v.text_pixels.resize(std::size_t(640) * v.text_height);
    if (o.first_line > 0 || o.pan > 0) {
        draw_text_moved(v, o);
        return;
    }
    for (int row = 0; row < trows(); ++row)
        for (int col = 0; col < tcols(); ++col) {
            std::size_t at = (std::size_t(row) * tcols() + col) * 2;
            uint8_t ch = 0, attr = 0;
            shown_cell(v, col, row, ch, attr, o);
            bool& stale = v.stale[std::size_t(row) * tcols() + col];
            // The stale mark covers what the two bytes don't show, such as a blink phase or a
            // cursor coming or going.
            if (!all && !stale && v.shown_text[at] == ch && v.shown_text[at + 1] == attr) continue;
            stale = false;
            v.shown_text[at] = ch;
            v.shown_text[at + 1] = attr;
            draw_cell(v.text_pixels.data(), col, row, ch, attr);
            v.dirty.mark(col * tcw(), row * tch(), col * tcw() + tcw() - 1, row * tch() + tch() - 1);
        }
}

Blink& blink() {
    static Blink b;
    return b;
}

}  // namespace hw

using namespace hw;

void draw_cell(uint8_t* out, int col, int row, uint8_t ch, uint8_t attr) {
    const Blink& b = blink();
    // Bit 7 is the blink flag, which leaves three bits of background: 0x9F is blinking colour 15
    // on 1.
    uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if ((attr & 0x80) && !b.chars_on && !b.forced_on) fg = bg;
    TextCursor c = vid().cursor;
    bool cursor_here = c.shown && c.col == col && c.row == row && (b.cursor_on || b.forced_on);
    // The mouse driver's hardware cursor blinks with the BIOS's.
    const MouseCell& m = vid().mouse;
    bool mouse_here = m.on && m.hardware && m.col == col && m.row == row && (b.cursor_on || b.forced_on);
    const uint8_t* glyph = tch() == 16 ? font8x16[ch] : tch() == 14 ? font8x14[ch] : font8x8[ch];
    int cw = tcw();
    for (int y = 0; y < tch(); ++y) {
        uint8_t bits = glyph[y];
        // Both ends are inclusive, so a start below the end line on the screen draws no cursor.
        bool line = (cursor_here && y >= c.start && y <= c.end) || (mouse_here && y >= m.start && y <= m.end);
        if (line) bits = 0xFF;
        // A cursor line keeps the attribute's own foreground, so it stays visible while a blinking
        // character is in its off phase.
        uint8_t colour = line ? (attr & 0x0F) : fg;
        uint8_t* p = out + std::size_t(row * tch() + y) * 640 + col * tcw();
        // 40 columns: each dot twice as wide.
        for (int x = 0; x < cw; ++x) p[x] = (bits & (0x80 >> (x * 8 / cw))) ? colour : bg;
    }
}

void set_text_shape(int columns, int cell_height) {
    Video& v = vid();
    if (v.kind != Kind::text) return;
    columns = columns == 40 ? 40 : 80;
    if (cell_height != 8 && cell_height != 14) cell_height = 16;
    if (cell_height == 16 && v.text_height < 400) cell_height = 14;   // the EGA has no 8x16 font
    // Compared after the values are normalised, so a request that comes down to the present shape
    // leaves cursor and picture alone.
    if (columns == v.cols && cell_height == v.cell_height) return;
    v.cols = columns;
    v.cell_height = cell_height;
    // The cursor keeps its place on the new screen and its lines at the
    // cell's foot.
    v.cursor.col = std::min(v.cursor.col, tcols() - 1);
    v.cursor.row = std::min(v.cursor.row, trows() - 1);
    v.cursor.start = cell_height - 2;
    v.cursor.end = cell_height - 1;
    std::fill(v.text_pixels.begin(), v.text_pixels.end(), 0);
    v.shown_text.clear();
    v.full = true;
}

void set_text_origin_hook(bool (*fn)(TextOrigin&)) { origin_hook = fn; }

int text_columns() { return tcols(); }
int text_lines() { return trows(); }
int text_cell_height() { return tch(); }

uint8_t* text_cells() { return vid().text; }
TextCursor text_cursor() { return vid().cursor; }
void set_text_cursor(const TextCursor& c) { vid().cursor = c; }

void text_invalidate_cell(int col, int row) {
    Video& v = vid();
    // A mouse cell recorded under an earlier shape can lie outside the present one, such as column
    // 79 after a change to 40 columns.
    if (col < 0 || row < 0 || col >= tcols() || row >= trows()) return;
    v.stale[std::size_t(row) * tcols() + col] = true;
}

bool text_blink_update() {
    Video& v = vid();
    auto frames = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count() * 70 / 1000000;
    Blink& b = blink();
    // At 0.5 s the count is 35 frames: 35 / 32 = 1 is odd, so characters are off, and 35 / 16 = 2
    // is even, so the cursor is on.
    bool chars = (frames / 32) % 2 == 0, cur = (frames / 16) % 2 == 0;
    if (chars == b.chars_on && cur == b.cursor_on) return false;
    bool chars_flip = chars != b.chars_on;
    // The phases are stored before the test for text mode, so they keep time in graphics too.
    b.chars_on = chars;
    b.cursor_on = cur;
    if (v.kind != Kind::text) return false;
    if (chars_flip)
        for (int i = 0; i < tcols() * trows(); ++i)
            if (v.text[std::size_t(i) * 2 + 1] & 0x80) text_invalidate_cell(i % tcols(), i / tcols());
    if (v.cursor.shown) text_invalidate_cell(v.cursor.col, v.cursor.row);
    if (v.mouse.hardware) invalidate(v.mouse);
    return true;
}

const uint8_t* shown_pixels(int& width, int& height) {
    Video& v = vid();
    width = v.w;
    height = v.h;
    if (v.publish_hook) v.publish_hook();
    if (v.paint) v.paint(v.pages[0].data(), v.w, v.h);
    if (v.kind == Kind::graphics) {
        if (const uint8_t* composed = planar_picture(v)) return composed;
        return page(v.visual);
    }
    const TextOrigin o = origin();
    if (o.first_line > 0 || o.pan > 0) {
        draw_text(v, true);
        return v.text_pixels.data();
    }
    // A buffer apart from text_pixels, so the forced phases never reach the picture draw_text
    // maintains. The next call draws over it.
    static std::vector<uint8_t> drawn;
    drawn.resize(std::size_t(640) * v.text_height);
    Blink& b = blink();
    b.forced_on = true;
    // Cells marked stale here stay marked, as the loop below doesn't clear them, and the next
    // draw_text still redraws them.
    follow_mouse(v);
    for (int row = 0; row < trows(); ++row)
        for (int col = 0; col < tcols(); ++col) {
            uint8_t ch = 0, attr = 0;
            shown_cell(v, col, row, ch, attr, o);
            draw_cell(drawn.data(), col, row, ch, attr);
        }
    // Left set, it would stop the blinking in every later draw_cell.
    b.forced_on = false;
    return drawn.data();
}

}  // namespace pc::video
