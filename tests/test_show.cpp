// Showing and hiding along the parent chain: what is drawn in which order,
// which windows end up active, what stays black, and where the cursor is
// hidden and shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_mouse.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

using Summary = std::vector<std::string>;

// The log reduced to what tells windows apart: a white body bar becomes
// "W<x>,<y>/<frame colour>", a black bar "black <rect>", text its string,
// and the cursor requests "hide" and "show".
Summary summary(const std::vector<pc::GraphOp>& log) {
    Summary out;
    // No bar matches until the first setfillstyle has been seen. Its second argument is the
    // colour, and bars filled in anything but 15 or 0 leave no entry in the summary.
    int fill = -1;
    for (std::size_t k = 0; k < log.size(); ++k) {
        const pc::GraphOp& op = log[k];
        if (op.name == "setfillstyle") {
            fill = op.args[1];
        } else if (op.name == "bar" && fill == 15) {
            std::string frame = "?";
            // The frame is drawn after the body, so its colour comes from the next setcolor
            // further on. The search looks ahead without moving k, and "?" stays if no setcolor
            // follows.
            for (std::size_t j = k + 1; j < log.size(); ++j)
                if (log[j].name == "setcolor") {
                    frame = std::to_string(log[j].args[0]);
                    break;
                }
            out.push_back("W" + std::to_string(op.args[0]) + "," + std::to_string(op.args[1]) + "/" + frame);
        } else if (op.name == "bar" && fill == 0) {
            out.push_back("black " + std::to_string(op.args[0]) + "," + std::to_string(op.args[1]) + "," +
                          std::to_string(op.args[2]) + "," + std::to_string(op.args[3]));
        } else if (op.name == "outtextxy") {
            out.push_back(op.text);
        } else if (op.name == "hide" || op.name == "show") {
            out.push_back(op.name);
        }
    }
    return out;
}

Summary only_cursor(const Summary& s) {
    Summary out;
    for (const std::string& t : s)
        if (t == "hide" || t == "show") out.push_back(t);
    return out;
}

class ShowHide : public kewotest::ToolkitTest {
protected:
    // Releases the windows passed to keep() before the base fixture is torn down. free() does not
    // follow the parent pointers, so parents can go before their children.
    void TearDown() override {
        for (HWND w : windows_) free(w);
        kewotest::ToolkitTest::TearDown();
    }

    // The demo's two windows: Test, and Testwindow over it with its controls.
    void demo() {
        // Both windows are titled "Test", so the expectations tell them apart by position:
        // "W105,105" is test_ and "W5,5" is win_.
        test_ = keep(CreateWindow(105, 105, 300, 300, "Test", nullptr));
        win_ = keep(CreateWindow(5, 5, 200, 200, "Test", test_));
        CreateText(win_, 6, 60, "Hallo");
        CreateText(win_, 6, 70, "Hi");
        CreateButton(win_, 6, 170, "Exit Demo");
        CreateButton(win_, 100, 170, "Bug?");
        CreateCheck(win_, 6, 100, "Run");
    }
    // The message box's window over Testwindow, built as the box builds it.
    void box() {
        // Call demo() first: win_ is null until then and the box would get no parent. The chain is
        // then box_, win_, test_.
        box_ = keep(CreateWindow(120, 120, 350, 220, "A bug", win_));
        CreateText(box_, 20, 30, "Now you can see the bug");
        CreateButton(box_, 80, 70, "OK");
    }
    HWND keep(HWND w) {
        windows_.push_back(w);
        return w;
    }
    // Logs only what happens inside the call, so windows made and cursor states set beforehand do
    // not show up in the result.
    Summary logged(const std::function<void()>& call) {
        pc::oplog_start();
        call();
        return summary(pc::oplog_stop());
    }

    std::vector<HWND> windows_;
    HWND test_ = nullptr, win_ = nullptr, box_ = nullptr;
};

// Testwindow's controls as Show draws them, the cursor shown for labels and
// check boxes and hidden around each button.
const Summary demo_controls = {"Hallo", "Hi", "hide", "Exit Demo", "show", "hide", "Bug?", "show", "[ ]", "Run"};

Summary cat(std::initializer_list<Summary> parts) {
    Summary out;
    for (const Summary& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(ShowHide, ShowDrawsTheOuterWindowFirstThenTheWindowWithItsControls) {
    demo();
    // Index 1 is "Bug?", the second button demo() creates. Show is expected neither to draw this
    // value nor to change it, as the pixels and the check on i below confirm.
    win_->Button[1].i = 1;   // drawn raised all the same
    HWND got = nullptr;
    pc::oplog_start();
    got = Show(win_);
    std::vector<pc::GraphOp> log = pc::oplog_stop();
    Summary s = summary(log);
    EXPECT_EQ(got, win_);
    // Starts at 1 because each label is compared with the entry before it. The raw log is needed
    // here, since the summary drops setcolor.
    for (std::size_t k = 1; k < log.size(); ++k)
        if (log[k].text == "Hallo" || log[k].text == "Hi") {
            EXPECT_EQ(log[k - 1], (pc::GraphOp{"setcolor", {0}, ""})) << "before label " << log[k].text;
        }
    // The button sits at (100, 170) inside a window at (5, 5), so its corner is (105, 175) on the
    // screen, and this pixel is two further in each way.
    EXPECT_EQ(getpixel(107, 177), 15) << "Bug? raised: top-left of its face";
    EXPECT_EQ(getpixel(147, 187), 7) << "Bug? raised: bottom-right of its face";
    EXPECT_EQ(win_->Button[1].i, 1);
    // Frame colour 7 goes with active 0 and colour 1 with active 1. A window's first "show"
    // follows its title and its last follows its controls, so test_, which has none, gives two in
    // a row.
    EXPECT_EQ(s, cat({{"hide", "W105,105/7", "Test", "show", "show", "hide", "W5,5/1", "Test", "show"},
                      demo_controls,
                      {"show"}}));
    EXPECT_EQ(test_->active, 0);
    EXPECT_EQ(win_->active, 1);
}

TEST_F(ShowHide, MessageBoxChainDrawsAndActivatesStepByStep) {
    demo();
    box();
    // The leading "hide" is left out because its place varies: directly before the window in Show,
    // but before the black bar in Hide, where the cursor is then already hidden when test_ is
    // drawn.
    const Summary test_inactive = {"W105,105/7", "Test", "show", "show"};
    const Summary box_drawn = {"hide", "W120,120/1", "A bug", "show", "Now you can see the bug",
                               "hide", "OK", "show", "show"};
    struct Step {
        const char* name;
        std::function<void()> call;
        Summary drawn;
        // Hiding the box makes win_ active again, yet the box keeps its own 1, so after that step
        // two windows of the chain have active set.
        int16_t test, win, box;   // active values afterwards
    } steps[] = {
        {"Show(box)", [&] { Show(box_); },
         cat({{"hide"}, test_inactive, {"hide", "W5,5/7", "Test", "show"}, demo_controls, {"show"}, box_drawn}),
         0, 0, 1},
        {"Hide(box)", [&] { Hide(box_); },
         cat({{"hide", "black 120,120,350,220"}, test_inactive, {"hide", "W5,5/1", "Test", "show"},
              demo_controls, {"show", "show"}}),
         0, 1, 1},
        {"Show(box) again", [&] { Show(box_); },
         cat({{"hide"}, test_inactive, {"hide", "W5,5/7", "Test", "show"}, demo_controls, {"show"}, box_drawn}),
         0, 0, 1},
        {"Show(box) twice", [&] { Show(box_); },
         cat({{"hide"}, test_inactive, {"hide", "W5,5/7", "Test", "show"}, demo_controls, {"show"}, box_drawn}),
         0, 0, 1},
    };
    // The steps share the same windows and must run in this order, as each starts from the active
    // values the one before left behind.
    for (const Step& st : steps) {
        EXPECT_EQ(logged(st.call), st.drawn) << st.name;
        EXPECT_EQ(test_->active, st.test) << st.name;
        EXPECT_EQ(win_->active, st.win) << st.name;
        EXPECT_EQ(box_->active, st.box) << st.name;
    }
}

TEST_F(ShowHide, HideFillsTheBlackBeforeHidingTheCursor) {
    demo();
    box();
    Show(box_);
    pc::oplog_start();
    Hide(box_);
    std::vector<pc::GraphOp> log = pc::oplog_stop();
    ASSERT_GE(log.size(), 3u);
    // The fill style is set before the cursor request. The summary cannot show this order because
    // it drops setfillstyle, so the raw entries are compared.
    EXPECT_EQ(log[0], (pc::GraphOp{"setfillstyle", {1, 0}, ""}));
    EXPECT_EQ(log[1].name, "hide");
    EXPECT_EQ(log[2], (pc::GraphOp{"bar", {120, 120, 350, 220}, ""}));
}

TEST_F(ShowHide, HiddenBoxLeavesBlackOutsideTheChain) {
    demo();
    Show(win_);
    box();
    Show(box_);
    EXPECT_EQ(getpixel(349, 170), 1) << "the box is on the screen";
    Hide(box_);
    // The box covers x 120 to 350, but Test ends at 300. Hide blackens the whole box and then
    // redraws only the chain, so x 301 to 350 stays black while (250, 210) is white again from
    // Test's body.
    struct Point {
        int16_t x, y;
        uint16_t colour;
        const char* where;
    } points[] = {
        {301, 120, 0, "box's top-left beyond Test"},
        {349, 219, 0, "box's inner bottom-right corner"},
        {330, 170, 0, "box's middle beyond Test"},
        {350, 220, 0, "box's corner"},
        {250, 210, 15, "Test's body"},
        {298, 150, 7, "Test's inactive frame"},
        {150, 150, 15, "Testwindow's body"},
        {200, 150, 1, "Testwindow's frame, active again"},
        {351, 150, 0, "beside the box, never drawn"},
    };
    for (const Point& p : points) EXPECT_EQ(getpixel(p.x, p.y), p.colour) << p.where;
}

TEST_F(ShowHide, TopLevelWindowIsDrawnAloneAndHideRedrawsNothing) {
    HWND w = keep(CreateWindow(400, 50, 600, 150, "Alone", nullptr));
    // Radio buttons and entry fields in the record are not drawn.
    w->Radio[0].x = 410, w->Radio[0].y = 80, w->Radio[0].txt[0] = 'R';
    w->r = 1, w->sr = 1;
    w->e = 1, w->se = 1;
    EXPECT_EQ(logged([&] { Show(w); }), (Summary{"hide", "W400,50/1", "Alone", "show", "show"}));
    EXPECT_EQ(w->active, 1);
    // With no parent there is nothing to redraw, so the black bar is the only drawing. The
    // window's active value stays 1 even though it is off the screen.
    EXPECT_EQ(logged([&] { Hide(w); }), (Summary{"hide", "black 400,50,600,150", "show"}));
    EXPECT_EQ(w->active, 1);
    // Both edges and the middle are checked, because the bar includes its corner coordinates 400
    // and 600.
    for (int16_t x : {400, 500, 600}) EXPECT_EQ(getpixel(x, 100), 0) << "x " << x;
}

TEST_F(ShowHide, CursorIsVisibleAfterEachCallWhateverItWasBefore) {
    demo();
    struct Case {
        const char* name;
        std::function<void()> call;
        // Cursor requests expected when the cursor starts out visible. Each list must begin with
        // "hide", since the hidden case is derived by erasing that first entry.
        Summary from_visible;
    } cases[] = {
        {"Show", [&] { Show(win_); },
         {"hide", "show", "show", "hide", "show", "hide", "show", "hide", "show", "show"}},
        {"Hide", [&] { Hide(win_); }, {"hide", "show", "show", "show"}},
        {"ButtonClicked, cursor resting on the button",
         [&] { EXPECT_EQ(ButtonClicked(win_, 0), 1); }, {"hide", "show", "show"}},
    };
    for (const Case& c : cases) {
        for (bool visible : {true, false}) {
            fake_->script({{0, 50, 180}}, {0, 50, 180});   // inside "Exit Demo", button up
            ReadMouseDown();
            // Sets the starting state before logging begins, so this request is not counted in the
            // comparison.
            if (visible) ShowMouse(); else HideMouse();
            Summary want = c.from_visible;
            if (!visible) want.erase(want.begin());   // no hide request for a hidden cursor
            std::string what = std::string(c.name) + (visible ? ", cursor shown" : ", cursor hidden");
            EXPECT_EQ(only_cursor(logged(c.call)), want) << what;
            // The toolkit's own flag and the fake driver's state are checked separately, so the
            // two cannot drift apart unnoticed.
            EXPECT_EQ(Mouse.visible, 1) << what;
            EXPECT_TRUE(fake_->shown()) << what;
        }
    }
}

TEST_F(ShowHide, ChainThatLoopsBackIsDrawnABoundedNumberOfTimes) {
    HWND a = keep(CreateWindow(10, 10, 100, 100, "A", nullptr));
    HWND b = keep(CreateWindow(20, 20, 110, 110, "B", a));
    // The loop can only be closed afterwards, since b needs a to exist first. From here on,
    // following parent never reaches null, and Show and Hide must stop by themselves.
    a->parent = b;
    Summary shown = logged([&] { EXPECT_EQ(Show(b), b); });
    Summary hidden = logged([&] { Hide(b); });
    for (const Summary* s : {&shown, &hidden}) {
        ASSERT_GE(s->size(), 2u);
        EXPECT_EQ(s->back(), "show") << "the cursor is shown at the end";
    }
    // A window without controls ends in four entries, its body, title, "show" and "show", so the
    // fourth from the end is the body of the last window drawn.
    EXPECT_EQ(shown[shown.size() - 4], "W20,20/7") << "b, its own ancestor now, drawn last and inactive";
    EXPECT_EQ(Mouse.visible, 1);
}

TEST_F(ShowHide, NullWindowDrawsNothing) {
    // An empty summary also means no cursor requests: a null window does not even hide and show
    // the cursor.
    EXPECT_EQ(logged([] { EXPECT_EQ(Show(nullptr), nullptr); }), Summary{});
    EXPECT_EQ(logged([] { Hide(nullptr); }), Summary{});
}

}  // namespace
