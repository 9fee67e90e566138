// Modes, drivers, errors, the palette and pages: what initgraph accepts on
// each adapter, the error texts, palette changes reaching snapshots and the
// published frame, and pages shown only when asked.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <type_traits>

#include "bgi_canvas.h"
#include "child.h"
#include "host/scale.h"
#include "pc/video.h"
#include "png_rgb.h"

namespace {

using namespace bgitest;
namespace fs = std::filesystem;

// The functions programs hand their own variables to take them as int, the
// way they were declared: a 16-bit type here would compile (with a warning,
// in a DOS build) and then write the wrong bytes.
template <class Want, class Got>
constexpr bool same(Got) { return std::is_same_v<Want, Got>; }
// same deduces the type of its argument, and a function name passed to it becomes a pointer with
// the declared parameters, so a mismatch stops the build. The cast picks one signature of
// initgraph by name and fails to compile if there is no such function.
static_assert(same<void (*)(int*, int*, const char*)>(static_cast<void (*)(int*, int*, const char*)>(initgraph)));
static_assert(same<void (*)(int*, int*)>(detectgraph));
static_assert(same<void (*)(int, int*, int*)>(getmoderange));
static_assert(same<void (*)(int*, int*)>(getaspectratio));
static_assert(same<void (*)(arccoordstype*)>(getarccoords));
static_assert(same<void (*)(linesettingstype*)>(getlinesettings));
static_assert(same<void (*)(viewporttype*)>(getviewsettings));
static_assert(same<void (*)(fillsettingstype*)>(getfillsettings));
static_assert(same<void (*)(textsettingstype*)>(gettextsettings));
static_assert(same<void (*)(palettetype*)>(getpalette));
// The points are taken as const int*, so programs can pass constant tables.
static_assert(same<void (*)(int, const int*)>(drawpoly) && same<void (*)(int, const int*)>(fillpoly));
static_assert(same<void (*)(int, int, int, int, void*)>(getimage));
static_assert(same<void (*)(int, int, const void*, int)>(putimage));
// The sizes hold if each field is a full int and there is no padding: six of 4 bytes make 24. A
// narrower field would move those after it.
static_assert(sizeof(arccoordstype) == 6 * sizeof(int) && sizeof(viewporttype) == 5 * sizeof(int) &&
              sizeof(pointtype) == 2 * sizeof(int));

// On Linux this link names the running binary, which lets a test start its own program again with
// another environment.
std::string self_path() { return fs::read_symlink("/proc/self/exe").string(); }

struct ModeCase {
    int driver, mode;
    // When this is not grOk, the size and page fields are not read, and the tables leave them 0.
    int result;            // graphresult
    int w, h, pages;       // when it worked
};

// The adapter the settings give; each case on a fresh PC.
void check_modes(const std::vector<ModeCase>& cases) {
    for (const ModeCase& c : cases) {
        pc::reset();
        // Copies, because initgraph writes its answer back through both pointers and the table is
        // const.
        int d = c.driver, m = c.mode;
        initgraph(&d, &m, "");
        const std::string what = "driver " + std::to_string(c.driver) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(graphresult(), c.result) << what;
        pc::Screen s = pc::screen();
        if (c.result != grOk) {
            EXPECT_FALSE(s.on) << what << ": text mode stays";
            EXPECT_EQ(pc::video::kind(), pc::video::Kind::text) << what;
            EXPECT_EQ(d, c.result) << what << ": *driver holds the error";
            // A failed start leaves no graphics to measure or close.
            continue;
        }
        EXPECT_TRUE(s.on) << what;
        EXPECT_EQ(s.width, c.w) << what;
        EXPECT_EQ(s.height, c.h) << what;
        EXPECT_EQ(pc::video::pages(), c.pages) << what;
        EXPECT_EQ(getmaxx(), c.w - 1) << what;
        EXPECT_EQ(getmaxy(), c.h - 1) << what;
        // Compared with m as initgraph left it, not with c.mode: the DETECT case on a VGA passes
        // mode 0 and yet must come up with 480 lines, which is not what mode 0 gives when VGA is
        // named.
        EXPECT_EQ(getgraphmode(), m) << what;
        closegraph();
    }
}

TEST(BgiModes, WhatTheVgaAdapterAccepts) {
    if (pc::settings().adapter != pc::Adapter::vga) GTEST_SKIP() << "run with KEWO_ADAPTER=vga";
    // The refusals come in three kinds. A mode outside the driver's range is grInvalidMode, a real
    // driver that this adapter cannot run is grNotDetected, and a number that names no driver,
    // such as 11 or -3, is grInvalidDriver. The EGA driver works on a VGA, but keeps its own range
    // of modes 0 and 1.
    check_modes({
        {DETECT, 0, grOk, 640, 480, 1},
        {VGA, VGALO, grOk, 640, 200, 4},
        {VGA, VGAMED, grOk, 640, 350, 2},
        {VGA, VGAHI, grOk, 640, 480, 1},
        {EGA, EGALO, grOk, 640, 200, 4},
        {EGA, EGAHI, grOk, 640, 350, 2},
        {VGA, 3, grInvalidMode, 0, 0, 0},
        {VGA, -1, grInvalidMode, 0, 0, 0},
        {EGA, 2, grInvalidMode, 0, 0, 0},
        {CGA, CGAC0, grNotDetected, 0, 0, 0},
        {HERCMONO, HERCMONOHI, grNotDetected, 0, 0, 0},
        {IBM8514, IBM8514HI, grNotDetected, 0, 0, 0},
        {11, 0, grInvalidDriver, 0, 0, 0},
        {-3, 0, grInvalidDriver, 0, 0, 0},
    });
    // Neither value is a possible answer, so a detectgraph that wrote nothing would be noticed.
    int d = -1, m = -1;
    detectgraph(&d, &m);
    EXPECT_EQ(d, VGA);
    EXPECT_EQ(m, VGAHI);
}

// Run in a child with KEWO_ADAPTER=ega by EgaAdapterInChild.
TEST(BgiModes, WhatTheEgaAdapterAccepts) {
    // The adapter comes from the settings, which this process does not change; in an ordinary VGA
    // run the test skips itself, and the child started below does the work.
    if (pc::settings().adapter != pc::Adapter::ega) GTEST_SKIP() << "run with KEWO_ADAPTER=ega";
    check_modes({
        {DETECT, 0, grOk, 640, 350, 2},
        {EGA, EGALO, grOk, 640, 200, 4},
        {EGA, EGAHI, grOk, 640, 350, 2},
        {VGA, VGAHI, grNotDetected, 0, 0, 0},
        {VGA, VGALO, grNotDetected, 0, 0, 0},
    });
    int d = -1, m = -1;
    detectgraph(&d, &m);
    EXPECT_EQ(d, EGA);
    EXPECT_EQ(m, EGAHI);
    // The parent looks for this text. A skipped test also exits with status 0, so the status alone
    // would not show that the cases ran.
    std::printf("ega cases ran\n");
}

TEST(BgiModes, EgaAdapterInChild) {
    // The filter limits the child to the one EGA test, so it does not start children of its own.
    kewotest::ChildResult r = kewotest::run_program(
        self_path(), {"KEWO_ADAPTER=ega", "KEWO_VIDEO=headless", "GTEST_FILTER=BgiModes.WhatTheEgaAdapterAccepts"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("ega cases ran"), std::string::npos) << r.out;
}

TEST(BgiModes, ErrorTextsAndResults) {
    const int codes[] = {grOk, grNoInitGraph, grNotDetected, grFileNotFound, grInvalidDriver, grNoLoadMem,
                         grNoScanMem, grNoFloodMem, grFontNotFound, grNoFontMem, grInvalidMode, grError,
                         grIOerror, grInvalidFont, grInvalidFontNum, grInvalidDeviceNum, grInvalidVersion};
    std::set<std::string> texts;
    for (int c : codes) {
        const char* t = grapherrormsg(c);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(std::strlen(t), 4u) << c;
        // Stored as strings, so the text is copied and the count below compares contents, not
        // pointers. Equal texts would collapse into one entry and make the set smaller than the
        // list of codes.
        texts.insert(t);
    }
    EXPECT_EQ(texts.size(), std::size(codes)) << "each code its own text";
    EXPECT_STREQ(grapherrormsg(grOk), "No error");
    EXPECT_FALSE(texts.count(grapherrormsg(-99))) << "an unknown code says so";

    pc::reset();
    // Unlike the errors further down, this one is not cleared by reading it; graphics have to
    // start first.
    EXPECT_EQ(graphresult(), grNoInitGraph) << "before initgraph";
    EXPECT_EQ(graphresult(), grNoInitGraph) << "and it stays until graphics start";
    int d = VGA, m = 7;
    initgraph(&d, &m, "");
    EXPECT_EQ(graphresult(), grInvalidMode);
    // The failed call put its error code in d, so the driver must be set again before the next
    // try. The 7 in m can stay, since DETECT does not use the mode passed in.
    d = DETECT;
    initgraph(&d, &m, "");
    EXPECT_EQ(graphresult(), grOk);
    setfillstyle(99, 1);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(graphresult(), grOk) << "reading it resets it";
    closegraph();
}

TEST(BgiModes, DriverAndModeQueries) {
    pc::reset();
    struct Range {
        int driver, lo, hi;
    } ranges[] = {{CGA, 0, 4}, {MCGA, 0, 5}, {EGA, 0, 1}, {EGA64, 0, 1}, {EGAMONO, 3, 3}, {IBM8514, 0, 1},
                  {HERCMONO, 0, 0}, {ATT400, 0, 5}, {VGA, 0, 2}, {PC3270, 0, 0}};
    for (const Range& r : ranges) {
        // No range starts or ends at -5, so a value that was not written shows. These queries run
        // before initgraph and must work without graphics.
        int lo = -5, hi = -5;
        getmoderange(r.driver, &lo, &hi);
        EXPECT_EQ(lo, r.lo) << r.driver;
        EXPECT_EQ(hi, r.hi) << r.driver;
    }
    int lo = 0, hi = 0;
    // An unknown driver gets -1 for both ends as well as the error.
    getmoderange(42, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, -1);
    EXPECT_EQ(graphresult(), grInvalidDriver);

    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    // CURRENT_DRIVER asks about the running driver, here VGA with modes 0 to 2.
    getmoderange(CURRENT_DRIVER, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, VGAHI);
    EXPECT_EQ(getmaxmode(), VGAHI);
    EXPECT_STREQ(getdrivername(), "EGAVGA");
    EXPECT_STREQ(getmodename(VGAHI), "640 x 480 VGA");
    EXPECT_STREQ(getmodename(VGALO), "640 x 200 VGA");
    EXPECT_EQ(getmaxcolor(), 15);
    EXPECT_EQ(getpalettesize(), 16);

    // setgraphmode switches within the driver and clears; restorecrtmode goes to text.
    setfillstyle(SOLID_FILL, WHITE);
    // Leaves something on the screen, so that the blank comparison after setgraphmode proves it
    // was cleared.
    bar(0, 0, 50, 50);
    setgraphmode(VGAMED);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getgraphmode(), VGAMED);
    EXPECT_EQ(getmaxy(), 349);
    EXPECT_EQ(diff(blank(), grab()), "");
    // A refused mode leaves the running one alone, so the last row is still 349.
    setgraphmode(9);
    EXPECT_EQ(graphresult(), grInvalidMode);
    EXPECT_EQ(getmaxy(), 349);
    // Text mode returns but the driver stays loaded, so the setgraphmode below can bring graphics
    // back without initgraph. After closegraph the same call fails with grNoInitGraph.
    restorecrtmode();
    EXPECT_FALSE(pc::screen().on);
    EXPECT_EQ(pc::video::kind(), pc::video::Kind::text);
    bar(0, 0, 10, 10);  // no graphics: nothing, no crash
    setgraphmode(VGAHI);
    EXPECT_TRUE(pc::screen().on);
    EXPECT_EQ(getmaxy(), 479);
    closegraph();
    setgraphmode(VGAHI);
    EXPECT_EQ(graphresult(), grNoInitGraph) << "after closegraph";
}

TEST_F(Bgi, GraphdefaultsRestoresEverySetting) {
    // Each setting is first moved off its default; one left at its default would pass below even
    // if graphdefaults skipped it.
    setcolor(3);
    setfillstyle(HATCH_FILL, 4);
    setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
    setwritemode(XOR_PUT);
    settextstyle(GOTHIC_FONT, VERT_DIR, 5);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setviewport(10, 10, 100, 100, 0);
    setpalette(2, 40);
    moveto(7, 7);
    graphdefaults();
    EXPECT_EQ(getcolor(), 15);
    // Within this test the variable hides the file's fs alias for std::filesystem.
    fillsettingstype fs{};
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, SOLID_FILL);
    EXPECT_EQ(fs.color, 15);
    linesettingstype ls{};
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, SOLID_LINE);
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
    textsettingstype ts{};
    gettextsettings(&ts);
    EXPECT_EQ(ts.font, DEFAULT_FONT);
    EXPECT_EQ(ts.direction, HORIZ_DIR);
    EXPECT_EQ(ts.charsize, 1);
    EXPECT_EQ(ts.horiz, LEFT_TEXT);
    EXPECT_EQ(ts.vert, TOP_TEXT);
    viewporttype vp{};
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 0);
    EXPECT_EQ(vp.right, maxx);
    EXPECT_EQ(vp.bottom, maxy);
    EXPECT_EQ(vp.clip, 1);
    EXPECT_EQ(getx(), 0);
    palettetype p{};
    getpalette(&p);
    // Entry 2 was given colour 40 above; its default is 2.
    EXPECT_EQ(p.colors[2], 2);
    // The write mode is back to copying: a line over white stays the colour.
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 20, 20);
    setcolor(RED);
    line(0, 5, 20, 5);
    // Had the XOR mode survived, red over white would read 4 ^ 15 = 11 instead of 4.
    EXPECT_EQ(getpixel(10, 5), unsigned(RED));
}

// Adds to the graphics fixture a scratch directory for snapshots, and shown(), which saves the
// screen as a PNG and reads one pixel back. Tests can then check the colour that a viewer sees,
// where getpixel gives only the index.
class Palette : public Bgi {
protected:
    void SetUp() override {
        Bgi::SetUp();
        // The process number keeps test programs that run at the same time out of each other's
        // files.
        dir = fs::temp_directory_path() / ("kewo_bgi_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        Bgi::TearDown();
        std::error_code ec;
        // With an error code passed in, a failed removal does not throw out of TearDown.
        fs::remove_all(dir, ec);
    }
    // The colour a snapshot shows at (x, y).
    uint32_t shown(int x, int y) {
        const std::string path = (dir / "p.png").string();
        // Each call writes over the same file, so the result belongs to the screen as it is now.
        EXPECT_TRUE(pc::save_png(path, false));
        int w = 0, h = 0;
        std::vector<uint32_t> rgb = kewotest::read_png_rgb(path, w, h);
        // The colours are 0xRRGGBB, so this value, above 0xFFFFFF, matches none of those expected
        // and the caller's check fails too.
        if (rgb.empty() || x >= w || y >= h) return 0xDEADBEEF;
        return rgb[std::size_t(y) * w + x];
    }
    fs::path dir;
};

TEST_F(Palette, ChangesReachSnapshotsAndTheFrame) {
    palettetype def = *getdefaultpalette();
    EXPECT_EQ(def.size, 16);
    // Entries 0 to 5 and 7 hold their own number, 6 holds 20, and 8 to 15 hold their index plus
    // 48, as in 8 + 48 = 56.
    const signed char want[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(def.colors[i], want[i]) << i;

    setfillstyle(SOLID_FILL, BLUE);
    bar(10, 10, 20, 20);
    const Canvas before = grab();
    EXPECT_EQ(shown(15, 15), 0x0000AAu);
    EXPECT_EQ(shown(0, 0), 0x000000u);

    // Changes what entry 1 stands for without touching a pixel: the bar turns light red in the
    // snapshot while grab() still finds index 1.
    setpalette(BLUE, EGA_LIGHTRED);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(shown(15, 15), 0xFF5555u) << "entry 1 now shows light red";
    EXPECT_EQ(diff(before, grab()), "") << "the indices stay";

    setbkcolor(GREEN);
    EXPECT_EQ(getbkcolor(), GREEN);
    EXPECT_EQ(shown(0, 0), 0x00AA00u) << "entry 0 shows what entry 2 shows";

    // The VGA's DAC: the top six bits of each 8-bit value.
    palettetype p{};
    getpalette(&p);
    EXPECT_EQ(p.colors[BLUE], EGA_LIGHTRED);
    // The first argument is the DAC register that the entry points at, not the entry's own number.
    // 128 keeps 32 of its 63 steps, and 32 * 255 / 63 comes back as 129, or 0x81; 3 loses both its
    // bits and becomes 0.
    setrgbpalette(p.colors[BLUE], 255, 128, 3);
    EXPECT_EQ(shown(15, 15), 0xFF8100u);
    uint32_t cur[16];
    pc::current_rgb(cur);
    EXPECT_EQ(cur[BLUE], 0xFF8100u);

    // The published frame carries the colours too.
    pc::video::publish();
    pc::video::Frame f;
    std::vector<pc::video::Rect> changed;
    bool full = false;
    pc::video::take(f, changed, full);
    EXPECT_EQ(f.rgb[BLUE], 0xFF8100u);
    EXPECT_EQ(f.rgb[0], 0x00AA00u);

    // setallpalette: -1 keeps an entry.
    palettetype all{};
    all.size = 16;
    for (int i = 0; i < 16; ++i) all.colors[i] = -1;
    // Blue comes back unaltered because the DAC change above was made to the light red register,
    // which entry 1 now no longer points at.
    all.colors[BLUE] = EGA_BLUE;
    setallpalette(&all);
    EXPECT_EQ(shown(15, 15), 0x0000AAu);
    EXPECT_EQ(shown(0, 0), 0x00AA00u);

    // Both limits are tested on each side: entries run from 0 to 15 and colours up to 63. The bad
    // colour below zero is -2, since -1 has a meaning of its own in setallpalette.
    for (auto [i, c] : {std::pair{16, 1}, {-1, 1}, {3, 64}, {3, -2}}) {
        setpalette(i, c);
        EXPECT_EQ(graphresult(), grError) << i << "," << c;
    }
    setbkcolor(16);
    EXPECT_EQ(graphresult(), grError);
    setrgbpalette(256, 0, 0, 0);
    EXPECT_EQ(graphresult(), grError);
}

TEST(BgiPages, HiddenPageShowsOnlyAfterSetvisualpage) {
    pc::reset();
    int d = VGA, m = VGALO;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
    pc::video::publish();
    pc::video::Frame f;
    std::vector<pc::video::Rect> changed;
    bool full = false;
    // Takes the blank first frame, so the next take shows what drawing on the hidden page changed.
    pc::video::take(f, changed, full);

    // From here drawing and getpixel work on page 2, while grab() and the published frame still
    // follow page 0, the one shown.
    setactivepage(2);
    setfillstyle(SOLID_FILL, YELLOW);
    bar(5, 5, 30, 30);
    EXPECT_EQ(getpixel(10, 10), unsigned(YELLOW)) << "drawn on the active page";
    EXPECT_EQ(diff(blank(), grab()), "") << "the page shown is still blank";
    pc::video::publish();
    pc::video::take(f, changed, full);
    // Pixels lie row by row, 640 to a row, so this is (10, 10), inside the bar.
    EXPECT_EQ(f.pixels[std::size_t(10) * 640 + 10], 0) << "hosts see nothing yet";

    setvisualpage(2);
    Canvas want = blank();
    want.paint([](int x, int y) { return x >= 5 && x <= 30 && y >= 5 && y <= 30; }, YELLOW);
    EXPECT_EQ(diff(want, grab()), "");
    pc::video::publish();
    pc::video::take(f, changed, full);
    EXPECT_EQ(f.pixels[std::size_t(10) * 640 + 10], YELLOW) << "hosts see the page once shown";

    // Page 0 kept its own picture.
    setactivepage(0);
    EXPECT_EQ(getpixel(10, 10), 0u);
    // Pages count from 0, so 4 is one past the last.
    setactivepage(4);
    EXPECT_EQ(graphresult(), grError) << "VGALO has four pages";
    setvisualpage(-1);
    EXPECT_EQ(graphresult(), grError);
    closegraph();

    d = VGA, m = VGAHI;
    initgraph(&d, &m, "");
    setactivepage(1);
    EXPECT_EQ(graphresult(), grError) << "VGAHI has one page";
    closegraph();
}

// Every mode reaches the window as a 4:3 picture: the 200- and 350-line
// modes' rows stretched to the same height as 480 lines fill it, the top
// half of the screen the top half of the window.
TEST(BgiModes, EveryModeFillsTheWindowAt4To3) {
    for (int mode : {VGALO, VGAMED, VGAHI}) {
        pc::reset();
        int d = VGA, m = mode;
        initgraph(&d, &m, "");
        ASSERT_EQ(graphresult(), grOk);
        const int h = getmaxy() + 1;
        setfillstyle(SOLID_FILL, WHITE);
        // The last white row is 99, 174 or 239, depending on the mode.
        bar(0, 0, 639, h / 2 - 1);
        pc::video::publish();
        pc::video::Frame f;
        std::vector<pc::video::Rect> changed;
        bool full = false;
        pc::video::take(f, changed, full);
        ASSERT_EQ(f.height, h);

        // Twice 640 x 480. A line is 4.8 window rows high with 200 lines and 2 with 480, yet the
        // middle falls on row 480 in each mode: 100 * 4.8 = 480.
        const int ow = 1280, oh = 960;
        pc::hosts::Scaler sc;
        sc.layout(f.width, f.height, ow, oh);
        // The picture fills the window with no border on any side.
        EXPECT_EQ(sc.shown(), (pc::hosts::Rect{0, 0, ow, oh})) << h << " lines";
        // Filled with a colour that is neither white nor black, so a pixel the scaler skipped
        // fails the checks below.
        std::vector<uint32_t> out(std::size_t(ow) * oh, 0x123456);
        uint32_t lut[16];
        for (int i = 0; i < 16; ++i) lut[i] = f.rgb[i];
        sc.convert(f.pixels.data(), lut, pc::video::Rect{0, 0, f.width - 1, f.height - 1},
                   reinterpret_cast<uint8_t*>(out.data()), ow * 4);
        int white = 0;
        // Walks down one column near the middle of the window; the top half alone should be white,
        // 480 rows.
        for (int y = 0; y < oh; ++y) white += out[std::size_t(y) * ow + 640] == 0xFFFFFF;
        EXPECT_EQ(white, oh / 2) << h << " lines: window rows showing the top half";
        // The count could be right with the rows in the wrong place, so the edge is checked too:
        // row 479 is the last white one and row 480 the first black one.
        EXPECT_EQ(out[std::size_t(oh / 2 - 1) * ow], 0xFFFFFFu) << h << " lines";
        EXPECT_EQ(out[std::size_t(oh / 2) * ow], 0x000000u) << h << " lines";
        closegraph();
    }
}

}  // namespace
