// Standard output and error on the PC's screen, as DOS put them there: both
// streams become unbuffered streams of our own that write every byte,
// unchanged, to the process's own descriptors 1 and 2 and then to the
// screen at the cursor (teletype with CR LF for LF and tabs of 8). On the
// program's thread outside the PC the bytes are drawn at once; anywhere else
// they wait in a bounded queue for its next PC call or tick. Standard input
// from a terminal is typed on the PC once the program uses its screen.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <ext/stdio_sync_filebuf.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <wasi/api.h>
#endif
#include <iostream>
#include <mutex>

#include "devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "video.h"

namespace pc {
namespace {

constexpr std::size_t queue_size = 16384;

// Trivially destructible, so output during exit never meets a destroyed lock.
struct Queue {
    std::mutex lock;
    char ring[queue_size];
    std::size_t head = 0, count = 0;
    volatile bool exiting = false;
    int column = 0;
};
Queue out_queue;

void tty(uint8_t ch) {
    bool text = video::kind() == video::Kind::text;
    uint8_t attr = bios::text_attribute();
    if (!text) attr &= 0x0F;
    switch (ch) {
    case '\n':
        bios::teletype('\r', attr, false);
        bios::teletype('\n', attr, false);
        break;
    case '\t': {
        int col = 0, row = 0;
        bios::cursor(col, row);
        do bios::teletype(' ', attr, false);
        while (++col % 8 != 0 && col < bios::cols());
        break;
    }
    default: bios::teletype(ch, attr, false); break;
    }
}

void draw(const char* buf, std::size_t n) {
    Call in;
    for (std::size_t i = 0; i < n; ++i) tty(uint8_t(buf[i]));
    video::maybe_publish();
}

void to_screen(const char* buf, std::size_t n) {
    Queue& q = out_queue;
    if (q.exiting) return;
    if (Call::depth == 0 && irq::program_thread()) {
        draw(buf, n);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(q.lock);
        for (std::size_t i = 0; i < n; ++i) {
            if (q.count == queue_size) {   // the screen keeps only the newest anyway
                q.head = (q.head + 1) % queue_size;
                --q.count;
            }
            q.ring[(q.head + q.count++) % queue_size] = buf[i];
        }
    }
    irq::kick();
}

ssize_t write_out(void* cookie, const char* buf, size_t n) {
    int fd = int(reinterpret_cast<intptr_t>(cookie));
    to_screen(buf, n);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, buf + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            return done ? ssize_t(done) : -1;
        }
        done += size_t(w);
    }
    return ssize_t(n);
}

extern "C" void stdio_at_exit() { out_queue.exiting = true; }

// Standard input from a terminal. Once the program uses the PC's screen or
// keyboard, its keyboard is the console, as under DOS: a line is typed on the
// PC with echo at the cursor (Backspace rubs out, Enter ends it, Ctrl+Z alone
// on a line is the end of the file). Until then, and on other threads, the
// terminal is read as any program reads it.
struct Line {
    char text[258];
    std::size_t len = 0, at = 0;
};
Line in_line;

void echo(const char* s) {
    draw(s, std::strlen(s));
}

// One keystroke from interrupt 16h: its character, 0 for an extended key.
int key() {
    REGS r{};
    r.h.ah = 0x00;
    int86(0x16, &r, &r);
    uint8_t ch = r.h.al;
    return ch == 0xE0 && r.h.ah ? 0 : ch;
}

std::size_t type_line(Line& l) {
    constexpr std::size_t max = 255;   // and the line end
    std::size_t n = 0;
    for (;;) {
        int k = key();
        if (quit_requested()) return 0;
        if (k == 0) continue;            // cursor keys and the like: no part of a line
        if (k == '\r' || k == '\n') break;
        if (k == 8) {
            if (n > 0) {
                // A control character took two cells (^X).
                bool wide = uint8_t(l.text[n - 1]) < 32;
                --n;
                echo(wide ? "\b\b  \b\b" : "\b \b");
            }
            continue;
        }
        if (n == max) {
            echo("\a");
            continue;
        }
        l.text[n++] = char(k);
        if (k < 32) {
            char caret[3] = {'^', char('@' + k), 0};
            echo(caret);
        } else {
            char c[2] = {char(k), 0};
            echo(c);
        }
    }
    echo("\n");
    if (n > 0 && l.text[0] == 26) return 0;
    l.text[n++] = '\n';
    return n;
}

ssize_t read_in(void*, char* buf, size_t n) {
    Line& l = in_line;
    if (l.at == l.len) {
        if (!(video::window_wanted() && Call::depth == 0 && irq::program_thread())) {
            for (;;) {
                ssize_t got = ::read(0, buf, n);
                if (got >= 0 || errno != EINTR) return got;
            }
        }
        l.at = 0;
        l.len = type_line(l);
        if (l.len == 0) return 0;
    }
    size_t k = std::min(n, l.len - l.at);
    std::memcpy(buf, l.text + l.at, k);
    l.at += k;
    return ssize_t(k);
}

#if defined(__GLIBC__)
FILE* make_stream(int fd) {
    cookie_io_functions_t io{};
    io.write = write_out;
    FILE* f = fopencookie(reinterpret_cast<void*>(intptr_t(fd)), "w", io);
    if (!f) return nullptr;
    setvbuf(f, nullptr, _IONBF, 0);
    // fileno() of the stream still names the descriptor it writes.
    f->_fileno = fd;
    return f;
}
#endif

}  // namespace

namespace bios {

void console_service() {
    Queue& q = out_queue;
    char chunk[256];
    for (;;) {
        std::size_t n = 0;
        {
            std::lock_guard<std::mutex> hold(q.lock);
            while (n < sizeof chunk && q.count > 0) {
                chunk[n++] = q.ring[q.head];
                q.head = (q.head + 1) % queue_size;
                --q.count;
            }
        }
        if (n == 0) return;
        if (!q.exiting) draw(chunk, n);
    }
}

void stdio_install() {
    static bool done = false;
    if (done) return;
    done = true;
#if defined(__EMSCRIPTEN__)
    // The web C library's streams cannot be replaced: what they write is
    // taken on its way to descriptors 1 and 2 (below). Unbuffered, as
    // natively, so a prompt without a line end shows at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::atexit(stdio_at_exit);
#elif !defined(__GLIBC__)
    return;
#else
    static std::ios_base::Init streams;
    FILE* o = make_stream(1);
    FILE* e = make_stream(2);
    if (!o || !e) return;
    std::fflush(stdout);
    std::fflush(stderr);
    stdout = o;
    stderr = e;
    // Never destroyed: the streams may still be written while the program exits.
    auto* out_buf = new __gnu_cxx::stdio_sync_filebuf<char>(o);
    auto* err_buf = new __gnu_cxx::stdio_sync_filebuf<char>(e);
    std::cout.rdbuf(out_buf);
    std::cerr.rdbuf(err_buf);
    std::clog.rdbuf(err_buf);
    // Redirected input is read as it stands, never echoed, as under DOS.
    if (isatty(0)) {
        cookie_io_functions_t io{};
        io.read = read_in;
        if (FILE* i = fopencookie(nullptr, "r", io)) {
            i->_fileno = 0;
            stdin = i;
            std::cin.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(i));
        }
    }
    std::atexit(stdio_at_exit);
#endif
}

}  // namespace bios

}  // namespace pc

#if defined(__EMSCRIPTEN__)
// What the streams write to descriptors 1 and 2 goes on to the page's
// console and is drawn on the PC's screen, as natively; a write() of the
// program's own reaches the console alone, as natively only the descriptor
// (the page links with -Wl,--wrap=__wasi_fd_write,--wrap=write).
namespace {
thread_local bool in_write = false;
}
extern "C" ssize_t __real_write(int fd, const void* buf, size_t n);
extern "C" ssize_t __wrap_write(int fd, const void* buf, size_t n) {
    bool was = in_write;
    in_write = true;
    ssize_t r = __real_write(fd, buf, n);
    in_write = was;
    return r;
}
extern "C" __wasi_errno_t __real___wasi_fd_write(__wasi_fd_t, const __wasi_ciovec_t*, size_t, __wasi_size_t*);
extern "C" __wasi_errno_t __wrap___wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t n,
                                                 __wasi_size_t* written) {
    if ((fd == 1 || fd == 2) && iovs && !in_write)
        for (size_t i = 0; i < n; ++i)
            if (iovs[i].buf_len) pc::to_screen(reinterpret_cast<const char*>(iovs[i].buf), iovs[i].buf_len);
    return __real___wasi_fd_write(fd, iovs, n, written);
}
#endif
