// DOS services: register records, software interrupts through the vector
// table, DOS's vector services, and far pointers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "pc/devices.h"
#include "pc/memory.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// Several tests rely on this vector being empty after pc::reset, so a default driver installed
// here would break them.
constexpr uint8_t free_vector = 0x60;  // a user vector nothing installs

// A handler that records what reached it and answers with fixed outputs.
struct Probe {
    int calls = 0;
    // Copies of the registers as they arrived, taken before the handler overwrites its arguments
    // with its answers.
    REGS in{};
    SREGS seg_in{};
    uint8_t es_dx[64] = {};   // the 64 bytes at ES:DX when they were readable
    bool es_dx_read = false;

    // Static so that it can be passed as a plain function pointer. The Probe to write to comes
    // back through ctx, the third argument given to VectorHook or install_code.
    static void handler(REGS& r, SREGS& s, void* ctx) {
        auto* p = static_cast<Probe*>(ctx);
        ++p->calls;
        p->in = r;
        p->seg_in = s;
        const void* src = MK_FP(s.es, r.x.dx);
        // The null test comes first and far_span second, so the copy below runs only when 64 bytes
        // can be read from ES:DX.
        p->es_dx_read = src && pc::dev::far_span(s.es, r.x.dx) >= 64;
        if (p->es_dx_read) std::memcpy(p->es_dx, src, 64);
        // Complementing AX ties the answer to the input: 0x1234 comes back as 0xEDCB. CX, DX and
        // DS are left alone so that tests can check they pass through.
        r.x.ax = uint16_t(~r.x.ax);
        r.x.bx = 0xB0B0;
        r.x.cflag = 1;
        s.es = 0x4321;
    }
};

class Dos : public ::testing::Test {
protected:
    // Resetting the machine before each test puts back the default vectors, so a vector changed by
    // one test does not reach the next.
    void SetUp() override { pc::reset(); }
};

TEST_F(Dos, ByteRegistersLieOverWordRegistersLowByteFirst) {
    struct Case {
        const char* name;
        // Pointers to members let one loop check the four register pairs without a copy of the
        // checks for each.
        uint16_t WORDREGS::*word;
        uint8_t BYTEREGS::*low;
        uint8_t BYTEREGS::*high;
    };
    const Case cases[] = {
        {"ax", &WORDREGS::ax, &BYTEREGS::al, &BYTEREGS::ah},
        {"bx", &WORDREGS::bx, &BYTEREGS::bl, &BYTEREGS::bh},
        {"cx", &WORDREGS::cx, &BYTEREGS::cl, &BYTEREGS::ch},
        {"dx", &WORDREGS::dx, &BYTEREGS::dl, &BYTEREGS::dh},
    };
    for (const Case& c : cases) {
        REGS r{};
        // The word is written and read by halves, then the halves are written and the word read.
        // With 0x12AB the low half is AB and the high half 12; setting high to 7F gives 7FAB, and
        // then low to 01 gives 7F01.
        r.x.*c.word = 0x12AB;
        EXPECT_EQ(r.h.*c.low, 0xAB) << c.name;
        EXPECT_EQ(r.h.*c.high, 0x12) << c.name;
        r.h.*c.high = 0x7F;
        EXPECT_EQ(r.x.*c.word, 0x7FAB) << c.name;
        r.h.*c.low = 0x01;
        EXPECT_EQ(r.x.*c.word, 0x7F01) << c.name;
    }
}

TEST_F(Dos, Int86ReachesTheHookedHandlerAndBringsItsOutputsBack) {
    Probe probe;
    pc::VectorHook hook(free_vector, Probe::handler, &probe);

    REGS in{}, out{};
    in.x.ax = 0x1234;
    in.x.cx = 0x5678;
    in.x.cflag = 0;
    // int86 returns AX as a signed 16-bit number, so the expected 0xEDCB needs the cast: it
    // compares as -4661, not 60875.
    EXPECT_EQ(int86(free_vector, &in, &out), int16_t(0xEDCB));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.in.x.ax, 0x1234);
    EXPECT_EQ(probe.in.x.cx, 0x5678);
    EXPECT_EQ(out.x.ax, 0xEDCB);
    EXPECT_EQ(out.x.bx, 0xB0B0);
    EXPECT_EQ(out.x.cx, 0x5678);   // untouched by the handler, passed through
    EXPECT_EQ(out.x.cflag, 1);
    EXPECT_EQ(in.x.ax, 0x1234);    // the inputs stay as they were

    // The same record for inputs and outputs.
    int86(free_vector, &in, &in);
    EXPECT_EQ(in.x.ax, 0xEDCB);

    // int86x hands the segment registers over and back.
    SREGS s{0x1111, 0x2222, 0x3333, 0x4444};
    in.x.ax = 1;
    int86x(free_vector, &in, &out, &s);
    EXPECT_EQ(probe.seg_in.es, 0x1111);
    EXPECT_EQ(probe.seg_in.ds, 0x4444);
    EXPECT_EQ(s.es, 0x4321);
    // The probe writes ES and leaves DS, so DS must return with the value that was passed in.
    EXPECT_EQ(s.ds, 0x4444);
}

TEST_F(Dos, EmptyVectorLeavesTheRegistersAsPassed) {
    REGS in{}, out{};
    in.x.ax = 0x0102;
    in.x.dx = 0x0304;
    in.x.cflag = 1;
    // With no handler the return value is simply the AX that was passed. The memcmp then checks
    // the whole record, including the carry flag set above.
    EXPECT_EQ(int86(free_vector, &in, &out), 0x0102);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

TEST_F(Dos, BadArgumentsAreSafe) {
    Probe probe;
    pc::VectorHook hook(free_vector, Probe::handler, &probe);
    REGS r{};
    r.x.ax = 5;
    // A null input record gives 0 and does not reach the handler, which is why the count further
    // down is 2 and not 3.
    EXPECT_EQ(int86(free_vector, nullptr, &r), 0);
    EXPECT_EQ(r.x.ax, 5);
    // The handler still runs here and its AX is returned, but r keeps its 5 because there is
    // nowhere to store the outputs. The next call depends on that 5.
    EXPECT_EQ(int86(free_vector, &r, nullptr), int16_t(~5));   // outputs dropped
    REGS out{};
    EXPECT_EQ(int86x(free_vector, &r, &out, nullptr), int16_t(~5));
    EXPECT_EQ(out.x.bx, 0xB0B0);
    EXPECT_EQ(probe.calls, 2);
    // Numbers outside 0-FFh do not wrap onto a real vector.
    EXPECT_EQ(int86(int16_t(0x100 + free_vector), &r, &r), 5);
    EXPECT_EQ(int86(-1, &r, &r), 5);
    EXPECT_EQ(probe.calls, 2);
    // Cut to eight bits, 0x160 would be 0x60, which is hooked and would give a pointer; null shows
    // the number was refused.
    EXPECT_EQ(getvect(-1), nullptr);
    EXPECT_EQ(getvect(0x100 + free_vector), nullptr);
    // Vector 0 is where 0x100 would land if it were cut to eight bits. The address written is that
    // of the live hook, so a wrap would show as a change here.
    const pc::FarAddr zero = pc::vector(0x00);
    setvect(0x100, getvect(free_vector));
    EXPECT_EQ(pc::vector(0x00), zero);
}

TEST_F(Dos, VectorHookRestoresThePreviousHandler) {
    const pc::FarAddr driver = pc::vector(0x33);
    ASSERT_FALSE(driver.null()) << "the default settings install the mouse driver";
    Probe outer, inner;
    {
        // The hooks are nested by scope: b is destroyed before a, and each puts back the address
        // it found. Destroying them in another order would not unwind the vector this way.
        pc::VectorHook a(0x33, Probe::handler, &outer);
        {
            pc::VectorHook b(0x33, Probe::handler, &inner);
            REGS r{};
            int86(0x33, &r, &r);
            EXPECT_EQ(inner.calls, 1);
            EXPECT_EQ(outer.calls, 0);
        }
        REGS r{};
        int86(0x33, &r, &r);
        EXPECT_EQ(outer.calls, 1);
        EXPECT_EQ(inner.calls, 1);
    }
    EXPECT_EQ(pc::vector(0x33), driver);
    REGS r{};
    // AX 0 asks the mouse driver to reset. The probe would also turn 0 into FFFFh, so the
    // unchanged outer.calls at the end is what shows that the hook did not answer.
    r.x.ax = 0;
    int86(0x33, &r, &r);
    EXPECT_EQ(r.x.ax, 0xFFFF) << "the driver answers its reset again";
    EXPECT_EQ(outer.calls, 1);
}

TEST_F(Dos, ManyHooksNeverTakeTheSlotOfCodeStillInstalled) {
    // Handler slots wrap after a few thousand; live code must survive that.
    Probe probe;
    // Each pass installs and removes a hook, using up handler slots until the numbering wraps past
    // those held by the default drivers.
    for (int i = 0; i < 5000; ++i) {
        pc::VectorHook hook(free_vector, Probe::handler, &probe);
    }
    REGS r{};
    SREGS s{};
    // Function 35h returns the vector numbered in AL in ES:BX, which is compared with the table's
    // own entry for the mouse.
    r.h.ah = 0x35;
    r.h.al = 0x33;
    int86x(0x21, &r, &r, &s);
    EXPECT_EQ((pc::FarAddr{s.es, r.x.bx}), pc::vector(0x33));
    r = REGS{};
    int86(0x33, &r, &r);
    EXPECT_EQ(r.x.ax, 0xFFFF);
    // If the mouse driver's slot had been handed to a hook, the call above would have landed in
    // the probe, whose answer to AX 0 is FFFFh as well. The count tells the two apart.
    EXPECT_EQ(probe.calls, 0);
}

TEST_F(Dos, GetvectIsNullForAnEmptyVectorAndSetvectCopiesAddresses) {
    EXPECT_EQ(getvect(free_vector), nullptr);
    EXPECT_NE(getvect(0x21), nullptr);
    EXPECT_NE(getvect(0x33), nullptr);

    Probe probe;
    pc::VectorHook hook(0x61, Probe::handler, &probe);
    // getvect gives a host pointer and setvect turns it back into a far address. The equality
    // below needs that round trip to be exact, because the handler is found by its address.
    setvect(free_vector, getvect(0x61));
    EXPECT_EQ(pc::vector(free_vector), pc::vector(0x61));
    REGS r{};
    int86(free_vector, &r, &r);
    EXPECT_EQ(probe.calls, 1);

    // A null pointer empties the vector; it is not stored as an address to call.
    setvect(free_vector, nullptr);
    EXPECT_TRUE(pc::vector(free_vector).null());
    EXPECT_EQ(getvect(free_vector), nullptr);

    // An address in a segment no one mapped is still an address.
    pc::set_vector(free_vector, pc::FarAddr{0x5555, 0x0010});
    void* p = getvect(free_vector);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(FP_SEG(p), 0x5555);
    EXPECT_EQ(FP_OFF(p), 0x0010);
}

TEST_F(Dos, Int21GetAndSetVectorWorkOnTheSameTable) {
    Probe probe;
    pc::VectorHook hook(0x61, Probe::handler, &probe);
    const pc::FarAddr handler = pc::vector(0x61);

    struct Case {
        uint8_t vec;
        pc::FarAddr want;
    };
    // The last row is an empty vector and expects 0:0. ES starts at 0xAAAA in the loop, so a call
    // that left ES alone would fail there.
    const Case gets[] = {{0x61, handler}, {0x33, pc::vector(0x33)}, {free_vector, {}}};
    for (const Case& c : gets) {
        REGS r{};
        SREGS s{0xAAAA, 0, 0, 0};
        r.h.ah = 0x35;
        r.h.al = c.vec;
        int86x(0x21, &r, &r, &s);
        EXPECT_EQ((pc::FarAddr{s.es, r.x.bx}), c.want) << "vector " << int(c.vec);
    }

    REGS r{};
    // Function 25h takes the new address in DS:DX, and DS is the fourth member of SREGS.
    SREGS s{0, 0, 0, handler.seg};
    r.h.ah = 0x25;
    r.h.al = free_vector;
    r.x.dx = handler.off;
    int86x(0x21, &r, &r, &s);
    EXPECT_EQ(pc::vector(free_vector), handler);
    r = REGS{};
    int86(free_vector, &r, &r);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(getvect(free_vector), getvect(0x61));

    // Other DOS functions leave the table alone.
    r = REGS{};
    r.h.ah = 0x30;
    r.h.al = free_vector;
    int86x(0x21, &r, &r, &s);
    EXPECT_EQ(pc::vector(free_vector), handler);
}

TEST_F(Dos, SegmentFromAVectorReadsTheOwnersBytes) {
    // A driver whose header carries its name at offset 0Ah of its segment.
    std::vector<uint8_t> block(0x100, 0);
    std::memcpy(block.data() + 0x0A, "DRIVERXX", 8);
    // The segment is taken from the return value, with 0 meaning that the block could not be
    // mapped.
    const uint16_t seg = pc::map_segment(0, block.data(), uint32_t(block.size()));
    ASSERT_NE(seg, 0);
    Probe probe;
    // The handler is given an address inside the mapped block, at offset 40h, so the vector's
    // segment leads both to the code and to the name at 0Ah.
    pc::install_code(Probe::handler, &probe, pc::FarAddr{seg, 0x40});
    pc::set_vector(free_vector, pc::FarAddr{seg, 0x40});

    REGS r{};
    SREGS s{};
    r.h.ah = 0x35;
    r.h.al = free_vector;
    int86x(0x21, &r, &r, &s);
    EXPECT_EQ(s.es, seg);
    const char* name = static_cast<const char*>(MK_FP(s.es, 0x0A));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name, 8), "DRIVERXX");
    EXPECT_EQ(getvect(free_vector), block.data() + 0x40);

    r = REGS{};
    int86(free_vector, &r, &r);
    EXPECT_EQ(probe.calls, 1);
    // Unmapping hands the segment number back to the PC's memory, so the same far pointer now
    // gives a different host address.
    pc::unmap_segment(seg);
    EXPECT_EQ(MK_FP(seg, 0x0A), pc::memory::at(seg * 16u + 0x0A)) << "the PC's memory again";
}

TEST_F(Dos, BufferPassedInEsDxReachesTheHandler) {
    Probe probe;
    pc::VectorHook hook(free_vector, Probe::handler, &probe);
    uint8_t shape[64];
    // Since 7 is odd, the 64 bytes all differ even after the cast wraps (i = 37 gives 6), so
    // shifted or repeated bytes would show.
    for (int i = 0; i < 64; ++i) shape[i] = uint8_t(i * 7 + 3);
    auto heap = std::make_unique<uint8_t[]>(64);
    std::memcpy(heap.get(), shape, 64);

    for (const uint8_t* buf : {static_cast<const uint8_t*>(shape), static_cast<const uint8_t*>(heap.get())}) {
        // Cleared on each pass, or a second call that could not read its buffer would pass on the
        // first one's result.
        probe.es_dx_read = false;
        REGS r{};
        SREGS s{};
        r.x.dx = FP_OFF(buf);
        s.es = FP_SEG(buf);
        int86x(free_vector, &r, &r, &s);
        ASSERT_TRUE(probe.es_dx_read);
        EXPECT_EQ(std::memcmp(probe.es_dx, shape, 64), 0);
    }

    // Plain int86 loads no segment that names anyone's memory.
    probe.es_dx_read = true;
    REGS r{};
    int86(free_vector, &r, &r);
    EXPECT_FALSE(probe.es_dx_read);
}

TEST_F(Dos, FarPointersRoundTrip) {
    uint8_t stack_buf[32];
    // Larger than 64K on purpose: offset 70000 does not fit in 16 bits, so that pointer cannot
    // share a segment with the start of the buffer.
    std::vector<uint8_t> heap_buf(100000);
    std::vector<uint8_t> mapped(0x300);
    const uint16_t seg = pc::map_segment(0, mapped.data(), uint32_t(mapped.size()));
    ASSERT_NE(seg, 0);

    struct Case {
        const char* name;
        const uint8_t* p;
    };
    const Case cases[] = {
        {"stack start", stack_buf},
        {"stack inside", stack_buf + 17},
        {"heap start", heap_buf.data()},
        {"heap inside", heap_buf.data() + 5000},
        {"heap beyond 64K", heap_buf.data() + 70000},
        {"mapped start", mapped.data()},
        {"mapped end", mapped.data() + mapped.size() - 1},
    };
    for (const Case& c : cases) {
        const uint16_t s = FP_SEG(c.p), o = FP_OFF(c.p);
        EXPECT_EQ(MK_FP(s, o), c.p) << c.name;
    }
    EXPECT_EQ(FP_SEG(mapped.data() + 0x123), seg);
    EXPECT_EQ(FP_OFF(mapped.data() + 0x123), 0x123);
    EXPECT_EQ(MK_FP(seg, 0x123), mapped.data() + 0x123);

    EXPECT_EQ(FP_SEG(nullptr), 0);
    EXPECT_EQ(FP_OFF(nullptr), 0);
    EXPECT_EQ(MK_FP(seg, 0x300), nullptr) << "past the mapped block";
    // The span counts the bytes left in the block: 0x300 - 0x2F0 = 0x10.
    EXPECT_EQ(pc::dev::far_span(seg, 0x2F0), 0x10u);
    EXPECT_EQ(MK_FP(0x7777, 0), pc::memory::at(0x77770)) << "a segment no block names";
    EXPECT_EQ(pc::dev::far_span(0x7777, 0), 0x10000u);
}

}  // namespace

// A vector into a segment no block names points into the PC's memory there,
// and gives its own segment and offset back; nothing is kept per segment.
TEST_F(Dos, VectorsIntoAnySegmentReachItsMemory) {
    for (uint16_t seg = 0x3000; seg < 0x3000 + 100; ++seg) {
        pc::set_vector(0x60, pc::FarAddr{seg, 0x10});
        auto* p = static_cast<const uint8_t*>(getvect(0x60));
        // For segment 0x3000 the address is 0x3000 * 16 + 0x10 = 0x30010. The next segment starts
        // 16 bytes later, so the same byte has many names, and the pair given must be the pair
        // returned.
        ASSERT_EQ(p, pc::memory::at(seg * 16u + 0x10)) << std::hex << seg;
        EXPECT_EQ(FP_SEG(p), seg);
        EXPECT_EQ(FP_OFF(p), 0x10);
    }
    EXPECT_EQ(MK_FP(0xFFFF, 0), pc::memory::at(0xFFFF0)) << "FFFF:0000 is the ROM's last 16 bytes";
    // FFFF:0000 is address 0xFFFF0, 16 bytes below 1 MB, so the span stops there and not at a full
    // 64K.
    EXPECT_EQ(pc::dev::far_span(0xFFFF, 0), 16u) << "up to the wrap";
}
