// Standard output and error on the PC's screen, as DOS put them there: both
// streams become unbuffered streams of our own that write every byte,
// unchanged, to the process's own descriptors 1 and 2 and then to the
// screen at the cursor (teletype with CR LF for LF and tabs of 8). On the
// program's thread outside the PC the bytes are drawn at once; anywhere else
// they wait in a bounded queue for its next PC call or tick.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>
#include <mutex>

#include "devices.h"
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
    std::atexit(stdio_at_exit);
}

}  // namespace bios

}  // namespace pc
