// Screen snapshots: an indexed PNG of the framebuffer at its true size, with
// the 16 palette colours. Written to a temporary name beside the target and
// renamed, so a failure never leaves a half-written file under `path`.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "png_file.h"

namespace pc {
namespace {

// No C++ object with a destructor lives in this frame: libpng reports errors
// by longjmp back to the setjmp below.
bool write_png(FILE* f, const uint8_t* pixels, int w, int h, int n, const uint32_t* rgb, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    // 16 colours fit 4 bits a pixel, mode 13h's 256 take 8; the rows we hand
    // over hold one index a byte.
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), n > 16 ? 8 : 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < n; ++i) {
        colours[i].red = png_byte(rgb[i] >> 16);
        colours[i].green = png_byte(rgb[i] >> 8);
        colours[i].blue = png_byte(rgb[i]);
    }
    png_set_PLTE(png, info, colours, n);
    png_write_info(png, info);
    if (n <= 16) png_set_packing(png);
    for (int y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(pixels + std::size_t(y) * w);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool save_indexed_png(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                      int colours, const uint32_t* rgb) {
    Screen s;
    s.width = width;
    s.height = height;
    int n = std::clamp(colours, 1, 256);
    if (path.empty() || s.width <= 0 || s.height <= 0 || pixels.size() != std::size_t(s.width) * s.height)
        return false;
    std::vector<png_bytep> rows(std::size_t(s.height));

    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; a snapshot is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        std::remove(tmp.c_str());
        return false;
    }
    bool ok = write_png(f, pixels.data(), s.width, s.height, n, rgb, rows.data());
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

}  // namespace pc
