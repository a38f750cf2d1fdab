/*
 * Converts pictures between memory and JPEG files. Each Save entry point picks a row converter and
 * passes through saveJpeg, which owns the file, the row buffer and the library objects, while
 * compress runs the library calls. Loading is split the same way between LoadJpegRgb and
 * decompress, and LoadJpegToDib builds on its result. The inner functions set the jump target and
 * return false when an error handler jumps back to it; the outer ones then release what was
 * acquired, on success and failure alike.
 */
#include "engine/JpegImage.h"

#include "engine/Log.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The largest picture the decoder accepts (a 8192 x 8192 picture).
constexpr uint64_t kMaxPixels = 8192ull * 8192ull;

// base must stay the first member: the library hands back only a jpeg_error_mgr pointer, and
// onError casts it to the whole struct to reach jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    logDebug("JPEG: %s\n", text);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings have a negative level. The two listed here take the onError path and fail the call;
// other warnings and trace messages are dropped without a log line.
void onMessage(j_common_ptr cinfo, int level) {
    // A file that ends early is damaged: stop rather than pad the picture with grey.
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        onError(cinfo);
    }
}

void installErrors(ErrorManager& errors) {
    // jpeg_std_error fills in the standard handlers, so the two replacements have to come after
    // it.
    jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
}

using RowConverter = void (*)(const uint8_t* source, uint8_t* row, int width);

void from32(const uint8_t* s, uint8_t* row, int width) {
    for (int x = 0; x < width; ++x, s += 4, row += 3) {
        row[0] = s[2];
        row[1] = s[1];
        row[2] = s[0];
    }
}

// Reads the word low byte first. 0x8410, stored as 10 84, gives 16 * 8, 32 * 4 and 16 * 8, so 128
// in all three channels.
void from565(const uint8_t* s, uint8_t* row, int width) {
    for (int x = 0; x < width; ++x, s += 2, row += 3) {
        const unsigned word = s[0] | (s[1] << 8);
        row[0] = static_cast<uint8_t>((word >> 11) * 8);
        row[1] = static_cast<uint8_t>(((word >> 5) & 63) * 4);
        row[2] = static_cast<uint8_t>((word & 31) * 8);
    }
}

void from24(const uint8_t* s, uint8_t* row, int width) {
    for (int x = 0; x < width; ++x, s += 3, row += 3) {
        row[0] = s[2];
        row[1] = s[1];
        row[2] = s[0];
    }
}

// Runs the compressor; no object with a destructor lives in this frame, so the jump back from a
// library error skips nothing.
bool compress(jpeg_compress_struct& cinfo, ErrorManager& errors, FILE* file, int width, int height,
              const uint8_t* bits, int pitch, int quality, RowConverter convert, uint8_t* row) {
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so that is set before it; it also sets a quality of
    // its own, so the caller's quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, FALSE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The signed cast lets a negative pitch step backwards through memory from bits.
        convert(bits + static_cast<ptrdiff_t>(cinfo.next_scanline) * pitch, row, width);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

bool saveJpeg(const char* path, int width, int height, const uint8_t* bits, int pitch, int quality,
              RowConverter convert) {
    // Checked before the open, because "wb" empties a file that already exists.
    if (!path || !bits || width <= 0 || height <= 0) {
        return false;
    }
    FILE* file = sysFopen(path, "wb");
    if (!file) {
        return false;
    }
    auto* row = new (std::nothrow) uint8_t[static_cast<size_t>(width) * 3];
    // Zeroed so that jpeg_destroy_compress finds nothing to free when row is null and compress
    // never ran.
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = &errors.base;
    installErrors(errors);
    bool ok = row && compress(cinfo, errors, file, width, height, bits, pitch, quality, convert, row);
    jpeg_destroy_compress(&cinfo);
    delete[] row;
    // The file calls stand left of && so that fclose runs even after a failure; its result counts
    // because buffered data may be written only there.
    ok = std::ferror(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        logDebug("JPEG: writing %s failed\n", path);
        sysDeleteFile(path);
    }
    return ok;
}

bool decompress(jpeg_decompress_struct& cinfo, ErrorManager& errors, FILE* file, uint8_t** buffer, int* width,
                int* height) {
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // The limit is on the area, not the sides: 16384 x 4096 passes, 8192 x 8193 does not. It comes
    // before the pixel buffer is allocated.
    if (static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        logDebug("JPEG: picture of %u x %u refused\n", cinfo.image_width, cinfo.image_height);
        return false;
    }
    cinfo.out_color_space = JCS_RGB; // a grey picture comes out as three equal channels
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * 3;
    *buffer = new (std::nothrow) uint8_t[rowBytes * cinfo.output_height];
    if (!*buffer) {
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Fills the buffer from its end: with 600 rows, scanline 0 lands in row 599 and scanline
        // 599 in row 0.
        JSAMPROW row = *buffer + rowBytes * (cinfo.output_height - 1 - cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    return true;
}

} // namespace

bool SaveJpegFrom32(const char* path, int width, int height, const uint8_t* bits, int pitch, int quality) {
    return saveJpeg(path, width, height, bits, pitch, quality, from32);
}

bool SaveJpegFrom565(const char* path, int width, int height, const uint8_t* bits, int pitch, int quality) {
    return saveJpeg(path, width, height, bits, pitch, quality, from565);
}

bool SaveJpegFrom24(const char* path, int width, int height, const uint8_t* bits, int pitch, int quality) {
    return saveJpeg(path, width, height, bits, pitch, quality, from24);
}

bool LoadJpegRgb(const char* path, uint8_t** buffer, int* width, int* height) {
    *buffer = nullptr;
    FILE* file = path ? sysFopen(path, "rb") : nullptr;
    if (!file) {
        return false;
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = &errors.base;
    installErrors(errors);
    // Lives in this frame, so a buffer allocated before a library error is still known after the
    // jump and can be freed below.
    uint8_t* decoded = nullptr;
    const bool ok = decompress(cinfo, errors, file, &decoded, width, height);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    if (!ok) {
        logDebug("JPEG: %s could not be decoded\n", path);
        delete[] decoded;
        return false;
    }
    *buffer = decoded;
    return true;
}

HBITMAP LoadJpegToDib(const char* path, HDC dc) {
    uint8_t* rgb = nullptr;
    int width = 0;
    int height = 0;
    if (!LoadJpegRgb(path, &rgb, &width, &height)) {
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    // DIB pixels are B, G, R, so red and blue trade places; the rows are already bottom-up, which
    // is what a positive biHeight means.
    for (size_t i = 0; i < rowBytes * static_cast<size_t>(height); i += 3) {
        std::swap(rgb[i], rgb[i + 2]);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(height));
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        // DIB rows are padded to 4 bytes: copy row by row so that any width comes out unsheared.
        const size_t stride = (rowBytes + 3) & ~size_t{3};
        // At width 5, 15 bytes are copied per row and the destination advances by 16.
        for (int y = 0; y < height; ++y) {
            std::memcpy(static_cast<uint8_t*>(bits) + stride * static_cast<size_t>(y),
                        rgb + rowBytes * static_cast<size_t>(y), rowBytes);
        }
    }
    delete[] rgb;
    return bitmap;
}
