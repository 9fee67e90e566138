// What the video module's files share: the hardware's state (mode, pages,
// text screen, palette) and the helpers of the text screen's drawing.
// Program thread only.
#pragma once

#include <array>
#include <vector>

#include "memory.h"
#include "video.h"

namespace pc::video::hw {

// The mouse driver's text cursor: the cell it is on and how it is drawn.
struct MouseCell {
    bool on = false;
    int col = 0, row = 0;
    bool hardware = false;
    uint16_t and_mask = 0xFFFF, xor_mask = 0;
    int start = 0, end = 0;
    bool operator==(const MouseCell&) const = default;
};

constexpr int max_text_cells = 80 * 50;

struct Video {
    Kind kind = Kind::text;
    // The text screen's shape: columns, and the cell's height in the
    // 640x400 picture (16: 25 lines, 14: 28, 8: 50); 40 columns are 16 wide.
    // The EGA's picture is 640x350 (14: 25 lines, 8: 43).
    int cols = text_cols, cell_height = cell_h, text_height = 400;
    int w = 640, h = 400, npages = 1;
    bool chunky = false;        // 256 colours, a byte a pixel at A000:0000
    void (*paint)(uint8_t*, int, int) = nullptr;   // set_card_mode's: 256 colours, painted by the card
    void (*publish_hook)() = nullptr;               // set_publish_hook's
    std::array<std::vector<uint8_t>, max_pages> pages;
    int active = 0, visual = 0;
    uint8_t* text = memory::at(uint32_t(text_segment) << 4);   // B800:0000, the PC's memory
    TextCursor cursor{true, 0, 0, 14, 15};
    uint8_t regs[16] = {};
    uint8_t dacs[256][3] = {};
    bool wanted = false;

    // Program side of publishing: what changed since the last publish.
    Changes dirty;              // on the visual page
    Changes elsewhere;          // marked by writers on a page not shown; never read
    bool full = true;           // mode, page or palette changed
    std::vector<uint8_t> shown_text;   // the cells as last drawn
    std::array<bool, max_text_cells> stale{};   // to be drawn again whatever they hold
    std::vector<uint8_t> text_pixels;  // the text screen drawn, 640x400
    MouseCell mouse;                   // as drawn
    // The colours of the 256 indices, made again only after the palette
    // changed: every poll publishes.
    uint32_t colours[256] = {};
    bool colours_stale = true;
    // The 16-colour picture composed from the CRTC's scan, when it is not
    // the visual page as it is (video_planar.cpp), and whether the last
    // publish sent it.
    std::vector<uint8_t> composed;
    bool composing = false;
};

Video& vid();

inline int tcols() { return vid().cols; }
inline int trows() { return vid().text_height / vid().cell_height; }
inline int tcw() { return 640 / vid().cols; }
inline int tch() { return vid().cell_height; }

// The text screen's memory and mode 13h's 64 KB: where the buffers a
// program's far pointers reach are allocated (video.cpp).
uint8_t* text_memory();
uint8_t* chunky_memory();

// Blink phases of the text screen: the cursor every 16 frames and blinking
// characters every 32 at 70 Hz, from the clock, so every publish agrees.
struct Blink {
    bool chars_on = true, cursor_on = true;
    bool forced_on = false;   // snapshots: both phases on
};
Blink& blink();

// The mouse cursor's cell as it is now; the cells it left and entered are
// drawn again.
void follow_mouse(Video& v);
void invalidate(const MouseCell& m);
// A cell as shown (under the software mouse cursor its word masked).
void shown_cell(const Video& v, int col, int row, uint8_t& ch, uint8_t& attr, const TextOrigin& o);
// Draws the cells that changed into text_pixels and marks them in v.dirty.
void draw_text(Video& v, bool all);
// The picture the CRTC makes of the 16-colour pages and planes (w x h, in
// v.composed), or null when that is the visual page itself.
const uint8_t* planar_picture(Video& v);

}  // namespace pc::video::hw
