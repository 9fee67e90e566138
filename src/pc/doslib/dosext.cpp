// The rest of dos.h and bios.h: calls whose meaning exists here behave as
// documented; the others do the nearest harmless thing and say so once.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "devices.h"
#include "paths.h"
#include "pc/machine.h"
#include <pc/bios.h>
#include <dos/dir.h>
#include <pc/conio.h>
#include <dos/dos.h>

using namespace pc;

namespace {

// Once per name and run, on standard error.
void say_once(bool& said, const char* text) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "%s\n", text);
}

// DOS's error code for errno, as its handle functions returned it.
unsigned dos_error(int e) {
    switch (e) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case EEXIST: return 80;
    default: return 5;
    }
}

bool held = false;   // disable() without enable()

int (*break_handler)(void) = nullptr;

extern "C" void on_break(int) {
    int saved = errno;
    if (break_handler && break_handler()) {
        errno = saved;
        return;
    }
    // The old library ended the program with status 3 here.
    _exit(3);
}

}  // namespace

extern "C" {

// Interrupts held off are the ones that wait for a PC call to end: for the
// program's thread, disable() is being inside one until enable().
void disable(void) {
    if (held) return;
    held = true;
    ++Call::depth;
}

void enable(void) {
    if (!held) return;
    held = false;
    // A handler that returned with them held let them in again on its way out.
    if (Call::depth > 0 && --Call::depth == 0 && Call::pending) Call::run_pending();
}

void intr(int intno, struct REGPACK* p) {
    if (!p) return;
    REGS r{};
    r.x.ax = p->r_ax;
    r.x.bx = p->r_bx;
    r.x.cx = p->r_cx;
    r.x.dx = p->r_dx;
    r.x.si = p->r_si;
    r.x.di = p->r_di;
    r.x.flags = p->r_flags;
    r.x.cflag = p->r_flags & 1;
    SREGS s{p->r_es, 0xFFFF, 0xFFFF, p->r_ds};
    int86x(intno >= 0 && intno <= 0xFF ? int16_t(intno) : int16_t(-1), &r, &r, &s);
    p->r_ax = r.x.ax;
    p->r_bx = r.x.bx;
    p->r_cx = r.x.cx;
    p->r_dx = r.x.dx;
    p->r_si = r.x.si;
    p->r_di = r.x.di;
    p->r_ds = s.ds;
    p->r_es = s.es;
    p->r_flags = uint16_t((r.x.flags & ~1u) | (r.x.cflag ? 1u : 0u));
}

void ctrlbrk(int (*handler)(void)) {
    boot();   // after the PC's own signal handlers, so this one stands
    break_handler = handler;
    // On 23h, where DOS goes at a break it finds: the handler's 0 ends the
    // program as the library's abort did, anything else goes on.
    set_vector(0x23, install_code(
                         [](REGS&, SREGS&, void*) {
                             if (!break_handler || !break_handler()) std::exit(3);
                         },
                         nullptr));
    struct sigaction sa {};
    sa.sa_handler = handler ? on_break : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

int getcbrk(void) {
    boot();
    return dev::break_checking ? 1 : 0;
}
int setcbrk(int value) {
    boot();
    dev::break_checking = value != 0;
    return value ? 1 : 0;
}

void _dos_getdrive(unsigned* drive) {
    if (drive) *drive = unsigned(doslib::current_drive());
}

void _dos_setdrive(unsigned drive, unsigned* maxdrives) {
    doslib::set_current_drive(int(drive));
    if (maxdrives) *maxdrives = 26;
}

void _dos_gettime(struct dostime_t* t) {
    if (!t) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm l{};
    localtime_r(&now.tv_sec, &l);
    t->hour = (unsigned char)l.tm_hour;
    t->minute = (unsigned char)l.tm_min;
    t->second = (unsigned char)l.tm_sec;
    t->hsecond = (unsigned char)(now.tv_nsec / 10000000L);
}

void _dos_getdate(struct dosdate_t* d) {
    if (!d) return;
    time_t now = time(nullptr);
    tm l{};
    localtime_r(&now, &l);
    d->day = (unsigned char)l.tm_mday;
    d->month = (unsigned char)(l.tm_mon + 1);
    d->year = (unsigned short)(l.tm_year + 1900);
    d->dayofweek = (unsigned char)l.tm_wday;
}

unsigned _dos_settime(struct dostime_t*) {
    static bool said = false;
    say_once(said, "_dos_settime: the system's clock is not the program's to set; it stays as it is");
    errno = EPERM;
    return 1;
}

unsigned _dos_setdate(struct dosdate_t*) {
    static bool said = false;
    say_once(said, "_dos_setdate: the system's clock is not the program's to set; it stays as it is");
    errno = EPERM;
    return 1;
}

static_assert(sizeof(find_t) == sizeof(ffblk), "find_t is ffblk under other names");

unsigned _dos_findfirst(const char* path, unsigned attrib, struct find_t* f) {
    if (findfirst(path, reinterpret_cast<ffblk*>(f), int(attrib)) == 0) return 0;
    return 2;
}

unsigned _dos_findnext(struct find_t* f) { return findnext(reinterpret_cast<ffblk*>(f)) == 0 ? 0 : 18; }

unsigned _dos_open(const char* path, unsigned mode, int* handle) {
    std::string p;
    if (!handle) return 6;
    if (!doslib::dos_path(path, p)) return dos_error(errno);
    int fd = ::open(p.c_str(), int(mode & 3));
    if (fd < 0) return dos_error(errno);
    *handle = fd;
    return 0;
}

static unsigned create(const char* path, unsigned attrib, int* handle, int extra) {
    std::string p;
    if (!handle) return 6;
    if (!doslib::dos_path(path, p)) return dos_error(errno);
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | extra, (attrib & FA_RDONLY) ? 0444 : 0666);
    if (fd < 0) return dos_error(errno);
    *handle = fd;
    return 0;
}

unsigned _dos_creat(const char* path, unsigned attrib, int* handle) { return create(path, attrib, handle, O_TRUNC); }
unsigned _dos_creatnew(const char* path, unsigned attrib, int* handle) { return create(path, attrib, handle, O_EXCL); }

unsigned _dos_read(int handle, void* buf, unsigned len, unsigned* nread) {
    ssize_t n = ::read(handle, buf, len);
    if (n < 0) return dos_error(errno);
    if (nread) *nread = unsigned(n);
    return 0;
}

unsigned _dos_write(int handle, const void* buf, unsigned len, unsigned* nwritten) {
    ssize_t n = ::write(handle, buf, len);
    if (n < 0) return dos_error(errno);
    if (nwritten) *nwritten = unsigned(n);
    return 0;
}

unsigned _dos_close(int handle) { return ::close(handle) == 0 ? 0 : 6; }

void _chain_intr(void (*target)()) {
    if (target) target();
}

void harderr(int (*)()) {
    static bool said = false;
    say_once(said, "harderr: no critical errors arise here; the handler is never called");
}
void hardresume(int) {}
void hardretn(int) {}

void keep(unsigned char status, unsigned) {
    std::fprintf(stderr, "keep: a resident program cannot stay here; ending with status %u\n", unsigned(status));
    std::exit(status);
}

long dostounix(struct date* d, struct time* t) {
    if (!d || !t) return -1;
    tm l{};
    l.tm_year = d->da_year - 1900;
    l.tm_mon = d->da_mon - 1;
    l.tm_mday = d->da_day;
    l.tm_hour = t->ti_hour;
    l.tm_min = t->ti_min;
    l.tm_sec = t->ti_sec;
    l.tm_isdst = -1;
    return long(mktime(&l));
}

void unixtodos(long utime, struct date* d, struct time* t) {
    time_t when = time_t(utime);
    tm l{};
    localtime_r(&when, &l);
    if (d) {
        d->da_year = l.tm_year + 1900;
        d->da_mon = char(l.tm_mon + 1);
        d->da_day = char(l.tm_mday);
    }
    if (t) {
        t->ti_hour = (unsigned char)l.tm_hour;
        t->ti_min = (unsigned char)l.tm_min;
        t->ti_sec = (unsigned char)l.tm_sec;
        t->ti_hund = 0;
    }
}

void setdate(struct date*) {
    static bool said = false;
    say_once(said, "setdate: the system's clock is not the program's to set; it stays as it is");
}

void settime(struct time*) {
    static bool said = false;
    say_once(said, "settime: the system's clock is not the program's to set; it stays as it is");
}

int directvideo = 1;
int _wscroll = 1;

// A segment of the program's own; the PC keeps no prefix in its memory.
unsigned _psp = 0x0800;
unsigned char _osmajor = 5, _osminor = 0;
unsigned _version = 0x0005;   // AX of int 21h 30h: the major number low
unsigned getpsp(void) { return _psp; }

// C's forms; C++ has inline ones in dos.h under the same names.
void (*kewo_c_dos_getvect(unsigned intno))() __asm__("_dos_getvect");
void kewo_c_dos_setvect(unsigned intno, void (*handler)()) __asm__("_dos_setvect");
void (*kewo_c_dos_getvect(unsigned intno))() { return reinterpret_cast<void (*)()>(pc_getvect(int(intno))); }
void kewo_c_dos_setvect(unsigned intno, void (*handler)()) { pc_setvect(int(intno), reinterpret_cast<void*>(handler)); }

// bios.h --------------------------------------------------------------

int biosequip(void) {
    REGS r{};
    int86(0x11, &r, &r);
    return r.x.ax;
}

int biosmemory(void) {
    REGS r{};
    int86(0x12, &r, &r);
    return r.x.ax;
}

// There is no serial port: every command answers as for one that is absent.
int bioscom(int, char, int) { return 0x8000; }

// The printer is a file (KEWO_PRINTER), standard error without the setting.
int biosprint(int cmd, int abyte, int port) {
    static FILE* out = nullptr;
    static bool tried = false;
    if (port != 0) return 0x08 | 0x20;   // no such printer: I/O error, out of paper
    if (cmd == 0) {
        if (!tried) {
            tried = true;
            const char* name = std::getenv("KEWO_PRINTER");
            if (name && *name) {
                out = std::fopen(name, "ab");
                if (!out) std::fprintf(stderr, "KEWO_PRINTER: cannot open %s: %s\n", name, std::strerror(errno));
            } else {
                out = stderr;
            }
        }
        if (!out) return 0x08;   // I/O error
        std::fputc(abyte & 0xFF, out);
        std::fflush(out);
    }
    return 0x90;   // not busy, selected
}

}  // extern "C"

// conio.h's getpass (dos/conio.h names it so): the prompt, then up to 8
// characters without echo.
extern "C" char* kewo_dos_getpass(const char* prompt) {
    static char buf[9];
    if (prompt) cputs(prompt);
    std::size_t n = 0;
    for (;;) {
        int c = getch();
        if (c == 0) {   // an extended key: its scan code follows
            getch();
            continue;
        }
        if (c == '\r' || c == '\n' || c == 27) break;
        if (c == '\b') {
            if (n) --n;
        } else if (n < 8) {
            buf[n++] = char(c);
        }
    }
    buf[n] = '\0';
    putch('\r');
    putch('\n');
    return buf;
}
