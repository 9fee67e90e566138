// The speaker: a square wave at channel 2's rate while 61h opens its gate,
// played through SDL audio (opened on first use, silent without a device)
// and, with KEWO_AUDIO=FILE.wav, recorded and written as a WAV file at exit.
#include <SDL.h>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "devices.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr int rate = 22050;
constexpr int16_t amplitude = 8000;
constexpr std::size_t max_events = 1 << 16;
constexpr uint64_t max_seconds = 600;   // a recording longer than this is cut

struct Change {
    uint64_t ns = 0;
    uint32_t hz = 0;
};

struct Speaker {
    std::atomic<uint32_t> hz{0};
    bool audio_tried = false;
    SDL_AudioDeviceID device = 0;
    double phase = 0;                     // the audio thread's
    // Recording, program thread only.
    std::string path;
    bool recording = false, path_read = false;
    std::array<Change, max_events>* changes = nullptr;
    std::size_t count = 0;
    uint64_t start_ns = 0;
};

Speaker& spk() {
    static Speaker s;
    return s;
}

using dev::now_ns;

void fill(void*, Uint8* stream, int len) {
    Speaker& s = spk();
    auto* out = reinterpret_cast<int16_t*>(stream);
    uint32_t hz = s.hz.load(std::memory_order_relaxed);
    for (int i = 0; i < len / 2; ++i) {
        if (hz == 0 || hz >= uint32_t(rate / 2)) {
            out[i] = 0;
            continue;
        }
        out[i] = s.phase < 0.5 ? amplitude : int16_t(-amplitude);
        s.phase += double(hz) / rate;
        if (s.phase >= 1) s.phase -= 1;
    }
}

// Whether there is anything to play to: a sound server's socket or a sound
// card. Without either, SDL's back ends only print their failures.
bool audio_present() {
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        for (const char* sock : {"/pulse/native", "/pipewire-0"})
            if (access((std::string(run) + sock).c_str(), F_OK) == 0) return true;
    }
    if (DIR* d = opendir("/dev/snd")) {
        bool pcm = false;
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "pcmC", 4) == 0) pcm = true;
        closedir(d);
        return pcm;
    }
    return false;
}

void open_audio() {
    Speaker& s = spk();
    if (s.audio_tried) return;
    s.audio_tried = true;
    // Tests and scripted runs are headless: they hear nothing, they record.
    if (std::strcmp(host().name(), "headless") == 0) return;
    if (!audio_present()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, got{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill;
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (s.device) SDL_PauseAudioDevice(s.device, 0);
}

// Every write checked: a full disk shows in the first one that fails.
struct Out {
    std::FILE* f;
    bool ok = true;
    void bytes(const void* p, std::size_t n) { ok = ok && std::fwrite(p, 1, n, f) == n; }
    void u16(uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        bytes(b, 2);
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
};

// Everything played from the first use until now, silence where nothing did.
void write_samples(Out& o, uint32_t samples) {
    Speaker& s = spk();
    o.bytes("RIFF", 4);
    o.u32(36 + samples * 2);
    o.bytes("WAVEfmt ", 8);
    o.u32(16);
    o.u16(1);          // PCM
    o.u16(1);          // mono
    o.u32(rate);
    o.u32(rate * 2);
    o.u16(2);
    o.u16(16);
    o.bytes("data", 4);
    o.u32(samples * 2);
    std::size_t next = 0;
    uint32_t hz = 0;
    double phase = 0;
    std::vector<uint8_t> block;
    block.reserve(8192);
    for (uint32_t i = 0; i < samples && o.ok; ++i) {
        uint64_t t = s.start_ns + uint64_t(i) * 1000000000ull / rate;
        while (next < s.count && (*s.changes)[next].ns <= t) hz = (*s.changes)[next++].hz;
        int16_t v = 0;
        if (hz && hz < uint32_t(rate / 2)) {
            v = phase < 0.5 ? amplitude : int16_t(-amplitude);
            phase += double(hz) / rate;
            if (phase >= 1) phase -= 1;
        } else {
            phase = 0;
        }
        block.push_back(uint8_t(uint16_t(v)));
        block.push_back(uint8_t(uint16_t(v) >> 8));
        if (block.size() == 8192 || i + 1 == samples) {
            o.bytes(block.data(), block.size());
            block.clear();
        }
    }
}

// A regular file (or a new one) is written under a temporary name beside it
// and renamed when whole, so a failed write leaves an earlier recording as
// it was; a device or a pipe (/dev/stdout) is written in place. Returns
// false, having said why in one line, when the recording could not be kept.
bool write_wav() {
    Speaker& s = spk();
    if (!s.recording || !s.changes) return true;
    s.recording = false;
    uint64_t ns = now_ns() - s.start_ns;
    if (ns > max_seconds * 1000000000ull) ns = max_seconds * 1000000000ull;
    const uint32_t samples = uint32_t(ns * rate / 1000000000ull);
    struct stat st {};
    const bool in_place = stat(s.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    std::string tmp;
    std::FILE* f = nullptr;
    if (in_place) {
        f = std::fopen(s.path.c_str(), "wb");
    } else {
        tmp = s.path + ".XXXXXX";
        int fd = mkstemp(tmp.data());
        if (fd >= 0) {
            mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);   // as fopen would have made it
            f = fdopen(fd, "wb");
            if (!f) close(fd);
        } else {
            tmp.clear();
        }
    }
    int err = f ? 0 : errno;
    if (f) {
        Out o{f};
        errno = 0;
        write_samples(o, samples);
        if (!o.ok || std::fflush(f) != 0) err = errno ? errno : EIO;
        errno = 0;
        if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
        if (!err && !in_place && std::rename(tmp.c_str(), s.path.c_str()) != 0) err = errno;
        if (!err) return true;
    }
    if (!tmp.empty()) unlink(tmp.c_str());
    std::fprintf(stderr, "KEWO_AUDIO: cannot write '%s': %s\n", s.path.c_str(), std::strerror(err));
    return false;
}

// A recording that could not be written ends the program with status 1,
// whatever it returned: nothing after this handler may run exit's course.
extern "C" void write_wav_at_exit() {
    if (write_wav()) return;
    std::fflush(nullptr);
    _exit(1);
}

void start_recording() {
    Speaker& s = spk();
    if (!s.path_read) {
        s.path_read = true;
        if (const char* p = std::getenv("KEWO_AUDIO")) s.path = p;
        if (!s.path.empty()) std::atexit(write_wav_at_exit);
    }
    if (s.path.empty() || s.recording) return;
    if (!s.changes) s.changes = new std::array<Change, max_events>();
    s.count = 0;
    s.start_ns = now_ns();
    s.recording = true;
}

}  // namespace

namespace bios {
void speaker_update(bool gate, bool data, uint16_t divisor) {
    Speaker& s = spk();
    uint32_t hz = gate && data ? uint32_t(1193182u / (divisor ? divisor : 65536u)) : 0;
    if (hz == s.hz.load(std::memory_order_relaxed)) return;
    if (hz) {
        open_audio();
        start_recording();
    }
    s.hz.store(hz, std::memory_order_relaxed);
    if (s.recording && s.count < max_events) (*s.changes)[s.count++] = Change{now_ns(), hz};
}

void speaker_reset() {
    Speaker& s = spk();
    (void)write_wav();   // its failure is said; a reset is not an exit
    s.hz.store(0);
}
}  // namespace bios

}  // namespace pc
