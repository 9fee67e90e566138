// Inline assembly's runtime, as the rest of the PC sees it.
#pragma once

namespace pc {

// While a handler of the program's own runs: the pseudo-registers are given
// back as they were, as an interrupt function restores the CPU's registers,
// so a handler in assembly does not disturb the code it interrupted. Made
// inside the ProgramCode of the handler's call.
class KeptRegisters {
public:
    KeptRegisters();
    ~KeptRegisters();
    KeptRegisters(const KeptRegisters&) = delete;
    KeptRegisters& operator=(const KeptRegisters&) = delete;
    unsigned char saved_[32];
    bool held_;
};

// 1 while the program's cli holds interrupts (the Call depth it added), else 0.
int cli_depth();

}  // namespace pc
