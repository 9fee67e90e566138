// Inline 8086 assembly in a DOS program's source, translated into C on the
// pseudo-registers, the flags and the PC's memory (include/dos/kewo-asm.h),
// before the compiler sees it. Text in, text out: every line stays on its
// line, so the compiler's messages keep the user's line numbers.
#pragma once

#include <string>
#include <vector>

namespace kewo::asm2c {

struct Error {
    int line;              // 1-based, in the source given
    std::string message;   // names the instruction and why it is refused
};

struct Result {
    std::string text;      // the source with each asm statement as C
    std::vector<Error> errors;
    bool changed = false;  // any asm statement or __emit__ seen
};

// `shown` names the file in the #line that follows the runtime's #include
// (put first when anything was translated).
Result translate(const std::string& source, const std::string& shown);

}  // namespace kewo::asm2c
