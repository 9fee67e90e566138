// The toolkit's EMS interface against a fake manager on vector 67h that
// records every request and answers what the test tells it to.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "child.h"
#include "kewo/ems.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

// The segment half of this address does double duty: it locates the handler and it is where the
// interface looks for the manager's name. Offset 40h keeps the handler clear of that name, which
// fills 0Ah to 11h.
constexpr uint16_t fake_seg = 0xE000;
constexpr uint16_t fake_off = 0x0040;

struct FakeEms {
    std::map<uint8_t, uint8_t> status;   // AH answered per function, 0 if absent
    uint16_t frame = 0xD000;
    uint16_t free_pages = 100, total_pages = 200;
    uint16_t handle = 7;
    uint8_t version = 0x40;
    bool echo = false;                   // in a child: write each AH to stderr
    std::vector<REGS> calls;             // inputs as they arrived

    std::vector<uint8_t> functions() const {
        std::vector<uint8_t> f;
        for (const REGS& r : calls) f.push_back(r.h.ah);
        return f;
    }
    // Searches from the newest request back, so the latest match wins; null means the function was
    // not asked for. The pointer is into `calls`, so a further request or a clear() makes it
    // stale.
    const REGS* last(uint8_t ah) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->h.ah == ah) return &*it;
        return nullptr;
    }
};

void fake_handler(REGS& r, SREGS&, void* ctx) {
    auto& f = *static_cast<FakeEms*>(ctx);
    // Recorded before the switch overwrites any register, so `calls` keeps what the caller sent
    // and not the answer.
    f.calls.push_back(r);
    if (f.echo) std::fprintf(stderr, "%02X ", r.h.ah);
    uint8_t ah = r.h.ah;
    switch (ah) {
    case 0x41: r.x.bx = f.frame; break;
    case 0x42: r.x.bx = f.free_pages; r.x.dx = f.total_pages; break;
    case 0x43: r.x.dx = f.handle; break;
    case 0x46: r.h.al = f.version; break;
    default: break;
    }
    // The status is set apart from the results: a function told to fail still leaves its value in
    // BX, DX or AL. With status 80h for 41h, BX still holds the frame, so only a caller that looks
    // at AH notices the failure.
    auto s = f.status.find(ah);
    r.h.ah = s == f.status.end() ? 0 : s->second;
}

// A fresh PC with the fake on vector 67h. With a device header, its segment
// carries `name` at offset 0Ah, as a real manager's does; without, the
// handler sits in the PC's own code segment.
class EmsIface : public ::testing::Test {
protected:
    FakeEms fake;
    std::vector<uint8_t> segment = std::vector<uint8_t>(0x10000, 0);
    std::unique_ptr<pc::VectorHook> hook;

    void SetUp() override { pc::reset(); }
    void TearDown() override {
        hook.reset();
        pc::reset();
    }

    void install(const char* name = "EMMXXXX0") {
        std::memcpy(segment.data() + 0x0A, name, std::strlen(name));
        pc::map_segment(fake_seg, segment.data(), uint32_t(segment.size()));
        pc::FarAddr at = pc::install_code(fake_handler, &fake, {fake_seg, fake_off});
        pc::set_vector(0x67, at);
    }
    // The new hook is built before the assignment drops the old one, so a test that installs in a
    // loop resets `hook` first.
    void install_headerless() { hook = std::make_unique<pc::VectorHook>(0x67, fake_handler, &fake); }

    // Runs KEWO_EMSalloc in a child; the fake writes the functions asked for
    // to stderr, and an exit hook adds whether graphics was still on.
    kewotest::ChildResult fatal_alloc(uint32_t bytes) {
        // The call is expected to end the process, so it runs in a child. On that path stdout
        // holds only the toolkit's message; if the call came back, the "returned" text would join
        // it and the comparison would fail.
        return kewotest::run_child([&] {
            fake.echo = true;
            int16_t drv = DETECT, mode = 0;
            initgraph(&drv, &mode, "");
            // Exit handlers run in reverse order of registration. Registered after initgraph, this
            // one runs before any handler set up there, so such a handler cannot be what makes it
            // report "off".
            std::atexit([] { std::fprintf(stderr, "graphics %s", pc::screen().on ? "on" : "off"); });
            int16_t h = KEWO_EMSalloc(bytes);
            std::printf("returned %d\n", h);
        });
    }
};

// Each byte becomes two digits and a space, the same form the handler echoes, so expected strings
// end in a space: 41h, 42h gives "41 42 ". Four chars hold one such group and its NUL.
std::string hex(const std::vector<uint8_t>& v) {
    std::string s;
    char b[4];
    for (uint8_t x : v) {
        std::snprintf(b, sizeof b, "%02X ", x);
        s += b;
    }
    return s;
}

TEST_F(EmsIface, PresenceNeedsTheNameAtOffset0AhThenAsksForTheFrame) {
    install();
    // Differs from the default D000h, so the result can only have come from the BX answered here.
    fake.frame = 0xC400;
    EXPECT_EQ(EMSbaseaddress(), 0xC400);
    EXPECT_EQ(hex(fake.functions()), "41 ");
}

TEST_F(EmsIface, PresenceFailsWithoutTheName) {
    struct Case {
        const char* what;
        const char* name;   // nullptr: no header at all
    } cases[] = {
        {"last byte differs", "EMMXXXX1"},
        {"first byte differs", "XMMXXXX0"},
        {"lower case", "emmxxxx0"},
        {"no header", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hook.reset();   // before the reset, which hands its address to others
        pc::reset();
        fake.calls.clear();
        if (c.name) install(c.name);
        else install_headerless();
        EXPECT_EQ(EMSbaseaddress(), 0);
        // A vector without the name may belong to anything, so the interface must decide from
        // memory alone and issue no interrupt.
        EXPECT_TRUE(fake.calls.empty()) << "asked " << hex(fake.functions());
    }
}

TEST_F(EmsIface, PresenceComparesOnlyEightBytes) {
    install("EMMXXXX0Z");   // the byte after the name is not a NUL
    EXPECT_EQ(EMSbaseaddress(), 0xD000);
}

TEST_F(EmsIface, PresenceReadsNoFurtherThanTheBlockTheSegmentNames) {
    // The whole name is in memory, but the block mapped ends before it does.
    install();
    // The name fills 0Ah to 11h. A block of 0Ah bytes ends just before it, 11h bytes hold seven of
    // its eight characters, and 12h is the smallest size that holds it all.
    for (uint32_t size : {0x0Au, 0x11u, 0x12u}) {
        pc::map_segment(fake_seg, segment.data(), size);
        EXPECT_EQ(EMSbaseaddress(), size == 0x12 ? 0xD000 : 0) << "block of " << size << " bytes";
    }
}

TEST_F(EmsIface, PresenceWithAnEmptyOrUnmappedVectorIsZero) {
    pc::set_vector(0x67, {});
    EXPECT_EQ(EMSbaseaddress(), 0);
    pc::set_vector(0x67, {0x7777, 0x0000});   // a segment that names nothing
    EXPECT_EQ(EMSbaseaddress(), 0);
}

TEST_F(EmsIface, PresenceIsZeroWhenFunction41hFails) {
    install();
    // Values on both sides of 80h show that any nonzero status counts as failure, not just those
    // with the top bit set. BX carries the frame each time and must be ignored.
    for (uint8_t status : {0x01, 0x80, 0x84, 0xFF}) {
        fake.status[0x41] = status;
        EXPECT_EQ(EMSbaseaddress(), 0) << "status " << int(status);
    }
}

// EMSmap's arguments land in AL, DX and BX in that order: (2, 9, 3) sends AL 2, DX 9, BX 3. The
// bank keeps only its low byte, so 256 becomes 0 and 1FFh becomes FFh, while a page of -1 travels
// as FFFFh.
TEST_F(EmsIface, EachFunctionSendsItsRegistersAndReducesTheStatus) {
    install();
    struct Case {
        const char* call;
        uint8_t ah, al;
        uint16_t bx, dx;
        bool check_al;
        int16_t ok, fail;   // results for status 0 and for status 80h
        int16_t (*run)();
    } cases[] = {
        {"EMSstatus()", 0x40, 0, 0, 0, false, 0, -1, [] { return EMSstatus(); }},
        {"EMSpages()", 0x42, 0, 0, 0, false, 100, -1, [] { return EMSpages(); }},
        {"EMSalloc(5)", 0x43, 0, 5, 0, false, 7, -1, [] { return EMSalloc(5); }},
        {"EMSalloc(-1)", 0x43, 0, 0xFFFF, 0, false, 7, -1, [] { return EMSalloc(-1); }},
        {"EMSfree(9)", 0x45, 0, 0, 9, false, 0, -1, [] { return EMSfree(9); }},
        {"EMSmap(2, 9, 3)", 0x44, 2, 3, 9, true, 0, -1, [] { return EMSmap(2, 9, 3); }},
        {"EMSmap(256, 9, 0)", 0x44, 0, 0, 9, true, 0, -1, [] { return EMSmap(256, 9, 0); }},
        {"EMSmap(0x1FF, 1, -1)", 0x44, 0xFF, 0xFFFF, 1, true, 0, -1, [] { return EMSmap(0x1FF, 1, -1); }},
        {"EMSversion()", 0x46, 0, 0, 0, false, 0x40, -1, [] { return EMSversion(); }},
    };
    for (const Case& c : cases) {
        for (uint8_t status : {uint8_t(0), uint8_t(0x80), uint8_t(0x8A)}) {
            SCOPED_TRACE(std::string(c.call) + " status " + std::to_string(status));
            fake.calls.clear();
            fake.status[c.ah] = status;
            EXPECT_EQ(c.run(), status == 0 ? c.ok : c.fail);
            // One request per call: these thin calls do not look for the manager first, unlike
            // KEWO_EMSalloc.
            ASSERT_EQ(fake.calls.size(), 1u) << hex(fake.functions());
            const REGS& r = fake.calls[0];
            EXPECT_EQ(r.h.ah, c.ah);
            if (c.check_al) {
                EXPECT_EQ(r.h.al, c.al);
            }
            if (c.ah == 0x43 || c.ah == 0x44) {
                EXPECT_EQ(r.x.bx, c.bx);
            }
            if (c.ah == 0x44 || c.ah == 0x45) {
                EXPECT_EQ(r.x.dx, c.dx);
            }
            fake.status.erase(c.ah);
        }
    }
}

// The boundary is between 31h and 32h. The 99h case also shows that AL is widened without its
// sign: the result is 153, not a negative number that would look like a failure.
TEST_F(EmsIface, VersionBelow32hIsAFailure) {
    install();
    struct Case {
        uint8_t al;
        int16_t want;
    } cases[] = {{0x30, -1}, {0x31, -1}, {0x32, 0x32}, {0x40, 0x40}, {0x99, 0x99}, {0x00, -1}};
    for (const Case& c : cases) {
        fake.version = c.al;
        EXPECT_EQ(EMSversion(), c.want) << "AL " << std::hex << int(c.al);
    }
}

// The count is bytes / 16384 + 1, so an exact multiple gets a page extra: 16383 bytes ask for 1
// page, 16384 for 2. The free count of 1000 stays above the largest request, 999, so the limit
// plays no part.
TEST_F(EmsIface, AllocByBytesAsksForOnePageMoreThanTheWholePages) {
    install();
    fake.free_pages = 1000;
    struct Case {
        uint32_t bytes;
        uint16_t pages;
    } cases[] = {{0, 1}, {1, 1}, {16383, 1}, {16384, 2}, {32767, 2}, {32768, 3}, {999 * 16384u - 1, 999}};
    for (const Case& c : cases) {
        fake.calls.clear();
        EXPECT_EQ(KEWO_EMSalloc(c.bytes), 7) << c.bytes << " bytes";
        EXPECT_EQ(hex(fake.functions()), "41 42 43 ") << c.bytes << " bytes";
        const REGS* a = fake.last(0x43);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->x.bx, c.pages) << c.bytes << " bytes";
    }
}

TEST_F(EmsIface, AllocByBytesNeverTakesTheLastFreePage) {
    install();
    fake.free_pages = 3;
    // 32767 bytes need 2 pages, one below the 3 free. One byte more needs all 3 and is refused,
    // which is the first case of the fatal table further down.
    EXPECT_EQ(KEWO_EMSalloc(32767), 7);
    ASSERT_NE(fake.last(0x43), nullptr);
    EXPECT_EQ(fake.last(0x43)->x.bx, 2);
}

TEST_F(EmsIface, AllocByBytesWithAFreeCountThatReadsNegativeStillAsks) {
    // 8000h reads as -32768 and widens to FFFF8000h, which 40001 is below.
    install();
    fake.free_pages = 0x8000;
    EXPECT_EQ(KEWO_EMSalloc(40000u * 16384), 7);
    ASSERT_NE(fake.last(0x43), nullptr);
    EXPECT_EQ(fake.last(0x43)->x.bx, 40001);
}

// `asked` shows how far each attempt got. The largest size matters because 262144 is 40000h, whose
// low 16 bits are zero: the comparison has to be made before the count is cut down for BX. A free
// count of FFFFh reads as the same -1 that EMSpages gives for a failure.
TEST_F(EmsIface, AllocByBytesEndsTheProgramWhenPagesCannotBeHad) {
    install();
    struct Case {
        const char* what;
        uint32_t bytes;
        uint16_t free_pages;
        uint8_t status42, status43;
        const char* asked;
    } cases[] = {
        {"needs exactly all 3 free pages", 32768, 3, 0, 0, "41 42 "},
        {"1 free page, 0 bytes", 0, 1, 0, 0, "41 42 "},
        {"no free page", 0, 0, 0, 0, "41 42 "},
        {"largest size: 262144 pages", 0xFFFFFFFFu, 32767, 0, 0, "41 42 "},
        {"page count unreadable", 0, 100, 0x80, 0, "41 42 "},
        {"free count FFFFh reads as -1", 0, 0xFFFF, 0, 0, "41 42 "},
        {"manager refuses", 0, 100, 0, 0x88, "41 42 43 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.free_pages = c.free_pages;
        fake.status = {{0x42, c.status42}, {0x43, c.status43}};
        kewotest::ChildResult r = fatal_alloc(c.bytes);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "Not enough memory!\n");
        EXPECT_EQ(r.err, std::string(c.asked) + "graphics off");
    }
}

TEST_F(EmsIface, AllocByBytesEndsTheProgramWithoutAManager) {
    struct Case {
        const char* what;
        bool header;
        uint8_t status41;
        const char* asked;
    } cases[] = {
        {"no device header", false, 0, ""},
        {"function 41h fails", true, 0x80, "41 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hook.reset();
        pc::reset();
        if (c.header) install();
        else install_headerless();
        fake.status = {{0x41, c.status41}};
        kewotest::ChildResult r = fatal_alloc(0);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "Unable to find the EMS base address!\n");
        EXPECT_EQ(r.err, std::string(c.asked) + "graphics off");
    }
}

}  // namespace
