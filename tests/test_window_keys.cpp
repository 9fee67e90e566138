// Keys with modifiers as the PC had them: the word int 16h gives, the shift
// flags, and the make and break codes a program's own 09h handler reads from
// port 60h, from a script's steps and from the window's keys (xdotool).
// Also Ctrl+F5's snapshot from the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"
#include "pc/machine.h"
#include "window_support.h"   // last: it brings Xlib's macros

namespace {

using kewotest::ChildResult;

const std::string keys = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/keys";

struct Case {
    const char* step;      // the script's
    const char* xdotool;   // the same keys in the window
    const char* line;      // word, flags of int 16h 12h, port 60h codes
};

// Each line: what the program read for the step. In a script the modifiers
// are pressed around the key and released before the program reads it.
const Case cases[] = {
    {"key Alt+X", "alt+x", "2D00 0000: 38 2D AD B8"},
    {"key alt+x", "alt+x", "2D00 0000: 38 2D AD B8"},
    {"key Shift+F1", "shift+F1", "5400 0000: 2A 3B BB AA"},
    {"key Ctrl+F1", "ctrl+F1", "5E00 0000: 1D 3B BB 9D"},
    {"key Alt+F1", "alt+F1", "6800 0000: 38 3B BB B8"},
    {"key Shift+F12", "shift+F12", "8800 0000: 2A 58 D8 AA"},
    {"key Alt+F11", "alt+F11", "8B00 0000: 38 57 D7 B8"},
    {"key Ctrl+Right", "ctrl+Right", "7400 0000: 1D E0 4D E0 CD 9D"},
    {"key Ctrl+Left", "ctrl+Left", "7300 0000: 1D E0 4B E0 CB 9D"},
    {"key Ctrl+Home", "ctrl+Home", "7700 0000: 1D E0 47 E0 C7 9D"},
    {"key Ctrl+End", "ctrl+End", "7500 0000: 1D E0 4F E0 CF 9D"},
    {"key Ctrl+PgUp", "ctrl+Prior", "8400 0000: 1D E0 49 E0 C9 9D"},
    {"key Ctrl+PgDn", "ctrl+Next", "7600 0000: 1D E0 51 E0 D1 9D"},
    {"key Shift+Tab", "shift+Tab", "0F00 0000: 2A 0F 8F AA"},
    {"key Ctrl+Enter", "ctrl+Return", "1C0A 0000: 1D 1C 9C 9D"},
    {"key Ctrl+Backspace", "ctrl+BackSpace", "0E7F 0000: 1D 0E 8E 9D"},
    {"key Alt+Backspace", "alt+BackSpace", "0E00 0000: 38 0E 8E B8"},
    {"key Ctrl+A", "ctrl+a", "1E01 0000: 1D 1E 9E 9D"},
    {"key Alt+1", "alt+1", "7800 0000: 38 02 82 B8"},
    {"key Alt+0", "alt+0", "8100 0000: 38 0B 8B B8"},
    {"key a", "a", "1E61 0000: 1E 9E"},
};

std::string temp_dir() {
    char tmpl[] = "/tmp/kewo-keys-XXXXXX";
    return mkdtemp(tmpl);
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(ScriptKeys, ModifiedKeysGiveTheBiosWordFlagsAndPortCodes) {
    std::string dir = temp_dir();
    std::ofstream script(dir + "/k.script");
    std::string want;
    for (const Case& c : cases) {
        script << c.step << "\n";
        want += std::string(c.line) + "\n";
    }
    // Held modifiers show in the flags the key is read under; the locks
    // toggle, and their keys show in 0040:0018 only while down.
    script << "hold Shift\nkey Tab\nkey F2\nrelease Shift\n"
              "hold Ctrl\nkey Right\nrelease ctrl\n"
              "key CapsLock\nkey a\nkey Shift+A\nkey CapsLock\n"
              "key NumLock\nhold Alt\nkey Esc\nrelease Alt\nkey Esc\n";
    want += "0F00 0002: 2A 0F 8F\n"
            "5500 0002: 3C BC\n"
            "7400 0104: AA 1D E0 4D E0 CD\n"
            "1E61 0040: 9D 3A BA 1E 9E\n"   // a character stands for itself
            "1E61 0040: 2A 1E 9E AA\n"      // the A key with Shift under Caps Lock
            "0100 0228: 3A BA 45 C5 38 01 81\n"
            "011B 0020: B8 01 81\n";
    script.close();
    ChildResult r = kewotest::run_program(keys, {"KEWO_VIDEO=headless", "KEWO_SCRIPT=" + dir + "/k.script"});
    std::system(("rm -rf " + dir).c_str());
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got = lines(r.out), expected = lines(want);
    ASSERT_EQ(got.size(), expected.size()) << r.out;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

// ------------------------------------------------------------------ in a window

class WindowKeys : public kewotest::XSuite {
protected:
    static void SetUpTestSuite() { start_server("1600x1200"); }
};

// The codes' presses in order ("E0 4D" one of them), and their releases
// sorted: the desktop may release a modifier before its key.
std::pair<std::string, std::vector<std::string>> presses_and_releases(const std::string& codes) {
    std::istringstream in(codes);
    std::vector<std::string> t;
    for (std::string c; in >> c;) t.push_back(c);
    std::string presses;
    std::vector<std::string> releases;
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::string code = t[i];
        if (code == "E0" && i + 1 < t.size()) code += " " + t[++i];
        bool release = std::stoul(code.substr(code.size() - 2), nullptr, 16) & 0x80;
        if (release) releases.push_back(code);
        else presses += " " + code;
    }
    std::sort(releases.begin(), releases.end());
    return {presses, releases};
}

// The same keys from the desktop: one word each, and the same codes (the
// program reads each word while the keys may still be down, so the flags
// and where the lines split are the desktop's timing).
TEST_F(WindowKeys, ModifiedKeysArriveAsOneKeyEach) {
    kewotest::Session s(keys, "keys", {"KEWO_SCALE=1"});
    ASSERT_NE(s.window(), 0u);
    std::string args, want_words, want_codes;
    for (const Case& c : cases) {
        args += std::string(" ") + c.xdotool;
        std::string l = c.line;
        want_words += l.substr(0, 4) + ",";
        want_codes += l.substr(10);
    }
    s.xdotool("key --delay 30" + args + " Escape");
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    std::string words, codes;
    for (const std::string& l : lines(r.out)) {
        words += l.substr(0, 4) + ",";
        codes += l.substr(10);
    }
    EXPECT_EQ(words, want_words + "011B,") << r.out;
    EXPECT_EQ(presses_and_releases(codes), presses_and_releases(want_codes + " 01")) << r.out;
}

// Ctrl+F5 saves a snapshot as Print Screen does, into KEWO_SNAPSHOTS; the
// program sees neither F5 nor a word for it.
TEST_F(WindowKeys, CtrlF5SavesASnapshotIntoTheDirectoryNamed) {
    std::string dir = temp_dir();
    kewotest::Session s(keys, "keys", {"KEWO_SCALE=1", "KEWO_SNAPSHOTS=" + dir});
    ASSERT_NE(s.window(), 0u);
    s.xdotool("key --delay 30 ctrl+F5 Print a Escape");
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 2u) << r.out;
    EXPECT_EQ(got[0].substr(0, 4), "1E61");
    EXPECT_EQ(got[0].find("3F"), std::string::npos) << "F5's codes reached the program: " << got[0];
    EXPECT_EQ(got[0].find("37"), std::string::npos) << "Print Screen's reached the program: " << got[0];
    for (const char* f : {"/kewo-snap-000.png", "/kewo-snap-001.png"}) {
        std::ifstream png(dir + f, std::ios::binary);
        char magic[8] = {};
        png.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << f;
    }
    EXPECT_NE(r.err.find("saved " + dir + "/kewo-snap-000.png"), std::string::npos) << r.err;
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
