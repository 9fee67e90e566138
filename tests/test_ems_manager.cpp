// The PC's expanded-memory manager, reached the way programs reach it: the
// toolkit's interface where it says enough, raw interrupt 67h requests where
// the exact status matters.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "child.h"
#include "kewo/ems.h"
#include "pc/devices.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t page = EMS_PAGE_BYTES;

struct Answer {
    uint8_t ah;
    REGS out;
};

// Registers not passed are zero, so a request never depends on leftovers. The same REGS serves as
// input and output; AH is lifted out because it holds the status, 0 for success.
Answer call(uint8_t ah, uint8_t al = 0, uint16_t bx = 0, uint16_t dx = 0) {
    REGS r{};
    r.h.ah = ah;
    r.h.al = al;
    r.x.bx = bx;
    r.x.dx = dx;
    int86(0x67, &r, &r);
    return {r.h.ah, r};
}

class EmsManager : public ::testing::Test {
protected:
    uint16_t frame = 0;

    void SetUp() override { start(8); }
    void TearDown() override { pc::reset(); }

    // The frame is asked of the manager through vector 67h, so it can be read only after ems_reset
    // has installed one. A test that calls ems_reset directly keeps the old value in `frame`.
    void start(uint32_t pages) {
        pc::reset();
        pc::dev::ems_reset(pages);
        frame = EMSbaseaddress();
    }
    // Banks lie one after another in the frame segment: bank 1 starts at 4000h and bank 3 at
    // C000h, so four of them fill its 64 KB.
    uint8_t* bank(int b) { return static_cast<uint8_t*>(MK_FP(frame, b * page)); }

    // Fills a whole bank with bytes that depend on `seed` and the offset.
    void fill(int b, uint8_t seed) {
        uint8_t* p = bank(b);
        // i * 7 alone repeats every 256 bytes; adding i >> 8 shifts each block, so misplaced
        // blocks show too. With seed 1, offset 0 holds 1 and offset 256 holds 2.
        for (uint32_t i = 0; i < page; ++i) p[i] = uint8_t(seed + i * 7 + (i >> 8));
    }
    // The first offset where the bank differs from fill(b, seed), or -1.
    long differs(int b, uint8_t seed) {
        const uint8_t* p = bank(b);
        for (uint32_t i = 0; i < page; ++i)
            if (p[i] != uint8_t(seed + i * 7 + (i >> 8))) return long(i);
        return -1;
    }
    long nonzero(int b) {
        const uint8_t* p = bank(b);
        for (uint32_t i = 0; i < page; ++i)
            if (p[i]) return long(i);
        return -1;
    }
};

TEST_F(EmsManager, AnswersLikeAVersion4ManagerWithItsPageFrame) {
    ASSERT_NE(frame, 0);
    ASSERT_NE(bank(0), nullptr);
    EXPECT_EQ(EMSversion(), 0x40);
    EXPECT_EQ(EMSstatus(), 0);
    EXPECT_EQ(EMSpages(), 8);
    Answer counts = call(0x42);
    EXPECT_EQ(counts.ah, 0);
    EXPECT_EQ(counts.out.x.dx, 8);

    // A real DOS device header at the start of the segment vector 67h names.
    pc::FarAddr v = pc::vector(0x67);
    auto* hdr = static_cast<const uint8_t*>(MK_FP(v.seg, 0));
    ASSERT_NE(hdr, nullptr);
    // FFFF:FFFF in the link field marks the last driver in a DOS device chain.
    const uint8_t next[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(hdr, next, 4), 0);
    EXPECT_EQ(std::memcmp(hdr + 0x0A, "EMMXXXX0", 8), 0);
    EXPECT_GT(v.off, 0x11) << "the handler must not lie inside the header";
}

TEST_F(EmsManager, PagesKeepTheirDataWhileOthersAreMapped) {
    int16_t h = EMSalloc(3);
    ASSERT_GT(h, 0);
    EXPECT_EQ(EMSpages(), 5);
    // All three pages pass through bank 0, so mapping the next one must preserve what was written
    // to the one before. The seeds 1, 51 and 101 tell them apart.
    for (int16_t p = 0; p < 3; ++p) {
        ASSERT_EQ(EMSmap(0, h, p), 0);
        EXPECT_EQ(nonzero(0), -1) << "new page " << p;
        fill(0, uint8_t(p * 50 + 1));
    }
    // Back in another order and other banks.
    for (int16_t p : {2, 0, 1}) {
        // Puts page 2 in bank 1, page 0 in bank 3 and page 1 in bank 2. Bank 0 is left alone and
        // still shows page 2, so that page is visible twice.
        int b = 3 - p;
        ASSERT_EQ(EMSmap(int16_t(b), h, p), 0);
        EXPECT_EQ(differs(b, uint8_t(p * 50 + 1)), -1) << "page " << p << " in bank " << b;
    }
}

TEST_F(EmsManager, OnePageInTwoBanksIsTheSameMemory) {
    int16_t h = EMSalloc(2);
    ASSERT_GT(h, 0);
    ASSERT_EQ(EMSmap(1, h, 1), 0);
    ASSERT_EQ(EMSmap(3, h, 1), 0);
    fill(1, 9);
    EXPECT_EQ(differs(3, 9), -1);
    // The write goes the other way from the fill above, and no mapping call comes between: both
    // banks must share the page, since a copy made when mapping would miss it.
    bank(3)[100] = 0xAB;
    EXPECT_EQ(bank(1)[100], 0xAB);
}

TEST_F(EmsManager, UnmappingLeavesZerosAndKeepsThePage) {
    int16_t h = EMSalloc(1);
    ASSERT_GT(h, 0);
    ASSERT_EQ(EMSmap(2, h, 0), 0);
    fill(2, 3);
    // Logical page FFFFh asks for the bank to be unmapped; the handle still has to be a live one.
    EXPECT_EQ(call(0x44, 2, 0xFFFF, uint16_t(h)).ah, 0);
    EXPECT_EQ(nonzero(2), -1);
    bank(2)[5] = 1;   // scribbling on an unmapped bank reaches no page
    ASSERT_EQ(EMSmap(2, h, 0), 0);
    EXPECT_EQ(differs(2, 3), -1);
}

TEST_F(EmsManager, FreeingGivesPagesBackClearedAndEndsTheHandle) {
    int16_t a = EMSalloc(2);
    int16_t b = EMSalloc(1);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    ASSERT_EQ(EMSmap(0, a, 0), 0);
    ASSERT_EQ(EMSmap(1, a, 1), 0);
    ASSERT_EQ(EMSmap(2, b, 0), 0);
    fill(0, 1);
    fill(1, 2);
    fill(2, 3);
    EXPECT_EQ(EMSpages(), 5);

    ASSERT_EQ(EMSfree(a), 0);
    EXPECT_EQ(EMSpages(), 7);
    EXPECT_EQ(nonzero(0), -1) << "a freed page stays in the frame";
    EXPECT_EQ(nonzero(1), -1) << "a freed page stays in the frame";
    EXPECT_EQ(differs(2, 3), -1) << "the other handle's page was touched";
    EXPECT_EQ(call(0x44, 0, 0, uint16_t(a)).ah, 0x83);
    EXPECT_EQ(call(0x45, 0, 0, uint16_t(a)).ah, 0x83);

    // Every page the next owner gets starts from zeros.
    int16_t c = EMSalloc(7);
    ASSERT_GT(c, 0);
    // Seven pages are all that is left beside b's one, so this allocation is bound to include the
    // two that held a's patterns.
    for (int16_t p = 0; p < 7; ++p) {
        ASSERT_EQ(EMSmap(0, c, p), 0);
        EXPECT_EQ(nonzero(0), -1) << "page " << p;
    }
    EXPECT_EQ(EMSpages(), 0);
}

TEST_F(EmsManager, ErrorStatuses) {
    Answer a = call(0x43, 0, 2);
    ASSERT_EQ(a.ah, 0);
    uint16_t h = a.out.x.dx;   // 2 pages; 6 of 8 free
    // Only one handle has been given out, so the next number belongs to nobody.
    uint16_t never = uint16_t(h + 1);
    // The two refusals for size differ: 9 pages exceed the 8 that exist and give 87h, while 7
    // exceed only the 6 that are free and give 88h. The bank number is checked even when
    // unmapping, as the FFh case shows.
    struct Case {
        const char* what;
        uint8_t ah, al;
        uint16_t bx, dx;
        uint8_t status;
    } cases[] = {
        {"allocate zero pages", 0x43, 0, 0, 0, 0x89},
        {"allocate more than exist", 0x43, 0, 9, 0, 0x87},
        {"allocate FFFFh pages", 0x43, 0, 0xFFFF, 0, 0x87},
        {"allocate more than are free", 0x43, 0, 7, 0, 0x88},
        {"map with the system's handle 0", 0x44, 0, 0, 0, 0x83},
        {"map with a handle never given", 0x44, 0, 0, never, 0x83},
        {"map with handle FFFFh", 0x44, 0, 0, 0xFFFF, 0x83},
        {"map into physical page 4", 0x44, 4, 0, h, 0x8B},
        {"unmap physical page FFh", 0x44, 0xFF, 0xFFFF, h, 0x8B},
        {"map logical page 2 of 2", 0x44, 0, 2, h, 0x8A},
        {"map logical page 7FFFh", 0x44, 3, 0x7FFF, h, 0x8A},
        {"release handle 0", 0x45, 0, 0, 0, 0x83},
        {"release a handle never given", 0x45, 0, 0, never, 0x83},
        {"release handle 255", 0x45, 0, 0, 255, 0x83},
        {"function 00h", 0x00, 0, 0, 0, 0x84},
        {"function 3Fh", 0x3F, 0, 0, 0, 0x84},
        {"function 47h", 0x47, 0, 0, 0, 0x84},
        {"function FFh", 0xFF, 0, 0, 0, 0x84},
    };
    for (const Case& c : cases) {
        Answer r = call(c.ah, c.al, c.bx, c.dx);
        EXPECT_EQ(int(r.ah), int(c.status)) << c.what;
    }
    // None of them took or gave back a page.
    EXPECT_EQ(EMSpages(), 6);
    // The highest bank with the handle's last page, both still valid: the refused requests left
    // the handle usable.
    EXPECT_EQ(call(0x44, 3, 1, h).ah, 0);
}

TEST_F(EmsManager, HandlesRunOutAt254) {
    // 300 pages outlast the 254 handles, so the refusal below is 85h for want of a handle and not
    // 88h for want of pages.
    start(300);
    std::set<int16_t> seen;
    for (int i = 0; i < 254; ++i) {
        int16_t h = EMSalloc(1);
        ASSERT_GE(h, 1) << "allocation " << i;
        ASSERT_LE(h, 254) << "allocation " << i;
        seen.insert(h);
    }
    EXPECT_EQ(seen.size(), 254u);
    EXPECT_EQ(call(0x43, 0, 1).ah, 0x85);
    EXPECT_EQ(EMSpages(), 300 - 254);
    ASSERT_EQ(EMSfree(100), 0);
    // With every other number in use, 100 is the only one that can be handed out again.
    EXPECT_EQ(EMSalloc(1), 100);
}

// The nested loops send 256 * 6 * 6 * 7 = 64512 requests to one manager without a reset, so each
// meets whatever state the earlier allocations, releases and mappings left. The values sit at the
// edges of the page, bank, handle and sign ranges.
TEST_F(EmsManager, AnyRegistersGetAStatusAndNoCrash) {
    const std::set<int> statuses = {0x00, 0x80, 0x83, 0x84, 0x85, 0x87, 0x88, 0x89, 0x8A, 0x8B};
    for (int ah = 0; ah < 256; ++ah)
        for (uint8_t al : {0, 1, 3, 4, 0x80, 0xFF})
            for (uint16_t bx : {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF})
                for (uint16_t dx : {0, 1, 2, 254, 255, 0x8000, 0xFFFF}) {
                    Answer r = call(uint8_t(ah), al, bx, dx);
                    ASSERT_TRUE(statuses.count(r.ah))
                        << std::hex << "AH " << ah << " AL " << int(al) << " BX " << bx << " DX " << dx
                        << " -> " << int(r.ah);
                }
    // Whatever the sweep allocated and freed, the counts still add up.
    Answer counts = call(0x42);
    EXPECT_EQ(counts.out.x.dx, 8);
    EXPECT_LE(counts.out.x.bx, 8);
}

TEST_F(EmsManager, ResetReplacesTheManager) {
    int16_t h = EMSalloc(2);
    ASSERT_GT(h, 0);
    pc::dev::ems_reset(4);
    // All 4 pages are free although 2 were taken before the reset: neither the old count nor the
    // old handle carries over.
    EXPECT_EQ(EMSpages(), 4);
    EXPECT_EQ(call(0x44, 0, 0, uint16_t(h)).ah, 0x83) << "a handle of the old manager";
    EXPECT_NE(EMSbaseaddress(), 0);
}

TEST_F(EmsManager, ZeroPagesMeansNoManager) {
    pc::dev::ems_reset(0);
    EXPECT_TRUE(pc::vector(0x67).null());
    EXPECT_EQ(EMSbaseaddress(), 0);
    EXPECT_FALSE(pc::dev::segment_mapped(frame)) << "the page frame is still mapped";
    // And it comes back.
    pc::dev::ems_reset(2);
    EXPECT_EQ(EMSpages(), 2);
    EXPECT_NE(EMSbaseaddress(), 0);
}

TEST_F(EmsManager, MoreThan32767PagesAreCapped) {
    // Counts must fit the 16-bit registers callers read as signed.
    pc::dev::ems_reset(100000);
    Answer counts = call(0x42);
    EXPECT_EQ(counts.ah, 0);
    EXPECT_EQ(counts.out.x.dx, 32767);
    EXPECT_EQ(counts.out.x.bx, 32767);
}

TEST_F(EmsManager, WithoutAFileDescriptorTheManagerIsNotInstalled) {
    kewotest::ChildResult r = kewotest::run_child([] {
        pc::dev::ems_reset(0);   // closes the present manager's descriptor
        // dup returns the lowest free descriptor number, and RLIMIT_NOFILE is one above the
        // highest number allowed. If dup gives 3, a limit of 3 leaves no number for a new
        // descriptor while 0 to 2 keep working, so the child can still print.
        int lowest = dup(0);
        if (lowest < 0) lowest = 0;
        else close(lowest);
        rlimit lim{rlim_t(lowest), rlim_t(lowest)};
        setrlimit(RLIMIT_NOFILE, &lim);
        pc::dev::ems_reset(8);
        std::printf("%s %u\n", pc::vector(0x67).null() ? "empty" : "taken", EMSbaseaddress());
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "empty 0\n");
    EXPECT_NE(r.err.find("memfd_create"), std::string::npos) << r.err;
    // One newline in all of stderr: the failure is reported once, on a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
