/*
 * Decodes a PNG with libpng's simplified API, header first and then pixels, and packs each pixel
 * into one integer.
 */
#include "png_rgb.h"

#include <png.h>

namespace kewotest {

std::vector<uint32_t> read_png_rgb(const std::string& path, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> rgb;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return rgb;
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, bytes.data(), 0, nullptr)) return rgb;
    // Set only once decoding succeeds, so a failed read leaves the caller's values alone.
    w = int(img.width);
    h = int(img.height);
    // Bytes FF 80 00 become 0xFF8000.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        rgb.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return rgb;
}

}  // namespace kewotest
