// The DOS C library's extras next to glibc. The ones a program may well
// define itself are weak, so that its own definition wins at link time.
#include <malloc.h>

#include <atomic>
#include <cctype>
#include <utility>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include <dos/alloc.h>
#include <dos/mem.h>
#include <dos/stdio.h>
#include <dos/stdlib.h>
#include <dos/string.h>

#ifndef KEWO_WEAK
#define KEWO_WEAK __attribute__((weak))
#endif

namespace {
// Digits of `v` in `radix` into buf, a minus sign first when `negative`.
char* to_text(uint32_t v, bool negative, char* buf, int radix) {
    if (!buf) return buf;
    if (radix < 2 || radix > 36) {
        buf[0] = '\0';
        return buf;
    }
    char digits[33];
    int n = 0;
    do {
        uint32_t d = v % uint32_t(radix);
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        v /= uint32_t(radix);
    } while (v);
    char* out = buf;
    if (negative) *out++ = '-';
    while (n) *out++ = digits[--n];
    *out = '\0';
    return buf;
}

// Signed in radix 10, the bits as they are in any other radix.
char* signed_text(int32_t v, char* buf, int radix) {
    bool neg = radix == 10 && v < 0;
    uint32_t u = neg ? uint32_t(0) - uint32_t(v) : uint32_t(v);
    return to_text(u, neg, buf, radix);
}

int lower(int c) { return std::tolower(static_cast<unsigned char>(c)); }
}  // namespace

extern "C" {

// The old library's generator, so that a game's levels come out as they did.
static uint32_t rand_state = 1;

KEWO_WEAK int kewo_dos_rand(void) {
    rand_state = rand_state * 22695477u + 1u;
    return int((rand_state >> 16) & 0x7FFF);
}

KEWO_WEAK void kewo_dos_srand(unsigned seed) { rand_state = uint16_t(seed); }

// A DOS long is 32 bits: rand() * n always fits it with a 16-bit n.
KEWO_WEAK int kewo_dos_random(int wide) {
    const int16_t n = int16_t(wide);
    if (n < 1) return 0;
    return int(int32_t(kewo_dos_rand()) * int32_t(n) / (0x7FFF + 1));
}

KEWO_WEAK void kewo_dos_randomize(void) { kewo_dos_srand(unsigned(std::time(nullptr))); }

// A DOS long is 32 bits: wider values are taken modulo 2^32, so that the
// 33 characters DOS programs allow are always enough.
KEWO_WEAK char* itoa(int value, char* buf, int radix) { return signed_text(int32_t(value), buf, radix); }
KEWO_WEAK char* ltoa(long value, char* buf, int radix) {
    return signed_text(int32_t(uint32_t(value)), buf, radix);
}
KEWO_WEAK char* ultoa(unsigned long value, char* buf, int radix) {
    return to_text(uint32_t(value), false, buf, radix);
}

KEWO_WEAK char* strupr(char* s) {
    for (char* p = s; p && *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
    return s;
}

KEWO_WEAK char* strlwr(char* s) {
    for (char* p = s; p && *p; ++p) *p = char(lower(*p));
    return s;
}

KEWO_WEAK char* strrev(char* s) {
    if (!s) return s;
    for (size_t i = 0, j = std::strlen(s); i + 1 < j; ++i, --j) std::swap(s[i], s[j - 1]);
    return s;
}

KEWO_WEAK char* strset(char* s, int c) {
    for (char* p = s; p && *p; ++p) *p = char(c);
    return s;
}

KEWO_WEAK char* strnset(char* s, int c, size_t n) {
    for (char* p = s; p && *p && n; ++p, --n) *p = char(c);
    return s;
}

KEWO_WEAK int strnicmp(const char* a, const char* b, size_t n) {
    for (; n; ++a, ++b, --n) {
        int d = lower(*a) - lower(*b);
        if (d || !*a) return d;
    }
    return 0;
}

KEWO_WEAK int stricmp(const char* a, const char* b) { return strnicmp(a, b, SIZE_MAX); }
KEWO_WEAK int strcmpi(const char* a, const char* b) { return strnicmp(a, b, SIZE_MAX); }
KEWO_WEAK int strncmpi(const char* a, const char* b, size_t n) { return strnicmp(a, b, n); }

KEWO_WEAK int memicmp(const void* a, const void* b, size_t n) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    for (; n; ++x, ++y, --n)
        if (int d = lower(*x) - lower(*y)) return d;
    return 0;
}

KEWO_WEAK void movmem(const void* src, void* dest, unsigned length) { std::memmove(dest, src, length); }
KEWO_WEAK void setmem(void* dest, unsigned length, char value) { std::memset(dest, value, length); }

// The far forms: the near functions under their names.
KEWO_WEAK void* _fmemcpy(void* d, const void* s, size_t n) { return std::memcpy(d, s, n); }
KEWO_WEAK void* _fmemmove(void* d, const void* s, size_t n) { return std::memmove(d, s, n); }
KEWO_WEAK void* _fmemset(void* d, int c, size_t n) { return std::memset(d, c, n); }
KEWO_WEAK int _fmemcmp(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n); }
KEWO_WEAK int _fmemicmp(const void* a, const void* b, size_t n) { return memicmp(a, b, n); }
KEWO_WEAK void* _fmemchr(const void* s, int c, size_t n) { return const_cast<void*>(std::memchr(s, c, n)); }
KEWO_WEAK void* _fmemccpy(void* d, const void* s, int c, size_t n) { return memccpy(d, s, c, n); }
KEWO_WEAK char* _fstrcpy(char* d, const char* s) { return std::strcpy(d, s); }
KEWO_WEAK char* _fstrncpy(char* d, const char* s, size_t n) { return std::strncpy(d, s, n); }
KEWO_WEAK char* _fstrcat(char* d, const char* s) { return std::strcat(d, s); }
KEWO_WEAK char* _fstrncat(char* d, const char* s, size_t n) { return std::strncat(d, s, n); }
KEWO_WEAK size_t _fstrlen(const char* s) { return std::strlen(s); }
KEWO_WEAK int _fstrcmp(const char* a, const char* b) { return std::strcmp(a, b); }
KEWO_WEAK int _fstrncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
KEWO_WEAK int _fstricmp(const char* a, const char* b) { return stricmp(a, b); }
KEWO_WEAK int _fstrnicmp(const char* a, const char* b, size_t n) { return strnicmp(a, b, n); }
KEWO_WEAK char* _fstrchr(const char* s, int c) { return const_cast<char*>(std::strchr(s, c)); }
KEWO_WEAK char* _fstrrchr(const char* s, int c) { return const_cast<char*>(std::strrchr(s, c)); }
KEWO_WEAK char* _fstrstr(const char* s, const char* f) { return const_cast<char*>(std::strstr(s, f)); }
KEWO_WEAK char* _fstrpbrk(const char* s, const char* a) { return const_cast<char*>(std::strpbrk(s, a)); }
KEWO_WEAK size_t _fstrspn(const char* s, const char* a) { return std::strspn(s, a); }
KEWO_WEAK size_t _fstrcspn(const char* s, const char* r) { return std::strcspn(s, r); }
KEWO_WEAK char* _fstrtok(char* s, const char* d) { return std::strtok(s, d); }
KEWO_WEAK char* _fstrdup(const char* s) { return strdup(s); }
KEWO_WEAK char* _fstrupr(char* s) { return strupr(s); }
KEWO_WEAK char* _fstrlwr(char* s) { return strlwr(s); }
KEWO_WEAK char* _fstrrev(char* s) { return strrev(s); }
KEWO_WEAK char* _fstrset(char* s, int c) { return strset(s, c); }
KEWO_WEAK char* _fstrnset(char* s, int c, size_t n) { return strnset(s, c, n); }

KEWO_WEAK int flushall(void) { return std::fflush(nullptr) == 0 ? 0 : EOF; }

}  // extern "C"

namespace {
unsigned long available(unsigned long cap) {
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return cap;
    unsigned long bytes = static_cast<unsigned long>(pages) * static_cast<unsigned long>(size);
    return bytes < cap ? bytes : cap;
}

// The far heap lives in the PC's 640 KB: its blocks are counted, so
// farcoreleft goes down as they are taken and a program that allocates
// until farmalloc says no (as programs measured memory) is told no there,
// not when the host runs out.
constexpr unsigned long far_heap = 640ul * 1024;
std::atomic<unsigned long> far_used{0};

// What a block costs the heap: whole paragraphs and one for its header.
unsigned long cost(unsigned long size) { return (size + 15) / 16 * 16 + 16; }

bool fits(unsigned long bytes) {
    unsigned long used = far_used.load(std::memory_order_relaxed);
    return bytes <= far_heap && used <= far_heap - bytes;
}

// A block's cost is what malloc gave for it, so a block of malloc's passed
// to farfree, or of farmalloc's to free, as the large model allowed, stays
// sound: the count is only off by that block.
unsigned long cost_of(void* p) { return p ? cost(malloc_usable_size(p)) : 0; }
void add(unsigned long bytes) { far_used.fetch_add(bytes, std::memory_order_relaxed); }
void give(unsigned long bytes) {
    unsigned long used = far_used.load(std::memory_order_relaxed);
    while (!far_used.compare_exchange_weak(used, used > bytes ? used - bytes : 0, std::memory_order_relaxed)) {}
}
}  // namespace

extern "C" {
KEWO_WEAK void* farmalloc(unsigned long size) {
    if (!fits(cost(size))) return nullptr;
    void* p = std::malloc(size);
    add(cost_of(p));
    return p;
}

KEWO_WEAK void* farcalloc(unsigned long count, unsigned long size) {
    if (size != 0 && count > far_heap / size) return nullptr;
    void* p = farmalloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

KEWO_WEAK void farfree(void* block) {
    give(cost_of(block));
    std::free(block);
}

KEWO_WEAK void* farrealloc(void* block, unsigned long size) {
    if (!block) return farmalloc(size);
    unsigned long old = cost_of(block);
    if (cost(size) > old && !fits(cost(size) - old)) return nullptr;   // the block stays
    void* p = std::realloc(block, size);
    if (!p) return nullptr;
    give(old);
    add(cost_of(p));
    return p;
}

KEWO_WEAK unsigned long coreleft(void) { return available(65520); }
KEWO_WEAK unsigned long farcoreleft(void) {
    unsigned long used = far_used.load(std::memory_order_relaxed);
    return available(used < far_heap ? far_heap - used : 0);
}
}
