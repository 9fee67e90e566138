// The translation of inline 8086 assembly into C: a scan of the source for
// asm statements outside comments, strings and preprocessor lines, then one
// instruction at a time into calls of the runtime in include/dos/kewo-asm.h.
#include "asm2c.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace kewo::asm2c {
namespace {

// Thrown to give up on the statement in hand. translate_one and emit turn the message into an
// entry of the result's errors, translate does so for one that escapes the scan, while layout_of
// and starts_instruction catch it only to learn that a piece of text does not parse.
struct Refused {
    std::string message;
};
// Being [[noreturn]], it may stand where a value is due: read, write and instruction end a branch
// with it and need no return after it.
[[noreturn]] void refuse(const std::string& m) { throw Refused{m}; }

// The cast matters: std::tolower is undefined for a negative char other than EOF, and source text
// may hold bytes above 127.
std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Names as an assembler spells them, with @, $ and ? allowed; c_ident_char below is the narrower C
// set. tokens and statement split by the wide set, the scanner over C text by the narrow one, and
// c_name stands between the two.
bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '$' || c == '?'; }
bool ident_char(char c) { return ident_start(c) || std::isdigit(static_cast<unsigned char>(c)); }
bool c_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// ---- registers -------------------------------------------------------------

struct Reg {
    const char* c;   // the pseudo-register
    int w;           // 8 or 16
    // True for es, cs, ss and ds. Only such a register may stand before a colon as an override,
    // and mov refuses to load one from a number.
    bool seg;
};

// Keys are lower case, so look-ups go through reg_of, which lowers the name first. The map is
// built at the first call and not changed after it, which keeps the pointers reg_of hands out
// valid.
const std::map<std::string, Reg>& regs() {
    static const std::map<std::string, Reg> r = {
        {"ax", {"_AX", 16, false}}, {"bx", {"_BX", 16, false}}, {"cx", {"_CX", 16, false}},
        {"dx", {"_DX", 16, false}}, {"si", {"_SI", 16, false}}, {"di", {"_DI", 16, false}},
        {"bp", {"_BP", 16, false}}, {"sp", {"_SP", 16, false}}, {"al", {"_AL", 8, false}},
        {"ah", {"_AH", 8, false}},  {"bl", {"_BL", 8, false}},  {"bh", {"_BH", 8, false}},
        {"cl", {"_CL", 8, false}},  {"ch", {"_CH", 8, false}},  {"dl", {"_DL", 8, false}},
        {"dh", {"_DH", 8, false}},  {"es", {"_ES", 16, true}},  {"cs", {"_CS", 16, true}},
        {"ss", {"_SS", 16, true}},  {"ds", {"_DS", 16, true}},
    };
    return r;
}

// Null when the name is no register. Callers use that as a test as much as for the entry itself,
// and it must come before a word is taken for a C name.
const Reg* reg_of(const std::string& name) {
    auto it = regs().find(lower(name));
    return it == regs().end() ? nullptr : &it->second;
}

// operand refuses these by name. Without the list, eax would pass as an ordinary identifier and be
// translated as a C variable of that name.
bool wide_reg(const std::string& n) {
    static const std::set<std::string> r = {"eax", "ebx", "ecx", "edx", "esi", "edi", "ebp", "esp", "fs", "gs",
                                            "cr0", "cr2", "cr3", "dr0", "dr7", "st"};
    return r.count(lower(n)) != 0;
}

// ---- numbers and expressions -----------------------------------------------

// 13h, 0x13, 19, 0ABh, 1010b, 17o, 17q, 19d as C; nothing when not a number.
std::optional<std::string> number(const std::string& t) {
    // A number starts with a digit, as assemblers require: 0ABh is one, ABh is a name. Nothing is
    // returned for a name, but a word that starts with a digit and fits no form, such as 12b, is
    // refused rather than passed on.
    if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return std::nullopt;
    std::string s = lower(t);
    // Every character must be one of the digits and there must be at least one, because std::stoul
    // alone would stop quietly at the first bad character.
    auto all = [&](const std::string& d, const std::string& digits) {
        return !d.empty() && d.find_first_not_of(digits) == std::string::npos;
    };
    // The order of the tests decides words that fit two forms. The 0x prefix goes first so that
    // 0x1B and 0x1D are hexadecimal and their last letter is not read as a binary or decimal
    // suffix; 10b without the prefix is 2, and 19d is 19.
    unsigned long v = 0;
    try {
        if (s.size() > 2 && s[0] == '0' && s[1] == 'x' && all(s.substr(2), "0123456789abcdef"))
            v = std::stoul(s.substr(2), nullptr, 16);
        else if (s.back() == 'h' && all(s.substr(0, s.size() - 1), "0123456789abcdef"))
            v = std::stoul(s.substr(0, s.size() - 1), nullptr, 16);
        else if (s.back() == 'b' && all(s.substr(0, s.size() - 1), "01"))
            v = std::stoul(s.substr(0, s.size() - 1), nullptr, 2);
        else if ((s.back() == 'o' || s.back() == 'q') && all(s.substr(0, s.size() - 1), "01234567"))
            v = std::stoul(s.substr(0, s.size() - 1), nullptr, 8);
        else if (s.back() == 'd' && all(s.substr(0, s.size() - 1), "0123456789"))
            v = std::stoul(s.substr(0, s.size() - 1), nullptr, 10);
        else if (all(s, "0123456789"))
            v = std::stoul(s, nullptr, 10);   // a leading 0 is not octal to an assembler
        else
            refuse("'" + t + "' is not a number");
    } catch (const std::out_of_range&) {
        refuse("'" + t + "' is too large");
    }
    // Where unsigned long has 64 bits std::stoul does not throw for a value past 32 bits, so the
    // limit is tested here as well.
    if (v > 0xFFFFFFFFul) refuse("'" + t + "' is too large");
    std::ostringstream o;
    // Each number leaves in this one shape: 13h becomes 0x13u and 19 becomes 0x13u too. operand
    // and data_bytes rely on it when they need the value back: they drop the first two characters
    // and parse base 16, which stops at the u.
    o << "0x" << std::hex << std::uppercase << v << "u";
    return o.str();
}

// Blanks separate and vanish. A run of name characters and digits is one token, so 0ABh and
// @@again stay whole, while a dot is a token of its own: s.count gives three. Only ->, << and >>
// are joined from two signs.
std::vector<std::string> tokens(const std::string& s) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (ident_start(c) || std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < s.size() && ident_char(s[j])) ++j;
            r.push_back(s.substr(i, j - i));
            i = j;
        } else if (c == '\'' || c == '"') {
            // A quoted token keeps both its quotes, which is how const_expr tells 'A' from a name.
            // A backslash has no meaning here: the next equal quote ends the token.
            std::size_t j = s.find(c, i + 1);
            if (j == std::string::npos) refuse("a quote that does not end");
            r.push_back(s.substr(i, j - i + 1));
            i = j + 1;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '>') {
            r.push_back("->");
            i += 2;
        } else if ((c == '<' || c == '>') && i + 1 < s.size() && s[i + 1] == c) {
            r.push_back(s.substr(i, 2));
            i += 2;
        } else {
            r.push_back(std::string(1, c));
            ++i;
        }
    }
    return r;
}

bool is_ident(const std::string& t) { return !t.empty() && ident_start(t[0]); }

// A C identifier for an assembler label or name (@@x local labels).
std::string c_name(const std::string& t) {
    // @@again becomes kewo_local_again. Labels and jump targets both come through here, so the two
    // sides of a goto get the same spelling. For other names, @, $ and ? are refused, while a dot
    // and -> pass because operand joins members such as p->count before it calls this.
    if (t.rfind("@@", 0) == 0) return "kewo_local_" + t.substr(2);
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!c_ident_char(t[i]) && t[i] != '.' && !(t[i] == '-' && i + 1 < t.size() && t[i + 1] == '>') &&
            !(t[i] == '>' && i > 0 && t[i - 1] == '-'))
            refuse("'" + t + "' cannot be a C name");
    return t;
}

// A constant expression of numbers, C names and operators, as C.
std::string const_expr(const std::vector<std::string>& ts) {
    std::string r;
    // Something that is a value by itself: a name, a number or a quoted character. Two of them
    // side by side have no operator between them.
    auto value = [](const std::string& t) { return is_ident(t) || std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '\''; };
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const std::string& t = ts[i];
        std::string l = lower(t);
        // Refuses "a b" before it could become invalid C. The words offset and seg are names by
        // their letters but act as prefixes, so a value may follow them.
        if (i > 0 && value(t) && value(ts[i - 1]) && lower(ts[i - 1]) != "offset" && lower(ts[i - 1]) != "seg")
            refuse("'" + ts[i - 1] + " " + t + "' is not an expression");
        if (auto n = number(t)) r += *n;
        else if (t[0] == '\'' && t.size() == 3) r += t;
        else if (t[0] == '\'' || t[0] == '"') refuse("a string " + t + " where a number is wanted");
        else if (l == "offset" || l == "seg") {
            // The name after the word is consumed here by ++i. "offset msg" comes out as
            // kewo_asm_fp_off(&(msg)), the offset of the C object's address.
            if (i + 1 >= ts.size() || !is_ident(ts[i + 1])) refuse("'" + t + "' of no name");
            std::string n = c_name(ts[++i]);
            r += (l == "offset" ? "kewo_asm_fp_off(&(" : "kewo_asm_fp_seg(&(") + n + "))";
        } else if (is_ident(t)) {
            // A register has no value the C compiler could fold, so it may not hide in a constant;
            // callers handle lone registers before they get here.
            if (reg_of(t)) refuse("register '" + t + "' in a constant");
            if (l == "type" || l == "length" || l == "size" || l == "mod" || l == "shl" || l == "shr" ||
                l == "and" || l == "or" || l == "not" || l == "xor" || l == "high" || l == "low")
                refuse("the assembler operator '" + t + "' is not translated");
            r += c_name(t);
        } else if (t.size() == 1 && std::string("+-*/()~%&|^").find(t) != std::string::npos) {
            r += t;
        } else if (t == "<<" || t == ">>") {
            r += t;
        } else {
            refuse("'" + t + "' in an operand");
        }
        // A blank goes after each piece so that neighbouring signs cannot fuse into another C
        // operator; the last one is dropped below. "2*MAX" becomes "0x2u * MAX".
        r += ' ';
    }
    if (r.empty()) refuse("an empty operand");
    r.pop_back();
    return r;
}

// ---- the C declarations operands name -------------------------------------------

// The source and where in it the statement being translated stands.
struct Context {
    // Null outside a translation. layout_of then finds nothing, and names are treated as plain C
    // variables.
    const std::string* src = nullptr;
    std::size_t pos = 0;
};
// translate_one sets this before each statement and translate clears it at the end, so the pointer
// to the source does not outlive the call. It spares passing the source through instruction and
// operand down to layout_of. Being per thread, translations on different threads do not mix.
thread_local Context context;

// How a C variable lies: each element's size to the old compilers and here,
// and whether it is signed (its upper bytes here follow the old sign bit).
struct Layout {
    // old_size is a number known here, but new_size is C text put into the translated code, so
    // that the compiler building that code works out sizeof(int) or sizeof(long) for its own
    // target.
    int old_size;
    std::string new_size;
    bool sgn;
    bool pointer = false;   // a pointer, taken as a far one: its offset, then its segment
    bool array = false;     // an array: the name is its first bytes, not its address
};

// From the nearest declaration of `name` before the statement (a light
// read: integer types only; anything else is taken byte for byte).
std::optional<Layout> layout_of(const std::string& name) {
    // Walks backwards through the occurrences of the name and takes the first that reads as a
    // declaration, so an inner or later one wins over an earlier one. Nothing is returned when
    // none fits; callers then leave the operand without a layout.
    if (!context.src) return std::nullopt;
    const std::string& s = *context.src;
    static const std::set<std::string> quals = {"static", "extern", "register", "const", "volatile", "far",
                                                "near", "huge", "auto", "_far", "__far", "_near", "__near"};
    std::size_t at = std::min(context.pos, s.size());
    while (at > 0) {
        // The search starts before the last hit, so `at` shrinks at each turn and the loop ends
        // even though most tests below just continue.
        std::size_t p = s.rfind(name, at - 1);
        if (p == std::string::npos) break;
        at = p;
        // Only whole words count: a search for count must pass over counter and discount.
        if ((p > 0 && c_ident_char(s[p - 1])) || (p + name.size() < s.size() && c_ident_char(s[p + name.size()])))
            continue;
        // The text between the last ; { } or ( and the name is what could hold its type. For b in
        // "static unsigned char a, b;" that is "static unsigned char a, ".
        std::size_t start = s.find_last_of(";{}(", p == 0 ? 0 : p - 1);
        start = start == std::string::npos ? 0 : start + 1;
        std::string decl = s.substr(start, p - start);
        std::vector<std::string> ts;
        try {
            ts = tokens(decl);
        } catch (const Refused&) {
            // Text with an unfinished quote cannot be a declaration; the search goes on further
            // back instead of refusing the whole statement.
            continue;
        }
        // Nothing in front means the name opens its statement, as in "x = 1;", which is a use.
        if (ts.empty()) continue;
        // Right after its type, a star or a comma: a use (x = y, a * b) is not one.
        static const std::set<std::string> types = {"char", "short", "int", "long", "unsigned", "signed", "void"};
        const std::string& last = ts.back();
        if (last != "*" && last != "," && !types.count(last) && !quals.count(last)) continue;
        bool pointer = last == "*";
        int chars = 0, shorts = 0, ints = 0, longs = 0;
        bool unsig = false, typed = false;
        std::size_t k = 0;
        // Reads type words from the front, passing over qualifiers, and stops at the first other
        // word. In "static unsigned char a, " it counts one char, notes unsigned and stops at a,
        // giving one byte without a sign.
        for (; k < ts.size(); ++k) {
            const std::string& t = ts[k];
            if (quals.count(t)) continue;
            if (t == "char") ++chars;
            else if (t == "short") ++shorts;
            else if (t == "int") ++ints;
            else if (t == "long") ++longs;
            else if (t == "unsigned") unsig = true;
            else if (t == "signed" || t == "void") {
            } else break;
            typed = true;
        }
        // A list such as "x = y, a" ends in a comma and so passes the test above, but it does not
        // begin with a type, which shows here.
        if (!typed) continue;
        std::size_t after = p + name.size();
        while (after < s.size() && (s[after] == ' ' || s[after] == '\t')) ++after;
        bool array = after < s.size() && s[after] == '[';
        // The order carries the meaning: a star outranks the type before it, so char *p is a
        // 4-byte far pointer, and short or long outranks the int that may follow. What is left,
        // including a bare unsigned, is an int: 2 bytes to the old compilers.
        Layout l = pointer    ? Layout{4, "sizeof(void *)", false}
                   : chars    ? Layout{1, "1", !unsig}
                   : shorts   ? Layout{2, "sizeof(short)", !unsig}
                   : longs > 1 ? Layout{8, "sizeof(long long)", !unsig}
                   : longs    ? Layout{4, "sizeof(long)", !unsig}
                              : Layout{2, "sizeof(int)", !unsig};
        // An array of pointers is not itself a pointer. It keeps "sizeof(void *)" as new_size, and
        // as_declared and operand look for that text to leave the layout arguments off.
        l.pointer = pointer && !array;
        l.array = array;
        return l;
    }
    return std::nullopt;
}

// ---- operands ----------------------------------------------------------------

struct Opnd {
    // A mem operand lies at a segment and offset given by registers and goes through kewo_asm_rd
    // and kewo_asm_wr. A host operand is storage of a C variable reached by its address plus an
    // offset, and a var is a C variable named directly, or a part of it. An imm is a C expression
    // that can only be read.
    enum Kind { reg, imm, mem, host, var } kind = imm;
    int w = 0;             // a register's width, or the size a `ptr` gave (0: none)
    bool seg_reg = false;
    std::string c;         // reg: the pseudo-register; imm: the expression; var: the name
    std::string seg, off;  // mem: segment and offset; host: base address and offset
    std::string layout;    // host: ", old size, size here, signed" when the declaration was read
    int disp = 0;          // var: the byte offset
    bool far_ptr = false;  // var: a pointer, read and written as segment:offset
    // Set for the register CS and for a cs: override alike. write refuses both; reading them is
    // allowed.
    bool code_seg = false;
};

// Starts with a comma because read and write append it right after the width. A signed int gives
// ", 2, sizeof(int), 1".
std::string layout_args(const Layout& l) {
    return ", " + std::to_string(l.old_size) + ", " + l.new_size + ", " + (l.sgn ? "1" : "0");
}

// A name as its declaration has it: an array's name is its first bytes.
Opnd as_declared(Opnd o) {
    // An operand whose declaration was not found goes back unchanged, as a var taken as it stands.
    // An array turns into a host operand at its first byte plus disp, since a C array cannot be
    // read or assigned as a value.
    auto l = layout_of(o.c);
    if (!l) return o;
    o.far_ptr = l->pointer;
    if (l->array) {
        o.kind = Opnd::host;
        o.seg = "&(" + o.c + ")";
        o.off = "(unsigned)(" + std::to_string(o.disp) + ")";
        if (l->new_size != "sizeof(void *)") o.layout = layout_args(*l);
        if (!o.w) o.w = l->old_size == 1 ? 8 : 16;   // an element's size
    }
    return o;
}

Opnd operand(const std::string& text) {
    std::vector<std::string> ts = tokens(text);
    Opnd o;
    // A size: byte ptr, word ptr, dword ptr (and the jump sizes, ignored here).
    auto take_size = [&]() {
        // Runs twice, before and after a segment override, since both "word ptr es:[di]" and
        // "es:word ptr [di]" occur. The word ptr may be left out, and if several sizes follow each
        // other the last one holds.
        while (ts.size() >= 1) {
            std::string a = lower(ts[0]);
            int w = a == "byte" ? 8 : a == "word" ? 16 : a == "dword" ? 32 : a == "near" || a == "far" ? -1 : 0;
            if (w == 0) break;
            if (ts.size() >= 2 && lower(ts[1]) == "ptr") ts.erase(ts.begin(), ts.begin() + 2);
            else ts.erase(ts.begin());
            if (w == -1) refuse("a near or far operand");
            o.w = w;
        }
    };
    take_size();
    if (ts.empty()) refuse("an empty operand");
    for (auto& t : ts)
        if (wide_reg(t)) refuse("'" + t + "' is not an 8086 register");
    std::string seg;
    // The override is taken off the front here, so the rest sees only the address. It is
    // remembered as the pseudo-register's C name, and CS is also noted for write.
    if (ts.size() >= 3 && ts[1] == ":" && reg_of(ts[0]) && reg_of(ts[0])->seg) {
        seg = reg_of(ts[0])->c;
        o.code_seg = lower(ts[0]) == "cs";
        ts.erase(ts.begin(), ts.begin() + 2);
        take_size();
    }
    bool brackets = false;
    for (auto& t : ts) brackets = brackets || t == "[";
    if (ts.size() == 1 && seg.empty()) {
        if (const Reg* r = reg_of(ts[0])) {
            // A register brings its own width, which same_width and width depend on, so a size
            // beside it is refused instead of being allowed to contradict it.
            if (o.w) refuse("a size given to a register");
            o.kind = Opnd::reg;
            o.w = r->w;
            o.seg_reg = r->seg;
            o.c = r->c;
            o.code_seg = lower(ts[0]) == "cs";
            return o;
        }
    }
    if (!brackets && seg.empty()) {
        // A C variable, a part of one (word ptr x+2), or a constant.
        if (is_ident(ts[0]) && lower(ts[0]) != "offset" && lower(ts[0]) != "seg" && !number(ts[0])) {
            // A structure's member (s.count, p->count) is a C variable too.
            while (ts.size() >= 3 && (ts[1] == "." || ts[1] == "->") && is_ident(ts[2]) && !reg_of(ts[2])) {
                // Joins the first three tokens into one, so a chain such as a.b->c shrinks step by
                // step until only the full name is left at ts[0].
                ts[0] = c_name(ts[0]) + ts[1] + c_name(ts[2]);
                ts.erase(ts.begin() + 1, ts.begin() + 3);
            }
            // A lone name is a var even if it is in fact a macro's number, because the two look
            // the same here; same_width allows for that.
            if (ts.size() == 1) {
                o.kind = Opnd::var;
                o.c = c_name(ts[0]);
                return as_declared(o);
            }
            // The size is what marks a part of a variable: "word ptr x+2" is the word 2 bytes into
            // x, while "MAX+2" without a size falls through to the constant below.
            if (o.w && ts.size() == 3 && (ts[1] == "+") && number(ts[2])) {
                o.kind = Opnd::var;
                o.c = c_name(ts[0]);
                o.disp = int(std::stoul(number(ts[2])->substr(2), nullptr, 16));
                return as_declared(o);
            }
        }
        for (auto& t : ts)
            if (reg_of(t)) refuse("register '" + t + "' outside brackets");
        o.kind = Opnd::imm;
        o.c = const_expr(ts);
        return o;
    }
    // Memory: terms inside and outside the brackets add up.
    std::vector<std::vector<std::string>> terms;
    // signs[i] belongs to terms[i]; flush pushes to both together and skips an empty term, which
    // keeps the two in step.
    std::vector<char> signs;
    std::vector<std::string> cur;
    char sign = '+';
    int depth = 0;
    auto flush = [&]() {
        if (!cur.empty()) {
            terms.push_back(cur);
            signs.push_back(sign);
        }
        cur.clear();
    };
    // "table[bx+si-1]" gives the terms table, bx, si and 1 with the signs + + + -. Below, table
    // becomes the base and the offset reads "_BX + _SI - (0x1u)". A bracket ends a term just as a
    // sign does, so [bx][si] means the same as [bx+si].
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const std::string& t = ts[i];
        if (t == "[" || t == "]") {
            flush();
            sign = '+';
            depth += t == "[" ? 1 : -1;
            continue;
        }
        if (t == ":" ) {
            // es:[di] written inside the brackets
            if (cur.size() == 1 && reg_of(cur[0]) && reg_of(cur[0])->seg && seg.empty()) {
                seg = reg_of(cur[0])->c;
                o.code_seg = lower(cur[0]) == "cs";
                cur.clear();
                continue;
            }
            refuse("a far address (segment:offset) as an operand");
        }
        if ((t == "+" || t == "-") && depth >= 0) {
            // A minus with no term begun belongs to the next term and flips its sign, so in
            // [bx+-2] the 2 is subtracted.
            if (cur.empty() && t == "-") {
                sign = sign == '-' ? '+' : '-';
                continue;
            }
            // After * or an opening parenthesis the sign is part of the factor, not the start of a
            // new term.
            if (!cur.empty() && (cur.back() == "*" || cur.back() == "(")) {
                cur.push_back(t);
                continue;
            }
            flush();
            sign = t[0];
            continue;
        }
        cur.push_back(t);
    }
    flush();
    std::string off, base;
    bool bp = false;
    int nregs = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        auto& t = terms[i];
        if (t.size() == 1 && reg_of(t[0])) {
            std::string l = lower(t[0]);
            // These four are the only registers the 8086 can form an address from, each of them
            // added, not subtracted.
            if (l != "bx" && l != "bp" && l != "si" && l != "di") refuse("'" + t[0] + "' cannot address memory");
            if (signs[i] == '-') refuse("a register subtracted in an address");
            bp = bp || l == "bp";
            ++nregs;
            off += std::string(off.empty() ? "" : " + ") + reg_of(t[0])->c;
        } else if (t.size() == 1 && is_ident(t[0]) && base.empty() && lower(t[0]) != "offset") {
            // The first lone name is the C variable whose storage is meant. A second one is
            // treated as a constant, so in [x+MAX] x is the base and MAX goes into the offset.
            if (signs[i] == '-') refuse("a variable subtracted in an address");
            base = c_name(t[0]);
        } else {
            for (auto& x : t)
                if (reg_of(x)) refuse("register '" + x + "' in an address expression");
            // The parentheses keep a term with operators of its own intact under the sign put
            // before it; a leading minus is written without the blanks around it.
            off += std::string(off.empty() ? (signs[i] == '-' ? "-" : "") : (signs[i] == '-' ? " - " : " + ")) +
                   "(" + const_expr(t) + ")";
        }
    }
    if (nregs > 2) refuse("more than two registers in an address");
    if (off.empty()) off = "0";
    if (!base.empty()) {
        // A C variable is reached by its C address, which leaves no place for a segment register
        // to apply.
        if (!seg.empty()) refuse("a segment given to a C variable");
        // An explicit zero is not this case: [x+0] has the offset "(0x0u)" and stays a host
        // operand, while [x] is the same as plain x.
        if (nregs == 0 && off == "0") {   // [x]: the variable itself
            o.kind = Opnd::var;
            o.c = base;
            return as_declared(o);
        }
        o.kind = Opnd::host;
        o.seg = "&(" + base + ")";
        o.off = "(unsigned)(" + off + ")";
        // No width is set from the declaration here, so for table[bx] it must come from the other
        // operand or from a byte ptr or word ptr. Without a layout the access is byte for byte.
        if (auto l = layout_of(base); l && l->new_size != "sizeof(void *)") o.layout = layout_args(*l);
        return o;
    }
    if (bp) refuse("[bp] addresses the stack frame, which is C's here: name the parameter or variable");
    o.kind = Opnd::mem;
    o.seg = seg.empty() ? (bp ? "_SS" : "_DS") : seg;
    o.off = "(unsigned)(" + off + ")";
    return o;
}

std::string width_of(const Opnd& o) {
    // An empty result means the width is unknown. For a C variable without a given size the
    // question is passed on to the C compiler through KEWO_ASM_W, as its type need not be visible
    // here.
    if (o.w) return std::to_string(o.w);
    if (o.kind == Opnd::var) return "KEWO_ASM_W(" + o.c + ")";
    return "";
}

std::string read(const Opnd& o, const std::string& w) {
    // Gives a C expression, not a statement, so the results can be nested as arguments of the
    // runtime calls. w is text too, either a number or a KEWO_ASM_W expression.
    switch (o.kind) {
    case Opnd::reg: return o.c;
    case Opnd::imm: return "((unsigned long)(" + o.c + "))";
    case Opnd::mem: return "kewo_asm_rd(" + o.seg + ", " + o.off + ", " + w + ")";
    case Opnd::host:
        if (!o.layout.empty()) return "kewo_asm_erd(" + o.seg + ", " + o.off + ", " + w + o.layout + ")";
        return "kewo_asm_hrd(" + o.seg + ", " + o.off + ", " + w + ")";
    case Opnd::var: return std::string(o.far_ptr ? "KEWO_ASM_GETP(" : "KEWO_ASM_GET(") + o.c + ", " + std::to_string(o.disp) + ", " + w + ")";
    }
    return "";
}

std::string write(const Opnd& o, const std::string& w, const std::string& v) {
    // Gives a whole C statement with its semicolon. The value v is placed exactly once in each
    // form, so something like kewo_asm_pop() may be passed as v without being run twice.
    switch (o.kind) {
    case Opnd::reg:
        if (o.code_seg) refuse("loading CS");
        // The cast cuts the value to the register's size, as a result from the runtime or a
        // constant may be wider.
        return o.c + " = (" + (o.w == 8 ? "unsigned char" : "unsigned short") + ")(" + v + ");";
    case Opnd::imm: refuse("a constant as a destination");
    case Opnd::mem:
        if (o.code_seg) refuse("a write to the code segment (self-modifying code)");
        return "kewo_asm_wr(" + o.seg + ", " + o.off + ", " + w + ", " + v + ");";
    case Opnd::host:
        if (!o.layout.empty()) return "kewo_asm_ewr(" + o.seg + ", " + o.off + ", " + w + o.layout + ", " + v + ");";
        return "kewo_asm_hwr(" + o.seg + ", " + o.off + ", " + w + ", " + v + ");";
    case Opnd::var: return std::string(o.far_ptr ? "KEWO_ASM_SETP(" : "KEWO_ASM_SET(") + o.c + ", " + std::to_string(o.disp) + ", " + w + ", " + v + ");";
    }
    return "";
}

// The operands' width: a register's, else a size given, else a C variable's.
std::string width(const std::vector<Opnd>& ops, bool need = true) {
    // The register comes first because it fixes the size on the processor: in "mov ax, x" it is 16
    // bits whatever type x has. Only when neither a register nor a given size decides is a C
    // variable asked.
    for (auto& o : ops)
        if (o.kind == Opnd::reg) return std::to_string(o.w);
    for (auto& o : ops)
        if (o.w) return std::to_string(o.w);
    for (auto& o : ops)
        if (o.kind == Opnd::var) return width_of(o);
    if (need) refuse("the operand size is not known: say byte ptr or word ptr");
    return "16";
}

void same_width(const std::vector<Opnd>& ops) {
    // The 8086 has no general instruction with two memory operands. Plain var operands are left
    // out of the count, so a move between two C names passes.
    int in_memory = 0;
    // A bare name may be a macro's number (mov count, MAX), so only brackets count here.
    for (auto& o : ops) in_memory += o.kind == Opnd::mem || o.kind == Opnd::host;
    if (in_memory > 1) refuse("two memory operands: one goes through a register");
    // Registers are compared with each other first, then each size given by ptr, or taken from an
    // array's elements, with the register's. A constant takes the other side's width and is not
    // checked.
    int w = 0;
    for (auto& o : ops) {
        if (o.kind != Opnd::reg) continue;
        if (w && o.w != w) refuse("operands of different sizes");
        w = o.w;
    }
    for (auto& o : ops)
        if (o.kind != Opnd::reg && o.kind != Opnd::imm && o.w && w && o.w != w) refuse("operands of different sizes");
    for (auto& o : ops)
        if (o.w == 32) refuse("a dword operand");
}

// ---- instructions --------------------------------------------------------------

std::vector<std::string> split_operands(const std::string& s) {
    // A comma splits only outside quotes, brackets and parentheses, so "al, ','" has two operands.
    // Blank text gives an empty list, but "ax," gives a second, empty operand, which is refused.
    std::vector<std::string> r;
    std::string cur;
    int depth = 0;
    char quote = 0;
    for (char c : s) {
        if (quote) {
            cur += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        if (c == '[' || c == '(') ++depth;
        if (c == ']' || c == ')') --depth;
        if (c == ',' && depth == 0) {
            r.push_back(trim(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!trim(cur).empty() || !r.empty()) r.push_back(trim(cur));
    for (auto& x : r)
        if (x.empty()) refuse("an empty operand");
    return r;
}

// Each value is a C condition that instruction puts in "if (...) goto". In the loop family the
// decrement stands left of &&, so CX goes down once whether or not the flag lets the jump happen;
// jcxz only looks at it.
const std::map<std::string, std::string>& jumps() {
    static const std::map<std::string, std::string> j = {
        {"jo", "KEWO_HAS(KEWO_OF)"},   {"jno", "!KEWO_HAS(KEWO_OF)"},  {"jb", "KEWO_HAS(KEWO_CF)"},
        {"jc", "KEWO_HAS(KEWO_CF)"},   {"jnae", "KEWO_HAS(KEWO_CF)"},  {"jae", "!KEWO_HAS(KEWO_CF)"},
        {"jnb", "!KEWO_HAS(KEWO_CF)"}, {"jnc", "!KEWO_HAS(KEWO_CF)"},  {"je", "KEWO_HAS(KEWO_ZF)"},
        {"jz", "KEWO_HAS(KEWO_ZF)"},   {"jne", "!KEWO_HAS(KEWO_ZF)"},  {"jnz", "!KEWO_HAS(KEWO_ZF)"},
        {"jbe", "KEWO_BE"},            {"jna", "KEWO_BE"},             {"ja", "!KEWO_BE"},
        {"jnbe", "!KEWO_BE"},          {"js", "KEWO_HAS(KEWO_SF)"},    {"jns", "!KEWO_HAS(KEWO_SF)"},
        {"jp", "KEWO_HAS(KEWO_PF)"},   {"jpe", "KEWO_HAS(KEWO_PF)"},   {"jnp", "!KEWO_HAS(KEWO_PF)"},
        {"jpo", "!KEWO_HAS(KEWO_PF)"}, {"jl", "KEWO_LT"},              {"jnge", "KEWO_LT"},
        {"jge", "!KEWO_LT"},           {"jnl", "!KEWO_LT"},            {"jle", "KEWO_LE"},
        {"jng", "KEWO_LE"},            {"jg", "!KEWO_LE"},             {"jnle", "!KEWO_LE"},
        {"jcxz", "_CX == 0"},
        {"loop", "--_CX != 0"},        {"loope", "--_CX != 0 && KEWO_HAS(KEWO_ZF)"},
        {"loopz", "--_CX != 0 && KEWO_HAS(KEWO_ZF)"},
        {"loopne", "--_CX != 0 && !KEWO_HAS(KEWO_ZF)"},
        {"loopnz", "--_CX != 0 && !KEWO_HAS(KEWO_ZF)"},
    };
    return j;
}

// cmp shares its code with sub and test with and, because they differ only in that the result is
// thrown away; instruction does that part.
const std::map<std::string, const char*>& alu_ops() {
    static const std::map<std::string, const char*> a = {
        {"add", "KEWO_ADD"}, {"adc", "KEWO_ADC"}, {"sub", "KEWO_SUB"}, {"sbb", "KEWO_SBB"},
        {"and", "KEWO_AND"}, {"or", "KEWO_OR"},   {"xor", "KEWO_XOR"}, {"cmp", "KEWO_SUB"},
        {"test", "KEWO_AND"},
    };
    return a;
}

const std::map<std::string, const char*>& shift_ops() {
    static const std::map<std::string, const char*> s = {
        {"shl", "KEWO_SHL"}, {"sal", "KEWO_SHL"}, {"shr", "KEWO_SHR"}, {"sar", "KEWO_SAR"},
        {"rol", "KEWO_ROL"}, {"ror", "KEWO_ROR"}, {"rcl", "KEWO_RCL"}, {"rcr", "KEWO_RCR"},
    };
    return s;
}

// The string instructions: the base name and its width.
const std::map<std::string, std::pair<std::string, int>>& strings() {
    static const std::map<std::string, std::pair<std::string, int>> s = {
        {"movsb", {"movs", 8}}, {"movsw", {"movs", 16}}, {"stosb", {"stos", 8}}, {"stosw", {"stos", 16}},
        {"lodsb", {"lods", 8}}, {"lodsw", {"lods", 16}}, {"scasb", {"scas", 8}}, {"scasw", {"scas", 16}},
        {"cmpsb", {"cmps", 8}}, {"cmpsw", {"cmps", 16}}, {"outsb", {"outs", 8}}, {"outsw", {"outs", 16}},
        {"insb", {"ins", 8}},   {"insw", {"ins", 16}},
    };
    return s;
}

// Only is_mnemonic reads this list. It also holds words that instruction refuses, such as hlt and
// iret, so that these are reported after a semicolon instead of being passed over as a comment.
const std::set<std::string>& simple() {
    static const std::set<std::string> s = {
        "mov", "xchg", "push", "pop", "pushf", "popf", "pusha", "popa", "inc", "dec", "neg", "not", "mul",
        "imul", "div", "idiv", "cbw", "cwd", "lea", "lds", "les", "int", "in", "out", "cli", "sti",
        "cld", "std", "clc", "stc", "cmc", "nop", "jmp", "call", "lahf", "sahf", "xlat", "xlatb", "daa",
        "das", "aaa", "aas", "aam", "aad", "wait", "fwait", "db", "dw", "ret", "retn", "retf", "iret",
        "hlt", "into", "enter", "leave", "bound", "lock", "rep", "repe", "repz", "repne", "repnz",
    };
    return s;
}

// Mnemonics of later processors and the coprocessor, named in the refusal.
bool later_cpu(const std::string& m) {
    static const std::set<std::string> s = {
        "movzx", "movsx", "bsf", "bsr", "bt", "bts", "btr", "btc", "shld", "shrd", "cpuid", "rdtsc",
        "pushad", "popad", "pushfd", "popfd", "cwde", "cdq", "lfs", "lgs", "lss", "setz", "sete",
        "setnz", "setne", "bswap", "cmpxchg", "xadd", "movsd", "stosd", "lodsd", "scasd", "cmpsd",
        "insd", "outsd", "iretd", "jecxz", "arpl", "lgdt", "lidt", "sgdt", "sidt", "lmsw", "smsw",
        "clts", "invd", "wbinvd", "cmov", "loadall",
    };
    static const std::set<std::string> x87 = {
        "fld", "fst", "fstp", "fild", "fist", "fistp", "fadd", "faddp", "fsub", "fsubp", "fsubr", "fmul",
        "fmulp", "fdiv", "fdivp", "fdivr", "fcom", "fcomp", "fcompp", "fxch", "finit", "fninit", "fsqrt",
        "fabs", "fchs", "fldz", "fld1", "fldpi", "frndint", "fstsw", "fnstsw", "fstcw", "fldcw", "ftst",
        "fsin", "fcos", "fptan", "fpatan", "fscale", "fxam", "fclex", "fnclex"};
    // The setcc family is caught by its shape, set and one to three more letters, and the
    // conditional moves by their cmov prefix.
    return s.count(m) || x87.count(m) || (m.rfind("set", 0) == 0 && m.size() <= 6 && m.size() > 3) ||
           m.rfind("cmov", 0) == 0;
}

bool is_mnemonic(const std::string& w) {
    std::string l = lower(w);
    // The long forms stand here by name because the table of string instructions lists only the
    // ones with a size in the mnemonic.
    if (l == "movs" || l == "stos" || l == "lods" || l == "scas" || l == "cmps") return true;
    return simple().count(l) || alu_ops().count(l) || shift_ops().count(l) || strings().count(l) ||
           jumps().count(l) || later_cpu(l);
}

// Distance words are dropped, since a C goto has no use for them: "short @@done" gives
// kewo_local_done, the same name statement gives the label.
std::string label_target(const std::string& text, const std::string& m) {
    std::vector<std::string> ts = tokens(text);
    while (!ts.empty() && (lower(ts[0]) == "short" || lower(ts[0]) == "near" ||
                           (ts.size() > 1 && lower(ts[0]) == "ptr")))
        ts.erase(ts.begin());
    if (!ts.empty() && lower(ts[0]) == "far") refuse("a far " + m);
    for (auto& t : ts)
        if (t == ":") refuse("a far " + m + " to an absolute address");
    if (ts.size() == 1 && reg_of(ts[0])) refuse("an indirect " + m + " through a register");
    if (ts.size() != 1 || !is_ident(ts[0])) refuse(m + " to something other than a label");
    return c_name(ts[0]);
}

// The machine code programs commonly gave as bytes, read back as
// instructions; anything else is refused.
std::vector<std::string> decode(const std::vector<unsigned>& bytes) {
    static const std::map<unsigned, const char*> one = {
        {0x90, "nop"},   {0xFA, "cli"},   {0xFB, "sti"},   {0xFC, "cld"},   {0xFD, "std"},
        {0xF8, "clc"},   {0xF9, "stc"},   {0xF5, "cmc"},   {0x9C, "pushf"}, {0x9D, "popf"},
        {0x98, "cbw"},   {0x99, "cwd"},   {0xEC, "in al, dx"}, {0xED, "in ax, dx"},
        {0xEE, "out dx, al"}, {0xEF, "out dx, ax"}, {0xAA, "stosb"}, {0xAB, "stosw"},
        {0xA4, "movsb"}, {0xA5, "movsw"}, {0xAC, "lodsb"}, {0xAD, "lodsw"}, {0x60, "pusha"},
        {0x61, "popa"},  {0xCC, "int 3"}, {0x9B, "wait"},
    };
    // The order is that of the register numbers in the machine code, and the index is the opcode's
    // distance from the first of its group: 0x53 - 0x50 is 3, so 0x53 is "push bx". Sorting this
    // list would change the registers chosen.
    static const char* r16[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned b = bytes[i];
        auto hex = [](unsigned v) {
            std::ostringstream o;
            o << "0x" << std::hex << std::uppercase << v;
            return o.str();
        };
        // Moves the outer loop's index along, so operand bytes are not read again as opcodes. An
        // instruction cut off by the end of the list is refused.
        auto next = [&]() {
            if (i + 1 >= bytes.size()) refuse("the bytes end inside an instruction (" + hex(b) + ")");
            return bytes[++i];
        };
        if (one.count(b)) out.push_back(one.at(b));
        else if (b >= 0x50 && b <= 0x57) out.push_back(std::string("push ") + r16[b - 0x50]);
        else if (b >= 0x58 && b <= 0x5F) out.push_back(std::string("pop ") + r16[b - 0x58]);
        else if (b >= 0x40 && b <= 0x47) out.push_back(std::string("inc ") + r16[b - 0x40]);
        else if (b >= 0x48 && b <= 0x4F) out.push_back(std::string("dec ") + r16[b - 0x48]);
        else if (b == 0xCD) out.push_back("int " + hex(next()));
        else if (b == 0xE4) out.push_back("in al, " + hex(next()));
        else if (b == 0xE6) out.push_back("out " + hex(next()) + ", al");
        else if (b == 0xB0 || b == 0xB4) out.push_back(std::string("mov ") + (b == 0xB0 ? "al" : "ah") + ", " + hex(next()));
        else if (b >= 0xB8 && b <= 0xBF) {
            // The low byte comes first. B8 13 00 has lo 0x13 and hi 0, and gives "mov ax, 0x13".
            unsigned lo = next(), hi = next();
            out.push_back(std::string("mov ") + r16[b - 0xB8] + ", " + hex(lo | hi << 8));
        } else if (b == 0xF3 || b == 0xF2) {
            // A repeat prefix means nothing by itself, so the next byte is taken with it, and only
            // these four string instructions are accepted there.
            unsigned s = next();
            const char* n = s == 0xAA ? "stosb" : s == 0xAB ? "stosw" : s == 0xA4 ? "movsb" : s == 0xA5 ? "movsw" : nullptr;
            if (!n) refuse("machine code " + hex(b) + " " + hex(s));
            out.push_back(std::string(b == 0xF3 ? "rep " : "repne ") + n);
        } else if (b == 0x66 || b == 0x67 || b == 0x0F) {
            refuse("machine code " + hex(b) + " (an instruction beyond the 8086/80186)");
        } else {
            refuse("machine code " + hex(b));
        }
    }
    return out;
}

std::vector<unsigned> data_bytes(const std::string& list, bool words) {
    std::vector<unsigned> r;
    for (auto& item : split_operands(list)) {
        std::vector<std::string> ts = tokens(item);
        if (ts.size() != 1 || !number(ts[0])) refuse("data '" + item + "' that is not a number");
        unsigned long v = std::stoul(number(ts[0])->substr(2), nullptr, 16);
        if (v > (words ? 0xFFFFul : 0xFFul)) refuse("data '" + item + "' too large");
        // A word is split low byte first, as it lies in memory, so "dw 10CDh" gives CD, 10 and
        // decode reads it as "int 0x10".
        r.push_back(unsigned(v & 0xFF));
        if (words) r.push_back(unsigned(v >> 8));
    }
    return r;
}

// Declared ahead because the two call each other: a db or dw inside instruction goes through
// decode to instructions and back here. decode does not yield db or dw itself, so the recursion
// ends.
std::string instruction(const std::string& text);

std::string instructions(const std::vector<std::string>& list) {
    std::string r;
    for (auto& i : list) r += instruction(i) + " ";
    return r;
}

// One instruction (prefixes included, labels already taken off) as C.
std::string instruction(const std::string& text) {
    std::string t = trim(text);
    std::size_t sp = t.find_first_of(" \t");
    std::string m = lower(t.substr(0, sp));
    std::string rest = sp == std::string::npos ? "" : trim(t.substr(sp));
    // The prefix is dropped and the instruction behind it translated as if it stood alone.
    if (m == "lock") return instruction(rest);
    // The number is passed to the runtime as it is: 0 for no prefix, 1 for rep, repe and repz, 2
    // for repne and repnz.
    int rep = 0;
    if (m == "rep" || m == "repe" || m == "repz") rep = 1;
    if (m == "repne" || m == "repnz") rep = 2;
    if (rep) {
        std::size_t s2 = rest.find_first_of(" \t");
        std::string m2 = lower(rest.substr(0, s2));
        bool long_form = m2 == "movs" || m2 == "stos" || m2 == "lods" || m2 == "scas" || m2 == "cmps";
        if (!strings().count(m2) && !long_form)
            refuse("'" + m + "' before '" + m2 + "', which is not a string instruction");
        if (!long_form && s2 != std::string::npos && !trim(rest.substr(s2)).empty()) refuse("operands to '" + m2 + "'");
        // From here on the string instruction counts as the mnemonic, with rep remembered beside
        // it. The short forms must have no operands; the long ones still need theirs read below.
        m = m2;
        rest = s2 == std::string::npos ? "" : trim(rest.substr(s2));
    }
    if (auto s = strings().find(m); s != strings().end()) {
        if (!rest.empty()) refuse("operands to '" + m + "'");
        const std::string& base = s->second.first;
        std::string w = std::to_string(s->second.second), r = std::to_string(rep);
        // stos, scas and ins take no source segment, as they work at ES:[DI] alone. The others
        // read through a source segment, which is DS here because a short form has no place for an
        // override.
        if (base == "stos" || base == "scas" || base == "ins") return "kewo_asm_" + base + "(" + w + ", " + r + ");";
        return "kewo_asm_" + base + "(" + w + ", " + r + ", _DS);";
    }
    if (m == "movs" || m == "stos" || m == "lods" || m == "scas" || m == "cmps") {
        // The long forms: the size from `byte ptr`/`word ptr`, the source's
        // segment from an override; the destination is always ES:[DI].
        std::vector<std::string> texts = split_operands(rest);
        std::size_t n = m == "movs" || m == "cmps" ? 2 : 1;
        if (texts.size() != n) refuse("'" + m + "' takes " + std::to_string(n) + " operand" + (n == 1 ? "" : "s"));
        int w = 0;
        std::string src = "_DS";
        for (std::size_t k = 0; k < n; ++k) {
            Opnd o = operand(texts[k]);
            if (o.kind != Opnd::mem) refuse("'" + m + "' of something other than memory");
            bool is_src = m == "lods" || ((m == "movs" || m == "cmps") && k == 1);
            // Compares the text operand builds, so just [si] or [di] with nothing added passes;
            // [si+2] is refused.
            if (o.off != (is_src ? "(unsigned)(_SI)" : "(unsigned)(_DI)"))
                refuse("'" + m + "' addresses " + (is_src ? "[si]" : "es:[di]") + " only");
            // _DS is accepted as well because it is what operand fills in for a bare [di] without
            // an override.
            if (!is_src && o.seg != "_ES" && o.seg != "_DS") refuse("'" + m + "' stores through ES only");
            if (is_src) src = o.seg;
            if (o.w == 8 || o.w == 16) w = o.w;
        }
        if (!w) refuse("the operand size is not known: say byte ptr or word ptr");
        std::string ws = std::to_string(w), r = std::to_string(rep);
        if (m == "stos" || m == "scas") return "kewo_asm_" + m + "(" + ws + ", " + r + ");";
        return "kewo_asm_" + m + "(" + ws + ", " + r + ", " + src + ");";
    }
    if (later_cpu(m)) refuse("'" + m + "' is not an 8086/80186 instruction");
    // "jne again" becomes "if (!KEWO_HAS(KEWO_ZF)) goto again;". The label must therefore be in
    // the same C function.
    if (jumps().count(m)) return "if (" + jumps().at(m) + ") goto " + label_target(rest, m) + ";";
    if (m == "jmp") {
        // jmp $+2 (short) is the I/O delay between port accesses: the next instruction.
        std::vector<std::string> ts = tokens(rest);
        if (!ts.empty() && lower(ts[0]) == "short") ts.erase(ts.begin());
        if (!ts.empty() && ts[0] == "$") {
            // The target of this jump is the instruction after it, so an empty statement does the
            // same.
            if (ts.size() == 3 && ts[1] == "+" && ts[2] == "2") return ";";
            refuse(ts.size() == 1 ? "a jump to itself, which never ends" : "a jump by a count of bytes");
        }
        return "goto " + label_target(rest, m) + ";";
    }
    if (m == "call") {
        std::vector<std::string> ts = tokens(rest);
        if (!ts.empty() && lower(ts[0]) == "far") refuse("a far call");
        for (auto& x : ts)
            if (x == ":") refuse("a far call to an absolute address");
        if (ts.size() == 2 && lower(ts[0]) == "near") ts.erase(ts.begin());
        if (ts.size() == 1 && reg_of(ts[0])) refuse("an indirect call through a register");
        if (ts.size() != 1 || !is_ident(ts[0])) refuse("a call of something other than a C function");
        // The function is called without arguments and its C result is not used.
        return c_name(ts[0]) + "();";
    }
    // The translation sits inside a C function, whose own frame and return belong to the compiler,
    // so a bare return instruction has no counterpart.
    if (m == "ret" || m == "retn" || m == "retf" || m == "iret")
        refuse("'" + m + "' out of the function: end it in C (return)");
    if (m == "hlt") refuse("'hlt': the machine has no halt to wait in; wait in C (delay)");
    if (m == "into" || m == "enter" || m == "leave" || m == "bound")
        refuse("'" + m + "' is not translated");
    // Bytes become assembler text first and are then translated like written instructions: "db
    // 0CDh, 10h" is read as "int 0x10" and ends as "kewo_asm_int((int)(0x10u));".
    if (m == "db" || m == "dw") return instructions(decode(data_bytes(rest, m == "dw")));

    std::vector<Opnd> ops;
    std::vector<std::string> texts = rest.empty() ? std::vector<std::string>{} : split_operands(rest);
    // Checks the count and only then parses, filling ops, so ops must not be touched before this
    // has run. In the lines below "return want(0), ..." uses the comma operator: the check runs
    // first and may throw, and the value is the text on the right.
    auto want = [&](std::size_t n) {
        if (texts.size() != n)
            refuse("'" + m + "' takes " + std::to_string(n) + " operand" + (n == 1 ? "" : "s"));
        for (auto& x : texts) ops.push_back(operand(x));
    };
    if (m == "nop" || m == "wait" || m == "fwait") return want(0), ";";
    if (m == "cli") return want(0), "kewo_asm_cli();";
    if (m == "sti") return want(0), "kewo_asm_sti();";
    if (m == "cld") return want(0), "KEWO_FL &= ~KEWO_DF;";
    if (m == "std") return want(0), "KEWO_FL |= KEWO_DF;";
    if (m == "clc") return want(0), "KEWO_FL &= ~KEWO_CF;";
    if (m == "stc") return want(0), "KEWO_FL |= KEWO_CF;";
    if (m == "cmc") return want(0), "KEWO_FL ^= KEWO_CF;";
    // Copies the sign bit through the upper half: AL 0x80 gives AH 0xFF, AL 0x7F gives 0.
    if (m == "cbw") return want(0), "_AH = (_AL & 0x80) ? 0xFF : 0;";
    if (m == "cwd") return want(0), "_DX = (_AX & 0x8000) ? 0xFFFF : 0;";
    // The mask 0xD5 keeps bits 0, 2, 4, 6 and 7, and bit 1 is set as the processor always has it.
    // sahf uses the same mask and leaves the upper byte of the flags alone.
    if (m == "lahf") return want(0), "_AH = (unsigned char)(KEWO_FL & 0xD5u) | 2u;";
    if (m == "sahf") return want(0), "KEWO_FL = (unsigned short)((KEWO_FL & 0xFF00u) | (_AH & 0xD5u));";
    if (m == "xlat" || m == "xlatb") return want(0), "_AL = (unsigned char)kewo_asm_rd(_DS, (unsigned)(_BX + _AL), 8);";
    if (m == "daa" || m == "das") return want(0), std::string("kewo_asm_daa(") + (m == "das" ? "1" : "0") + ");";
    if (m == "aaa" || m == "aas") return want(0), std::string("kewo_asm_aaa(") + (m == "aas" ? "1" : "0") + ");";
    if (m == "aam" || m == "aad") {
        if (texts.size() > 1) refuse("'" + m + "' takes at most one operand");
        std::string base = texts.empty() ? "10" : const_expr(tokens(texts[0]));
        return "kewo_asm_" + m + "(" + base + ");";
    }
    if (m == "pushf") return want(0), "kewo_asm_push(kewo_asm_flags_out());";
    if (m == "popf") return want(0), "kewo_asm_flags_in(kewo_asm_pop());";
    // SP is saved before the first push because the value stored is the one from before the
    // instruction, and each push may move it.
    if (m == "pusha")
        return want(0), "{ unsigned kewo_sp = _SP; kewo_asm_push(_AX); kewo_asm_push(_CX); kewo_asm_push(_DX); "
                        "kewo_asm_push(_BX); kewo_asm_push(kewo_sp); kewo_asm_push(_BP); kewo_asm_push(_SI); "
                        "kewo_asm_push(_DI); }";
    // The exact reverse of pusha. The fourth word is the stored SP, which the processor discards,
    // but it must still be popped or the registers after it would get the wrong words.
    if (m == "popa")
        return want(0), "{ _DI = kewo_asm_pop(); _SI = kewo_asm_pop(); _BP = kewo_asm_pop(); (void)kewo_asm_pop(); "
                        "_BX = kewo_asm_pop(); _DX = kewo_asm_pop(); _CX = kewo_asm_pop(); _AX = kewo_asm_pop(); }";
    if (m == "int") {
        want(1);
        if (ops[0].kind != Opnd::imm) refuse("'int' of something other than a number");
        return "kewo_asm_int((int)(" + ops[0].c + "));";
    }
    if (m == "mov") {
        want(2);
        same_width(ops);
        if (ops[0].kind == Opnd::reg && ops[0].seg_reg && ops[1].kind == Opnd::imm)
            refuse("a number straight into a segment register");
        // In "mov [di], 5" neither side says whether a byte or a word is meant, and a guess would
        // overwrite or miss the byte next to it.
        if (ops[0].kind != Opnd::reg && ops[0].kind != Opnd::var && ops[1].kind == Opnd::imm && !ops[0].w)
            refuse("the operand size is not known: say byte ptr or word ptr");
        // "mov ax, [si]" gives "_AX = (unsigned short)(kewo_asm_rd(_DS, (unsigned)(_SI), 16));".
        // The same width goes to both sides.
        std::string w = width(ops);
        return write(ops[0], w, read(ops[1], w));
    }
    if (m == "xchg") {
        want(2);
        same_width(ops);
        std::string w = width(ops);
        // The first operand's value is saved because the first write destroys it. The braces keep
        // kewo_t local, so several exchanges can stand in one block.
        return "{ unsigned long kewo_t = " + read(ops[0], w) + "; " + write(ops[0], w, read(ops[1], w)) + " " +
               write(ops[1], w, "kewo_t") + " }";
    }
    if (auto a = alu_ops().find(m); a != alu_ops().end()) {
        want(2);
        same_width(ops);
        std::string w = width(ops);
        std::string v = std::string("kewo_asm_alu(") + a->second + ", " + read(ops[0], w) + ", " + read(ops[1], w) + ", " + w + ")";
        // Only the flags matter here, so the call is made for its effect and the first operand
        // stays as it was.
        if (m == "cmp" || m == "test") return "(void)" + v + ";";
        return write(ops[0], w, v);
    }
    if (auto s = shift_ops().find(m); s != shift_ops().end()) {
        // The form without a count means a shift by one. The operand is added before want, which
        // checks the number of texts and parses them.
        if (texts.size() == 1) texts.push_back("1");
        want(2);
        std::string count;
        if (ops[1].kind == Opnd::reg && ops[1].c == "_CL") count = "_CL";
        else if (ops[1].kind == Opnd::imm) count = "(unsigned)(" + ops[1].c + ")";
        else refuse("'" + m + "' by something other than 1, CL or a number");
        // Only the destination is asked. With both operands, width would see CL first and make
        // "shl word ptr x, cl" an 8-bit shift; same_width is not called for the same reason, as ax
        // and cl rightly differ.
        std::string w = width({ops[0]});
        return write(ops[0], w, std::string("kewo_asm_shift(") + s->second + ", " + read(ops[0], w) + ", " + count + ", " + w + ")");
    }
    if (m == "inc" || m == "dec" || m == "neg" || m == "not") {
        want(1);
        // inc and dec have a runtime call of their own because on the processor they leave the
        // carry flag alone, unlike an add or subtract of 1. not changes no flags, so a plain C
        // operator is enough.
        std::string w = width(ops);
        std::string v = m == "neg"   ? "kewo_asm_neg(" + read(ops[0], w) + ", " + w + ")"
                        : m == "not" ? "~" + read(ops[0], w)
                                     : "kewo_asm_incdec(" + read(ops[0], w) + ", " + (m == "dec" ? "1" : "0") + ", " + w + ")";
        return write(ops[0], w, v);
    }
    if (m == "mul" || m == "imul" || m == "div" || m == "idiv") {
        // The forms with two and three operands are told apart by the count before want parses
        // anything. Both keep just a 16-bit result in the named register; with two operands that
        // register is also a factor, so "imul ax, 5" reads and writes _AX.
        if (m == "imul" && texts.size() == 3) {
            want(3);
            if (ops[0].kind != Opnd::reg || ops[0].w != 16 || ops[2].kind != Opnd::imm)
                refuse("'imul' of three operands takes a word register, an operand and a number");
            return write(ops[0], "16", "kewo_asm_imul3(" + read(ops[1], "16") + ", " + read(ops[2], "16") + ")");
        }
        if (m == "imul" && texts.size() == 2) {
            want(2);
            if (ops[0].kind != Opnd::reg || ops[0].w != 16 || ops[1].kind != Opnd::imm)
                refuse("'imul' of two operands takes a word register and a number");
            return write(ops[0], "16", "kewo_asm_imul3(" + read(ops[0], "16") + ", " + read(ops[1], "16") + ")");
        }
        want(1);
        if (ops[0].kind == Opnd::imm) refuse("'" + m + "' of a number");
        std::string w = width(ops);
        // The signed variants are the two that begin with an i. "imul bl" gives "kewo_asm_mul(_BL,
        // 8, 1);": the other factor and the result's place are implied by the width, so nothing is
        // written here.
        bool sgn = m[0] == 'i';
        return std::string(m.find("mul") != std::string::npos ? "kewo_asm_mul(" : "kewo_asm_div(") + read(ops[0], w) +
               ", " + w + ", " + (sgn ? "1" : "0") + ");";
    }
    if (m == "push") {
        want(1);
        if (ops[0].kind == Opnd::reg && ops[0].w == 8) refuse("'push' of a byte register");
        // The stack moves in words, so the width is fixed at 16 and no byte ptr or word ptr is
        // needed to settle it.
        return "kewo_asm_push((unsigned)" + read(ops[0], "16") + ");";
    }
    if (m == "pop") {
        want(1);
        if (ops[0].kind == Opnd::reg && ops[0].w == 8) refuse("'pop' into a byte register");
        return write(ops[0], "16", "kewo_asm_pop()");
    }
    if (m == "lea") {
        want(2);
        if (ops[0].kind != Opnd::reg || ops[0].w != 16 || ops[0].seg_reg) refuse("'lea' into something other than a word register");
        // The address is the result and memory is not read: "lea si, [bx+4]" gives "_SI =
        // (unsigned short)((unsigned)(_BX + (0x4u)));".
        if (ops[1].kind == Opnd::mem) return write(ops[0], "16", ops[1].off);
        if (ops[1].kind == Opnd::var) return write(ops[0], "16", "kewo_asm_fp_off(&(" + ops[1].c + "))");
        refuse("'lea' of something other than memory");
    }
    if (m == "lds" || m == "les") {
        want(2);
        if (ops[0].kind != Opnd::reg || ops[0].w != 16 || ops[0].seg_reg) refuse("'" + m + "' into something other than a word register");
        std::string sreg = m == "lds" ? "_DS" : "_ES";
        if (ops[1].kind == Opnd::var)
            return "{ unsigned kewo_s = KEWO_ASM_FAR_SEG(" + ops[1].c + "); " +
                   write(ops[0], "16", "KEWO_ASM_FAR_OFF(" + ops[1].c + ")") + " " + sreg + " = (unsigned short)kewo_s; }";
        if (ops[1].kind == Opnd::mem || ops[1].kind == Opnd::host) {
            Opnd o = ops[1];
            std::string r = read(o, "32");
            // The whole 32-bit pointer is fetched before anything is written, as "les bx, es:[bx]"
            // overwrites both registers its address is made of. The low word is the offset and the
            // high word the segment: 0xA0000005 puts 5 in BX and 0xA000 in ES.
            return "{ unsigned long kewo_p = " + r + "; " + write(ops[0], "16", "kewo_p & 0xFFFFu") + " " + sreg +
                   " = (unsigned short)(kewo_p >> 16); }";
        }
        refuse("'" + m + "' of something other than a far pointer in memory");
    }
    if (m == "in") {
        want(2);
        // The processor's port instructions move data only through AL or AX, and the register
        // chosen sets the width of the access, 8 or 16. The port itself is DX or a constant; out
        // below is the same with the operands swapped.
        if (ops[0].kind != Opnd::reg || (ops[0].c != "_AL" && ops[0].c != "_AX")) refuse("'in' into something other than AL or AX");
        std::string port;
        if (ops[1].kind == Opnd::reg && ops[1].c == "_DX") port = "_DX";
        else if (ops[1].kind == Opnd::imm) port = "(unsigned)(" + ops[1].c + ")";
        else refuse("'in' from something other than DX or a port number");
        return write(ops[0], std::to_string(ops[0].w), "kewo_asm_in(" + port + ", " + std::to_string(ops[0].w) + ")");
    }
    if (m == "out") {
        want(2);
        if (ops[1].kind != Opnd::reg || (ops[1].c != "_AL" && ops[1].c != "_AX")) refuse("'out' of something other than AL or AX");
        std::string port;
        if (ops[0].kind == Opnd::reg && ops[0].c == "_DX") port = "_DX";
        else if (ops[0].kind == Opnd::imm) port = "(unsigned)(" + ops[0].c + ")";
        else refuse("'out' to something other than DX or a port number");
        return "kewo_asm_out(" + port + ", " + std::to_string(ops[1].w) + ", " + ops[1].c + ");";
    }
    if (m.empty()) return ";";
    refuse("'" + m + "' is not an 8086 instruction");
}

// ---- statements ------------------------------------------------------------------

// A statement: labels, then an instruction.
std::string statement(const std::string& s) {
    // "again: loop again" becomes "again:; if (--_CX != 0) goto again;". Several labels may
    // precede one instruction, and each turn of the loop takes one off.
    std::string t = trim(s), out;
    for (;;) {
        std::size_t i = 0;
        while (i < t.size() && ident_char(t[i])) ++i;
        std::size_t j = i;
        while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
        // The text starts no label when no name is followed by a colon; a double colon does not
        // count as one.
        if (i == 0 || j >= t.size() || t[j] != ':' || (j + 1 < t.size() && t[j + 1] == ':')) break;
        std::string name = t.substr(0, i);
        if (reg_of(name)) break;   // es: as a prefix
        // The empty statement after the label lets it stand last in a block, where C before C23
        // does not allow a bare label.
        out += c_name(name) + ":; ";
        t = trim(t.substr(j + 1));
    }
    // Labels alone, or blank text, are complete without an instruction.
    if (t.empty()) return out;
    return out + instruction(t);
}

// Whether what follows a ';' is another instruction rather than a comment.
bool starts_instruction(const std::string& s) {
    // Only the text up to the next semicolon is judged; the callers ask again for what comes after
    // that.
    std::string t = trim(s.substr(0, s.find(';')));
    std::size_t i = 0;
    while (i < t.size() && ident_char(t[i])) ++i;
    if (i == 0) return false;
    std::string w = t.substr(0, i);
    std::size_t j = i;
    while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
    if (j < t.size() && t[j] == ':' && !reg_of(w)) return true;   // a label
    std::string l = lower(w);
    if (l == "asm" || l == "_asm" || l == "__asm") return true;
    if (!is_mnemonic(w)) return false;
    // "; loop ten times" is a comment: operands never hold two names in a
    // row but for the size and distance words.
    std::string rest = t.substr(i);
    // A repeat prefix proves nothing by itself, so the word after it is judged in its place.
    if (l.rfind("rep", 0) == 0) return starts_instruction(rest);
    std::vector<std::string> ts;
    try {
        ts = tokens(rest);
    } catch (const Refused&) {
        return false;
    }
    static const std::set<std::string> joins = {"byte", "word", "dword", "ptr", "short", "near", "far", "offset", "seg"};
    for (std::size_t k = 1; k < ts.size(); ++k)
        if (is_ident(ts[k - 1]) && is_ident(ts[k]) && !joins.count(lower(ts[k - 1]))) return false;
    // Operands that only an instruction has; else words ("; and now") are
    // one only when they translate ("push x", "jmp done").
    // A refused one is still an instruction when its operands show it (a
    // register, a comma, brackets, a size or distance) or when it has none.
    if (ts.empty() || later_cpu(l)) return true;
    static const std::set<std::string> shows = {",", "[", ":", "ptr", "far", "short", "offset", "seg"};
    for (auto& k : ts)
        if (reg_of(k) || wide_reg(k) || shows.count(lower(k)) || k[0] == '\'') return true;
    try {
        // A trial run whose text is thrown away. "push x" translates and is an instruction; "and
        // now" is refused for having one operand and so is taken as a comment.
        statement(t);
        return true;
    } catch (const Refused&) {
        return false;
    }
}

// Old sources repeat the word after a semicolon, as in "asm cli; asm cld", so each piece may still
// carry one.
std::string without_asm_word(const std::string& s) {
    std::string t = trim(s);
    std::size_t i = 0;
    while (i < t.size() && ident_char(t[i])) ++i;
    std::string l = lower(t.substr(0, i));
    if (l == "asm" || l == "_asm" || l == "__asm") return trim(t.substr(i));
    return t;
}

// ---- the scan ------------------------------------------------------------------

class Scanner {
public:
    // Both references are kept, so the source and the result must outlive the scanner; translate
    // uses it as a temporary within one call.
    Scanner(const std::string& src, Result& res) : s_(src), res_(res) {}

    void run() {
        // True while only blanks have been seen on the line. A # starts a directive only there;
        // elsewhere it is copied like other characters.
        bool line_start = true;
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '\n') {
                out_ += c;
                ++line_;
                ++i_;
                line_start = true;
                continue;
            }
            if (line_start && (c == ' ' || c == '\t' || c == '\r' || c == '\f')) {
                out_ += c;
                ++i_;
                continue;
            }
            if (line_start && c == '#') {
                directive();
                continue;
            }
            line_start = false;
            if (c == '/' && peek(1) == '/') {
                copy_until_eol();
            } else if (c == '/' && peek(1) == '*') {
                block_comment();
            } else if (c == '"' || c == '\'') {
                quoted(c);
            } else if (ident_start(c) && c != '@' && c != '$' && c != '?') {
                std::size_t j = i_;
                while (j < s_.size() && c_ident_char(s_[j])) ++j;
                // Takes the whole word before comparing, so a name that merely contains asm is
                // copied untouched.
                std::string w = s_.substr(i_, j - i_);
                if ((w == "asm" || w == "_asm" || w == "__asm") && asm_here(j)) {
                    i_ = j;
                    asm_statement();
                } else if (w == "__emit__" && next_char(j) == '(') {
                    i_ = j;
                    emit();
                } else {
                    out_ += w;
                    i_ = j;
                }
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                // A number is copied whole with its letters, so that the end of a literal such as
                // 0x1F or 10L is not taken for the start of a word.
                std::size_t j = i_;
                while (j < s_.size() && (c_ident_char(s_[j]) || s_[j] == '.')) ++j;
                out_ += s_.substr(i_, j - i_);
                i_ = j;
            } else {
                out_ += c;
                ++i_;
            }
        }
        res_.text = out_;
    }

private:
    char peek(std::size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

    char next_char(std::size_t j, bool lines = false) const {
        while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t' || s_[j] == '\r' || (lines && s_[j] == '\n'))) ++j;
        return j < s_.size() ? s_[j] : '\0';
    }

    // The old forms only: GNU's asm("...") and asm volatile stay the compiler's.
    bool asm_here(std::size_t j) const {
        // Looks past line ends because the opening brace may stand on a later line. The signs
        // tested next follow asm where it is an ordinary name or the compiler's own form.
        char n = next_char(j, true);
        if (n == '(' || n == '\0' || n == ';' || n == ')' || n == ',' || n == '=') return false;
        std::size_t k = j;
        while (k < s_.size() && (s_[k] == ' ' || s_[k] == '\t')) ++k;
        std::size_t e = k;
        while (e < s_.size() && c_ident_char(s_[e])) ++e;
        std::string w = s_.substr(k, e - k);
        if (w == "volatile" || w == "__volatile__" || w == "goto" || w == "inline") return false;
        if (n == '{') return true;
        // Without a brace the instruction must begin on the same line as the word.
        return next_char(j) != '\n';
    }

    // Copied without translating anything, so assembly inside a #define stays as it is. It stops
    // in front of the newline, which run then counts, and hands comments and quotes on so that a
    // comment running over several lines stays part of the directive.
    void directive() {
        // Through the end of the line and its continuations, with comments.
        while (i_ < s_.size() && s_[i_] != '\n') {
            if (s_[i_] == '\\' && peek(1) == '\n') {
                out_ += "\\\n";
                i_ += 2;
                ++line_;
            } else if (s_[i_] == '\\' && peek(1) == '\r' && peek(2) == '\n') {
                out_ += "\\\r\n";
                i_ += 3;
                ++line_;
            } else if (s_[i_] == '/' && peek(1) == '*') {
                block_comment();
            } else if (s_[i_] == '"' || s_[i_] == '\'') {
                quoted(s_[i_]);
            } else {
                out_ += s_[i_++];
            }
        }
    }

    void copy_until_eol() {
        while (i_ < s_.size() && s_[i_] != '\n') out_ += s_[i_++];
    }

    void block_comment() {
        out_ += "/*";
        i_ += 2;
        while (i_ < s_.size() && !(s_[i_] == '*' && peek(1) == '/')) {
            if (s_[i_] == '\n') ++line_;
            out_ += s_[i_++];
        }
        // A comment that is never closed runs to the end of the source, and no closing mark is
        // added.
        if (i_ < s_.size()) {
            out_ += "*/";
            i_ += 2;
        }
    }

    void quoted(char q) {
        out_ += s_[i_++];
        // The end of the line also ends it, so a stray apostrophe cannot swallow the rest of the
        // source. A backslash takes the next character along, which keeps \" from closing the
        // string and lets a continued line go on.
        while (i_ < s_.size() && s_[i_] != q && s_[i_] != '\n') {
            if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
                if (s_[i_ + 1] == '\n') ++line_;
                out_ += s_[i_++];
            }
            out_ += s_[i_++];
        }
        if (i_ < s_.size() && s_[i_] == q) out_ += s_[i_++];
    }

    void error(int line, const std::string& what, const std::string& why) {
        // Errors are collected and the scan goes on, so one run reports each statement it could
        // not translate.
        res_.errors.push_back({line, "cannot translate '" + trim(what) + "': " + why});
    }

    // One statement of assembly as C, or a comment where it was refused
    // (the error says why).
    std::string translate_one(const std::string& text, int line) {
        // i_ still stands just after the asm word, as it moves on only when the whole block or
        // line is done. Declarations are therefore looked for in front of the asm statement.
        context = Context{&s_, i_};
        try {
            return statement(text);
        } catch (const Refused& r) {
            error(line, text, r.message);
            // An empty statement takes the refused one's place, so the C around it keeps its form.
            return ";";
        }
    }

    // The text of an asm block with comments as spaces, newlines kept.
    static std::string strip_c_comments(const std::string& b) {
        std::string r;
        for (std::size_t k = 0; k < b.size(); ++k) {
            if (b[k] == '/' && k + 1 < b.size() && b[k + 1] == '*') {
                std::size_t e = b.find("*/", k + 2);
                if (e == std::string::npos) e = b.size() - 2;
                // Blanks instead of nothing keep the words on both sides apart, and the kept
                // newlines let asm_statement count lines through the stripped text.
                for (std::size_t q = k; q < e + 2 && q < b.size(); ++q) r += b[q] == '\n' ? '\n' : ' ';
                // The loop's own ++k then steps past the slash of the closing mark.
                k = e + 1;
            } else if (b[k] == '/' && k + 1 < b.size() && b[k + 1] == '/') {
                while (k < b.size() && b[k] != '\n') ++k;
                if (k < b.size()) r += '\n';
            } else {
                r += b[k];
            }
        }
        return r;
    }

    // The statements of one line of assembly: ';' separates them when an
    // instruction follows, and is a comment to the end of the line otherwise.
    std::vector<std::string> pieces(const std::string& line) {
        // "mov ax, 1; int 10h ; show it" gives two pieces, since show is no mnemonic and ends the
        // line's assembly. A semicolon in quotes, as in "mov al, ';'", does not separate.
        std::vector<std::string> r;
        std::string cur;
        char quote = 0;
        for (std::size_t k = 0; k < line.size(); ++k) {
            char c = line[k];
            if (quote) {
                cur += c;
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '\'' || c == '"') quote = c;
            if (c == ';') {
                r.push_back(cur);
                cur.clear();
                if (!starts_instruction(line.substr(k + 1))) return r;
                continue;
            }
            cur += c;
        }
        r.push_back(cur);
        return r;
    }

    void asm_statement() {
        res_.changed = true;
        std::size_t j = i_;
        while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t' || s_[j] == '\r' || s_[j] == '\n')) ++j;
        if (j < s_.size() && s_[j] == '{') {
            // Newlines before the brace stay.
            for (std::size_t k = i_; k < j; ++k)
                if (s_[k] == '\n') {
                    out_ += '\n';
                    ++line_;
                }
            // The closing brace, past quoted characters and C comments.
            std::size_t e = j + 1;
            while (e < s_.size() && s_[e] != '}') {
                if (s_[e] == '\'' || s_[e] == '"') {
                    std::size_t q = s_.find(s_[e], e + 1);
                    std::size_t nl = s_.find('\n', e + 1);
                    // A quote counts only if its partner is on the same line; otherwise it is an
                    // apostrophe in a remark, as in "don't", and just that character is passed.
                    // When there is no further newline, nl is npos and larger than any position.
                    e = q != std::string::npos && q < nl ? q + 1 : e + 1;
                } else if (s_[e] == '/' && e + 1 < s_.size() && s_[e + 1] == '*') {
                    std::size_t c = s_.find("*/", e + 2);
                    e = c == std::string::npos ? s_.size() : c + 2;
                } else if (s_[e] == '/' && e + 1 < s_.size() && s_[e + 1] == '/') {
                    e = s_.find('\n', e);
                    if (e == std::string::npos) e = s_.size();
                } else {
                    ++e;
                }
            }
            if (e >= s_.size()) e = std::string::npos;
            if (e == std::string::npos) {
                // Without a closing brace there is no telling where C begins again, so the scan
                // ends here with the error.
                error(line_, "asm {", "the block does not end");
                i_ = s_.size();
                return;
            }
            std::string body = strip_c_comments(s_.substr(j + 1, e - j - 1));
            // The block becomes a C block, so it remains one statement after an if or else.
            out_ += "{ ";
            std::size_t p = 0;
            for (;;) {
                std::size_t nl = body.find('\n', p);
                std::string ln = body.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
                for (auto& piece : pieces(ln))
                    if (!trim(piece).empty()) out_ += translate_one(without_asm_word(piece), line_) + " ";
                if (nl == std::string::npos) break;
                // One newline goes out for each one in the block, which keeps the output's lines
                // level with the source's; the #line that translate writes depends on that.
                out_ += '\n';
                ++line_;
                p = nl + 1;
            }
            out_ += "}";
            i_ = e + 1;
            return;
        }
        // To the end of the line, a '}' or a C comment; ';' separates
        // instructions, and what is not one is C again.
        std::size_t e = i_;
        char quote = 0;
        while (e < s_.size() && s_[e] != '\n') {
            if (quote) {
                if (s_[e] == quote) quote = 0;
            } else if (s_[e] == '\'' || s_[e] == '"') {
                quote = s_[e];
            } else if (s_[e] == '}' || (s_[e] == '/' && e + 1 < s_.size() && (s_[e + 1] == '/' || s_[e + 1] == '*'))) {
                // These begin C again: the brace may close the function around the statement, and
                // the comment is left for run to copy.
                break;
            }
            ++e;
        }
        std::string line = s_.substr(i_, e - i_);
        std::size_t used = line.size();
        std::vector<std::string> list;
        std::size_t start = 0;
        for (;;) {
            std::size_t semi = line.find(';', start);
            list.push_back(line.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
            if (semi == std::string::npos) break;
            if (!starts_instruction(line.substr(semi + 1))) {
                // The semicolon itself is consumed. In "if (a) asm cli; else b();" the output is a
                // block followed directly by else, where a semicolon left between them would cut
                // the else off.
                used = semi + 1;   // the rest of the line is C
                break;
            }
            start = semi + 1;
        }
        out_ += "{ ";
        for (auto& piece : list)
            if (!trim(piece).empty()) out_ += translate_one(without_asm_word(piece), line_) + " ";
        out_ += "}";
        // Only what was translated is passed over; run reads the remaining part of the line as C.
        i_ += used;
    }

    void emit() {
        res_.changed = true;
        std::size_t close = s_.find(')', i_);
        std::size_t open = s_.find('(', i_);
        std::string args = s_.substr(open + 1, close == std::string::npos ? 0 : close - open - 1);
        // Remembered because the loop below moves line_ on past the arguments, while an error
        // should name the line where the call starts.
        int line = line_;
        for (char c : args)
            if (c == '\n') ++line_;
        std::string code;
        try {
            std::vector<unsigned> bytes;
            for (auto& a : split_operands(args)) {
                std::string t = trim(a);
                if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = "0" + t.substr(2) + "h";
                while (!t.empty() && (t.back() == 'u' || t.back() == 'U')) t.pop_back();
                // Each argument stands for one byte, so a value above 0xFF is refused. The bytes
                // are gathered first and decoded together, as one instruction may spread over
                // several arguments.
                for (auto& b : data_bytes(t, false)) bytes.push_back(b);
            }
            code = instructions(decode(bytes));
        } catch (const Refused& r) {
            error(line, "__emit__(" + args + ")", r.message);
        }
        // __emit__ stands where an expression statement does, and this form needs the semicolon
        // the source already has after it. If the bytes were refused, code is empty and the
        // statement does nothing.
        out_ += "do { " + code + "} while (0)";
        // Newlines inside the arguments were dropped with them and are put back here, so the lines
        // below keep their numbers.
        for (int k = line; k < line_; ++k) out_ += '\n';
        i_ = close == std::string::npos ? s_.size() : close + 1;
    }

    const std::string& s_;
    Result& res_;
    std::string out_;
    std::size_t i_ = 0;
    // Counts from 1 and must go up for each newline consumed, wherever that happens, since errors
    // carry it.
    int line_ = 1;
};

// For the name inside the #line string: a path such as a\b must be written a\\b there, and a quote
// would end the string early.
std::string escape(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\\' || c == '"') r += '\\';
        r += c;
    }
    return r;
}

}  // namespace

Result translate(const std::string& source, const std::string& shown) {
    Result res;
    try {
        Scanner(source, res).run();
    } catch (const Refused& r) {   // each statement catches its own; this is the scan's last word
        res.errors.push_back({1, r.message});
    }
    // Drops the pointer to the source, which the caller may free after this returns.
    context = Context{};
    // Source without old-style assembly comes back exactly as given, with no include added.
    if (!res.changed) {
        res.text = source;
        return res;
    }
    res.text = "#include <dos/kewo-asm.h>\n#line 1 \"" + escape(shown) + "\"\n" + res.text;
    return res;
}

}  // namespace kewo::asm2c
