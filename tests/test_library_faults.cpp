// Faults found in the library by programs and by fuzzing: arithmetic at the
// ends of int, states reported wrongly, and work done for text nobody sees.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "bgi_canvas.h"
#include "pc/conio.h"

namespace {

using namespace bgitest;

class Faults : public Bgi {};

// The overflows themselves show under UBSan (make sanitize); here, the results.
TEST_F(Faults, HugeUserCharSizeMeasuresWithoutOverflow) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    setusercharsize(1768515945, 1768515944, 1, 1);
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(textwidth("ab"), 16) << "1768515945/1768515944 rounds to 1";
    EXPECT_EQ(textheight("ab"), 8);
    setusercharsize(INT_MAX, 1, INT_MAX, 1);   // kept to 100 times
    EXPECT_EQ(textwidth("a"), 800);
    EXPECT_EQ(textheight("a"), 800);
}

TEST_F(Faults, DrawingAfterClosegraphReportsNoGraphics) {
    closegraph();
    line(0, 0, 10, 10);
    EXPECT_EQ(graphresult(), grNoInitGraph);
    EXPECT_EQ(graphresult(), grNoInitGraph) << "it stays until initgraph";
    start();
    EXPECT_EQ(graphresult(), grOk);
    restorecrtmode();
    line(0, 0, 10, 10);
    EXPECT_EQ(graphresult(), grOk) << "still initialised, only not shown";
}

// A long text is walked only where it can show: off the screen it draws
// nothing, and running in from off the screen it draws what a text of its
// visible characters alone draws.
TEST_F(Faults, LongTextDrawsOnlyWhatShows) {
    const std::size_t n = 10 * 1024 * 1024;
    const std::string text(n, 'W');
    for (int font : {DEFAULT_FONT, TRIPLEX_FONT}) {
        for (int dir : {HORIZ_DIR, VERT_DIR}) {
            settextstyle(font, dir, 1);
            settextjustify(LEFT_TEXT, BOTTOM_TEXT);   // vertical: the run starts at y, going up
            cleardevice();
            if (dir == HORIZ_DIR) {
                outtextxy(0, -5000, text.c_str());
                outtextxy(maxx + 1, 100, text.c_str());
                outtextxy(0, maxy + 5000, text.c_str());
            } else {
                outtextxy(-5000, 300, text.c_str());
                outtextxy(100, -1, text.c_str());
                outtextxy(maxx + 1, 300, text.c_str());
            }
            EXPECT_EQ(diff(blank(), grab()), "") << "font " << font << " dir " << dir << ": off the screen";

            // The last ten characters, with the rest off the screen before
            // them, land where ten alone do.
            const int adv = textwidth("W");
            const long lead = long(n - 10) * adv;
            const std::string ten(10, 'W');
            cleardevice();
            if (dir == HORIZ_DIR) outtextxy(0, 200, ten.c_str());
            else outtextxy(200, maxy, ten.c_str());
            Canvas want = grab();
            ASSERT_NE(diff(blank(), want), "");
            cleardevice();
            if (dir == HORIZ_DIR) outtextxy(int(-lead), 200, text.c_str());
            else outtextxy(200, int(maxy + lead), text.c_str());
            EXPECT_EQ(diff(want, grab()), "") << "font " << font << " dir " << dir << ": running in";
        }
    }
}

class TextFaults : public ::testing::Test {
protected:
    void SetUp() override { pc::reset(); }
};

// The overflow itself shows under UBSan (make sanitize).
TEST_F(TextFaults, GotoxyAtTheEndsOfIntIsIgnored) {
    gotoxy(5, 6);
    for (auto [x, y] : {std::pair{INT_MIN, 1}, {1, INT_MIN}, {INT_MAX, 1}, {1, INT_MAX}, {INT_MIN, INT_MIN}}) {
        gotoxy(x, y);
        EXPECT_EQ(wherex(), 5) << x << "," << y;
        EXPECT_EQ(wherey(), 6) << x << "," << y;
    }
    window(10, 10, 20, 12);
    gotoxy(11, 1);
    EXPECT_EQ(wherex(), 11);
    gotoxy(12, 1);
    EXPECT_EQ(wherex(), 11) << "one column past the window";
    gotoxy(1, 4);
    EXPECT_EQ(wherey(), 1) << "one row past the window";
}

TEST_F(TextFaults, UnknownTextModeIsReportedAsColour80) {
    struct Case {
        int asked, reported;
    };
    for (Case c : {Case{99, C80}, Case{-7, C80}, Case{C40, C40}, Case{MONO, MONO}, Case{LASTMODE, MONO}}) {
        textmode(c.asked);
        text_info t{};
        gettextinfo(&t);
        EXPECT_EQ(t.currmode, c.reported) << "textmode(" << c.asked << ")";
        EXPECT_EQ(t.screenwidth, c.reported == C40 ? 40 : 80);
    }
    textmode(C80);
}

}  // namespace
