// JPEG through libjpeg, decoded straight into X8R8G8B8. The library's default error handler ends the
// process, so errors jump back here instead and become a failed decode; a file that ends early
// fails too rather than giving a picture padded with grey.

#include "platform/d3dx/D3DXImage.h"
#include "platform/d3dx/D3DXLog.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    // Entropy data that ends early (at the end of the buffer or at a marker) is a truncated file or
    // a header that claims more than the file holds: stop instead of padding the picture.
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        onError(cinfo);
    }
}

void onOutput(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    d3dxLog("D3DX: JPEG: %s\n", text);
}

// Runs the decompressor into level, which the caller owns (no object with a destructor lives in
// this frame, so the jump back from an error skips nothing).
bool decompress(jpeg_decompress_struct& cinfo, ErrorManager& errors, const uint8_t* data, size_t size,
                D3DXImageLevel& level) {
    if (setjmp(errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    if (!d3dxImageSizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        d3dxLog("D3DX: JPEG size %u x %u refused\n", cinfo.image_width, cinfo.image_height);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4) {
        return false;
    }
    level.width = cinfo.output_width;
    level.height = cinfo.output_height;
    level.pitch = cinfo.output_width * 4;
    // The level grows row by row, so a file that claims a huge picture fails before it costs memory.
    while (cinfo.output_scanline < cinfo.output_height) {
        const size_t offset = static_cast<size_t>(cinfo.output_scanline) * level.pitch;
        level.bits.resize(offset + level.pitch);
        JSAMPROW row = &level.bits[offset];
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            return false;
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

bool d3dxDecodeJpeg(const uint8_t* data, size_t size, D3DXDecodedImage& out) {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.base.output_message = onOutput;
    D3DXImageLevel level;
    const bool ok = decompress(cinfo, errors, data, size, level);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        d3dxLog("D3DX: JPEG could not be decoded (%zu bytes)\n", size);
        return false;
    }
    out.fileFormat = D3DXIFF_JPG;
    out.format = D3DFMT_X8R8G8B8;
    out.levels.push_back(std::move(level));
    return true;
}
