// The text screen as it is shown: cells drawn in the 8x16 font with their
// attributes, blinking, the cursor; conio's window and scrolling; standard
// output written where DOS would put it, in text and graphics modes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/font.h"
#include "pc/font16.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "png_rgb.h"

namespace {

struct Text : ::testing::Test {
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
};

uint8_t* cells() { return static_cast<uint8_t*>(MK_FP(0xB800, 0)); }

std::string row_text(int row, int from = 0, int n = 80) {
    std::string s;
    for (int c = from; c < from + n; ++c) s += char(cells()[(row * 80 + c) * 2]);
    return s;
}

uint8_t attr_at(int col, int row) { return cells()[(row * 80 + col) * 2 + 1]; }

// Whether the 8x16 cell at (col, row) of a 640-wide picture shows `ch` in
// `fg` on `bg`, pixel for pixel.
::testing::AssertionResult shows(const uint8_t* px, int col, int row, uint8_t ch, int fg, int bg,
                                 int glyph_h = 16, int width = 640) {
    for (int y = 0; y < glyph_h; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t bits = glyph_h == 16 ? pc::font8x16[ch][y]
                           : glyph_h == 14 ? pc::font8x14[ch][y]
                                           : pc::font8x8[ch][y];
            int want = (bits & (0x80 >> x)) ? fg : bg;
            int got = px[std::size_t(row * glyph_h + y) * width + col * 8 + x];
            if (got != want)
                return ::testing::AssertionFailure() << "cell " << col << "," << row << " pixel " << x
                                                     << "," << y << ": " << got << ", want " << want;
        }
    return ::testing::AssertionSuccess();
}

// The blocks programs draw bars and frames with are whole rows and columns,
// and the symbols below 20h are glyphs of their own, not one stand-in.
TEST(TextFont, BlocksAndSymbolsOfTheCodePage) {
    struct Block {
        uint8_t ch, top, bottom;  // rows 0-7 and 8-15
    };
    const Block blocks[] = {{0xDB, 0xFF, 0xFF}, {0xDF, 0xFF, 0x00}, {0xDC, 0x00, 0xFF},
                            {0xDD, 0xF0, 0xF0}, {0xDE, 0x0F, 0x0F}};
    for (const Block& b : blocks) {
        for (int y = 1; y < 15; ++y) {
            if (y == 7 || y == 8) continue;
            EXPECT_EQ(pc::font8x16[b.ch][y], y < 8 ? b.top : b.bottom)
                << "code " << int(b.ch) << " row " << y;
        }
    }
    std::set<std::vector<uint8_t>> seen;
    for (int ch = 1; ch < 0x20; ++ch) {
        std::vector<uint8_t> g(pc::font8x16[ch], pc::font8x16[ch] + 16);
        EXPECT_TRUE(seen.insert(g).second) << "code " << ch << " looks like another";
    }
}

TEST_F(Text, CellsAreDrawnInTheirAttributeColours) {
    struct Cell {
        int col, row;
        uint8_t ch, attr;
        int fg, bg;
    };
    const Cell table[] = {
        {0, 0, 'A', 0x07, LIGHTGRAY, BLACK},
        {5, 2, 'g', 0x1E, YELLOW, BLUE},
        {79, 24, 0xDB, 0x4F, WHITE, RED},          // a full block, bottom right
        {40, 12, 0xB1, 0xC2, GREEN, RED},          // blinking: shown "on" in snapshots
        {1, 0, 0x03, 0x70, BLACK, LIGHTGRAY},      // a heart, inverse
    };
    for (const Cell& c : table) {
        cells()[(c.row * 80 + c.col) * 2] = c.ch;
        cells()[(c.row * 80 + c.col) * 2 + 1] = c.attr;
    }
    _setcursortype(_NOCURSOR);
    int w = 0, h = 0;
    const uint8_t* px = pc::video::shown_pixels(w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    for (const Cell& c : table) EXPECT_TRUE(shows(px, c.col, c.row, c.ch, c.fg, c.bg)) << int(c.ch);
    EXPECT_TRUE(shows(px, 2, 0, ' ', BLACK, BLACK)) << "the rest of the screen is blank";
}

TEST_F(Text, BlinkingCellsTurnOffAndOnInThePublishedFrame) {
    cells()[0] = 'B';
    cells()[1] = 0x8E;   // blinking yellow on black
    cells()[2] = 'S';
    cells()[3] = 0x0E;   // steady
    _setcursortype(_NOCURSOR);
    pc::video::Frame f;
    std::vector<pc::video::Rect> rects;
    bool full = false, seen_on = false, seen_off = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(seen_on && seen_off) && std::chrono::steady_clock::now() < until) {
        pc::video::text_blink_update();
        pc::video::publish();
        pc::video::take(f, rects, full);
        if (shows(f.pixels.data(), 0, 0, 'B', YELLOW, BLACK)) seen_on = true;
        else if (shows(f.pixels.data(), 0, 0, ' ', BLACK, BLACK)) seen_off = true;
        else ADD_FAILURE() << "the blinking cell is neither on nor off";
        ASSERT_TRUE(shows(f.pixels.data(), 1, 0, 'S', YELLOW, BLACK)) << "a steady cell never blinks";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen_on);
    EXPECT_TRUE(seen_off);
}

TEST_F(Text, CursorIsDrawnInItsScanLinesAndFollowsGotoxy) {
    gotoxy(3, 2);
    int w = 0, h = 0;
    const uint8_t* px = pc::video::shown_pixels(w, h);
    // Normal cursor: lines 14 and 15 of cell (2, 1), in the cell's colour.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(px[std::size_t(16 + y) * 640 + 2 * 8 + 3], y >= 14 ? LIGHTGRAY : BLACK) << "line " << y;
    _setcursortype(_SOLIDCURSOR);
    px = pc::video::shown_pixels(w, h);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(px[std::size_t(16 + y) * 640 + 2 * 8], LIGHTGRAY) << "line " << y;
    _setcursortype(_NOCURSOR);
    px = pc::video::shown_pixels(w, h);
    EXPECT_TRUE(shows(px, 2, 1, ' ', BLACK, BLACK));
}

TEST_F(Text, CprintfWritesInTheWindowAndScrollsIt) {
    for (int i = 0; i < 80 * 25; ++i) {
        cells()[i * 2] = '.';
        cells()[i * 2 + 1] = 0x07;
    }
    window(5, 3, 14, 5);   // 10 columns, 3 rows
    textcolor(YELLOW);
    textbackground(BLUE);
    clrscr();
    EXPECT_EQ(cprintf("one\r\ntwo\r\nthree\r\nfour"), 21);
    EXPECT_EQ(row_text(2, 4, 10), "two       ");
    EXPECT_EQ(row_text(3, 4, 10), "three     ");
    EXPECT_EQ(row_text(4, 4, 10), "four      ");
    EXPECT_EQ(attr_at(4, 4), 0x1E);
    EXPECT_EQ(row_text(1, 3, 12), "............") << "above the window";
    EXPECT_EQ(row_text(5, 3, 12), "............") << "below it";
    EXPECT_EQ(row_text(3, 3, 1) + row_text(3, 14, 1), "..") << "beside it";
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 3);

    // A long line wraps at the window's right edge; LF alone keeps the column.
    clrscr();
    cputs("abcdefghijKL\nx");
    EXPECT_EQ(row_text(2, 4, 10), "abcdefghij");
    EXPECT_EQ(row_text(3, 4, 10), "KL        ");
    EXPECT_EQ(row_text(4, 4, 10), "  x       ");

    // gotoxy outside the window is ignored; inside it is relative.
    gotoxy(11, 1);
    EXPECT_EQ(wherex(), 4);
    gotoxy(2, 3);
    putch('Z');
    EXPECT_EQ(row_text(4, 5, 1), "Z");
    struct text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 5);
    EXPECT_EQ(ti.wintop, 3);
    EXPECT_EQ(ti.winright, 14);
    EXPECT_EQ(ti.winbottom, 5);
    EXPECT_EQ(ti.attribute, 0x1E);
    EXPECT_EQ(ti.screenwidth, 80);
    EXPECT_EQ(ti.screenheight, 25);
    EXPECT_EQ(ti.curx, 3);
    EXPECT_EQ(ti.cury, 3);
}

TEST_F(Text, LinesInsertAndDeleteAndBlocksMove) {
    for (int r = 0; r < 4; ++r) {
        gotoxy(1, r + 1);
        cprintf("row%d", r);
    }
    gotoxy(1, 2);
    delline();
    EXPECT_EQ(row_text(0, 0, 4) + row_text(1, 0, 4) + row_text(2, 0, 4), "row0row2row3");
    insline();
    EXPECT_EQ(row_text(1, 0, 4) + row_text(2, 0, 4), "    row2");
    gotoxy(3, 1);
    clreol();
    EXPECT_EQ(row_text(0, 0, 4), "ro  ");

    uint8_t saved[2 * 4 * 2];
    ASSERT_EQ(gettext(1, 3, 4, 4, saved), 1);
    ASSERT_EQ(puttext(11, 10, 14, 11, saved), 1);
    EXPECT_EQ(row_text(9, 10, 4) + row_text(10, 10, 4), "row2row3");
    ASSERT_EQ(movetext(11, 10, 14, 11, 1, 20), 1);
    EXPECT_EQ(row_text(19, 0, 4), "row2");
    EXPECT_EQ(gettext(0, 1, 4, 1, saved), 0) << "off the screen";
    EXPECT_EQ(puttext(78, 1, 81, 1, saved), 0);
}

TEST_F(Text, DirectWritesToB800AreShownAndWantTheWindow) {
    pc::video::Frame f;
    std::vector<pc::video::Rect> rects;
    bool full = false;
    pc::video::publish();
    pc::video::take(f, rects, full);
    EXPECT_FALSE(f.wanted) << "nothing used the screen yet";
    uint8_t* p = cells();
    p[(10 * 80 + 20) * 2] = 'Q';
    p[(10 * 80 + 20) * 2 + 1] = 0x2C;
    pc::video::publish();
    rects.clear();
    ASSERT_TRUE(pc::video::take(f, rects, full));
    EXPECT_TRUE(f.wanted);
    EXPECT_FALSE(f.graphics);
    EXPECT_TRUE(shows(f.pixels.data(), 20, 10, 'Q', LIGHTRED, GREEN));
}

TEST_F(Text, StandardOutputLandsAtTheCursorWithTheAttribute) {
    gotoxy(1, 25);
    textattr(0x1E);
    std::printf("last\tline\nnext");
    std::fflush(stdout);
    // The line feed on the bottom row scrolled the screen by one.
    EXPECT_EQ(row_text(23, 0, 13), "last    line ");
    EXPECT_EQ(row_text(24, 0, 5), "next ");
    EXPECT_EQ(attr_at(0, 24), 0x1E);
    EXPECT_EQ(pc::video::text_cursor().col, 4);
    EXPECT_EQ(pc::video::text_cursor().row, 24);

    // Output from another thread waits for the program's next PC call.
    gotoxy(1, 1);
    std::thread([] { std::fputs("from a thread", stderr); }).join();
    (void)kbhit();
    EXPECT_EQ(row_text(0, 0, 13), "from a thread");
}

TEST_F(Text, StandardOutputStillReachesTheDescriptors) {
    kewotest::ChildResult r = kewotest::run_child([] {
        std::printf("to out\n");
        std::fprintf(stderr, "to err\n");
        std::fflush(stdout);
        if (pc::video::window_wanted()) _exit(4);   // standard output alone opens no window
        // What it wrote is also on the screen, in the first two rows.
        if (row_text(0, 0, 6) != "to out" || row_text(1, 0, 6) != "to err") _exit(5);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "to out\n");
    EXPECT_EQ(r.err, "to err\n");
}

// In graphics modes the BIOS draws what is written at its cursor, in the
// ROM font of the mode's height, so gotoxy places printf's output.
TEST_F(Text, PrintfAfterGotoxyDrawsInGraphicsModes) {
    struct Mode {
        uint8_t number;
        int height, glyph;
    };
    for (const Mode m : {Mode{0x12, 480, 16}, Mode{0x10, 350, 14}, Mode{0x0E, 200, 8}}) {
        union REGS r{};
        r.h.al = m.number;
        int86(0x10, &r, &r);
        ASSERT_EQ(pc::video::kind(), pc::video::Kind::graphics);
        ASSERT_EQ(pc::video::height(), m.height);
        gotoxy(11, 4);
        std::printf("Hi");
        std::fflush(stdout);
        int w = 0, h = 0;
        const uint8_t* px = pc::video::shown_pixels(w, h);
        ASSERT_EQ(h, m.height);
        EXPECT_TRUE(shows(px, 10, 3, 'H', LIGHTGRAY, BLACK, m.glyph)) << "mode " << int(m.number);
        EXPECT_TRUE(shows(px, 11, 3, 'i', LIGHTGRAY, BLACK, m.glyph)) << "mode " << int(m.number);
        EXPECT_TRUE(shows(px, 12, 3, ' ', BLACK, BLACK, m.glyph)) << "nothing after it";
        EXPECT_EQ(wherex(), 13);
        EXPECT_EQ(wherey(), 4);
    }
}

TEST_F(Text, InitgraphAndClosegraphLeaveTheTextScreenUsable) {
    int16_t gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    ASSERT_EQ(graphresult(), grOk);
    gotoxy(2, 2);
    textcolor(WHITE);
    cprintf("G");
    int w = 0, h = 0;
    const uint8_t* px = pc::video::shown_pixels(w, h);
    EXPECT_TRUE(shows(px, 1, 1, 'G', WHITE, BLACK, 16));
    closegraph();
    ASSERT_EQ(pc::video::kind(), pc::video::Kind::text);
    EXPECT_EQ(wherex(), 1) << "the cursor starts again at the top left";
    cprintf("T");
    EXPECT_EQ(row_text(0, 0, 1), "T");
    EXPECT_EQ(attr_at(0, 0), 0x0F);
}


// Snapshots (scripts' snap, Print Screen) take the text screen as shown.
// The mouse driver's text cursor: a cell of the 640x200 virtual screen, its
// word masked in the picture (not in video memory) as function 0Ah sets it.
TEST_F(Text, MouseCursorMasksItsCellInThePictureOnly) {
    auto mouse = [](uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        REGS r{};
        r.x.ax = ax;
        r.x.bx = bx;
        r.x.cx = cx;
        r.x.dx = dx;
        int86(0x33, &r, &r);
        return r;
    };
    _setcursortype(_NOCURSOR);
    cells()[(5 * 80 + 10) * 2] = 'A';
    cells()[(5 * 80 + 10) * 2 + 1] = 0x1E;   // yellow on blue
    mouse(0);
    mouse(1);
    // A host's pixel of the shown 640x400 screen inside cell (10, 5).
    pc::mouse::move_shown(10 * 8 + 3, 5 * 16 + 9);
    REGS at = mouse(3);
    EXPECT_EQ(at.x.cx, 80);
    EXPECT_EQ(at.x.dx, 40);
    EXPECT_EQ(pc::mouse::cursor().shown_y / 16, 5) << "the host is told the same cell";

    struct Case {
        const char* what;
        uint16_t bx, cx, dx;   // function 0Ah; bx 9: none given (the default)
        uint8_t ch;
        int fg, bg;
    };
    const Case cases[] = {
        {"default: both colours inverted", 9, 0, 0, 'A', LIGHTBLUE, BROWN},
        {"a character of its own", 0, 0x0000, 0x4F2A, '*', WHITE, RED},
        {"only the colour", 0, 0x00FF, 0x2000, 'A', BLACK, GREEN},
    };
    for (const Case& c : cases) {
        if (c.bx != 9) mouse(0x0A, c.bx, c.cx, c.dx);
        int w = 0, h = 0;
        EXPECT_TRUE(shows(pc::video::shown_pixels(w, h), 10, 5, c.ch, c.fg, c.bg)) << c.what;
        EXPECT_EQ(cells()[(5 * 80 + 10) * 2], 'A') << c.what << ": video memory untouched";
        EXPECT_EQ(attr_at(10, 5), 0x1E) << c.what;
    }

    // The published frame follows a move: the old cell comes back as it is.
    mouse(0x0A, 0, 0xFFFF, 0x7700);
    pc::video::Frame f;
    std::vector<pc::video::Rect> rects;
    bool full = false;
    pc::video::publish();
    pc::video::take(f, rects, full);
    EXPECT_TRUE(shows(f.pixels.data(), 10, 5, 'A', LIGHTBLUE, BROWN));
    pc::mouse::move_shown(30 * 8, 20 * 16);
    pc::video::publish();
    pc::video::take(f, rects, full);
    EXPECT_TRUE(shows(f.pixels.data(), 10, 5, 'A', YELLOW, BLUE));
    EXPECT_TRUE(shows(f.pixels.data(), 30, 20, ' ', BLACK, LIGHTGRAY));

    // The hardware cursor: its scan lines solid in the cell's colour.
    mouse(0x0A, 1, 12, 15);
    pc::mouse::move_shown(10 * 8, 5 * 16);
    int w = 0, h = 0;
    const uint8_t* px = pc::video::shown_pixels(w, h);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(px[std::size_t(5 * 16 + y) * 640 + 10 * 8 + 7], y >= 12 ? YELLOW : BLUE) << "line " << y;

    mouse(2);
    EXPECT_TRUE(shows(pc::video::shown_pixels(w, h), 10, 5, 'A', YELLOW, BLUE)) << "hidden";
}

// The text screen's other shapes in the same 640x400 picture: 40 columns of
// doubled dots, and the 8x8 font's 50 lines.
TEST_F(Text, FortyColumnsAndFiftyLines) {
    struct Case {
        const char* what;
        int mode;         // conio's textmode
        int cols, rows;
        int cell_w, cell_h;
        uint16_t mouse_x, mouse_y;   // function 3 at the picture's far corner
    };
    const Case cases[] = {
        {"C80", C80, 80, 25, 8, 16, 632, 192},
        {"C40", C40, 40, 25, 16, 16, 624, 192},
        {"C4350", C4350, 80, 50, 8, 8, 632, 392},
    };
    for (const Case& c : cases) {
        textmode(c.mode);
        struct text_info ti;
        gettextinfo(&ti);
        EXPECT_EQ(ti.screenwidth, c.cols) << c.what;
        EXPECT_EQ(ti.screenheight, c.rows) << c.what;
        EXPECT_EQ(ti.currmode, c.mode) << c.what;
        _setcursortype(_NOCURSOR);
        gotoxy(1, c.rows);
        putch('X');
        EXPECT_EQ(cells()[(c.rows - 1) * c.cols * 2], 'X') << c.what << ": the last line's first cell";
        int w = 0, h = 0;
        const uint8_t* px = pc::video::shown_pixels(w, h);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 400);
        int wrong = 0;
        for (int y = 0; y < c.cell_h; ++y)
            for (int x = 0; x < c.cell_w; ++x) {
                uint8_t bits = c.cell_h == 16 ? pc::font8x16[unsigned('X')][y] : pc::font8x8[unsigned('X')][y];
                int want = (bits & (0x80 >> (x * 8 / c.cell_w))) ? LIGHTGRAY : BLACK;
                wrong += px[std::size_t((c.rows - 1) * c.cell_h + y) * 640 + x] != want;
            }
        EXPECT_EQ(wrong, 0) << c.what << ": the glyph in its cell";

        REGS r{};
        r.x.ax = 0;
        int86(0x33, &r, &r);
        pc::mouse::move_shown(639, 399);
        r.x.ax = 3;
        int86(0x33, &r, &r);
        EXPECT_EQ(r.x.cx, c.mouse_x) << c.what;
        EXPECT_EQ(r.x.dx, c.mouse_y) << c.what;
    }
    // The BIOS way: mode 3, then the 8x8 font.
    REGS r{};
    r.x.ax = 0x0003;
    int86(0x10, &r, &r);
    r.x.ax = 0x1112;
    int86(0x10, &r, &r);
    r.x.ax = 0x0F00;
    int86(0x10, &r, &r);
    EXPECT_EQ(r.h.ah, 80);
    EXPECT_EQ(pc::video::text_lines(), 50);
    r.x.ax = 0x0001;
    int86(0x10, &r, &r);
    r.x.ax = 0x0F00;
    int86(0x10, &r, &r);
    EXPECT_EQ(r.h.ah, 40) << "mode 1";
    EXPECT_EQ(r.h.al, 0x01);
}

// The EGA's text screen is 640x350 in 8x14 cells, 43 lines with the 8x8
// font. Run in a child with KEWO_ADAPTER=ega by TextOnTheEga.InAChild.
TEST(TextOnTheEga, CellsOf14Lines) {
    if (pc::settings().adapter != pc::Adapter::ega) GTEST_SKIP() << "run with KEWO_ADAPTER=ega";
    pc::reset();
    struct text_info ti;
    gettextinfo(&ti);
    EXPECT_EQ(ti.screenheight, 25);
    _setcursortype(_NOCURSOR);
    gotoxy(1, 25);
    putch('X');
    int w = 0, h = 0;
    const uint8_t* px = pc::video::shown_pixels(w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 350);
    EXPECT_TRUE(shows(px, 0, 24, 'X', LIGHTGRAY, BLACK, 14));
    // The mouse: still 8 a line, so 640x200.
    REGS r{};
    r.x.ax = 0;
    int86(0x33, &r, &r);
    pc::mouse::move_shown(639, 349);
    r.x.ax = 3;
    int86(0x33, &r, &r);
    EXPECT_EQ(r.x.cx, 632);
    EXPECT_EQ(r.x.dx, 192);
    textmode(C4350);
    gettextinfo(&ti);
    EXPECT_EQ(ti.screenheight, 43);
    textmode(C80);
    EXPECT_EQ(pc::video::text_cell_height(), 14) << "no 8x16 font on the EGA";
    pc::reset();
    std::printf("ega text ran\n");
}

TEST(TextOnTheEga, InAChild) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    kewotest::ChildResult r = kewotest::run_program(
        self, {"KEWO_ADAPTER=ega", "KEWO_VIDEO=headless", "GTEST_FILTER=TextOnTheEga.CellsOf14Lines"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("ega text ran"), std::string::npos) << r.out;
}

TEST_F(Text, SnapshotOfTheTextScreen) {
    cells()[(3 * 80 + 4) * 2] = 0xDB;   // a full block
    cells()[(3 * 80 + 4) * 2 + 1] = 0x9C;   // light red, blinking: shown on
    gotoxy(10, 6);                          // the cursor at (9, 5), lines 14 and 15
    std::string path = ::testing::TempDir() + "kewo-text-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(pc::save_png(path, true));
    int w = 0, h = 0;
    std::vector<uint32_t> px = kewotest::read_png_rgb(path, w, h);
    std::remove(path.c_str());
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 400);
    auto at = [&](int x, int y) { return px[std::size_t(y) * 640 + x]; };
    EXPECT_EQ(at(4 * 8 + 3, 3 * 16 + 8), 0xFF5555u);
    EXPECT_EQ(at(9 * 8 + 3, 5 * 16 + 15), 0xAAAAAAu) << "the cursor";
    EXPECT_EQ(at(9 * 8 + 3, 5 * 16 + 12), 0x000000u);
}

// Standard input: typed on the PC with echo once the program uses the
// screen and standard input is a terminal; redirected input as it stands.
struct Input {
    const char* what;
    bool terminal;       // a pseudo-terminal on descriptor 0, else a file
    bool plain;          // the program never touches the PC before reading
    const char* script;  // keys for the PC, or nullptr
    const char* feed;    // what the terminal or the file holds
    int status;
    const char* out, *err;
};

TEST(TextInput, EchoRuleForStandardInput) {
    const Input cases[] = {
        {"terminal, typed on the PC with a correction", true, false,
         "type \"Bx\"\nkey Backspace\ntype \"ob 42\"\nkey Enter\n", "", 0, "Name? got Bob 42\n",
         "Name? Bob 42|got Bob 42|"},
        {"Ctrl+Z alone ends the input", true, false, "key Ctrl+Z\nkey Enter\n", "", 1, "Name? no input\n",
         ""},
        {"terminal, but no use of the PC yet: the terminal is read", true, true, nullptr, "Cy 3\n", 0,
         "Name? got Cy 3\n", ""},
        {"redirected: read as it stands, no echo", false, false, nullptr, "Ann 7\n", 0,
         "Name? got Ann 7\n", "Name? got Ann 7||"},
    };
    const std::string program = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/read_line";
    for (const Input& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = ::testing::TempDir();
        std::string script = dir + "kewo-read-line-" + std::to_string(getpid()) + ".script";
        std::string file = dir + "kewo-read-line-" + std::to_string(getpid()) + ".in";
        std::ofstream(script) << (c.script ? c.script : "");
        std::ofstream(file) << c.feed;
        int master = -1, in = -1;
        if (c.terminal) {
            master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master))
                GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
            in = open(ptsname(master), O_RDWR | O_NOCTTY);
            ASSERT_GE(in, 0);
            ASSERT_EQ(write(master, c.feed, std::strlen(c.feed)), ssize_t(std::strlen(c.feed)));
        } else {
            in = open(file.c_str(), O_RDONLY);
            ASSERT_GE(in, 0);
        }
        // Built before the fork: the child only execs.
        std::string e1 = "KEWO_VIDEO=headless", e2 = "KEWO_SCRIPT=" + script;
        std::vector<char*> env{e1.data()};
        if (c.script) env.push_back(e2.data());
        env.push_back(nullptr);
        std::string arg0 = program, arg1 = "plain";
        char* argv[] = {arg0.data(), c.plain ? arg1.data() : nullptr, nullptr};
        kewotest::ChildResult r = kewotest::run_child([&] {
            dup2(in, 0);
            execve(argv[0], argv, env.data());
            _exit(127);
        });
        close(in);
        if (master >= 0) close(master);
        std::remove(script.c_str());
        std::remove(file.c_str());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
