// Drawing of windows and controls: the graphics operations each routine
// issues, in order, with the cursor requests interleaved, and the pixels
// that make each look.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_mouse.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace pc {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in namespace pc
// beside GraphOp. A failed log comparison then reads like calls, for example bar(10,20,110,80) or
// outtextxy(17,27,"Ab"); an empty text is left out.
void PrintTo(const GraphOp& op, std::ostream* os) {
    *os << op.name << "(";
    for (std::size_t k = 0; k < op.args.size(); ++k) *os << (k ? "," : "") << op.args[k];
    if (!op.text.empty()) *os << ",\"" << op.text << "\"";
    *os << ")";
}
}  // namespace pc

namespace {

using pc::GraphOp;

// The defaults let an operation without arguments or text be written as op("hide").
GraphOp op(const char* name, std::vector<int> args = {}, const char* text = "") {
    return GraphOp{name, std::move(args), text};
}

// The braces zero whatever is not set here, such as active and the rest of txt after the caption.
// strcpy checks no length, so txt must fit in the array with its NUL.
Button button(int16_t x, int16_t y, int16_t x1, int16_t y1, const char* txt, int16_t i = 0) {
    Button b{};
    std::strcpy(b.txt, txt);
    b.x = x, b.y = y, b.x1 = x1, b.y1 = y1, b.i = i;
    return b;
}

// Serves both Check and Radio, which are placed by a single point and so get no x1 or y1.
template <class Mark>
Mark mark(int16_t x, int16_t y, const char* txt, int16_t i = 0) {
    Mark m{};
    std::strcpy(m.txt, txt);
    m.x = x, m.y = y, m.i = i;
    return m;
}

// The caller owns the window and must keep the pointer alive while DrawWindow uses the raw address
// from get().
std::unique_ptr<Window> window(int16_t x, int16_t y, int16_t x1, int16_t y1, const char* title,
                               int16_t active) {
    auto w = std::make_unique<Window>();
    std::strcpy(w->title, title);
    w->x = x, w->y = y, w->x1 = x1, w->y1 = y1, w->active = active;
    return w;
}

// Where the reference rendering of a string goes: a corner no test draws on.
constexpr int16_t kRefX = 300, kRefY = 320;

// Compares the 8-pixel-high cell of `text` at (x, y) with what outtextxy
// itself draws for it: glyph pixels `ink`, all others `paper`. Returns the
// first difference, or an empty string.
std::string text_at(const char* text, int16_t x, int16_t y, uint16_t ink, uint16_t paper) {
    const int w = 8 * int(std::strlen(text));
    // Clears the reference cell first, because outtextxy leaves the pixels between strokes alone
    // and an earlier string would show through. The fill style and colour set here stay in force
    // after the call, so later drawing must choose its own.
    setfillstyle(1, 0);
    bar(kRefX, kRefY, int16_t(kRefX + w - 1), int16_t(kRefY + 7));
    setcolor(15);
    outtextxy(kRefX, kRefY, text);
    for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            // The background was just set to 0 and the text drawn in 15, so 15 marks exactly the
            // glyph pixels, whatever colours the tested text uses.
            bool glyph = getpixel(int16_t(kRefX + dx), int16_t(kRefY + dy)) == 15;
            uint16_t want = glyph ? ink : paper;
            uint16_t got = getpixel(int16_t(x + dx), int16_t(y + dy));
            if (got != want) {
                std::ostringstream s;
                s << "\"" << text << "\" at (" << x << "," << y << "): pixel (" << x + dx << ","
                  << y + dy << ") is " << got << ", want " << want;
                return s.str();
            }
        }
    // Callers compare the result with "", so a failure prints the message describing the first
    // wrong pixel.
    return {};
}

struct Pixel {
    int16_t x, y;
    uint16_t colour;
};

// Uses EXPECT, so one wrong pixel does not hide the others in the list.
void expect_pixels(const std::vector<Pixel>& want, const std::string& what) {
    for (const Pixel& p : want)
        EXPECT_EQ(getpixel(p.x, p.y), p.colour) << what << ": pixel (" << p.x << "," << p.y << ")";
}

class Draw : public kewotest::ToolkitTest {
protected:
    void SetUp() override {
        kewotest::ToolkitTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        // The tests use coordinates up to x = 639, which needs a screen 640 pixels wide.
        ASSERT_EQ(getmaxx(), 639);
    }
};

// The expected numbers are offsets from the control's corners. For the window at (10,20)-(110,80),
// the title bar runs from (x+4, y+4) to (x1-4, y+18), giving (14,24)-(106,38), with the title at
// (x+7, y+7) = (17,27). A mark's caption starts at x + 3*8 + 1, so 30 becomes 55.
TEST_F(Draw, EachRoutineIssuesItsOperationsInOrder) {
    auto win = window(10, 20, 110, 80, "Ab", 1);
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<GraphOp> ops;
    } cases[] = {
        {"OpenGraph", [] { OpenGraph(); }, {op("registerbgidriver"), op("initgraph", {0})}},
        {"DrawWindow", [&] { DrawWindow(win.get()); },
         {op("hide"), op("setfillstyle", {1, 15}), op("bar", {10, 20, 110, 80}), op("setcolor", {1}),
          op("rectangle", {10, 20, 110, 80}), op("rectangle", {11, 21, 109, 79}),
          op("rectangle", {12, 22, 108, 78}), op("setfillstyle", {1, 1}),
          op("bar", {14, 24, 106, 38}), op("setcolor", {15}), op("outtextxy", {17, 27}, "Ab"),
          op("show")}},
        {"DrawButton", [] { DrawButton(button(40, 50, 70, 64, "Go")); },
         {op("hide"), op("setcolor", {0}), op("rectangle", {40, 50, 70, 64}),
          op("rectangle", {41, 51, 69, 63}), op("setfillstyle", {1, 7}),
          op("bar", {42, 52, 68, 62}), op("setcolor", {15}), op("line", {42, 52, 68, 52}),
          op("line", {42, 52, 42, 62}), op("setcolor", {0}), op("outtextxy", {44, 54}, "Go"),
          op("show")}},
        {"ButtonInvert", [] { ButtonInvert(button(40, 50, 70, 64, "Go")); },
         {op("hide"), op("setcolor", {0}), op("rectangle", {40, 50, 70, 64}),
          op("rectangle", {41, 51, 69, 63}), op("setfillstyle", {1, 7}),
          op("bar", {42, 52, 68, 62}), op("setcolor", {0}), op("line", {42, 52, 68, 52}),
          op("line", {42, 52, 42, 62}), op("setcolor", {15}), op("line", {68, 52, 68, 62}),
          op("line", {42, 62, 68, 62}), op("setcolor", {0}), op("outtextxy", {44, 54}, "Go"),
          op("show")}},
        {"DrawCheck", [] { DrawCheck(mark<Check>(30, 90, "Run")); },
         {op("setcolor", {0}), op("outtextxy", {30, 90}, "[ ]"), op("outtextxy", {55, 90}, "Run")}},
        {"DrawRadio", [] { DrawRadio(mark<Radio>(30, 90, "On")); },
         {op("setcolor", {0}), op("outtextxy", {30, 90}, "( )"), op("outtextxy", {55, 90}, "On")}},
    };
    for (const Case& c : cases) {
        // Called before recording starts, so this request does not appear in the log being
        // compared.
        ShowMouse();
        pc::oplog_start();
        c.call();
        EXPECT_EQ(pc::oplog_stop(), c.ops) << c.name;
    }
}

TEST_F(Draw, FrameAndTitleBarTakeTheActiveColour) {
    // The values 2 and -1 pin down that any nonzero active counts as active, not just 1; only 0
    // gives colour 7.
    struct Case {
        int16_t active;
        uint16_t frame;
    } cases[] = {{1, 1}, {0, 7}, {2, 1}, {-1, 1}};
    for (const Case& c : cases) {
        // Each window covers the same rectangle, so every pass paints over the one before.
        auto win = window(20, 30, 220, 130, "Ab", c.active);
        DrawWindow(win.get());
        std::string what = "active " + std::to_string(c.active);
        const uint16_t F = c.frame;
        expect_pixels({{20, 80, F}, {21, 80, F}, {22, 80, F}, {23, 80, 15},     // left frame
                       {220, 80, F}, {218, 80, F}, {217, 80, 15},                // right frame
                       {100, 30, F}, {100, 32, F}, {100, 33, 15},                // top, inset 3
                       {100, 130, F}, {100, 128, F}, {100, 127, 15},             // bottom
                       {24, 34, F}, {216, 48, F}, {23, 40, 15}, {217, 40, 15},   // title bar
                       {24, 49, 15}, {120, 100, 15}},                            // client area
                      what);
        EXPECT_EQ(text_at("Ab", 27, 37, 15, F), "") << what;
    }
}

TEST_F(Draw, TitleBarKeepsItsRowsOverAShortWindow) {
    // y1 = y + 10: the bar (rows y+4 to y+18) covers the bottom of the frame
    // and runs on below the window.
    auto win = window(20, 30, 120, 40, "Hi", 1);
    DrawWindow(win.get());
    // The bar spans x+4 = 24 to x1-4 = 116. The title is two characters of 8 pixels from x = 27,
    // so columns 27 to 42 of rows 37 to 44 are skipped here and checked by text_at below.
    for (int16_t y = 34; y <= 48; ++y)
        for (int16_t x = 24; x <= 116; ++x)
            if (!(x >= 27 && x < 43 && y >= 37 && y < 45)) {   // the title's cell
                // ASSERT stops at the first bad pixel; a misplaced bar would otherwise report
                // hundreds.
                ASSERT_EQ(getpixel(x, y), 1) << "title bar pixel (" << x << "," << y << ")";
            }
    expect_pixels({{24, 49, 0}, {23, 45, 0}, {117, 45, 0},   // nothing else below the window
                   {23, 35, 15}, {117, 35, 15},              // the white line at inset 3
                   {20, 40, 1}, {20, 41, 0}},                // the frame's corner, then black
                  "short window");
    // Rows 41 to 44 of the title lie below the window's bottom edge at 40 and must still be drawn.
    EXPECT_EQ(text_at("Hi", 27, 37, 15, 1), "");
}

// The corners reveal the order of the edge lines. A pressed button draws its top and left edges in
// 0 and then its right and bottom in 15, so the two shared corners, top right and bottom left, end
// up 15. Swapping the order would leave them 0.
TEST_F(Draw, ButtonFaceCornersShowTheLook) {
    struct Case {
        const char* name;
        std::function<void(Button)> draw;
        int16_t i;
        uint16_t tl, tr, bl, br;   // face corners
    } cases[] = {
        {"raised", [](Button b) { DrawButton(b); }, 0, 15, 15, 15, 7},
        {"raised, i already 1", [](Button b) { DrawButton(b); }, 1, 15, 15, 15, 7},
        {"pressed", [](Button b) { ButtonInvert(b); }, 0, 0, 15, 15, 15},
    };
    for (const Case& c : cases) {
        c.draw(button(40, 50, 100, 64, "Go", c.i));
        // The face is inset by 2, from (42,52) to (98,62). The point (70,57) lies right of the
        // caption, which ends at column 59, so it shows the plain face colour.
        expect_pixels({{42, 52, c.tl}, {98, 52, c.tr}, {42, 62, c.bl}, {98, 62, c.br},
                       {40, 50, 0}, {41, 51, 0}, {100, 64, 0}, {99, 63, 0}, {70, 57, 7}},
                      c.name);
        // The caption position is the same for both looks; pressing does not shift it.
        EXPECT_EQ(text_at("Go", 44, 54, 0, 7), "") << c.name;
    }
}

TEST_F(Draw, CheckAndRadioMarksAreEmptyAndTheCaptionFollowsAfterOneColumn) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* box;
    } cases[] = {
        {"check", [] { DrawCheck(mark<Check>(30, 90, "Run")); }, "[ ]"},
        {"check with i 1", [] { DrawCheck(mark<Check>(30, 90, "Run", 1)); }, "[ ]"},
        {"radio", [] { DrawRadio(mark<Radio>(30, 90, "Run")); }, "( )"},
        {"radio with i 1", [] { DrawRadio(mark<Radio>(30, 90, "Run", 1)); }, "( )"},
    };
    for (const Case& c : cases) {
        // Repainting also removes the previous case's mark, and the text in colour 0 could not be
        // told from a black screen.
        setfillstyle(1, 15);   // a window's body, which the marks are drawn over
        bar(20, 80, 200, 110);
        c.draw();
        EXPECT_EQ(text_at(c.box, 30, 90, 0, 15), "") << c.name;
        EXPECT_EQ(text_at("Run", 55, 90, 0, 15), "") << c.name;
        // The box fills columns 30 to 53 and the caption starts at 55, leaving column 54 blank.
        for (int16_t y = 90; y < 98; ++y) EXPECT_EQ(getpixel(54, y), 15) << c.name << ": blank column";
    }
}

TEST_F(Draw, ButtonInvertOfAPressedButtonPaintsNothing) {
    Button b = button(40, 50, 100, 64, "Go", 1);
    // A nonzero value in a field the drawing does not depend on here lets memcmp show that it is
    // carried into the result.
    b.active = 3;
    pc::oplog_start();
    Button r = ButtonInvert(b);
    EXPECT_EQ(pc::oplog_stop(), std::vector<GraphOp>{}) << "no drawing, no cursor request";
    EXPECT_EQ(std::memcmp(&r, &b, sizeof b), 0);
    // This point would be 7 if the button's face had been painted.
    EXPECT_EQ(getpixel(70, 57), 0);
}

TEST_F(Draw, ButtonInvertReturnsTheRecordMarkedPressed) {
    Button b = button(40, 50, 100, 64, "Go", 0);
    b.active = 3;
    Button r = ButtonInvert(b);
    EXPECT_EQ(r.i, 1);
    // Puts back the one field expected to differ, so the whole record can be compared at once.
    r.i = 0;
    EXPECT_EQ(std::memcmp(&r, &b, sizeof b), 0) << "only i changes";
}

TEST_F(Draw, CaptionWithoutItsNulStopsAtTheArraysEnd) {
    Button b = button(0, 100, 639, 114, "");
    // Overwrites every byte, including the terminator that button() left, so only the drawing code
    // can bound the text.
    std::memset(b.txt, 'A', sizeof b.txt);
    pc::oplog_start();
    DrawButton(b);
    std::vector<GraphOp> log = pc::oplog_stop();
    // size() is unsigned, so with fewer than two entries the index below would wrap round.
    ASSERT_GE(log.size(), 2u);
    // The last entry is the request to show the cursor, so the caption is the one before it. Its
    // text is one character shorter than KEWO_TEXT.
    EXPECT_EQ(log[log.size() - 2].text, std::string(KEWO_TEXT - 1, 'A'));
}

}  // namespace
