// Scripted input: the parser's answers, and scripts driving small polling
// programs (tests/programs: probe, and one program for each shape of
// waiting loop) in child processes, judged by what they report seeing,
// their exit status and their messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "png_rgb.h"
#include "host/script.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

using kewotest::ChildResult;
using pc::hosts::script::Step;

const std::string probe = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/probe";

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/kewo-script-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf " + path).c_str()); }
};

// Runs the probe under the headless host with `script`; `mode` picks how it waits.
ChildResult run(const TempDir& dir, const std::string& script, const std::string& mode = "events",
                std::vector<std::string> env = {}) {
    std::string file = dir.path + "/run.script";
    std::ofstream(file) << script;
    env.push_back("KEWO_VIDEO=headless");
    env.push_back("KEWO_SCRIPT=" + file);
    env.push_back("PROBE=" + mode);
    return kewotest::run_program(probe, env);
}

// ------------------------------------------------------------------ parsing

TEST(ScriptParse, StepsOfEachKind) {
    std::vector<Step> steps;
    std::string text =
        "# a comment\n"
        "\n"
        "  move 10 -3\r\n"
        "down right\n"
        "UP Middle\n"
        "click 5 6\n"
        "click 7 8 right\n"
        "key F11\n"
        "type \"a\\\"\xC3\xA9\"\n"
        "wait 250\n"
        "snap out dir/x.PNG\n"
        "expect 639 479 15\n"
        "close\n";
    ASSERT_EQ(pc::hosts::script::parse(text, "s", steps), "");
    using K = Step::Kind;
    struct Want {
        K kind;
        int line, x, y, button;
    };
    const Want want[] = {
        {K::move, 3, 10, -3, 0}, {K::down, 4, 0, 0, 1},   {K::up, 5, 0, 0, 2},
        {K::press, 6, 5, 6, 0},  {K::up, 6, 5, 6, 0},     {K::press, 7, 7, 8, 1},
        {K::up, 7, 7, 8, 1},     {K::key, 8, 0, 0, 0},    {K::key, 9, 0, 0, 0},
        {K::key, 9, 0, 0, 0},    {K::key, 9, 0, 0, 0},    {K::wait, 10, 0, 0, 0},
        {K::snap, 11, 0, 0, 0},  {K::expect, 12, 639, 479, 0}, {K::close, 13, 0, 0, 0},
    };
    ASSERT_EQ(steps.size(), std::size(want));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(int(s.kind), int(want[i].kind)) << "step " << i;
        EXPECT_EQ(s.line, want[i].line) << "step " << i;
        if (s.kind == K::move || s.kind == K::press || s.kind == K::up || s.kind == K::expect) {
            EXPECT_EQ(s.x, want[i].x) << "step " << i;
            EXPECT_EQ(s.y, want[i].y) << "step " << i;
        }
        if (s.kind == K::down || s.kind == K::up || s.kind == K::press) {
            EXPECT_EQ(s.button, want[i].button) << "step " << i;
        }
    }
    EXPECT_TRUE(steps[7].key.extended);
    EXPECT_EQ(steps[7].key.code, 0x85);
    // The typed text: a, an escaped quote, e acute as code page 437 has it.
    EXPECT_EQ(steps[8].key.code, 'a');
    EXPECT_EQ(steps[9].key.code, '"');
    EXPECT_EQ(steps[10].key.code, 0x82);
    EXPECT_FALSE(steps[10].key.extended);
    EXPECT_EQ(steps[11].ms, 250);
    EXPECT_EQ(steps[12].file, "out dir/x.PNG");
    EXPECT_EQ(steps[13].colour, 15);
}

TEST(ScriptParse, MalformedLinesNameTheLineAndWhatWasExpected) {
    struct Case {
        const char* line;
        const char* message;  // part of what follows "s:2: "
    };
    const Case cases[] = {
        {"jump 1 2", "unknown step 'jump'"},
        {"move 1", "expected 'move X Y'"},
        {"move 1 2 3", "expected 'move X Y'"},
        {"move x 2", "expected 'move X Y'"},
        {"move 40000 2", "expected 'move X Y'"},
        {"down", "expected 'down left'"},
        {"up sideways", "expected 'up left'"},
        {"click 1 2 both", "expected 'click X Y'"},
        {"click 1", "expected 'click X Y'"},
        {"key", "expected 'key NAME'"},
        {"key Hyper", "unknown key 'Hyper'"},
        {"key Hyper+1", "unknown key 'Hyper+1'"},
        {"hold Alt+X", "expected 'hold NAME' with a key alone"},
        {"key a b", "expected 'key NAME'"},
        {"hold", "expected 'hold NAME'"},
        {"release Hyper", "unknown key 'Hyper'"},
        {"type abc", "expected 'type \"TEXT\"'"},
        {"type \"abc", "the closing quote is missing"},
        {"type \"abc\" d", "nothing may follow"},
        {"type \"\xE2\x82\xAC\"", "U+20AC has no code-page-437 code"},
        {"type \"\xC3\"", "not valid UTF-8"},
        {"wait", "expected 'wait MS'"},
        {"wait -1", "expected 'wait MS'"},
        {"wait 5s", "expected 'wait MS'"},
        {"snap", "expected 'snap FILE.png'"},
        {"snap picture.bmp", "expected 'snap FILE.png'"},
        {"expect 1 2", "expected 'expect X Y COLOUR'"},
        {"expect 1 2 256", "expected 'expect X Y COLOUR'"},
        {"expect -1 2 3", "expected 'expect X Y COLOUR'"},
        {"close now", "expected 'close' alone"},
    };
    for (const Case& c : cases) {
        std::vector<Step> steps;
        std::string err = pc::hosts::script::parse(std::string("move 0 0\n") + c.line + "\n", "s", steps);
        EXPECT_EQ(err.rfind("s:2: ", 0), 0u) << c.line << " -> " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.line << " -> " << err;
    }
}

// ------------------------------------------------------------------ effects

TEST(Script, EachStepReachesTheProgram) {
    TempDir dir;
    ChildResult r = run(dir,
                        "move 100 50\n"
                        "down right\n"
                        "up right\n"
                        "down middle\n"
                        "move 700 -5\n"  // the driver clamps to the screen
                        "up middle\n"
                        "click 20 21\n"
                        "wait 10\n"
                        "click 30 31 right\n"
                        "key Esc\n"
                        "key Left\n"
                        "key Ctrl+C\n"
                        "type \"a \xC3\xA9\"\n"
                        "key q\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "at 320 240 0\n"
              "at 100 50 0\n"
              "at 100 50 2\n"
              "press 1 100 50\n"
              "at 100 50 0\n"
              "release 1 100 50\n"
              "at 100 50 4\n"
              "press 2 100 50\n"
              "at 639 0 4\n"
              "at 639 0 0\n"
              "release 2 639 0\n"
              "at 20 21 1\n"
              "press 0 20 21\n"
              "at 20 21 0\n"
              "release 0 20 21\n"
              "at 30 31 2\n"
              "press 1 30 31\n"
              "at 30 31 0\n"
              "release 1 30 31\n"
              "key 27\n"
              "key 0 75\n"
              "key 3\n"
              "key 97\n"
              "key 32\n"
              "key 130\n"
              "key 113\n");
}

TEST(Script, CloseEndsTheProgramWithStatusZero) {
    TempDir dir;
    for (const char* mode : {"events", "getch", "waitbtn"}) {
        ChildResult r = run(dir, "key a\nclose\nkey b\n", mode);
        EXPECT_EQ(r.status, 0) << mode << ": " << r.err;
        EXPECT_NE(r.out.find("key 97\n"), std::string::npos) << mode << ": " << r.out;
        EXPECT_EQ(r.out.find("key 98"), std::string::npos) << mode << ": " << r.out;
    }
}

// A program that blocks in getch still gets every step, mouse ones included.
TEST(Script, StepsReachAProgramBlockedInGetch) {
    TempDir dir;
    ChildResult r = run(dir, "key x\nmove 7 8\ndown left\nkey Enter\nkey q\n", "getch");
    EXPECT_EQ(r.status, 0) << r.err;
    // The driver starts in text mode, centred on its 640x200 screen.
    EXPECT_EQ(r.out, "key 120\nat 320 100 0\nkey 13\nat 7 8 1\nkey 113\n");
}

// ------------------------------------------------------------------ ordering

// Each step waits until the program took the one before and waits again, so
// a slow program sees exactly what a fast one sees; and keys typed after a
// click are not eaten by WaitBtn emptying the keyboard before it waits.
TEST(ScriptOrdering, SlowAndFastProgramsSeeTheSameInput) {
    const std::string script =
        "click 40 41\n"
        "type \"ab\"\n"
        "click 50 51\n"
        "key F1\n"
        "move 5 6\n"
        "down left\n"
        "key c\n"
        "up left\n"
        "key q\n";
    struct Case {
        const char* mode;
        const char* out;
    };
    const Case cases[] = {
        {"waitbtn",
         // c comes while the button is held and WaitBtn then empties the keyboard.
         "hit 40 41\nup 40 41\nkey 97\nkey 98\nhit 50 51\nup 50 51\nkey 0\nhit 5 6\nup 5 6\n"
         "key 113\n"},
        {"events",
         "at 320 240 0\nat 40 41 1\npress 0 40 41\nat 40 41 0\nrelease 0 40 41\nkey 97\nkey 98\n"
         "at 50 51 1\npress 0 50 51\nat 50 51 0\nrelease 0 50 51\nkey 0 59\nat 5 6 0\nat 5 6 1\n"
         "press 0 5 6\nkey 99\nat 5 6 0\nrelease 0 5 6\nkey 113\n"},
    };
    TempDir dir;
    for (const Case& c : cases)
        for (const char* delay : {"0", "15"}) {
            ChildResult r = run(dir, script, c.mode, {std::string("PROBE_DELAY_MS=") + delay});
            EXPECT_EQ(r.status, 0) << c.mode << " delay " << delay << ": " << r.err;
            EXPECT_EQ(r.out, c.out) << c.mode << " delay " << delay;
        }
}

// ------------------------------------------------------------------ shapes

// Each program shape that waits for input, under the same scripts, fast and
// slowed: every step must reach it, in order, none lost and none merged.
// The shapes (tests/programs/shape_*) report in their own words what each
// wait gave them; a shape that does not read the mouse while it waits sees
// the mouse steps in the driver's state and counts at its next key.
struct ShapeScript {
    const char* name;
    const char* steps;
};
// Every script ends alike: q ends the programs that read keys; the mouse-only
// loop reads the keys when the middle button goes down; the demo ends at close.
const ShapeScript shape_scripts[] = {
    {"left", "move 500 50\ndown left\nup left\nkey F1\nkey q\ndown middle\nclose\n"},
    {"right", "move 500 50\ndown right\nup right\nkey F1\nkey q\ndown middle\nclose\n"},
    {"mixed",
     "click 440 41\ntype \"ab\"\nmove 460 70\nclick 450 51 right\nkey Enter\ndown left\nkey c\n"
     "up left\nkey F10\nmove 405 6\nkey q\ndown middle\nclose\n"},
};

struct Shape {
    const char* name;
    const char* out[std::size(shape_scripts)];  // for each script, in order
};

// WaitBtn's answers: a left press, a right press, keys (an extended key's
// scan code stays behind for the next WaitBtn to throw away).
#define WAITBTN_OUT(scan59, scan68)                                                            \
    {"wait 0 at 500 50 down 1 0 hit 1 0\n"                                                     \
     "wait 0 at 500 50 down 0 0 hit 0 0" scan59 "\n"                                           \
     "wait 113 at 500 50 down 0 0 hit 0 0\n",                                                  \
     "wait 0 at 500 50 down 0 2 hit 0 1\n"                                                     \
     "wait 0 at 500 50 down 0 0 hit 0 0" scan59 "\n"                                           \
     "wait 113 at 500 50 down 0 0 hit 0 0\n",                                                  \
     "wait 0 at 440 41 down 1 0 hit 1 0\n"                                                     \
     "wait 97 at 440 41 down 0 0 hit 0 0\n"                                                    \
     "wait 98 at 440 41 down 0 0 hit 0 0\n"                                                    \
     "wait 0 at 450 51 down 0 2 hit 0 1\n"                                                     \
     "wait 13 at 450 51 down 0 0 hit 0 0\n"                                                    \
     "wait 0 at 450 51 down 1 0 hit 1 0\n"                                                     \
     "wait 99 at 450 51 down 1 0 hit 0 0\n"                                                    \
     "wait 0 at 450 51 down 0 0 hit 0 0" scan68 "\n"                                           \
     "wait 113 at 405 6 down 0 0 hit 0 0\n"}

// A keyboard-only program: each key with the mouse as the driver has it then.
#define KEYS_OUT                                                                               \
    {"key 0 59 at 500 50 0 presses 1 0 releases 1 0\n"                                         \
     "key 113 at 500 50 0 presses 0 0 releases 0 0\n",                                         \
     "key 0 59 at 500 50 0 presses 0 1 releases 0 1\n"                                         \
     "key 113 at 500 50 0 presses 0 0 releases 0 0\n",                                         \
     "key 97 at 440 41 0 presses 1 0 releases 1 0\n"                                           \
     "key 98 at 440 41 0 presses 0 0 releases 0 0\n"                                           \
     "key 13 at 450 51 0 presses 0 1 releases 0 1\n"                                           \
     "key 99 at 450 51 1 presses 1 0 releases 0 0\n"                                           \
     "key 0 68 at 450 51 0 presses 0 0 releases 1 0\n"                                         \
     "key 113 at 405 6 0 presses 0 0 releases 0 0\n"}

const Shape shapes[] = {
    {"waitbtn", WAITBTN_OUT("", "")},
    {"waitbtn_scan", WAITBTN_OUT(" scan 59", " scan 68")},
    // Its own keyboard look and mouse read after a wait come just before
    // WaitBtn empties the keyboard: a key given there would be lost.
    {"waitbtn_up",
     {"wait 0 at 500 50 down 1 0 hit 1 0 up 0 0\n"
      "wait 0 at 500 50 down 0 0 hit 0 0 scan 59 up 1 0\n"
      "wait 113 at 500 50 down 0 0 hit 0 0 up 0 0\n",
      "wait 0 at 500 50 down 0 2 hit 0 1 up 0 0\n"
      "wait 0 at 500 50 down 0 0 hit 0 0 scan 59 up 0 1\n"
      "wait 113 at 500 50 down 0 0 hit 0 0 up 0 0\n",
      "wait 0 at 440 41 down 1 0 hit 1 0 up 0 0\n"
      "wait 97 at 440 41 down 0 0 hit 0 0 up 1 0\n"
      "wait 98 at 440 41 down 0 0 hit 0 0 up 0 0\n"
      "wait 0 at 450 51 down 0 2 hit 0 1 up 0 0\n"
      "wait 13 at 450 51 down 0 0 hit 0 0 up 0 1\n"
      "wait 0 at 450 51 down 1 0 hit 1 0 up 0 0\n"
      "wait 99 at 450 51 down 1 0 hit 0 0 up 0 0\n"
      "wait 0 at 450 51 down 0 0 hit 0 0 scan 68 up 1 0\n"
      "wait 113 at 405 6 down 0 0 hit 0 0 up 0 0\n"}},
    {"kbhit", KEYS_OUT},
    {"getch", KEYS_OUT},
    {"mouse",
     {"at 500 50 0\nat 500 50 1\nat 500 50 0\nkey 0 59\nkey 113\n",
      "at 500 50 0\nat 500 50 2\nat 500 50 0\nkey 0 59\nkey 113\n",
      "at 440 41 1\nat 440 41 0\nkey 97\nkey 98\nat 460 70 0\nat 450 51 2\nat 450 51 0\n"
      "key 13\nat 450 51 1\nkey 99\nat 450 51 0\nkey 0 68\nat 405 6 0\nkey 113\n"}},
    {"work",
     {"at 320 240 down 0 0\nat 500 50 down 0 0\nat 500 50 down 1 0\nat 500 50 down 0 0\n"
      "up 1 0\nkey 0 59\nkey 113\n",
      "at 320 240 down 0 0\nat 500 50 down 0 0\nat 500 50 down 0 2\nat 500 50 down 0 0\n"
      "up 0 1\nkey 0 59\nkey 113\n",
      "at 320 240 down 0 0\nat 440 41 down 1 0\nat 440 41 down 0 0\nup 1 0\nkey 97\nkey 98\n"
      "at 460 70 down 0 0\nat 450 51 down 0 2\nat 450 51 down 0 0\nup 0 1\nkey 13\n"
      "at 450 51 down 1 0\nkey 99\nat 450 51 down 0 0\nup 1 0\nkey 0 68\nat 405 6 down 0 0\n"
      "key 113\n"}},
    // The demo's loop is WaitBtn's; these points are off its windows.
    {"demo", WAITBTN_OUT("", "")},
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class ScriptShapes : public testing::TestWithParam<Shape> {};

TEST_P(ScriptShapes, EveryStepReachesTheWaitInOrder) {
    const Shape& shape = GetParam();
    const std::string program =
        std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/shape_" + shape.name;
    TempDir dir;
    for (std::size_t i = 0; i < std::size(shape_scripts); ++i)
        for (const char* ms : {"0", "5"}) {
            std::string file = dir.path + "/" + shape_scripts[i].name + ".script";
            std::ofstream(file) << shape_scripts[i].steps;
            ChildResult r = kewotest::run_program(
                program, {"KEWO_VIDEO=headless", "KEWO_SCRIPT=" + file,
                          std::string("SHAPE_WORK_MS=") + ms});
            std::string what = std::string(shape_scripts[i].name) + ", " + ms + " ms a pass";
            EXPECT_EQ(r.status, 0) << what << ": " << r.err;
            EXPECT_EQ(r.out, shape.out[i]) << what;
        }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScriptShapes, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<Shape>& p) { return std::string(p.param.name); });

// ------------------------------------------------------------------ checks


// The cursor's arrow has its black tip at the hot spot: a snapshot shows
// it, an expect sees the framebuffer under it.
TEST(Script, SnapKeepsTheCursorAndExpectLooksUnderIt) {
    TempDir dir;
    std::string png = dir.path + "/shot.png";
    ChildResult r = run(dir,
                        "move 12 12\n"
                        "snap " + png + "\n"
                        "expect 12 12 4\n"
                        "expect 45 15 2\n"
                        "expect 100 100 0\n"
                        "key q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint32_t> px = kewotest::read_png_rgb(png, w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(px[12 * 640 + 12], pc::palette[BLACK]);    // the cursor's tip
    EXPECT_EQ(px[14 * 640 + 13], pc::palette[WHITE]);    // its white body
    EXPECT_EQ(px[25 * 640 + 25], pc::palette[RED]);      // the square beside it
    EXPECT_EQ(px[15 * 640 + 45], pc::palette[GREEN]);
    EXPECT_EQ(px[100 * 640 + 100], pc::palette[BLACK]);
}

TEST(Script, ExpectOnAnEgaScreen) {
    TempDir dir;
    ChildResult r = run(dir, "expect 620 320 14\nexpect 639 349 14\nexpect 620 299 0\nkey q\n",
                        "events", {"KEWO_ADAPTER=ega"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Script, FailingExpectNamesTheLineAndBothColours) {
    struct Case {
        const char* step;
        const char* message;
    };
    const Case cases[] = {
        {"expect 15 15 2", ":3: expect 15 15: found colour 4, expected colour 2"},
        {"expect 700 15 2", ":3: expect 700 15: outside the 640x480 screen"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ChildResult r = run(dir, std::string("expect 15 15 4\n# next\n") + c.step + "\nkey q\n");
        EXPECT_EQ(r.status, pc::exit_expect_failed) << c.step << ": " << r.err;
        EXPECT_NE(r.err.find(dir.path + "/run.script" + c.message), std::string::npos)
            << c.step << ": " << r.err;
    }
}

// ------------------------------------------------------------------ bad scripts

TEST(Script, MalformedScriptStopsTheProgramBeforeItStarts) {
    TempDir dir;
    ChildResult r = run(dir, "move 1 2\n\nclick here\nkey q\n");
    EXPECT_EQ(r.status, pc::exit_bad_setting);
    EXPECT_EQ(r.err.rfind(dir.path + "/run.script:3: expected 'click X Y'", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.out, "") << "the program ran";
}

TEST(Script, UnreadableScriptStopsTheProgramBeforeItStarts) {
    TempDir dir;
    for (const std::string& path : {dir.path + "/missing.script", dir.path}) {
        ChildResult r = kewotest::run_program(
            probe, {"KEWO_VIDEO=headless", "KEWO_SCRIPT=" + path});
        EXPECT_EQ(r.status, pc::exit_bad_setting) << path;
        EXPECT_EQ(r.err.rfind(path + ": cannot read the script: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "") << path;
    }
}

TEST(Script, UnwritableSnapshotEndsTheRun) {
    TempDir dir;
    ChildResult r = run(dir, "snap " + dir.path + "/no/such/dir/x.png\nkey q\n");
    EXPECT_EQ(r.status, pc::exit_bad_setting);
    EXPECT_NE(r.err.find("run.script:1: cannot write the snapshot"), std::string::npos) << r.err;
}

// The script runs out while the program still waits: busy in a loop, in
// WaitBtn, or blocked in getch, the run ends instead of hanging.
TEST(Script, ScriptThatEndsTooEarlyEndsTheRun) {
    TempDir dir;
    for (const char* mode : {"events", "waitbtn", "getch"}) {
        ChildResult r = run(dir, "key a\nclick 3 4\n", mode);
        EXPECT_EQ(r.status, pc::exit_script_ended) << mode << ": " << r.err;
        EXPECT_NE(r.err.find("run.script: the script ended but the program still runs"),
                  std::string::npos)
            << mode << ": " << r.err;
        EXPECT_NE(r.out.find("key 97"), std::string::npos) << mode << ": " << r.out;
    }
    ChildResult empty = run(dir, "# nothing\n");
    EXPECT_EQ(empty.status, pc::exit_script_ended) << empty.err;
}

// Every blank that separates words also separates a step from the text after
// it: a line that starts or ends with a form feed or vertical tab still
// gives the file name or the typed keys, not the step's own letters.
TEST(ScriptParse, AnyBlankBeforeOrAfterTheStepWord) {
    struct Case {
        const char* line;
        const char* file;   // snap: the file; type: the typed text
    };
    const Case cases[] = {
        {"\fsnap a.png", "a.png"},
        {"\v snap\va.png\f", "a.png"},
        {"\vtype \"ab\"", "ab"},
        {"\f\ttype\v\"ab\"\v", "ab"},
    };
    for (const Case& c : cases) {
        std::vector<Step> steps;
        std::string err = pc::hosts::script::parse(std::string(c.line) + "\n", "s", steps);
        ASSERT_EQ(err, "") << testing::PrintToString(std::string(c.line));
        std::string got;
        for (const Step& st : steps) got += st.kind == Step::Kind::snap ? st.file : std::string(1, char(st.key.code));
        EXPECT_EQ(got, c.file) << testing::PrintToString(std::string(c.line));
    }
}

}  // namespace
