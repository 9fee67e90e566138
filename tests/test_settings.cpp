// Settings as a user writes them: words in any case, and a recording's
// destination checked before the program runs and kept whole after it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace fs = std::filesystem;

namespace {

// Sets variables for one scope and puts back what was there.
class Env {
public:
    // A null value removes the variable. The old value is copied into saved_ before setenv or
    // unsetenv runs, because the pointer from getenv may not survive the change.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Undoes the changes newest first, so a name set twice ends as it began: with A unset, set to
    // 1 and then to 2, the saved entries are "unset" and "1", and going backwards restores 1 and
    // then unsets A.
    ~Env() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
    }

private:
    struct Saved {
        std::string name, value;
        // Tells a variable that was unset from one that was set to nothing, as value is "" for
        // both.
        bool had;
    };
    std::vector<Saved> saved_;
};

// Reads in binary so that sizes and header bytes come out exactly; a file that cannot be opened
// gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

// The process id keeps runs at the same time apart, and anything left under the same name is
// cleared first. The caller removes the directory.
fs::path scratch_dir(const std::string& what) {
    fs::path d = fs::path(::testing::TempDir()) / ("kewo-" + what + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A child that records half a second of tone and exits 0 itself.
kewotest::ChildResult record_tone(const std::string& path) {
    // The variable is set before the first sound call. std::exit runs the exit handlers, and its 0
    // is just the status asked for: the full-disk test expects 1 from this same code.
    return kewotest::run_child([&] {
        setenv("KEWO_AUDIO", path.c_str(), 1);
        sound(440);
        delay(500);
        nosound();
        std::exit(0);
    });
}

}  // namespace

TEST(Settings, WordsAreTakenInAnyCase) {
    struct Case {
        const char* name;
        const char* value;
        bool (*holds)(const pc::Settings&);
    } cases[] = {
        {"KEWO_ADAPTER", "VGA", [](const pc::Settings& s) { return s.adapter == pc::Adapter::vga; }},
        {"KEWO_ADAPTER", "Ega", [](const pc::Settings& s) { return s.adapter == pc::Adapter::ega; }},
        {"KEWO_MOUSE", "NONE", [](const pc::Settings& s) { return !s.mouse; }},
        {"KEWO_MOUSE", "On", [](const pc::Settings& s) { return s.mouse; }},
        // The host is chosen by comparing the word: it must come out in one form.
        {"KEWO_VIDEO", "HEADLESS", [](const pc::Settings& s) { return s.video == "headless"; }},
        {"KEWO_VIDEO", "Sdl", [](const pc::Settings& s) { return s.video == "sdl"; }},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so a case's variable is put back before the next case is
        // parsed.
        Env env;
        env.set(c.name, c.value);
        pc::Settings s;
        EXPECT_EQ(pc::parse_settings(s), "") << c.name << "=" << c.value;
        EXPECT_TRUE(c.holds(s)) << c.name << "=" << c.value;
    }
    Env env;
    // Starts with an accepted word, so matching a mere prefix would let it through; the message
    // must also quote it in the case it was typed.
    env.set("KEWO_ADAPTER", "VGAX");
    pc::Settings s;
    std::string err = pc::parse_settings(s);
    EXPECT_NE(err.find("KEWO_ADAPTER: 'VGAX' is not one of vga, ega"), std::string::npos) << err;
}

TEST(Settings, AudioDestinationIsCheckedAtStart) {
    fs::path dir = scratch_dir("audio-dest");
    std::ofstream(dir / "plain.txt") << "x";
    struct Case {
        std::string value;
        const char* error;  // part of the line, nullptr: accepted
    } cases[] = {
        {"/no/such/dir/x.wav", "cannot write '/no/such/dir/x.wav' in '/no/such/dir': No such file"},
        {(dir / "plain.txt" / "x.wav").string(), "not a directory"},
        {dir.string(), "is a directory"},
        {(dir / "new.wav").string(), nullptr},
        {"here.wav", nullptr},   // the current directory
        {"", nullptr},           // empty: no recording
    };
    for (const Case& c : cases) {
        Env env;
        env.set("KEWO_AUDIO", c.value.c_str());
        pc::Settings s;
        std::string err = pc::parse_settings(s);
        if (!c.error) {
            EXPECT_EQ(err, "") << c.value;
            continue;
        }
        // rfind from position 0 can match at the very start and nowhere else, so this tests for a
        // prefix.
        EXPECT_EQ(err.rfind("KEWO_AUDIO: ", 0), 0u) << c.value << ": " << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.value << ": " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(dir / "new.wav")) << "checking creates nothing";
    fs::remove_all(dir);

    // A program never starts with it: one line, status 2, nothing of its own.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    // The test binary runs itself as the program: empty output then shows that it ended before
    // gtest printed anything.
    kewotest::ChildResult r =
        kewotest::run_program(self, {"KEWO_AUDIO=/no/such/dir/x.wav", "KEWO_VIDEO=headless"});
    EXPECT_EQ(r.status, pc::exit_bad_setting) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // The first newline must be the last character. For empty text both sides equal npos, so it is
    // the next check that demands a message.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
    EXPECT_NE(r.err.find("KEWO_AUDIO"), std::string::npos) << r.err;
}

TEST(Settings, RecordingReplacesAnEarlierOneWhole) {
    fs::path dir = scratch_dir("audio-ok");
    std::ofstream(dir / "tune.wav") << "an earlier recording";
    kewotest::ChildResult r = record_tone((dir / "tune.wav").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string wav = slurp(dir / "tune.wav");
    // Stops the test here if the file is too short, since bytes 40 to 43 are indexed below.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The length is stored low byte first: 44 AC 00 00 in hex is 0xAC44, or 44100. The uint8_t
    // casts prevent sign extension, and the uint32_t cast keeps the top byte's shift out of an
    // int's sign bit.
    uint32_t data = uint8_t(wav[40]) | uint8_t(wav[41]) << 8 | uint8_t(wav[42]) << 16 | uint32_t(uint8_t(wav[43])) << 24;
    EXPECT_EQ(wav.size(), 44u + data) << "the header's length is the file's";
    // 22050 samples a second of 2 bytes each, for 0.5 s, is 22050 bytes.
    EXPECT_GT(data, 22050u) << "half a second at 22050 Hz, 16 bits";
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"tune.wav"}) << "no temporary file left";
    fs::remove_all(dir);
}

// A disk that fills up: a tiny tmpfs holding an earlier recording, and
// /dev/full, which is written in place as any device is.
TEST(Settings, FailedRecordingKeepsTheEarlierFileAndEndsWithStatus1) {
    fs::path dir = scratch_dir("audio-full");
    // Mounted before the files are written, so that both land on it: of its 64 KB the 48 KB filler
    // leaves at most 16.
    if (mount("kewo-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "SKIPPED: cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    const std::string earlier = "an earlier recording";
    std::ofstream(dir / "tune.wav") << earlier;
    // Leave less room than half a second of sound takes (22 KB).
    std::ofstream(dir / "filler") << std::string(48 * 1024, 'f');
    kewotest::ChildResult full_fs = record_tone((dir / "tune.wav").string());
    // The contents and names are read before the unmount, which discards them, and the unmount
    // comes before remove_all, as a mount point cannot be removed. The checks wait until all this
    // is cleaned up.
    std::string kept = slurp(dir / "tune.wav");
    std::vector<std::string> left = names_in(dir);
    umount(dir.c_str());
    fs::remove_all(dir);

    kewotest::ChildResult dev_full = record_tone("/dev/full");

    // std::pair turns both names into const char*, so the two entries have one type, as the list
    // needs, though the literals differ in length.
    for (const auto& [what, r] : {std::pair{"tmpfs", full_fs}, std::pair{"/dev/full", dev_full}}) {
        EXPECT_EQ(r.status, 1) << what << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": not one line: " << r.err;
        EXPECT_NE(r.err.find("KEWO_AUDIO: cannot write"), std::string::npos) << what << ": " << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << what << ": " << r.err;
    }
    EXPECT_EQ(kept, earlier);
    EXPECT_EQ(left, (std::vector<std::string>{"filler", "tune.wav"})) << "the temporary file is removed";
}
