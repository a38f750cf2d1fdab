/*
 * Turns a Picture of 0xAARRGGBB pixels into the bytes of a complete TGA, BMP, DDS or JPEG file,
 * held in memory. The TGA, BMP and DDS writers append to one growing byte vector: header first,
 * then the pixel data, with multi-byte fields going through put16 and put32 in little-endian
 * order. Header fields such as offsets, pitch and origin bits are computed apart from the pixel
 * loops, so a change to one side needs the same change on the other. JPEG data comes from libjpeg
 * instead. Bit depths are taken as given, so callers must pass one that the chosen writer
 * supports.
 */
#include "tests/platform/d3dx/ImageWriters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace testimg {

// Alpha tells columns apart and blue then tells rows apart, so pixels stay distinct up to 256 by
// 256, although red and green wrap after 16 steps. Pixel (2, 1) is 0x82201003. Alpha starts at
// 0x80 so that the one-bit alpha of 16-bit formats is set in the first 128 columns and clear in
// the next 128.
Picture pattern(uint32_t width, uint32_t height) {
    Picture p{width, height, {}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            p.pixels.push_back(((0x80 + x) & 0xFF) << 24 | ((16 * x) & 0xFF) << 16 | ((16 * y) & 0xFF) << 8 |
                               ((x + y) & 0xFF));
        }
    }
    return p;
}

// The casts keep the low 16 bits, so a larger value is cut without notice.
void put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

namespace {

// Keeps the top five bits of each colour and sets the alpha bit from 128 upwards: 0x82201003
// becomes 0x8000 | 4 << 10 | 2 << 5 | 0 = 0x9040.
uint32_t to1555(uint32_t argb) {
    return ((argb >> 24) >= 128 ? 0x8000u : 0u) | (((argb >> 19) & 0x1F) << 10) |
           (((argb >> 11) & 0x1F) << 5) | ((argb >> 3) & 0x1F);
}

// Stores blue, green, red and then alpha, the order TGA and uncompressed BMP share. A depth other
// than 16 or 32 is written as 24 bits.
void putPixel(Bytes& out, uint32_t argb, uint32_t bits) {
    if (bits == 16) {
        put16(out, to1555(argb));
        return;
    }
    out.push_back(static_cast<uint8_t>(argb));
    out.push_back(static_cast<uint8_t>(argb >> 8));
    out.push_back(static_cast<uint8_t>(argb >> 16));
    if (bits == 32) {
        out.push_back(static_cast<uint8_t>(argb >> 24));
    }
}

// The picture's pixels in TGA storage order.
std::vector<uint32_t> tgaOrder(const Picture& p, bool topOrigin, bool rightToLeft) {
    std::vector<uint32_t> order;
    for (uint32_t row = 0; row < p.height; ++row) {
        // The unflagged TGA order starts at the bottom row. Both flags must match the origin bits
        // in the descriptor, or the image decodes mirrored.
        const uint32_t y = topOrigin ? row : p.height - 1 - row;
        for (uint32_t col = 0; col < p.width; ++col) {
            order.push_back(p.at(rightToLeft ? p.width - 1 - col : col, y));
        }
    }
    return order;
}

Bytes tgaHeader(const Picture& p, uint8_t type, uint32_t bits, uint8_t descriptor) {
    // The leading 3 is the length of the image id appended below and must change with it. The
    // header proper takes 18 bytes, so pixels start at byte 21 and a reader that ignores the id
    // length goes wrong.
    Bytes out = {3, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(out, p.width);
    put16(out, p.height);
    out.push_back(static_cast<uint8_t>(bits));
    out.push_back(descriptor);
    out.insert(out.end(), {'i', 'd', '!'}); // three bytes of image id
    return out;
}

// Writes the 14-byte file header and the first 40 bytes of the info header. With a larger
// headerSize the caller must append the remainder before any pixels, because the pixel offset
// already counts it. The signed height goes into the header as it is, negative meaning top-down,
// while the sizes use the picture's own height.
Bytes bmpHeaders(const Picture& p, uint32_t bits, int32_t height, uint32_t headerSize, uint32_t compression,
                 uint32_t paletteBytes) {
    // Rows are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 *
    // 4 = 12 bytes, of which 3 are padding.
    const uint32_t pitch = (p.width * bits + 31) / 32 * 4;
    const uint32_t offset = 14 + headerSize + paletteBytes;
    Bytes out = {'B', 'M'};
    put32(out, offset + pitch * p.height);
    put32(out, 0);
    put32(out, offset);
    put32(out, headerSize);
    put32(out, p.width);
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, bits);
    put32(out, compression);
    put32(out, pitch * p.height);
    put32(out, 2835);
    put32(out, 2835);
    // A palette entry takes four bytes, so this is the number of colours, and 0 without a palette.
    put32(out, paletteBytes / 4);
    put32(out, 0);
    return out;
}

// Measures from the row's own start, since the headers before it need not end on a multiple of
// four.
void padRow(Bytes& out, size_t rowStart, uint32_t pitch) {
    while (out.size() - rowStart < pitch) {
        out.push_back(0);
    }
}

} // namespace

Bytes tga(const Picture& p, uint32_t bits, bool rle, bool topOrigin, bool rightToLeft) {
    // The low descriptor bits give the number of alpha bits per pixel, 0x20 marks a top origin and
    // 0x10 right-to-left rows.
    const uint8_t alphaBits = bits == 32 ? 8 : bits == 16 ? 1 : 0;
    const uint8_t descriptor =
        static_cast<uint8_t>(alphaBits | (topOrigin ? 0x20 : 0) | (rightToLeft ? 0x10 : 0));
    Bytes out = tgaHeader(p, rle ? 10 : 2, bits, descriptor);
    const std::vector<uint32_t> order = tgaOrder(p, topOrigin, rightToLeft);
    if (!rle) {
        for (uint32_t v : order) {
            putPixel(out, v, bits);
        }
        return out;
    }
    // Runs of equal pixels become run packets, everything else raw packets; packets cross rows.
    size_t i = 0;
    while (i < order.size()) {
        size_t run = 1;
        // Compares full ARGB values, so pixels that become equal only after the 16-bit conversion
        // do not form a run. The low seven bits of a packet header hold the count less one, hence
        // the limit of 128.
        while (i + run < order.size() && run < 128 && order[i + run] == order[i]) {
            ++run;
        }
        if (run > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            putPixel(out, order[i], bits);
            i += run;
            continue;
        }
        size_t raw = 1;
        // Stops at a pixel equal to its predecessor, so the first pixel of a run still lands in
        // the raw packet. A B B B gives a raw packet A B (header 0x01) and a run of two B (header
        // 0x81).
        while (i + raw < order.size() && raw < 128 && order[i + raw] != order[i + raw - 1]) {
            ++raw;
        }
        out.push_back(static_cast<uint8_t>(raw - 1));
        for (size_t k = 0; k < raw; ++k) {
            putPixel(out, order[i + k], bits);
        }
        i += raw;
    }
    return out;
}

Bytes tgaGrey(const Picture& p, bool topOrigin) {
    Bytes out = tgaHeader(p, 3, 8, topOrigin ? 0x20 : 0);
    for (uint32_t v : tgaOrder(p, topOrigin, false)) {
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

Bytes bmp(const Picture& p, uint32_t bits, bool topDown) {
    const uint32_t pitch = (p.width * bits + 31) / 32 * 4;
    Bytes out = bmpHeaders(
        p, bits, topDown ? -static_cast<int32_t>(p.height) : static_cast<int32_t>(p.height), 40, 0, 0);
    for (uint32_t row = 0; row < p.height; ++row) {
        const uint32_t y = topDown ? row : p.height - 1 - row;
        const size_t start = out.size();
        for (uint32_t x = 0; x < p.width; ++x) {
            putPixel(out, p.at(x, y), bits);
        }
        padRow(out, start, pitch);
    }
    return out;
}

// Palette entries are in order of first appearance and ignore alpha. The picture may have at most
// 2^bits distinct colours, as a larger index would not fit its field.
Bytes bmpPalette(const Picture& p, uint32_t bits) {
    std::vector<uint32_t> colours;
    for (uint32_t v : p.pixels) {
        if (std::find(colours.begin(), colours.end(), v & 0xFFFFFF) == colours.end()) {
            colours.push_back(v & 0xFFFFFF);
        }
    }
    const uint32_t pitch = (p.width * bits + 31) / 32 * 4;
    Bytes out =
        bmpHeaders(p, bits, static_cast<int32_t>(p.height), 40, 0, static_cast<uint32_t>(colours.size()) * 4);
    for (uint32_t c : colours) {
        put32(out, c);
    }
    for (uint32_t row = 0; row < p.height; ++row) {
        const uint32_t y = p.height - 1 - row;
        Bytes packed(pitch, 0);
        for (uint32_t x = 0; x < p.width; ++x) {
            const auto index = static_cast<uint32_t>(
                std::find(colours.begin(), colours.end(), p.at(x, y) & 0xFFFFFF) - colours.begin());
            const uint32_t bit = x * bits;
            // The leftmost pixel takes the highest bits of a byte. With 4 bits, x = 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. The OR relies on the row starting
            // out zeroed.
            packed[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

// Takes 16 or 32 bits. The four masks directly follow the first 40 header bytes and must describe
// the packing in the loop below.
Bytes bmpBitfields(const Picture& p, uint32_t bits) {
    const uint32_t pitch = (p.width * bits + 31) / 32 * 4;
    Bytes out = bmpHeaders(p, bits, static_cast<int32_t>(p.height), 124, 3, 0);
    if (bits == 16) {
        put32(out, 0xF800), put32(out, 0x07E0), put32(out, 0x001F), put32(out, 0);
    } else {
        put32(out, 0xFF0000), put32(out, 0xFF00), put32(out, 0xFF), put32(out, 0xFF000000);
    }
    out.resize(14 + 124, 0); // rest of the header: colour space, end points, gamma, intent, profile
    for (uint32_t row = 0; row < p.height; ++row) {
        const uint32_t y = p.height - 1 - row;
        const size_t start = out.size();
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            if (bits == 16) {
                // Green keeps six bits here, hence the shift by 10: 0x82201003 becomes 4 << 11 | 4
                // << 5 | 0 = 0x2080.
                put16(out, (((v >> 19) & 0x1F) << 11) | (((v >> 10) & 0x3F) << 5) | ((v >> 3) & 0x1F));
            } else {
                put32(out, v);
            }
        }
        padRow(out, start, pitch);
    }
    return out;
}

// The magic and the 124-byte header put the data at byte 128. Height comes before width, and the
// data is appended without comparing its length with the size or mip count.
Bytes dds(uint32_t width, uint32_t height, uint32_t mipCount, const DdsLayout& layout, const Bytes& data) {
    Bytes out = {'D', 'D', 'S', ' '};
    put32(out, 124);
    put32(out, 0x1007 | (mipCount > 1 ? 0x20000 : 0)); // caps, height, width, pixel format, mip count
    put32(out, height);
    put32(out, width);
    put32(out, 0);
    put32(out, 0);
    put32(out, mipCount);
    for (int i = 0; i < 11; ++i) {
        put32(out, 0);
    }
    // Size of the pixel format block: this field, flags, fourCC, bit count and four masks, eight
    // words in all.
    put32(out, 32);
    put32(out, layout.flags);
    put32(out, layout.fourCC);
    put32(out, layout.bitCount);
    for (uint32_t mask : layout.masks) {
        put32(out, mask);
    }
    put32(out, 0x1000 | (mipCount > 1 ? 0x400008 : 0));
    for (int i = 0; i < 4; ++i) {
        put32(out, 0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

DdsLayout ddsFourCC(uint32_t code) {
    DdsLayout l;
    l.flags = 0x4;
    l.fourCC = code;
    return l;
}

DdsLayout ddsRgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    DdsLayout l;
    // Masks 0xFF0000, 0xFF00, 0xFF and 0xFF000000 give 0x41, colour with alpha. Without a colour
    // mask the value is replaced by 0x2 below, even if alpha had set 0x1.
    l.flags = (r | g | b ? 0x40 : 0) | (a ? 0x1 : 0);
    if (!(r | g | b)) {
        l.flags = 0x2; // alpha only
    }
    l.bitCount = bits;
    l.masks[0] = r, l.masks[1] = g, l.masks[2] = b, l.masks[3] = a;
    return l;
}

Bytes jpeg(const Picture& p, bool grey, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. Pointer
    // and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = p.width;
    cinfo.image_height = p.height;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that must be set before, and the quality
    // after, as this call resets it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(p.width * 3);
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            if (grey) {
                row[x] = static_cast<uint8_t>(v);
            } else {
                row[x * 3] = static_cast<uint8_t>(v >> 16);
                row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(v);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor does not free the output buffer, so it is copied and then released
    // with free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace testimg
