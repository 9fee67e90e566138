// Build-time generator of the ROM fonts: reads a gzipped PSF1 console font
// with a Unicode table and writes one 8-pixel-wide font in code page 437
// order, pc::font8x8 unless another name and height are given.
//
//   kewo_fontgen <font.psf.gz>[:<more.psf.gz>...] <out.cpp> [<name> <rows>]
//
// Fonts after the first only fill the codes the first has no glyph for.
// Code 0 is blank. A code whose character the font has no glyph for is drawn
// with the glyph of a look-alike character (kAlternates) if the font has one,
// else with its glyph for U+FFFD (replacement character), else a hollow box;
// the count of codes that ended on the U+FFFD glyph or the box goes to stderr.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The character code page 437 gives each code. 01h-1Fh and 7Fh are the
// graphic symbols the adapter shows for them, not control characters.
constexpr std::array<uint16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Look-alikes fonts often carry in place of the code page's own character.
constexpr std::array<std::array<uint16_t, 2>, 4> kAlternates = {{
    {0x25BA, 0x25B6},  // black right-pointing pointer -> triangle
    {0x25BA, 0x25B8},
    {0x25C4, 0x25C0},  // black left-pointing pointer -> triangle
    {0x25C4, 0x25C2},
}};

using Glyph = std::vector<uint8_t>;

// A box a row inside the cell on every side, for any height.
Glyph hollow_box(size_t rows) {
    Glyph g(rows, 0x42);
    g[0] = 0;
    if (rows > 1) g[1] = 0x7E;
    if (rows > 2) g[rows - 2] = 0x7E;
    g[rows - 1] = 0;
    return g;
}

int fail(const std::string& msg) {
    std::fprintf(stderr, "kewo_fontgen: %s\n", msg.c_str());
    return 1;
}

bool read_all(const char* path, std::vector<uint8_t>& out, std::string& err) {
    gzFile f = gzopen(path, "rb");
    if (!f) {
        err = std::string("cannot open ") + path;
        return false;
    }
    uint8_t buf[8192];
    for (;;) {
        int n = gzread(f, buf, sizeof buf);
        if (n < 0) {
            int code = 0;
            err = std::string("cannot read ") + path + ": " + gzerror(f, &code);
            gzclose(f);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
        if (out.size() > (1u << 24)) {
            err = std::string(path) + " is too large for a console font";
            gzclose(f);
            return false;
        }
    }
    gzclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return fail("usage: kewo_fontgen <font.psf.gz>[:<more.psf.gz>...] <out.cpp> [<name> <rows>]");
    const char* in_path = argv[1];
    const std::string out_path = argv[2];
    const std::string symbol = argc == 5 ? argv[3] : "font8x8";
    const long want_rows = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 8;
    if (want_rows < 1 || want_rows > 32) return fail("rows must be 1 to 32");
    for (char c : symbol)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return fail("'" + symbol + "' is not a C++ name");

    // The first font is the one drawn from; those after a ':' only fill the
    // codes it lacks, in order.
    struct Font {
        std::string name;
        std::vector<uint8_t> psf;
        std::map<uint16_t, size_t> glyph_of;
    };
    std::vector<Font> fonts;
    const std::string paths(in_path);
    for (size_t from = 0; from <= paths.size();) {
        size_t to = paths.find(':', from);
        if (to == std::string::npos) to = paths.size();
        Font f;
        f.name = paths.substr(from, to - from);
        from = to + 1;
        if (f.name.empty()) return fail("an empty font name in '" + paths + "'");
        std::string err;
        if (!read_all(f.name.c_str(), f.psf, err)) return fail(err);
        const std::vector<uint8_t>& psf = f.psf;
        const std::string& name = f.name;
        if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04)
            return fail(name + ": not a PSF1 font (bad magic)");
        const uint8_t mode = psf[2];
        const uint8_t charsize = psf[3];
        if (charsize != want_rows)
            return fail(name + ": glyphs are " + std::to_string(charsize) + " rows high, need " +
                        std::to_string(want_rows));
        const size_t glyphs = (mode & 0x01) ? 512 : 256;
        if (!(mode & 0x02)) return fail(name + ": has no Unicode table");
        const size_t table_at = 4 + glyphs * charsize;
        if (psf.size() < table_at) return fail(name + ": truncated glyph data");

        // Unicode table: per glyph, single code points, then FFFEh-led
        // sequences (ignored: we need single characters only), then FFFFh.
        size_t pos = table_at;
        for (size_t g = 0; g < glyphs; ++g) {
            bool in_sequence = false;
            for (;;) {
                if (pos + 2 > psf.size()) return fail(name + ": truncated Unicode table");
                const uint16_t cp = uint16_t(psf[pos] | (psf[pos + 1] << 8));
                pos += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
                if (!in_sequence) f.glyph_of.emplace(cp, g);  // first glyph wins
            }
        }
        fonts.push_back(std::move(f));
    }
    const size_t charsize = size_t(want_rows);

    auto glyph_at = [&](const Font& f, size_t g) {
        Glyph out(charsize);
        for (size_t r = 0; r < charsize; ++r) out[r] = f.psf[4 + g * charsize + r];
        return out;
    };
    // Where each font has the code page's characters (their own glyphs, else
    // a look-alike's), and how many of them share each glyph: a font that
    // draws two characters alike (double lines as single ones, an arrow as a
    // pointer) gives way to a later font that tells them apart.
    std::vector<std::vector<long>> at(fonts.size(), std::vector<long>(256, -1));
    for (size_t i = 0; i < fonts.size(); ++i) {
        const Font& f = fonts[i];
        for (size_t code = 1; code < 256; ++code) {
            auto it = f.glyph_of.find(kCp437[code]);
            for (const auto& [want, alt] : kAlternates)
                if (it == f.glyph_of.end() && want == kCp437[code]) it = f.glyph_of.find(alt);
            if (it != f.glyph_of.end()) at[i][code] = long(it->second);
        }
    }
    auto shared = [&](size_t i, size_t code) {
        int n = 0;
        for (size_t c = 1; c < 256; ++c) n += at[i][c] == at[i][code];
        return n > 1;
    };
    auto find = [&](size_t code, Glyph& out) {
        long pick = -1;
        for (size_t i = 0; i < fonts.size() && pick < 0; ++i)
            if (at[i][code] >= 0 && !shared(i, code)) pick = long(i);
        for (size_t i = 0; i < fonts.size() && pick < 0; ++i)
            if (at[i][code] >= 0) pick = long(i);
        if (pick < 0) return false;
        out = glyph_at(fonts[size_t(pick)], size_t(at[size_t(pick)][code]));
        return true;
    };

    Glyph fallback = hollow_box(charsize);
    if (auto it = fonts[0].glyph_of.find(0xFFFD); it != fonts[0].glyph_of.end())
        fallback = glyph_at(fonts[0], it->second);

    std::vector<Glyph> font(256, Glyph(charsize, 0));
    // Expected for a few codes; marked in the output for the tests to count.
    std::vector<bool> fell_back(256, false);
    for (size_t code = 1; code < 256; ++code) {
        if (!find(code, font[code])) {
            font[code] = fallback;
            fell_back[code] = true;
        }
    }

    const std::string tmp_path = out_path + ".tmp";
    FILE* out = std::fopen(tmp_path.c_str(), "w");
    if (!out) return fail("cannot write " + tmp_path);
    std::fprintf(out,
                 "// Generated by kewo_fontgen from %s. Do not edit.\n"
                 "#include <cstdint>\n\n"
                 "namespace pc {\n"
                 "extern const uint8_t %s[256][%u];\n"
                 "const uint8_t %s[256][%u] = {\n",
                 in_path, symbol.c_str(), unsigned(charsize), symbol.c_str(), unsigned(charsize));
    for (size_t code = 0; code < 256; ++code) {
        std::fprintf(out, "    {");
        for (size_t r = 0; r < charsize; ++r)
            std::fprintf(out, "0x%02X%s", font[code][r], r + 1 < charsize ? ", " : "");
        std::fprintf(out, "},  // %02zX U+%04X%s\n", code, unsigned(kCp437[code]),
                     fell_back[code] ? " fallback" : "");
    }
    std::fprintf(out, "};\n}  // namespace pc\n");
    const bool ok = std::fflush(out) == 0 && !std::ferror(out);
    if (std::fclose(out) != 0 || !ok) {
        std::remove(tmp_path.c_str());
        return fail("cannot write " + tmp_path);
    }
    if (std::rename(tmp_path.c_str(), out_path.c_str()) != 0) {
        std::remove(tmp_path.c_str());
        return fail("cannot rename " + tmp_path + " to " + out_path);
    }
    return 0;
}
