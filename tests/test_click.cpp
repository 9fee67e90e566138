// Click polling and the message box, driven by a scripted driver on 33h and,
// for keys, a host that types while a wait is under way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "fake_mouse.h"
#include "kewo/dialogs.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

using kewotest::MouseRead;
using Tokens = std::vector<std::string>;

// Plays scripted mouse reads to the toolkit's click code and judges it by its answer, by what it
// painted and by how often it read the mouse. The drawing log is boiled down to a short string of
// reads, cursor requests and button looks, which the case tables spell out. The tests share the
// global Mouse record: a read fills it, and the click code starts from the position and buttons it
// holds. The last test swaps in a host that types keys, since the message box also listens to the
// keyboard.
constexpr uint16_t L = 1, R = 2, UP = 0;

// The log as driver reads, cursor requests and button looks: a button face
// (a light grey bar) drawn with four edge lines is "pressed", with two
// "raised"; the look is named at its caption.
Tokens tokens(const std::vector<pc::GraphOp>& log) {
    Tokens out;
    // fill is the colour of the latest setfillstyle; lines counts edge lines since a colour 7 bar,
    // and -1 means no face is open. A bar of another colour closes the face, so lines and text
    // drawn elsewhere yield no token.
    int fill = -1, lines = -1;
    for (const pc::GraphOp& op : log) {
        if (op.name == "read" || op.name == "hide" || op.name == "show") {
            out.push_back(op.name);
        } else if (op.name == "setfillstyle") {
            fill = op.args[1];
        } else if (op.name == "bar") {
            lines = fill == 7 ? 0 : -1;
        } else if (op.name == "line" && lines >= 0) {
            ++lines;
        } else if (op.name == "outtextxy" && lines >= 0) {
            // The caption ends the face. Going back to -1 keeps later lines from being added to
            // this button's count.
            out.push_back(lines == 4 ? "pressed" : lines == 2 ? "raised" : "odd face");
            lines = -1;
        }
    }
    return out;
}

std::string show(const Tokens& t) {
    std::string s;
    for (const std::string& x : t) s += (s.empty() ? "" : " ") + x;
    return s;
}

class Click : public kewotest::ToolkitTest {
protected:
    void SetUp() override {
        kewotest::ToolkitTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // window would be built on a half-made setup.
        if (HasFatalFailure()) return;
        // Button 0 at (30,30)-(58,44); button 1 at (35,32)-(63,46) overlaps it.
        win_ = CreateWindow(10, 10, 300, 200, "W", nullptr);
        // Offsets count from the window's corner: 10 + 20 = 30 on both axes. The width is 8 per
        // character plus 12, so "Go" gives 30 + 28 = 58, and the height of 14 gives 44.
        CreateButton(win_, 20, 20, "Go");
        CreateButton(win_, 25, 22, "Go");
        ASSERT_EQ(win_->Button[0].x1, 58);
        ASSERT_EQ(win_->Button[1].y1, 46);
        // Painted before a log is started, so the window's own drawing stays out of the expected
        // strings.
        Show(win_);
    }
    void TearDown() override {
        free(win_);
        kewotest::ToolkitTest::TearDown();
    }

    // Takes the first read as WaitBtn would, then logs `call` with the rest
    // of the script still to come.
    std::string run(MouseRead first, std::vector<MouseRead> then, MouseRead rest,
                    const std::function<void()>& call) {
        // The first read is taken before the log starts, so it fills the Mouse record without
        // leaving a "read" in the result. The new script then answers the reads made by the call
        // itself, with rest covering those after the queue is empty.
        fake_->script({first}, first);
        ReadMouseDown();
        fake_->script(std::move(then), rest);
        pc::oplog_start();
        call();
        return show(tokens(pc::oplog_stop()));
    }

    HWND win_ = nullptr;
};

TEST_F(Click, ButtonClickedFollowsAPressThatStartedInside) {
    struct Case {
        const char* name;
        MouseRead first;
        std::vector<MouseRead> then;
        MouseRead rest;
        // The answer depends on the position recorded at entry, not on the button state: resting
        // inside gives 1, and dragging in from (20,20) gives 0. The borders are outside, so for
        // button 0 the hits run from 31 to 57 in x and 31 to 43 in y.
        int16_t result;
        // In the first row the record already says left down at (40,35). The call reads L at
        // (41,36), paints the pressed look, reads UP and paints the raised look. With the button
        // up or only the right one down there is no read and no pressed look.
        const char* drawn;
        int16_t end_x;   // recorded x afterwards
    } cases[] = {
        {"press and release inside", {L, 40, 35}, {{L, 41, 36}}, {UP, 41, 36}, 1,
         "read hide pressed show read hide raised show show", 41},
        {"quick click: already up at the first read", {L, 40, 35}, {}, {UP, 40, 35}, 1,
         "read hide pressed show hide raised show show", 40},
        {"press inside, drag out, release outside", {L, 40, 35}, {{L, 100, 100}, {L, 250, 150}},
         {UP, 250, 150}, 1, "read hide pressed show read read hide raised show show", 250},
        {"press outside, drag in, release inside", {L, 20, 20}, {{L, 40, 35}}, {UP, 40, 35}, 0, "", 20},
        {"resting inside, button up", {UP, 40, 35}, {}, {UP, 40, 35}, 1, "hide raised show show", 40},
        {"right button alone, inside", {R, 40, 35}, {}, {R, 40, 35}, 1, "hide raised show show", 40},
        {"on the left border", {UP, 30, 35}, {}, {UP, 30, 35}, 0, "", 30},
        {"on the right border", {UP, 58, 35}, {}, {UP, 58, 35}, 0, "", 58},
        {"on the top border", {L, 40, 30}, {}, {UP, 40, 30}, 0, "", 40},
        {"on the bottom border", {L, 40, 44}, {}, {UP, 40, 44}, 0, "", 40},
        {"just inside the top-left corner", {UP, 31, 31}, {}, {UP, 31, 31}, 1, "hide raised show show", 31},
        {"just inside the bottom-right corner", {UP, 57, 43}, {}, {UP, 57, 43}, 1, "hide raised show show", 57},
    };
    for (const Case& c : cases) {
        int16_t got = -1;
        long reads_before = 0;
        std::string drawn = run(c.first, c.then, c.rest, [&] {
            // Counted inside the call because run() has already made a read of its own by then.
            reads_before = fake_->reads();
            got = ButtonClicked(win_, 0);
        });
        EXPECT_EQ(got, c.result) << c.name;
        EXPECT_EQ(drawn, c.drawn) << c.name;
        // Button i must be back at 0 once the click is over, wherever the release happened.
        EXPECT_EQ(win_->Button[0].i, 0) << c.name;
        EXPECT_EQ(Mouse.x, c.end_x) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(fake_->reads(), reads_before) << c.name << ": the mouse was read";
        }
    }
}

TEST_F(Click, SecondButtonHoldingTheReleasePositionGetsARaisedRepaintOnly) {
    int16_t first = -1, second = -1;
    std::string drawn;
    // The press at (40,35) is followed to its release at (45,38), which stays in the Mouse record.
    // That point also lies inside button 1, (35,32)-(63,46), so the next call answers 1 without a
    // new press.
    run({L, 40, 35}, {}, {UP, 45, 38}, [&] { first = ButtonClicked(win_, 0); });
    // A fresh log, so that only the second button's painting is compared.
    pc::oplog_start();
    second = ButtonClicked(win_, 1);
    drawn = show(tokens(pc::oplog_stop()));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(drawn, "hide raised show show");
    EXPECT_EQ(Mouse.x, 45);
}

TEST_F(Click, CheckEventsPollsOnlyWhatItShould) {
    struct Case {
        const char* name;
        MouseRead first;
        int16_t sb;
        const char* drawn;
    } cases[] = {
        {"buttons not flagged, cursor on one", {L, 40, 35}, 0, ""},
        {"no button under the cursor", {L, 200, 150}, 1, ""},
        {"a press on button 0 alone is followed and lost", {L, 32, 40}, 1,
         "read hide pressed show hide raised show show"},
    };
    for (const Case& c : cases) {
        // CreateButton has already set this flag to 1, so the first case has to clear it by hand.
        win_->sb = c.sb;
        // The release comes at the spot of the press. (32,40) is inside button 0 but left of
        // button 1, which starts at x 35, so one click sequence is expected and not a second
        // repaint.
        std::string drawn = run(c.first, {}, {UP, c.first.x, c.first.y}, [&] { CheckEvents(win_); });
        EXPECT_EQ(drawn, c.drawn) << c.name;
        EXPECT_EQ(win_->b, 2) << c.name;
    }
}

TEST_F(Click, IndexOutsideTheSlotsAnswersZeroAndTouchesNothing) {
    // Right after the button array: a slot read one past its end would find
    // this record's members where a rectangle holding the cursor would be.
    win_->Check[0].x = 0, win_->Check[0].y = 0, win_->Check[0].i = 600, win_->Check[0].active = 400;
    // Index 15 is a real slot that was never filled. Its rectangle is all zero, so the cursor at
    // (40,35) cannot be inside it; the other values lie outside the 16 slots.
    for (int16_t but : {int16_t(-1), int16_t(16), int16_t(17), int16_t(1000), int16_t(-32768), int16_t(15)}) {
        int16_t got = -1;
        long reads = 0;
        std::string drawn = run({L, 40, 35}, {}, {UP, 40, 35}, [&] {
            reads = fake_->reads();
            got = ButtonClicked(win_, but);
        });
        EXPECT_EQ(got, 0) << "index " << but;
        EXPECT_EQ(drawn, "") << "index " << but;
        EXPECT_EQ(fake_->reads(), reads) << "index " << but;
    }
}

TEST_F(Click, StaleLeftButtonOfAClosedMouseDoesNotHoldTheClick) {
    // A program that writes the record itself can leave "down" with no driver
    // to ever report the release; the click must still end.
    kewotest::ChildResult r = kewotest::run_child(
        [&] {
            // The script answers left down for good, so a wait that relied on the driver would
            // never see a release.
            fake_->script({{L, 40, 35}}, {L, 40, 35});
            ReadMouseDown();
            // Cleared after the read, which leaves the record with the left button down and no
            // driver present.
            Mouse.present = 0;
            // The exit status carries the verdict to the parent: 0 needs both the answer 1 and a
            // button whose i is back at 0.
            std::exit(ButtonClicked(win_, 0) == 1 && win_->Button[0].i == 0 ? 0 : 2);
        },
        20);
    EXPECT_EQ(r.status, 0) << "signal " << r.signal << " " << r.err;
}

// A host that types: each queued key goes in once the keyboard has been
// polled three times in a row with nothing waiting, so it lands inside a
// wait rather than in the discarding that starts one.
class TypingHost final : public pc::Host {
public:
    explicit TypingHost(std::deque<uint8_t> keys) : keys_(std::move(keys)) {}
    const char* name() const override { return "typing"; }
    void open(int, int) override {}
    void close() override {}
    void poll(pc::Poll kind) override {
        if (kind != pc::Poll::keyboard) return;
        // The count runs over the host's whole life, so a loop that keeps polling ends in an abort
        // with a message instead of a hung test run.
        if (++polls_ > 1000000) {
            std::fprintf(stderr, "typing host: polled for ever, the code under test never stops\n");
            std::abort();
        }
        if (pc::keyboard::waiting()) {
            // A key not yet taken restarts the count, so the next one follows after three more
            // empty polls and keys do not pile up.
            idle_ = 0;
        } else if (++idle_ >= 3 && !keys_.empty()) {
            pc::keyboard::push_char(keys_.front());
            keys_.pop_front();
            idle_ = 0;
        }
    }
    // Reaching this means getch was called on an empty buffer, where the code under test should
    // have polled first.
    void wait_key() override {
        std::fprintf(stderr, "typing host: getch with no key waiting\n");
        std::abort();
    }
    std::size_t left() const { return keys_.size(); }

private:
    std::deque<uint8_t> keys_;
    long polls_ = 0;
    int idle_ = 0;
};

TEST(MessageBoxDialog, ClosesByItsOkButtonOrWithoutADriverByEnterOrEsc) {
    const MouseRead on_ok{UP, 210, 197}, on_ok_down{L, 210, 197};
    struct Case {
        const char* name;
        bool driver;
        std::vector<MouseRead> script;
        // Given once the script is used up. In the third case it is the cursor resting on OK with
        // the button up, which closes the box after 'x' without a pressed look.
        MouseRead rest;
        std::deque<uint8_t> keys;
        bool pressed;   // the pressed look of "OK" was painted
    } cases[] = {
        {"press outside, then a click on OK", true,
         {{UP, 0, 0}, {UP, 0, 0}, {L, 300, 210}, {L, 300, 210}, {UP, 300, 210}, on_ok, on_ok_down,
          {L, 212, 198}},
         {UP, 212, 198}, {}, true},
        {"Enter with a driver does not close it; OK does", true,
         {{UP, 0, 0}, {UP, 0, 0}, {UP, 0, 0}, {UP, 0, 0}, {UP, 0, 0}, {UP, 0, 0}, on_ok_down},
         on_ok, {13}, true},
        {"a key with the cursor resting on OK", true, {}, on_ok, {'x'}, false},
        {"no driver: Enter", false, {}, {}, {13}, false},
        {"no driver: Esc", false, {}, {}, {27}, false},
        {"no driver: another key first", false, {}, {}, {'a', 27}, false},
    };
    for (const Case& c : cases) {
        pc::reset();
        // Mouse is global, so it is cleared here to keep one case's position and buttons out of
        // the next.
        Mouse = MouseStruc{};
        std::unique_ptr<kewotest::FakeMouse> fake;
        if (c.driver) {
            fake = std::make_unique<kewotest::FakeMouse>();
            fake->script(c.script, c.rest);
        } else {
            // An empty vector 33h stands for a machine with no mouse driver, and OpenMouse must
            // then leave Mouse.present at 0.
            pc::set_vector(0x33, pc::FarAddr{});
        }
        auto typing = std::make_unique<TypingHost>(c.keys);
        // Kept because ownership moves to pc on the next line; it must not be used once the host
        // is replaced at the end of the case.
        TypingHost* host = typing.get();
        pc::set_host(std::move(typing));
        OpenGraph();
        OpenMouse();
        ShowMouse();
        ASSERT_EQ(Mouse.present, c.driver ? 1 : 0) << c.name;
        HWND parent = CreateWindow(5, 5, 200, 200, "P", nullptr);

        pc::oplog_start();
        MessageBox("A bug", "Now you can see the bug", parent);
        std::vector<pc::GraphOp> log = pc::oplog_stop();

        Tokens t = tokens(log);
        bool pressed = false;
        for (const std::string& x : t) pressed = pressed || x == "pressed";
        bool shown = false, blackened = false;
        for (const pc::GraphOp& op : log) {
            shown = shown || (op.name == "outtextxy" && op.text == "Now you can see the bug");
            blackened = blackened || (op.name == "bar" && op.args == std::vector<int>{120, 120, 350, 220});
        }
        EXPECT_TRUE(shown) << c.name;
        EXPECT_TRUE(blackened) << c.name;
        EXPECT_EQ(pressed, c.pressed) << c.name;
        // Proves the box stayed open long enough: with 'a' then Esc, closing on 'a' would leave
        // one key untyped.
        EXPECT_EQ(host->left(), 0u) << c.name << ": keys never typed";
        if (fake) {
            EXPECT_EQ(fake->queued(), 0u) << c.name << ": the box closed before the script ran out";
            EXPECT_TRUE(fake->shown()) << c.name;
        }
        // Creating a window under a parent sets the parent's flag to 0, so a box built that way
        // has to set it back.
        EXPECT_EQ(parent->active, 1) << c.name;
        // This point and (150,150) lie inside both the blackened bar and the parent, so their
        // colours show that the parent was repainted after the blackening.
        EXPECT_EQ(getpixel(200, 150), 1) << c.name << ": parent's frame, active";
        EXPECT_EQ(getpixel(150, 150), 15) << c.name << ": parent's body";
        // Row 210 is below the parent's bottom edge at 200 but inside the bar, and x 201 is the
        // first column to its right, so the repaint leaves these points black.
        for (int16_t x : {201, 300, 349})
            EXPECT_EQ(getpixel(x, 210), 0) << c.name << ": box's rectangle at x " << x;
        free(parent);
        pc::set_host(nullptr);
    }
}

}  // namespace
