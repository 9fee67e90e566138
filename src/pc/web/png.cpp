// Screen snapshots in the web build: the same indexed PNG as natively, one
// index a byte, written without libpng (its port would download at build
// time): the image data in stored deflate blocks, which any reader takes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../png_file.h"

namespace pc {
namespace {

// Filled on the first call of crc. Entry 0 is 0 even once built, so entry 1 is the one that tells.
uint32_t crc_table[256];

// Returns the running value without the final inversion, which chunk applies.
uint32_t crc(const uint8_t* p, std::size_t n, uint32_t c = 0xFFFFFFFFu) {
    if (!crc_table[1])
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int k = 0; k < 8; ++k) v = v & 1 ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            crc_table[i] = v;
        }
    for (std::size_t i = 0; i < n; ++i) c = crc_table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

void be32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
}

// The length counts the data alone, while the CRC covers the type and the data, hence start is
// taken after the length.
void chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
    be32(o, uint32_t(data.size()));
    std::size_t start = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    be32(o, crc(o.data() + start, o.size() - start) ^ 0xFFFFFFFFu);
}

// Needs w * h bytes at pixels and n entries at rgb, each 0xRRGGBB; save_indexed_png checks the
// first.
std::vector<uint8_t> encode(const uint8_t* pixels, int w, int h, int n, const uint32_t* rgb) {
    std::vector<uint8_t> o = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, uint32_t(w));
    be32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});   // 8 bits, palette
    chunk(o, "IHDR", ihdr);
    std::vector<uint8_t> plte;
    for (int i = 0; i < n; ++i) plte.insert(plte.end(), {uint8_t(rgb[i] >> 16), uint8_t(rgb[i] >> 8), uint8_t(rgb[i])});
    chunk(o, "PLTE", plte);
    std::vector<uint8_t> raw;   // each row: filter 0, then its indices
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels + std::size_t(y) * w, pixels + std::size_t(y + 1) * w);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // Adler-32 of the rows before they are cut into blocks, so block headers stay out of it. Both
    // sums stay below 65521 and fit 16 bits each.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits. 640x480 gives 641 * 480 = 307680 bytes: four blocks of
    // 65535, then a last one of 45540.
    for (std::size_t i = 0; i < raw.size() || i == 0; i += 65535) {
        std::size_t len = std::min<std::size_t>(65535, raw.size() - i);
        z.push_back(i + len >= raw.size() ? 1 : 0);
        // Length, then its complement, low byte first: 45540 is 0xB1E4, written E4 B1 1B 4E.
        z.insert(z.end(), {uint8_t(len), uint8_t(len >> 8), uint8_t(~len), uint8_t(~len >> 8)});
        z.insert(z.end(), raw.begin() + long(i), raw.begin() + long(i + len));
    }
    // Unlike the block lengths, the checksum goes high byte first.
    be32(z, (b << 16) | a);
    chunk(o, "IDAT", z);
    chunk(o, "IEND", {});
    return o;
}

}  // namespace

bool save_indexed_png(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                      int colours, const uint32_t* rgb) {
    int n = std::clamp(colours, 1, 256);
    if (path.empty() || width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height) return false;
    std::vector<uint8_t> file = encode(pixels.data(), width, height, n, rgb);
    // Written beside the target and renamed only when complete, so a failed write leaves an
    // existing file at path as it was.
    std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first in the test so the file is closed even after a short write; its own
    // failure counts too, as buffered bytes may be lost there.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

}  // namespace pc
