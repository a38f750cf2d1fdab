#define GL_GLEXT_PROTOTYPES 1
#include "platform/d3d8/gl/D3D8GLBackend.h"

#include "platform/d3d8/D3D8Format.h"
#include "platform/d3d8/gl/D3D8GLShaderSource.h"
#include "platform/sys/SysPath.h"
#include "platform/win/WinSurfacePresenter.h"
#include "platform/win/WinWindow.h"

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef GL_TEXTURE_MAX_ANISOTROPY
// Anisotropic filtering joined core OpenGL with 4.6, so an older core header lacks these names.
// The values are the ones its extension uses.
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY 0x84FF
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// S3TC compression is an extension outside core OpenGL, so a core header need not define its
// formats.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace {

// Sizes of the two buffers that draws from caller memory are copied through. bindVertices and
// bindIndices refuse a single draw that needs more: 4 MiB holds 174762 vertices of 24 bytes, and 1
// MiB holds 524288 indices of 16 bits.
constexpr size_t kStreamVertexBytes = 4u << 20;
constexpr size_t kStreamIndexBytes = 1u << 20;
// Texture units the present pass uses, apart from the eight stages.
constexpr GLuint kPresentImageUnit = D3D8_MAX_TEXTURE_STAGES;
// With eight stages the present pass has units 8 and 9 to itself, so its bindings leave the stage
// textures and their sampler objects alone.
constexpr GLuint kPresentGammaUnit = D3D8_MAX_TEXTURE_STAGES + 1;
// Marks a field of Applied as not known. It works only while no real packed word or GL name equals
// it, which makes the next comparison fail and the state go out again.
constexpr unsigned kUnknown = ~0u;

// A core profile has no single extension string, so the names are fetched by index and compared
// whole; a name that merely contains the wanted one does not match. The context must be current.
bool hasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}

// Whether the rectangles leave part of a width x height surface out.
bool coversOnlyPart(const std::vector<RECT>& rects, UINT width, UINT height) {
    // Each rectangle is tested alone: two halves of a 640 x 480 surface still give true although
    // together they cover it, and so does an empty list.
    return std::none_of(rects.begin(), rects.end(), [&](const RECT& r) {
        return r.left <= 0 && r.top <= 0 && r.right >= static_cast<LONG>(width) &&
               r.bottom >= static_cast<LONG>(height);
    });
}

void logLine(const std::string& line) {
    OutputDebugString(("D3D8 GL: " + line + "\n").c_str());
}

// How one Direct3D format is stored, uploaded and sampled in GL. An internal format of 0 means GL
// cannot hold it, which addTexture turns into a failure. Compressed formats leave format and type
// at 0 because compressed uploads do not take them. glFormatOf fills the members by position, so
// their order matters.
struct GLFormat {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
};

// Maps a Direct3D format to GL storage whose upload layout matches the Direct3D memory layout, so
// texels need no conversion on the CPU. Channels that Direct3D defines as constant or repeated
// come from the swizzle at sampling time. A format not listed returns with internal still 0.
GLFormat glFormatOf(D3DFORMAT format) {
    GLFormat f;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        // A Direct3D colour is a DWORD with alpha on top, so on a little-endian machine its bytes
        // lie in the order blue, green, red, alpha, which is GL_BGRA read as bytes.
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
        break;
    case D3DFMT_X8R8G8B8:
        // The X byte may hold anything; the swizzle makes alpha read as 1 whatever was uploaded
        // there.
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        break;
    case D3DFMT_R8G8B8:
        f = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        break;
    case D3DFMT_R5G6B5:
        f = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        break;
    case D3DFMT_A1R5G5B5:
        // The REV layout counts from the low bit: blue in bits 0 to 4, green in 5 to 9, red in 10
        // to 14 and alpha in bit 15, as in D3DFMT_A1R5G5B5.
        f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        break;
    case D3DFMT_X1R5G5B5:
        f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        break;
    case D3DFMT_A4R4G4B4:
        f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        break;
    case D3DFMT_X4R4G4B4:
        f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
        break;
    case D3DFMT_A8:
        // Core GL has no alpha-only texture, so the byte is kept in red and moved to alpha on
        // sampling, with colour reading as black.
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
        break;
    case D3DFMT_L8:
        f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
        break;
    case D3DFMT_A8L8:
        f = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}};
        break;
    case D3DFMT_DXT1:
        f = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0};
        f.compressed = true;
        break;
    case D3DFMT_DXT2:
    // The formats of each pair share one block layout and differ only in whether colour counts as
    // premultiplied by alpha, which GL's decoding does not care about. The same holds for DXT4 and
    // DXT5 below.
    case D3DFMT_DXT3:
        f = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0};
        f.compressed = true;
        break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        f = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0};
        f.compressed = true;
        break;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        f = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
        f.depth = true;
        break;
    // 32-bit depth is kept with 24 bits, the same storage as D24X8.
    case D3DFMT_D32:
    case D3DFMT_D24X8:
        f = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
        f.depth = true;
        break;
    // Every depth format with stencil gets 24 bits of depth and 8 of stencil, so the narrower ones
    // have more stencil bits than they asked for.
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D15S1:
        f = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
        f.depth = true;
        f.stencil = true;
        break;
    default:
        break;
    }
    return f;
}

// Both APIs list the comparisons in the same order (never, less, equal, less-equal, greater,
// not-equal, greater-equal, always), so an offset is enough: D3DCMP_LESSEQUAL is 4, three past
// D3DCMP_NEVER, and gives GL_NEVER + 3, which is GL_LEQUAL. Values outside the range compare as
// always.
GLenum compareFunc(DWORD func) {
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER) : GL_ALWAYS;
}

// Targets without alpha in Direct3D are still stored with an alpha channel in GL (see addTexture),
// and that channel can hold any value. Direct3D reads the missing alpha as 1, so for such targets
// the destination alpha factors become the constants one and zero instead of reading the channel.
GLenum blendFactor(DWORD factor, bool targetHasAlpha) {
    switch (factor) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return targetHasAlpha ? GL_DST_ALPHA : GL_ONE;
    case D3DBLEND_INVDESTALPHA:
        return targetHasAlpha ? GL_ONE_MINUS_DST_ALPHA : GL_ZERO;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum blendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The names cross over: GL_INCR and GL_DECR stop at the ends of the range, which Direct3D calls
// INCRSAT and DECRSAT, while Direct3D's INCR and DECR wrap round and need the WRAP variants.
GLenum stencilOp(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum addressMode(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

GLenum primitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Direct3D 8 passes float states as raw bits in a DWORD. Copying the bytes keeps the pattern
// without breaking aliasing rules: 0x3F800000 gives 1.0, where a plain cast would give 1065353216.
float floatOf(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Spreads a 0xAARRGGBB colour into red, green, blue, alpha from 0 to 1: 0x80FF0000 gives 1, 0, 0
// and about 0.502.
void putColor(float* out, D3DCOLOR color) {
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>(color >> 24) / 255.0f;
}

void putValue(float* out, const D3DCOLORVALUE& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void put4(float* out, float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// With row vectors the left matrix acts first: v times multiply(a, b) equals v times a, then times
// b. World, view and projection must therefore be passed in that order.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

// Rows of a D3D matrix are the columns GLSL's mat4 constructor takes (row vectors times matrix).
void putMatrix(float* out, const D3DMATRIX& m) {
    std::memcpy(out, m.m, sizeof(float) * 16);
}

// The inverse transpose of the upper 3 x 3 (for normals), as three rows.
void putNormalMatrix(float* out, const D3DMATRIX& m) {
    // The cross product of two rows is a row of cofactors, and the cofactors divided by the
    // determinant are the inverse transpose, so no full inversion is needed. For a scale by 2
    // along x, rows[0] is (1, 0, 0) and the determinant 2, which gives 0.5: normals shrink where
    // positions grow.
    auto cross = [](const float* a, const float* b, float* r) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    float rows[3][3];
    cross(m.m[1], m.m[2], rows[0]);
    cross(m.m[2], m.m[0], rows[1]);
    cross(m.m[0], m.m[1], rows[2]);
    const float det = m.m[0][0] * rows[0][0] + m.m[0][1] * rows[0][1] + m.m[0][2] * rows[0][2];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // A matrix that flattens space has determinant 0 and no inverse; its own rows are used
            // then, which avoids a division by zero.
            out[i * 4 + j] = det != 0.0f ? rows[i][j] / det : m.m[i][j];
        }
        // Each row fills a whole vec4 of the constant array, so the fourth float is only padding.
        out[i * 4 + 3] = 0.0f;
    }
}

// w chooses what is transformed: 1 adds the translation row, for a position, and 0 leaves it out,
// for a direction. The result is not divided by its own w.
D3DVECTOR transformPoint(const D3DVECTOR& v, const D3DMATRIX& m, float w) {
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + w * m._41,
            v.x * m._12 + v.y * m._22 + v.z * m._32 + w * m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + w * m._43};
}

// Returns 0 after logging the compiler's message; otherwise the caller owns the shader. The
// context must be current.
GLuint compileShader(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        logLine(std::string("shader does not compile: ") + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Compiles both shaders before testing either, so one run logs the errors of both. The result is 0
// when a shader or the link fails.
GLuint linkProgram(const std::string& vertex, const std::string& fragment) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program, so callers
    // have one object to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        logLine(std::string("program does not link: ") + info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Makes one triangle larger than the viewport out of the vertex number alone, so no buffer is
// needed. Vertices 0, 1 and 2 give c = (0,0), (2,0), (0,2) and positions (-1,1), (3,1), (-1,-3).
// The visible square runs from c = (0,0) to (1,1) and thus shows exactly the source rectangle. The
// top of the window takes the first rows of the texture, because render targets keep the top row
// first.
const char* kPresentVertex = R"(#version 330 core
uniform vec4 uSource;
out vec2 vUv;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0;
    vUv = mix(uSource.xy, uSource.zw, c);
    gl_Position = vec4(c.x * 2.0 - 1.0, 1.0 - c.y * 2.0, 0.0, 1.0);
}
)";

// Looks up each channel in its own column of the 256-entry gamma table. Adding 0.5 before the cut
// to an integer rounds to the nearest entry, so an 8-bit value finds exactly its own.
const char* kPresentFragment = R"(#version 330 core
uniform sampler2D uImage;
uniform sampler2D uGamma;
in vec2 vUv;
out vec4 oColor;
void main() {
    ivec3 i = ivec3(clamp(texture(uImage, vUv).rgb, 0.0, 1.0) * 255.0 + 0.5);
    oColor = vec4(texelFetch(uGamma, ivec2(i.r, 0), 0).r, texelFetch(uGamma, ivec2(i.g, 0), 0).g,
                  texelFetch(uGamma, ivec2(i.b, 0), 0).b, 1.0);
}
)";

} // namespace

// One texture or render target. A single-sampled one has only a texture name. A multisampled
// colour target has a renderbuffer for drawing and a texture that resolve fills, and a
// multisampled depth surface has only the renderbuffer, so name can be 0.
struct D3D8GLBackend::Texture {
    D3D8TextureDesc desc;
    GLFormat format;
    GLuint name = 0;         // the texture (the resolved image of a multisampled target)
    GLuint renderbuffer = 0; // the multisampled storage, if any
    GLuint resolveFramebuffer = 0;
    int samples = 0;
    // Whether the Direct3D format has alpha, which the GL format cannot tell, since targets
    // without alpha are stored with four channels too. readPixels uses it.
    bool alpha = false;
};

// A linked program with the constants last sent to it. GL keeps uniform values per program, so the
// copies belong here and not in Applied, and they survive a change of program. A name of 0 records
// a link that failed.
struct D3D8GLBackend::Program {
    GLuint name = 0;
    GLint vertexLocation = -1;
    GLint fragmentLocation = -1;
    std::vector<float> vertexConstants;
    std::vector<float> fragmentConstants;
};

// What was last sent to GL; kUnknown (or false) fields are sent again.
struct D3D8GLBackend::Applied {
    DWORD blend = kUnknown;
    bool blendAlpha = false;
    DWORD depth = kUnknown;
    bool depthAttached = false;
    DWORD raster = kUnknown;
    DWORD stencil = kUnknown;
    DWORD stencilRef = 0;
    DWORD stencilMask = 0;
    DWORD stencilWriteMask = 0;
    bool stencilAttached = false;
    // Counts only while viewportKnown is set, since every value of a viewport could be a real one.
    // The sampler and texture arrays below have flags of their own for the same reason.
    D3DVIEWPORT8 viewport{};
    bool viewportKnown = false;
    DWORD sampler[D3D8_MAX_TEXTURE_STAGES] = {};
    DWORD lodBias[D3D8_MAX_TEXTURE_STAGES] = {};
    DWORD border[D3D8_MAX_TEXTURE_STAGES] = {};
    bool samplerKnown[D3D8_MAX_TEXTURE_STAGES] = {};
    GLuint texture[D3D8_MAX_TEXTURE_STAGES] = {};
    bool textureKnown[D3D8_MAX_TEXTURE_STAGES] = {};
    // Zero is a real value here, no program bound, as clear leaves it, so unknown needs a value of
    // its own.
    GLuint program = kUnknown;
    GLuint framebuffer = kUnknown;
    // Buffer, offset, vertex format and stride together name one attribute set-up; a change in one
    // of them sends all the pointers again.
    GLuint attributeBuffer = kUnknown;
    uintptr_t attributeOffset = 0;
    DWORD attributeFvf = 0;
    UINT attributeStride = 0;
    GLuint elementBuffer = kUnknown;
    bool vertexArrayBound = false;
};

// Makes no GL call, since the context only comes with open. State caching is on unless
// VR_GL_NO_STATE_CACHE is exactly "1".
D3D8GLBackend::D3D8GLBackend(D3D8GLWindowResolver resolver)
    : m_resolver(std::move(resolver)), m_applied(std::make_unique<Applied>()) {
    const char* noCache = std::getenv("VR_GL_NO_STATE_CACHE");
    m_caching = !(noCache && std::strcmp(noCache, "1") == 0);
    for (int i = 0; i < 256; ++i) {
        // Identity ramp: multiplying by 257 spreads 0..255 evenly over 16 bits, with 0 staying 0
        // and 255 becoming 65535.
        const WORD value = static_cast<WORD>(i * 257);
        m_gamma.red[i] = m_gamma.green[i] = m_gamma.blue[i] = value;
    }
}

// Withdraws the presenter first, because it holds a plain pointer to this object; this happens
// even when no context was ever made. The GL objects then go while the context is current, and the
// context goes last.
D3D8GLBackend::~D3D8GLBackend() {
    winRemoveSurfacePresenter(m_deviceWindow, this);
    if (!m_context) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    SDL_GL_MakeCurrent(m_window, m_context);
    // GL ignores the name 0 when deleting, so objects that were never made need no test.
    glDeleteTextures(1, &m_pictureTexture);
    for (auto& [handle, texture] : m_textures) {
        glDeleteTextures(1, &texture->name);
        glDeleteRenderbuffers(1, &texture->renderbuffer);
        glDeleteFramebuffers(1, &texture->resolveFramebuffer);
    }
    for (auto& [handle, buffer] : m_buffers) {
        glDeleteBuffers(1, &buffer.name);
    }
    for (auto& [key, framebuffer] : m_framebuffers) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    for (auto& [key, program] : m_programs) {
        glDeleteProgram(program->name);
    }
    glDeleteProgram(m_presentProgram);
    glDeleteSamplers(D3D8_MAX_TEXTURE_STAGES, m_samplers);
    glDeleteSamplers(1, &m_presentSampler);
    glDeleteTextures(1, &m_gammaTexture);
    glDeleteBuffers(1, &m_streamVertices);
    glDeleteBuffers(1, &m_streamIndices);
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteVertexArrays(1, &m_emptyArray);
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
}

// Forgetting the record makes the next draw send its whole state, so nothing left from the earlier
// mode is taken as current. While caching is off, draw forgets before each draw.
void D3D8GLBackend::setStateCaching(bool on) {
    m_caching = on;
    forgetAppliedState();
}

// Gives 0 both for a single-sampled back buffer and when there is none.
int D3D8GLBackend::backBufferSamples() const {
    auto found = m_textures.find(m_chain.backBuffer.texture);
    return found == m_textures.end() ? 0 : found->second->samples;
}

// One use of the context by a call of the back end. Every use holds the context lock; while the
// window is shared with another thread's presentation, the outermost use gives the context back at
// its end, so that the other thread can make it current.
class D3D8GLBackend::ContextUse {
public:
    // The lock is a member, so it is held before this body counts the depth or touches the
    // context. It is recursive because calls nest: reset holds one use while destroyTexture opens
    // another.
    explicit ContextUse(D3D8GLBackend& backend) : m_backend(backend), m_lock(backend.m_contextLock) {
        ++m_backend.m_useDepth;
        m_current = m_backend.makeCurrent();
    }
    // Members are destroyed after this body, so the context is given back while the lock is still
    // held, and another thread that gets the lock finds it free. In a nested use the depth falls
    // from 2 to 1 and the context stays with the outer call.
    ~ContextUse() {
        if (--m_backend.m_useDepth == 0 && m_backend.m_shared && m_current) {
            SDL_GL_MakeCurrent(m_backend.m_window, nullptr);
        }
    }
    ContextUse(const ContextUse&) = delete;
    ContextUse& operator=(const ContextUse&) = delete;
    explicit operator bool() const { return m_current; }

private:
    D3D8GLBackend& m_backend;
    std::lock_guard<std::recursive_mutex> m_lock;
    bool m_current = false;
};

// The caller must hold the context lock. When the context was not current on this thread, another
// user may have changed GL state since, so the record is dropped and the next draw sends
// everything. Returns false before open has made a context.
bool D3D8GLBackend::makeCurrent() {
    if (!m_context) {
        return false;
    }
    if (SDL_GL_GetCurrentContext() != m_context) {
        SDL_GL_MakeCurrent(m_window, m_context);
        forgetAppliedState();
    }
    return true;
}

// Touches no GL state; it only stops the back end from relying on what it sent before. The
// shortcut for repeated draws goes too, so the next draw works out its program and constants
// afresh.
void D3D8GLBackend::forgetAppliedState() {
    *m_applied = Applied{};
    m_lastDraw = LastDraw{};
}

// ---------------------------------------------------------------------------------------------
// Opening and the swap chain

HRESULT D3D8GLBackend::open(HWND window, D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) {
    m_window = m_resolver ? m_resolver(window) : nullptr;
    if (!m_window) {
        logLine("no SDL window behind the device window");
        return D3DERR_NOTAVAILABLE;
    }
    // SDL reads these attributes while it creates the context, so they must be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        logLine(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    d3d8GLPinDriver();
    m_deviceWindow = window;
    WinSurfacePresenter presenter;
    // The callbacks are static functions that find this object through owner, and the destructor
    // takes them back. Until beginSharing has been called, presentPicture turns every picture
    // away.
    presenter.owner = this;
    presenter.begin = beginSharing;
    presenter.end = endSharing;
    presenter.present = presentPicture;
    presenter.read = readWindow;
    winSetSurfacePresenter(window, presenter);
    glGetIntegerv(GL_MAX_SAMPLES, &m_maxSamples);
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &m_maxAnisotropy);
    m_clearTexture = hasExtension("GL_ARB_clear_texture");
    // Asking for the anisotropy limit is an error on a driver without that feature. Old errors are
    // drained here, because addTexture takes any pending error as its own failure.
    while (glGetError() != GL_NO_ERROR) {
    }
    m_maxAnisotropy = std::max(1.0f, m_maxAnisotropy);

    // A core profile draws nothing without a vertex array bound. One array holds the attributes of
    // the draws; the empty one serves the present triangle, which has none.
    glGenVertexArrays(1, &m_vertexArray);
    glGenVertexArrays(1, &m_emptyArray);
    glGenBuffers(1, &m_streamVertices);
    glGenBuffers(1, &m_streamIndices);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_streamVertices);
    glBufferData(GL_ARRAY_BUFFER, kStreamVertexBytes, nullptr, GL_STREAM_DRAW);
    // The element buffer binding is part of the vertex array, so this one is stored in
    // m_vertexArray, bound above.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamIndexBytes, nullptr, GL_STREAM_DRAW);
    glGenSamplers(D3D8_MAX_TEXTURE_STAGES, m_samplers);
    // Each stage's sampler object is bound to its unit once here; later applySamplers only changes
    // the objects' parameters. A sampler object overrides the texture's own filter and wrap
    // settings.
    for (GLuint unit = 0; unit < D3D8_MAX_TEXTURE_STAGES; ++unit) {
        glBindSampler(unit, m_samplers[unit]);
    }
    // Linear filtering serves pictures scaled to the window, and clamping keeps the opposite edge
    // from bleeding in at the border.
    glGenSamplers(1, &m_presentSampler);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_presentSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(kPresentImageUnit, m_presentSampler);
    glGenTextures(1, &m_gammaTexture);
    glActiveTexture(GL_TEXTURE0 + kPresentGammaUnit);
    glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, nullptr);
    // GL's default filter expects smaller levels; limiting the texture to level 0 makes it
    // complete without them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // A failed link does not fail open: the program stays 0 and each present reports
    // D3DERR_DRIVERINTERNALERROR.
    m_presentProgram = linkProgram(kPresentVertex, kPresentFragment);
    if (m_presentProgram) {
        glUseProgram(m_presentProgram);
        // Sampler uniforms stay with the program, so they are set only once.
        glUniform1i(glGetUniformLocation(m_presentProgram, "uImage"), kPresentImageUnit);
        glUniform1i(glGetUniformLocation(m_presentProgram, "uGamma"), kPresentGammaUnit);
    }
    // Rows are packed without padding. GL's default of 4 would read a 3 pixel wide row of
    // D3DFMT_R8G8B8 as 12 bytes instead of 9 and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Lets the vertex shader set the point size, in place of the fixed glPointSize value.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Direct3D takes a flat-shaded triangle's colour from its first vertex, while GL by default
    // takes the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDisable(GL_DITHER);
    forgetAppliedState();
    return openChain(params, swapChain);
}

// The old chain goes before the new one is made, so the two never take memory together. If
// openChain then fails, no old chain is left to go back to.
HRESULT D3D8GLBackend::reset(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) {
    ContextUse use(*this);
    if (!use) {
        return D3DERR_NOTAVAILABLE;
    }
    destroyChain();
    return openChain(params, swapChain);
}

HRESULT D3D8GLBackend::openChain(D3DPRESENT_PARAMETERS& params, D3D8SwapChain& swapChain) {
    // A window of the window layer goes full screen through it, which keeps its placement, client area
    // and mouse positions in step; any other SDL window is switched here.
    const bool layerWindow = sdlWindowOf(m_deviceWindow) == m_window;
    // A windowed chain first leaves full screen, so that the size read below is that of the
    // window.
    if (params.Windowed) {
        if (layerWindow) {
            sdlLeaveFullScreen(m_deviceWindow);
        } else if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(m_window, 0);
        }
        // One missing dimension replaces both: a request of 0 x 480 with an 800 x 600 drawable
        // becomes 800 x 600. The size goes back to the caller through params and is at least 1,
        // because addTexture refuses empty textures.
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(m_window, &width, &height);
            params.BackBufferWidth = static_cast<UINT>(std::max(width, 1));
            params.BackBufferHeight = static_cast<UINT>(std::max(height, 1));
        }
    } else if (layerWindow) {
        const int width = static_cast<int>(params.BackBufferWidth);
        const int height = static_cast<int>(params.BackBufferHeight);
        // Refused full screen is not an error for the device: it is logged and the same size is
        // presented in a window.
        if (!sdlSetDisplayMode(m_deviceWindow, width, height, true)) {
            logLine(std::string("full screen not available, presenting in a window: ") + SDL_GetError());
            sdlSetDisplayMode(m_deviceWindow, width, height, false);
        }
    } else {
        SDL_DisplayMode mode{};
        mode.w = static_cast<int>(params.BackBufferWidth);
        mode.h = static_cast<int>(params.BackBufferHeight);
        mode.refresh_rate = static_cast<int>(params.FullScreen_RefreshRateInHz);
        SDL_SetWindowSize(m_window, mode.w, mode.h);
        if (SDL_SetWindowDisplayMode(m_window, &mode) != 0 ||
            SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0) {
            logLine(std::string("full screen not available, presenting in a window: ") + SDL_GetError());
        }
    }
    // A windowed device presents at once whatever interval it asked for. In full screen, any
    // interval other than immediate waits for one screen refresh, so the longer intervals also
    // wait for just one.
    const UINT interval =
        params.Windowed ? D3DPRESENT_INTERVAL_IMMEDIATE : params.FullScreen_PresentationInterval;
    SDL_GL_SetSwapInterval(interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    // The multisample type's value is its number of samples, cut to what the driver allows: 8 on a
    // driver with at most 4 gives 4. Both surfaces get the same count, since framebufferFor
    // attaches depth only where the counts agree.
    int samples = 0;
    if (params.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES) {
        samples = std::min(static_cast<int>(params.MultiSampleType), m_maxSamples);
    }
    m_params = params;
    m_chain = D3D8SwapChain{};
    m_chain.backBuffer.texture = addTexture(
        {params.BackBufferWidth, params.BackBufferHeight, 1, params.BackBufferFormat, D3DUSAGE_RENDERTARGET},
        samples);
    if (m_chain.backBuffer.texture == 0) {
        return D3DERR_NOTAVAILABLE;
    }
    if (params.EnableAutoDepthStencil) {
        m_chain.depthStencil.texture = addTexture({params.BackBufferWidth, params.BackBufferHeight, 1,
                                                   params.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL},
                                                  samples);
        // The back buffer is already in m_chain here, so a later destroyChain still frees it. The
        // caller's swapChain is written only on success.
        if (m_chain.depthStencil.texture == 0) {
            return D3DERR_NOTAVAILABLE;
        }
    }
    swapChain = m_chain;
    forgetAppliedState();
    return D3D_OK;
}

// May run without a chain, since handles of 0 are skipped. m_chain is emptied so that no destroyed
// handle is used again.
void D3D8GLBackend::destroyChain() {
    if (m_chain.backBuffer.texture) {
        destroyTexture(m_chain.backBuffer.texture);
    }
    if (m_chain.depthStencil.texture) {
        destroyTexture(m_chain.depthStencil.texture);
    }
    m_chain = D3D8SwapChain{};
}

// ---------------------------------------------------------------------------------------------
// Textures and buffers

D3D8Handle D3D8GLBackend::addTexture(const D3D8TextureDesc& desc, int samples) {
    // Needs the context current, and returns 0 on failure with nothing kept in the map. With
    // samples above 0 the storage for drawing is a renderbuffer.
    GLFormat format = glFormatOf(desc.format);
    if (format.internal == 0 || desc.width == 0 || desc.height == 0) {
        logLine("cannot hold a texture of format " + std::to_string(desc.format));
        return 0;
    }
    if ((desc.usage & D3DUSAGE_RENDERTARGET) && !format.depth && !format.compressed) {
        // Colour targets are 8 bits a channel, so that blending and read-back match an 8-bit target.
        const bool alpha = d3d8FormatInfo(desc.format).alpha;
        // A D3DFMT_R5G6B5 target is thus stored in GL_RGBA8, with alpha read as 1 when it is
        // sampled.
        format = glFormatOf(alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    }
    auto texture = std::make_unique<Texture>();
    texture->desc = desc;
    texture->format = format;
    texture->samples = samples;
    texture->alpha = d3d8FormatInfo(desc.format).alpha;
    const GLsizei width = static_cast<GLsizei>(desc.width);
    const GLsizei height = static_cast<GLsizei>(desc.height);
    if (samples > 0) {
        glGenRenderbuffers(1, &texture->renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, texture->renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format.internal, width, height);
    }
    // A multisampled colour target also needs a plain texture, which resolve fills for sampling,
    // reading and presenting. Multisampled depth is never resolved and gets none.
    if (samples == 0 || !format.depth) {
        glGenTextures(1, &texture->name);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->name);
        // A level count of 0 is treated as 1.
        const UINT levels = std::max(1u, desc.levels);
        for (UINT level = 0; level < levels; ++level) {
            // Each level halves the one before but never falls below one texel: an 8 x 2 texture
            // has 2 x 1 at level 2, where 2 >> 2 alone would give 0.
            const GLsizei w = std::max(1, width >> level);
            const GLsizei h = std::max(1, height >> level);
            if (format.compressed) {
                const GLsizei size = static_cast<GLsizei>(d3d8LevelSize(desc.format, w, h));
                std::vector<BYTE> zero(static_cast<size_t>(size), 0);
                glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format.internal, w, h, 0,
                                       size, zero.data());
            } else {
                // New textures start zero-filled; no format here has more than 4 bytes a pixel.
                const std::vector<BYTE> zero(static_cast<size_t>(w) * h * 4, 0);
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(format.internal), w,
                             h, 0, format.format, format.type, zero.data());
            }
        }
        // GL expects a chain down to 1 x 1 unless told otherwise; a texture with fewer levels
        // would be incomplete under a mipmap filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
        // The new texture took unit 0, so stage 0 must be bound again at the next draw.
        m_applied->textureKnown[0] = false;
    }
    if (glGetError() != GL_NO_ERROR) {
        logLine("texture creation failed");
        glDeleteTextures(1, &texture->name);
        glDeleteRenderbuffers(1, &texture->renderbuffer);
        return 0;
    }
    // Textures and buffers share one counter, so a number never stands for one of each. Zero is
    // the sign of failure.
    const D3D8Handle handle = m_next++;
    m_textures.emplace(handle, std::move(texture));
    return handle;
}

// Returns null for 0 and for destroyed handles. The map owns the object through a unique_ptr, so
// the pointer holds until destroyTexture, even when the map grows.
D3D8GLBackend::Texture* D3D8GLBackend::findTexture(D3D8Handle handle) {
    auto found = m_textures.find(handle);
    return found == m_textures.end() ? nullptr : found->second.get();
}

// Textures made this way are single-sampled; only openChain asks for more samples.
D3D8Handle D3D8GLBackend::createTexture(const D3D8TextureDesc& desc) {
    ContextUse use(*this);
    if (!use) {
        return 0;
    }
    return addTexture(desc, 0);
}

// Drops the cached framebuffers that use the texture as colour (first in the key) or as depth
// (third), since they would go on referring to a deleted object. Deleting the bound framebuffer
// makes GL fall back to the window's, so the recorded binding is forgotten too.
void D3D8GLBackend::forgetFramebuffersOf(D3D8Handle texture) {
    for (auto it = m_framebuffers.begin(); it != m_framebuffers.end();) {
        if (std::get<0>(it->first) == texture || std::get<2>(it->first) == texture) {
            glDeleteFramebuffers(1, &it->second);
            it = m_framebuffers.erase(it);
        } else {
            ++it;
        }
    }
    m_applied->framebuffer = kUnknown;
}

void D3D8GLBackend::destroyTexture(D3D8Handle handle) {
    ContextUse use(*this);
    auto found = m_textures.find(handle);
    if (found == m_textures.end() || !use) {
        return;
    }
    forgetFramebuffersOf(handle);
    Texture& texture = *found->second;
    glDeleteTextures(1, &texture.name);
    glDeleteRenderbuffers(1, &texture.renderbuffer);
    glDeleteFramebuffers(1, &texture.resolveFramebuffer);
    // GL unbinds a deleted texture from its units and may give its name to the next one. A name
    // left in the record would make that new texture look bound already.
    for (GLuint& bound : m_applied->texture) {
        if (bound == texture.name) {
            bound = 0;
        }
    }
    m_textures.erase(found);
}

// Replaces a rectangle of one level. The bits start at the rectangle's own first row, not at the
// surface's, and pitch is the distance in bytes between rows, or between rows of blocks for
// compressed formats. Unknown textures, levels out of range and multisampled depth are ignored.
void D3D8GLBackend::uploadTexture(D3D8Handle handle, UINT level, const RECT& rect, const void* bits,
                                  UINT pitch) {
    ContextUse use(*this);
    Texture* texture = findTexture(handle);
    if (!texture || !texture->name || !use || level >= std::max(1u, texture->desc.levels)) {
        return;
    }
    const D3DFORMAT format = texture->desc.format;
    const GLsizei width = rect.right - rect.left;
    const GLsizei height = rect.bottom - rect.top;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    m_applied->textureKnown[0] = false;
    if (texture->format.compressed) {
        // The compressed upload is given rows of blocks with nothing between them, so the padding
        // that pitch allows is squeezed out first. A DXT1 area of 16 x 16 is 4 rows of 4 blocks of
        // 8 bytes, 32 bytes a row.
        const UINT rows = d3d8RowCount(format, static_cast<UINT>(height));
        const UINT rowBytes = d3d8RowPitch(format, static_cast<UINT>(width));
        std::vector<BYTE> packed(static_cast<size_t>(rows) * rowBytes);
        for (UINT row = 0; row < rows; ++row) {
            std::memcpy(packed.data() + static_cast<size_t>(row) * rowBytes,
                        static_cast<const BYTE*>(bits) + static_cast<size_t>(row) * pitch, rowBytes);
        }
        glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, width,
                                  height, texture->format.internal, static_cast<GLsizei>(packed.size()),
                                  packed.data());
        return;
    }
    const UINT bytes = d3d8FormatInfo(format).bitsPerPixel / 8;
    if (bytes == 0) {
        return;
    }
    // GL counts the row length in pixels, so one call is enough only when the pitch is a whole
    // number of them: 1024 bytes at 4 a pixel is 256. It goes back to 0, meaning tightly packed,
    // because other uploads expect that.
    if (pitch % bytes == 0) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bytes));
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, width, height,
                        texture->format.format, texture->format.type, bits);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    // Reached, for example, by 10 pixels of D3DFMT_R8G8B8 padded from 30 to 32 bytes: 32 is no
    // multiple of 3, so each row goes up on its own.
    for (GLsizei row = 0; row < height; ++row) {
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top + row, width, 1,
                        texture->format.format, texture->format.type,
                        static_cast<const BYTE*>(bits) + static_cast<size_t>(row) * pitch);
    }
}

// New buffers start zero-filled, as textures do. The dynamic usage is only a hint to the driver
// about how often the contents change.
D3D8Handle D3D8GLBackend::createBuffer(const D3D8BufferDesc& desc) {
    ContextUse use(*this);
    if (!use) {
        return 0;
    }
    Buffer buffer;
    buffer.desc = desc;
    glGenBuffers(1, &buffer.name);
    // Through the array binding so that the vertex array's element buffer stays as it is.
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    const std::vector<BYTE> zero(desc.size, 0);
    glBufferData(GL_ARRAY_BUFFER, desc.size, zero.data(),
                 (desc.usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    m_applied->attributeBuffer = kUnknown;
    const D3D8Handle handle = m_next++;
    m_buffers.emplace(handle, buffer);
    return handle;
}

// GL may reuse the deleted name for a later buffer. With the old name still in the record, that
// buffer would pass as already set up, so both bindings are forgotten.
void D3D8GLBackend::destroyBuffer(D3D8Handle handle) {
    ContextUse use(*this);
    auto found = m_buffers.find(handle);
    if (found == m_buffers.end() || !use) {
        return;
    }
    glDeleteBuffers(1, &found->second.name);
    m_applied->attributeBuffer = kUnknown;
    m_applied->elementBuffer = kUnknown;
    m_buffers.erase(found);
}

// A range that does not fit is dropped whole. The size is compared with what is left after offset,
// because offset + size could wrap round: with 100 bytes and offset 90, a size of 20 is over the
// 10 left.
void D3D8GLBackend::uploadBuffer(D3D8Handle handle, UINT offset, UINT size, const void* data) {
    ContextUse use(*this);
    auto found = m_buffers.find(handle);
    if (found == m_buffers.end() || !use || offset > found->second.desc.size ||
        size > found->second.desc.size - offset) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, found->second.name);
    glBufferSubData(GL_ARRAY_BUFFER, offset, size, data);
    m_applied->attributeBuffer = kUnknown;
}

// ---------------------------------------------------------------------------------------------
// Framebuffers

GLuint D3D8GLBackend::framebufferFor(D3D8SurfaceRef color, D3D8SurfaceRef depth) {
    // Depth surfaces are attached at level 0, so the key needs no depth level. A new framebuffer
    // is left bound and recorded, but a cached one is only returned, so callers bind the result
    // themselves.
    const auto key = std::make_tuple(color.texture, color.level, depth.texture);
    auto found = m_framebuffers.find(key);
    if (found != m_framebuffers.end()) {
        return found->second;
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    m_applied->framebuffer = framebuffer;
    Texture* colorTexture = findTexture(color.texture);
    int samples = 0;
    if (colorTexture && !colorTexture->format.depth) {
        samples = colorTexture->samples;
        if (colorTexture->renderbuffer) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      colorTexture->renderbuffer);
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture->name,
                                   static_cast<GLint>(color.level));
        }
    }
    Texture* depthTexture = findTexture(depth.texture);
    // GL wants equal sample counts on all attachments. A depth surface with another count is left
    // off, and the framebuffer then works without depth. With no colour texture the count to match
    // is 0.
    if (depthTexture && depthTexture->format.depth && depthTexture->samples == samples) {
        const GLenum attachment =
            depthTexture->format.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        if (depthTexture->renderbuffer) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER,
                                      depthTexture->renderbuffer);
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depthTexture->name, 0);
        }
    }
    // An incomplete framebuffer is cached like the others, so the message comes once per pair and
    // not at every draw.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logLine("render target and depth surface do not make a complete framebuffer");
    }
    m_framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// Compares even with caching off; draw has then already forgotten the recorded binding.
void D3D8GLBackend::bindFramebuffer(GLuint framebuffer) {
    if (m_applied->framebuffer != framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        m_applied->framebuffer = framebuffer;
    }
}

// Averages the samples into the plain texture, which is what sampling, reading and presenting use.
// Single-sampled textures return at once. The record of the framebuffer is dropped at the end
// because reading and drawing are left bound to different ones.
void D3D8GLBackend::resolve(Texture& texture) {
    if (!texture.renderbuffer || !texture.name) {
        return;
    }
    if (!texture.resolveFramebuffer) {
        glGenFramebuffers(1, &texture.resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, texture.resolveFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, 0);
    }
    // The samples are in the renderbuffer, so any framebuffer with this texture as its colour will
    // do, whichever depth surface goes with it.
    GLuint source = 0;
    for (auto& [key, framebuffer] : m_framebuffers) {
        if (findTexture(std::get<0>(key)) == &texture) {
            source = framebuffer;
            break;
        }
    }
    if (!source) {
        return; // never drawn into
    }
    const GLint w = static_cast<GLint>(texture.desc.width);
    const GLint h = static_cast<GLint>(texture.desc.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, texture.resolveFramebuffer);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_applied->framebuffer = kUnknown;
}

// Gives a single-sampled framebuffer to read a colour surface from, or 0 for depth surfaces and
// unknown handles. A multisampled surface is resolved first, since pixels cannot be read from its
// samples directly. It may change the bound framebuffer, so callers bind theirs afterwards.
GLuint D3D8GLBackend::readFramebufferFor(D3D8SurfaceRef surface) {
    Texture* texture = findTexture(surface.texture);
    if (!texture || texture->format.depth) {
        return 0;
    }
    if (texture->renderbuffer) {
        resolve(*texture);
        return texture->resolveFramebuffer;
    }
    return framebufferFor(surface, {});
}

// ---------------------------------------------------------------------------------------------
// Clearing, copying, reading and presenting

void D3D8GLBackend::clear(const D3D8ClearCall& call) {
    ContextUse use(*this);
    if (!use) {
        return;
    }
    Texture* depth = findTexture(call.depthStencil.texture);
    const Texture* color = findTexture(call.renderTarget.texture);
    // Uses the same colour and depth pair as the draws, so both share one cached framebuffer.
    bindFramebuffer(framebufferFor(call.renderTarget, call.depthStencil));
    GLbitfield mask = 0;
    if (call.flags & D3DCLEAR_TARGET) {
        float c[4];
        putColor(c, call.color);
        glClearColor(c[0], c[1], c[2], c[3]);
        // GL's write masks limit clears too, while a Direct3D clear ignores the write states. The
        // masks for colour, depth and stencil are therefore opened before clearing, and the record
        // is dropped at the end so the next draw puts its own back.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((call.flags & D3DCLEAR_ZBUFFER) && depth) {
        glClearDepth(std::clamp(call.z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((call.flags & D3DCLEAR_STENCIL) && depth && depth->format.stencil) {
        glClearStencil(static_cast<GLint>(call.stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear draws nothing: with a program bound, the software rasteriser would build that program's
    // variant for this framebuffer first, which no draw may ever use.
    if (m_applied->program != 0) {
        glUseProgram(0);
        m_applied->program = 0;
    }
    // clearDepthAsTexture accepts a surface with stencil only when both parts are to be cleared,
    // so on success neither is left to do and both bits can go.
    if ((mask & GL_DEPTH_BUFFER_BIT) && clearDepthAsTexture(*depth, color, call)) {
        mask &= ~static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glEnable(GL_SCISSOR_TEST);
    for (const RECT& rect : call.rects) {
        // Rows run down the target from GL's row 0, so the rectangles need no flip. An empty list
        // clears nothing.
        glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        glClear(mask);
    }
    // Scissoring stays off between calls, because draws and framebuffer copies would be cut by it
    // as well.
    glDisable(GL_SCISSOR_TEST);
    m_applied->blend = kUnknown;
    m_applied->depth = kUnknown;
    m_applied->stencil = kUnknown;
}

// The software rasteriser clears a buffer that the scissor leaves partly out by drawing a quad, and
// builds that quad's shader code for the framebuffer's formats first (tens of milliseconds), as for a
// smaller target over a bigger depth surface. Filling the depth texture's rectangles builds nothing.
// Only whole texels are filled, so a depth and stencil surface goes this way only when both are cleared.
bool D3D8GLBackend::clearDepthAsTexture(const Texture& depth, const Texture* color,
                                        const D3D8ClearCall& call) {
    const bool stencil = (call.flags & D3DCLEAR_STENCIL) != 0;
    const UINT width = depth.desc.width;
    const UINT height = depth.desc.height;
    // The fill needs the extension and plain single-sampled depth storage. A multisampled colour
    // target is turned away because framebufferFor does not attach such a depth surface to it, and
    // an ordinary clear leaves the surface alone. A rectangle that covers everything goes to the
    // ordinary clear.
    if (!m_clearTexture || !depth.name || depth.renderbuffer || !color || color->samples != 0 ||
        (depth.format.stencil && !stencil) || !coversOnlyPart(call.rects, width, height)) {
        return false;
    }
    // Matches the memory layout of GL's combined type: a float depth, then a word with the stencil
    // in its low 8 bits. For depth alone GL reads just the float.
    struct DepthStencil {
        float z;
        uint32_t stencil;
    } value{std::clamp(call.z, 0.0f, 1.0f), call.stencil & 0xFF};
    const GLenum format = depth.format.stencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT;
    const GLenum type = depth.format.stencil ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV : GL_FLOAT;
    for (const RECT& rect : call.rects) {
        // A scissor simply cuts what lies outside, but this fill is an error beyond the texture,
        // so the rectangle is cut by hand: left -10 and right 50 become 0 and 50. Empty or
        // inverted results are skipped.
        const LONG left = std::max<LONG>(rect.left, 0);
        const LONG top = std::max<LONG>(rect.top, 0);
        const LONG right = std::min(rect.right, static_cast<LONG>(width));
        const LONG bottom = std::min(rect.bottom, static_cast<LONG>(height));
        if (right > left && bottom > top) {
            glClearTexSubImage(depth.name, 0, left, top, 0, right - left, bottom - top, 1, format, type,
                               &value);
        }
    }
    return true;
}

// Copies colour at the same size, so the nearest filter changes no pixel; GL converts between
// formats where they differ. Depth surfaces and unknown handles are ignored on either side.
void D3D8GLBackend::copySurface(D3D8SurfaceRef source, const RECT& sourceRect, D3D8SurfaceRef dest,
                                POINT destPoint) {
    ContextUse use(*this);
    if (!use) {
        return;
    }
    const GLuint read = readFramebufferFor(source);
    Texture* destTexture = findTexture(dest.texture);
    if (!read || !destTexture || destTexture->format.depth) {
        return;
    }
    const GLuint draw = framebufferFor(dest, {});
    const GLint w = sourceRect.right - sourceRect.left;
    const GLint h = sourceRect.bottom - sourceRect.top;
    // Bound only now, since both lookups above may create and bind framebuffers.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    glBlitFramebuffer(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom, destPoint.x,
                      destPoint.y, destPoint.x + w, destPoint.y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_applied->framebuffer = kUnknown;
}

// Writes 0xAARRGGBB pixels, top row first. pitchPixels is the width of the caller's rows in
// pixels, not bytes. Returns false for depth surfaces, unknown handles and GL errors.
bool D3D8GLBackend::readPixels(D3D8SurfaceRef surface, const RECT& rect, DWORD* argb, UINT pitchPixels) {
    ContextUse use(*this);
    if (!use) {
        return false;
    }
    const GLuint framebuffer = readFramebufferFor(surface);
    Texture* texture = findTexture(surface.texture);
    if (!framebuffer || !texture) {
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    m_applied->framebuffer = kUnknown;
    const GLint w = rect.right - rect.left;
    const GLint h = rect.bottom - rect.top;
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitchPixels));
    glReadPixels(rect.left, rect.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The alpha stored for a format without it has no meaning, so it is made opaque: 0x00123456
    // becomes 0xFF123456.
    if (!texture->alpha) {
        for (GLint y = 0; y < h; ++y) {
            DWORD* row = argb + static_cast<size_t>(y) * pitchPixels;
            for (GLint x = 0; x < w; ++x) {
                row[x] |= 0xFF000000u;
            }
        }
    }
    return glGetError() == GL_NO_ERROR;
}

void D3D8GLBackend::setGammaRamp(const D3DGAMMARAMP& ramp) {
    // The splash thread's picture reads the ramp under the context lock while the start-up applies the
    // options.
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    // No GL call is made here, so the context need not be current; the flag makes the next picture
    // upload the ramp.
    m_gamma = ramp;
    m_gammaDirty = true;
}

void D3D8GLBackend::uploadGammaRamp() {
    // The ramp has three separate arrays and the texture wants its channels side by side: entry 2
    // goes to elements 6, 7 and 8.
    std::vector<WORD> texels(256 * 3);
    for (int i = 0; i < 256; ++i) {
        texels[i * 3] = m_gamma.red[i];
        texels[i * 3 + 1] = m_gamma.green[i];
        texels[i * 3 + 2] = m_gamma.blue[i];
    }
    glActiveTexture(GL_TEXTURE0 + kPresentGammaUnit);
    glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, texels.data());
    // Back to 1, which the texture uploads rely on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_gammaDirty = false;
}

// Resolves the back buffer, brings the gamma table up to date, blackens the window around the
// picture, draws and swaps. Without a source rectangle the whole back buffer is shown; without a
// destination it fills the picture area.
HRESULT D3D8GLBackend::present(const RECT* sourceRect, const RECT* destRect) {
    ContextUse use(*this);
    if (!use || !m_presentProgram) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    Texture* back = findTexture(m_chain.backBuffer.texture);
    if (!back) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    resolve(*back);
    if (m_gammaDirty) {
        uploadGammaRamp();
    }
    const float w = static_cast<float>(back->desc.width);
    const float h = static_cast<float>(back->desc.height);
    RECT source = sourceRect ? *sourceRect : RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    const RECT picture = sdlClientPicture(m_deviceWindow, drawableWidth, drawableHeight);
    const RECT dest = destRect ? drawableRectOf(*destRect, picture) : picture;

    // The shader takes the source as fractions of the back buffer: left 160 of 640 is 0.25. Top
    // stays top, since row 0 is the upper one.
    const float uv[4] = {static_cast<float>(source.left) / w, static_cast<float>(source.top) / h,
                         static_cast<float>(source.right) / w, static_cast<float>(source.bottom) / h};
    clearBars(picture, drawableWidth, drawableHeight);
    drawToWindow(back->name, uv, dest, drawableHeight);
    SDL_GL_SwapWindow(m_window);
    // The present pass sets GL state directly, so nothing recorded for the draws holds any more.
    forgetAppliedState();
    return D3D_OK;
}

// The software rasteriser builds the picture copy's code for the back buffer's format at its first
// draw; a copy into an empty rectangle of the window builds it and changes no pixel.
void D3D8GLBackend::preparePresent() {
    ContextUse use(*this);
    Texture* back = use && m_presentProgram ? findTexture(m_chain.backBuffer.texture) : nullptr;
    if (!back || !back->name) {
        return;
    }
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    drawToWindow(back->name, whole, RECT{0, 0, 0, 0}, drawableHeight);
    forgetAppliedState();
}

// A rectangle of the client area in the drawable, where the client area is shown as `picture`.
RECT D3D8GLBackend::drawableRectOf(const RECT& client, const RECT& picture) const {
    const LONG pictureWidth = picture.right - picture.left;
    const LONG pictureHeight = picture.bottom - picture.top;
    RECT area{};
    // Without a usable client area one unit maps to one pixel of the picture, which also keeps the
    // division below from meeting a zero.
    if (!GetClientRect(m_deviceWindow, &area) || area.right <= 0 || area.bottom <= 0) {
        area = {0, 0, pictureWidth, pictureHeight};
    }
    // Scales one edge and shifts it to the picture's start. With a client area 640 wide shown 1280
    // wide from x = 100, an edge at 160 lands at 100 + 160 * 1280 / 640 = 420. The product is
    // taken in 64 bits so that large coordinates do not overflow.
    const auto along = [](LONG value, LONG from, LONG origin, LONG to) {
        return origin + static_cast<LONG>(static_cast<int64_t>(value) * to / from);
    };
    return {along(client.left, area.right, picture.left, pictureWidth),
            along(client.top, area.bottom, picture.top, pictureHeight),
            along(client.right, area.right, picture.left, pictureWidth),
            along(client.bottom, area.bottom, picture.top, pictureHeight)};
}

// The drawable's parts beside the client area's picture (none where it fills the drawable) go black.
void D3D8GLBackend::clearBars(const RECT& picture, int drawableWidth, int drawableHeight) {
    // Where bars are needed the whole drawable goes black, and the picture is then drawn over its
    // middle; hence this must run before drawToWindow.
    if (picture.left <= 0 && picture.top <= 0 && picture.right >= drawableWidth &&
        picture.bottom >= drawableHeight) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Draws a texture's source rectangle (in 0..1) into the window's rectangle through the gamma ramp.
void D3D8GLBackend::drawToWindow(unsigned texture, const float source[4], const RECT& dest,
                                 int drawableHeight) {
    // Turns off everything a draw may have left on, straight in GL and not through the record, so
    // each caller must call forgetAppliedState afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL measures the window from the bottom: a destination from 0 to 480 in a drawable 600 high
    // starts at y = 600 - 480 = 120.
    glViewport(dest.left, drawableHeight - dest.bottom, dest.right - dest.left, dest.bottom - dest.top);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(m_presentProgram);
    glUniform4f(glGetUniformLocation(m_presentProgram, "uSource"), source[0], source[1], source[2],
                source[3]);
    glActiveTexture(GL_TEXTURE0 + kPresentImageUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(m_emptyArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// A context can be current on one thread only, so the calling thread gives it up here if it holds
// it. From then on each outermost ContextUse does the same at its end, until endSharing.
void D3D8GLBackend::beginSharing(void* owner) {
    auto* self = static_cast<D3D8GLBackend*>(owner);
    std::lock_guard<std::recursive_mutex> lock(self->m_contextLock);
    self->m_shared = true;
    if (self->m_context && SDL_GL_GetCurrentContext() == self->m_context) {
        SDL_GL_MakeCurrent(self->m_window, nullptr);
    }
}

// The context stays where it is; the next ContextUse makes it current again and then keeps it.
void D3D8GLBackend::endSharing(void* owner) {
    auto* self = static_cast<D3D8GLBackend*>(owner);
    std::lock_guard<std::recursive_mutex> lock(self->m_contextLock);
    self->m_shared = false;
}

// Shows a picture drawn with GDI on the window, from the thread that drew it, while the device's
// thread has given the context back.
bool D3D8GLBackend::presentPicture(void* owner, const uint8_t* bgrx, int width, int height) {
    auto* self = static_cast<D3D8GLBackend*>(owner);
    std::lock_guard<std::recursive_mutex> lock(self->m_contextLock);
    // Outside sharing the device's thread may still hold the context, so the picture is refused.
    // The lock makes sure that thread is not in the middle of a call.
    if (!self->m_shared || !self->m_context || !self->m_presentProgram ||
        SDL_GL_MakeCurrent(self->m_window, self->m_context) != 0) {
        return false;
    }
    if (!self->m_pictureTexture) {
        glGenTextures(1, &self->m_pictureTexture);
    }
    glActiveTexture(GL_TEXTURE0 + kPresentImageUnit);
    glBindTexture(GL_TEXTURE_2D, self->m_pictureTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // With a buffer bound there, GL would take bgrx for an offset into it instead of a pointer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The storage is specified anew each time, since pictures may differ in size. The unused
    // fourth byte does no harm: the present shader writes alpha 1.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgrx);
    if (self->m_gammaDirty) {
        self->uploadGammaRamp();
    }
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(self->m_window, &drawableWidth, &drawableHeight);
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const RECT picture = sdlClientPicture(self->m_deviceWindow, drawableWidth, drawableHeight);
    self->clearBars(picture, drawableWidth, drawableHeight);
    self->drawToWindow(self->m_pictureTexture, whole, picture, drawableHeight);
    SDL_GL_SwapWindow(self->m_window);
    self->forgetAppliedState();
    // Errors can be asked for only while the context is current, so this comes before giving it
    // back.
    const bool drawn = glGetError() == GL_NO_ERROR;
    SDL_GL_MakeCurrent(self->m_window, nullptr);
    // The presenting thread is not one of SDL's: free what SDL keeps for it, or it outlives the thread.
    SDL_TLSCleanup();
    return drawn;
}

// Reads what the window's back buffer holds, four bytes a pixel. The outputs are set only once
// pixels have been read; a missing context or an empty drawable returns false before that.
bool D3D8GLBackend::readWindow(void* owner, std::vector<uint8_t>* bgrx, int* width, int* height) {
    auto* self = static_cast<D3D8GLBackend*>(owner);
    ContextUse use(*self);
    if (!use) {
        return false;
    }
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(self->m_window, &w, &h);
    if (w <= 0 || h <= 0) {
        return false;
    }
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    self->forgetAppliedState();
    // GL's rows run bottom up; the window's top row comes first.
    bgrx->resize(rows.size());
    const size_t pitch = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::memcpy(bgrx->data() + static_cast<size_t>(y) * pitch,
                    rows.data() + static_cast<size_t>(h - 1 - y) * pitch, pitch);
    }
    *width = w;
    *height = h;
    return glGetError() == GL_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------
// Drawing

D3D8GLBackend::Program* D3D8GLBackend::programFor(const D3D8GLShaderKey& key) {
    // A program that failed to link is remembered with name 0, so its shaders are not compiled
    // again at every draw; such draws get null each time.
    auto found = m_programs.find(key);
    if (found != m_programs.end()) {
        return found->second->name ? found->second.get() : nullptr;
    }
    auto program = std::make_unique<Program>();
    program->name = linkProgram(d3d8gl::vertexSource(key), d3d8gl::fragmentSource(key));
    if (program->name) {
        // Uniforms are set on the program in use, so it is bound before the stages are tied to
        // their units.
        glUseProgram(program->name);
        m_applied->program = program->name;
        program->vertexLocation = glGetUniformLocation(program->name, "uV");
        program->fragmentLocation = glGetUniformLocation(program->name, "uF");
        for (UINT stage = 0; stage < D3D8_MAX_TEXTURE_STAGES; ++stage) {
            const std::string name = "uTex" + std::to_string(stage);
            const GLint location = glGetUniformLocation(program->name, name.c_str());
            // The location is -1 for a stage the shader does not use.
            if (location >= 0) {
                glUniform1i(location, static_cast<GLint>(stage));
            }
        }
    }
    // Moving the unique_ptr into the map does not move the program. Entries stay until the
    // destructor, so the pointer can be kept in m_lastDraw.
    Program* result = program->name ? program.get() : nullptr;
    m_programs.emplace(key, std::move(program));
    return result;
}

// The packed word holds: bit 0 enable, bits 1 to 4 source factor, 5 to 8 destination factor, 9 to
// 11 operation, 12 to 15 write mask. Source alpha (5) over inverse source alpha (6), added (1),
// all channels written, is 0xF2CB. The target's alpha is compared too, because it changes what the
// same factors mean in GL.
void D3D8GLBackend::applyBlend(DWORD blend, bool targetHasAlpha) {
    if (m_caching && blend == m_applied->blend && targetHasAlpha == m_applied->blendAlpha) {
        return;
    }
    m_applied->blend = blend;
    m_applied->blendAlpha = targetHasAlpha;
    if (blend & 1u) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    const DWORD source = (blend >> 1) & 0xF;
    const DWORD dest = (blend >> 5) & 0xF;
    // These two source values set both factors at once, so the destination field is ignored.
    if (source == D3DBLEND_BOTHSRCALPHA) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (source == D3DBLEND_BOTHINVSRCALPHA) {
        glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    } else {
        glBlendFunc(blendFactor(source, targetHasAlpha), blendFactor(dest, targetHasAlpha));
    }
    glBlendEquation(blendEquation((blend >> 9) & 7));
    // Direct3D's write bits run red, green, blue, alpha from the lowest, the order glColorMask
    // takes.
    const DWORD write = (blend >> 12) & 0xF;
    glColorMask(write & 1u, (write >> 1) & 1u, (write >> 2) & 1u, (write >> 3) & 1u);
}

// Bits 0 and 1 hold the depth mode, bit 2 the write flag and bits 3 to 6 the comparison; testing
// and writing with less-equal (4) gives 1 + 4 + 32 = 37. A depth mode other than false turns the
// same test on. The bias from bit 7 up goes to the shader in uploadConstants.
void D3D8GLBackend::applyDepth(DWORD depth, bool depthAttached) {
    if (m_caching && depth == m_applied->depth && depthAttached == m_applied->depthAttached) {
        return;
    }
    m_applied->depth = depth;
    m_applied->depthAttached = depthAttached;
    if ((depth & 3u) != D3DZB_FALSE && depthAttached) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask((depth & 4u) && depthAttached ? GL_TRUE : GL_FALSE);
    glDepthFunc(compareFunc((depth >> 3) & 0xF));
}

// Bits 0 and 1 choose culling, bits 2 and 3 the fill mode and bit 9 multisampling.
void D3D8GLBackend::applyRaster(DWORD raster) {
    if (m_caching && raster == m_applied->raster) {
        return;
    }
    m_applied->raster = raster;
    // Direct3D's rows run down the target and ours do too, so GL sees Direct3D's clockwise
    // triangles as counter-clockwise (its front faces).
    switch (raster & 3u) {
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    switch ((raster >> 2) & 3u) {
    case D3DFILL_POINT:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case D3DFILL_WIREFRAME:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    if (raster & (1u << 9)) {
        glEnable(GL_MULTISAMPLE);
    } else {
        glDisable(GL_MULTISAMPLE);
    }
}

void D3D8GLBackend::applyStencil(const D3D8DrawState& state, bool stencilAttached) {
    // Bit 0 of the word enables the test, then come three operations of 4 bits each (stencil
    // fails, depth fails, both pass), in the order glStencilOp takes them, and the comparison in
    // bits 13 to 16. Reference and masks are separate render states, so they are compared as well.
    const DWORD stencil = state.packed.stencil;
    const DWORD ref = state.renderStates[D3DRS_STENCILREF];
    const DWORD mask = state.renderStates[D3DRS_STENCILMASK];
    const DWORD writeMask = state.renderStates[D3DRS_STENCILWRITEMASK];
    Applied& a = *m_applied;
    if (m_caching && stencil == a.stencil && ref == a.stencilRef && mask == a.stencilMask &&
        writeMask == a.stencilWriteMask && stencilAttached == a.stencilAttached) {
        return;
    }
    a.stencil = stencil;
    a.stencilRef = ref;
    a.stencilMask = mask;
    a.stencilWriteMask = writeMask;
    a.stencilAttached = stencilAttached;
    // Returning early leaves the functions and masks unsent. That is harmless, because turning the
    // test on later changes the word or the attached flag, and then everything goes out.
    if (!(stencil & 1u) || !stencilAttached) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(compareFunc((stencil >> 13) & 0xF), static_cast<GLint>(ref & 0xFF), mask);
    glStencilOp(stencilOp((stencil >> 1) & 0xF), stencilOp((stencil >> 5) & 0xF),
                stencilOp((stencil >> 9) & 0xF));
    glStencilMask(writeMask);
}

// Only the rectangle is compared and sent. The depth range reaches the shader through
// uploadConstants, and Y needs no flip because targets keep their top row first.
void D3D8GLBackend::applyViewport(const D3DVIEWPORT8& viewport) {
    Applied& a = *m_applied;
    if (m_caching && a.viewportKnown && viewport.X == a.viewport.X && viewport.Y == a.viewport.Y &&
        viewport.Width == a.viewport.Width && viewport.Height == a.viewport.Height) {
        return;
    }
    a.viewport = viewport;
    a.viewportKnown = true;
    glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y),
               static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
}

void D3D8GLBackend::applyRenderState(const D3D8DrawState& state, bool depthAttached, bool stencilAttached) {
    // Asks the Direct3D format about alpha, since the GL storage has an alpha channel either way.
    applyBlend(state.packed.blend, d3d8FormatInfo(state.renderTargetFormat).alpha);
    applyDepth(state.packed.depth, depthAttached);
    applyRaster(state.packed.raster);
    applyStencil(state, stencilAttached);
    applyViewport(state.viewport);
}

void D3D8GLBackend::applySamplers(const D3D8DrawState& state, UINT stages) {
    for (UINT s = 0; s < stages; ++s) {
        if (state.textures[s].texture == 0) {
            continue;
        }
        // The word holds the three address modes in bits 0 to 8, the magnifying, minifying and mip
        // filters in bits 9 to 17, the anisotropy in 18 to 22 and the first level to use in 23 to
        // 26. The bias and the border colour need a full DWORD each and are compared apart.
        const DWORD word = state.packed.sampler[s];
        const DWORD bias = state.stageStates[s][D3DTSS_MIPMAPLODBIAS];
        const DWORD border = state.stageStates[s][D3DTSS_BORDERCOLOR];
        Applied& a = *m_applied;
        if (m_caching && a.samplerKnown[s] && a.sampler[s] == word && a.lodBias[s] == bias &&
            a.border[s] == border) {
            continue;
        }
        a.samplerKnown[s] = true;
        a.sampler[s] = word;
        a.lodBias[s] = bias;
        a.border[s] = border;
        const GLuint sampler = m_samplers[s];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressMode(word & 7)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressMode((word >> 3) & 7)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(addressMode((word >> 6) & 7)));
        const DWORD mag = (word >> 9) & 7;
        const DWORD min = (word >> 12) & 7;
        const DWORD mip = (word >> 15) & 7;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag <= D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
        const bool linear = min > D3DTEXF_POINT;
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        // GL joins the minifying and mip filters in one value: linear with mip point gives
        // GL_LINEAR_MIPMAP_NEAREST. With no mip filter the plain value stays, and only the first
        // level is used.
        if (mip == D3DTEXF_POINT) {
            minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        } else if (mip >= D3DTEXF_LINEAR) {
            minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        }
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        const bool anisotropic = mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC;
        // Kept between 1 and the driver's limit: a request of 0 becomes 1, and 16 on a driver that
        // allows 8 becomes 8.
        const float anisotropy =
            anisotropic ? std::min(static_cast<float>((word >> 18) & 0x1F), m_maxAnisotropy) : 1.0f;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, std::max(1.0f, anisotropy));
        // A first level of 2 keeps levels 0 and 1 from being sampled.
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>((word >> 23) & 0xF));
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, floatOf(bias));
        float color[4];
        putColor(color, border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, color);
    }
}

// A stage without a texture is skipped, and both its unit and the record stay as they were.
// Uploads bind on unit 0 behind this function and clear textureKnown[0] for it.
void D3D8GLBackend::applyTextures(const D3D8DrawState& state, UINT stages) {
    for (UINT s = 0; s < stages; ++s) {
        const Texture* texture = findTexture(state.textures[s].texture);
        const GLuint name = texture ? texture->name : 0;
        if (!name) {
            continue;
        }
        Applied& a = *m_applied;
        if (m_caching && a.textureKnown[s] && a.texture[s] == name) {
            continue;
        }
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, name);
        a.texture[s] = name;
        a.textureKnown[s] = true;
    }
}

void D3D8GLBackend::uploadConstants(Program& program, const D3D8DrawState& state,
                                    const D3D8GLShaderKey& key) {
    using namespace d3d8gl;
    // Starts from zeros each time, so slots a draw does not use compare equal between draws. The
    // slot constants count vec4s, hence the factor of 4 in each address.
    m_vertexConstants.assign(static_cast<size_t>(kVertexConstants) * 4, 0.0f);
    float* v = m_vertexConstants.data();
    const D3DVIEWPORT8& vp = state.viewport;
    // The scale turns pixels into GL's range of width 2: for 640 pixels it is 0.003125, so x = 320
    // becomes 1. A width or height of 0 counts as 1 to avoid a division by zero.
    put4(v + kViewport * 4, 2.0f / static_cast<float>(std::max<DWORD>(vp.Width, 1)),
         2.0f / static_cast<float>(std::max<DWORD>(vp.Height, 1)), static_cast<float>(vp.X),
         static_cast<float>(vp.Y));
    // One step of bias is one step of a 16-bit depth buffer: 16 gives about 0.000244.
    const float zBias = static_cast<float>((state.packed.depth >> 7) & 0x1F) / 65535.0f;
    put4(v + kDepth * 4, vp.MinZ, vp.MaxZ - vp.MinZ, zBias, floatOf(state.renderStates[D3DRS_POINTSIZE]));
    // Vertices that come already in screen space need no matrices or lights, so those slots stay
    // zero.
    if (!key.pretransformed()) {
        const D3DMATRIX worldView = multiply(state.transforms[D3DTS_WORLD], state.transforms[D3DTS_VIEW]);
        putMatrix(v + kWorldViewProjection * 4, multiply(worldView, state.transforms[D3DTS_PROJECTION]));
        putMatrix(v + kWorldView * 4, worldView);
        putNormalMatrix(v + kNormalMatrix * 4, worldView);
        put4(v + kVertexFog * 4, floatOf(state.renderStates[D3DRS_FOGSTART]),
             floatOf(state.renderStates[D3DRS_FOGEND]), floatOf(state.renderStates[D3DRS_FOGDENSITY]), 0.0f);
        if (key.lighting) {
            putValue(v + (kMaterial + 0) * 4, state.material.Diffuse);
            putValue(v + (kMaterial + 1) * 4, state.material.Ambient);
            putValue(v + (kMaterial + 2) * 4, state.material.Specular);
            putValue(v + (kMaterial + 3) * 4, state.material.Emissive);
            v[kMaterialPower * 4] = state.material.Power;
            putColor(v + kAmbient * 4, state.renderStates[D3DRS_AMBIENT]);
            const D3DMATRIX& view = state.transforms[D3DTS_VIEW];
            for (UINT i = 0; i < state.lightCount; ++i) {
                const D3DLIGHT8& light = state.lights[i].light;
                // Each light fills seven vec4s: diffuse, specular, ambient, position with range,
                // direction with falloff, attenuation, and the cosines of the cone.
                float* l = v + (kLights + kLightSize * static_cast<int>(i)) * 4;
                putValue(l, light.Diffuse);
                putValue(l + 4, light.Specular);
                putValue(l + 8, light.Ambient);
                // Lights are moved into view space, where the world-view matrix also puts
                // positions and normals. The direction takes w = 0, so the camera's position does
                // not shift it.
                const D3DVECTOR position = transformPoint(light.Position, view, 1.0f);
                const D3DVECTOR direction = transformPoint(light.Direction, view, 0.0f);
                put4(l + 12, position.x, position.y, position.z, light.Range);
                put4(l + 16, direction.x, direction.y, direction.z, light.Falloff);
                put4(l + 20, light.Attenuation0, light.Attenuation1, light.Attenuation2, 0.0f);
                // The angles are those of the whole cone, so half of each is measured from the
                // axis: a Phi of 90 degrees gives cos 45, about 0.707.
                put4(l + 24, std::cos(light.Theta * 0.5f), std::cos(light.Phi * 0.5f), 0.0f, 0.0f);
            }
        }
    }
    for (UINT s = 0; s < key.activeStages(); ++s) {
        // Only a stage whose key has a texture transform in bits 5 to 7 gets its matrix.
        if ((key.coords[s] >> 5) & 7u) {
            putMatrix(v + (kTextureMatrices + 4 * static_cast<int>(s)) * 4,
                      state.transforms[D3DTS_TEXTURE0 + s]);
        }
    }
    m_fragmentConstants.assign(static_cast<size_t>(kFragmentConstants) * 4, 0.0f);
    float* f = m_fragmentConstants.data();
    putColor(f + kTextureFactor * 4, state.renderStates[D3DRS_TEXTUREFACTOR]);
    putColor(f + kFogColor * 4, state.renderStates[D3DRS_FOGCOLOR]);
    // The alpha reference has nine bits, so it can hold 256 as well as 0 to 255.
    put4(f + kAlphaFog * 4, static_cast<float>((state.packed.alphaTest >> 8) & 0x1FF),
         floatOf(state.renderStates[D3DRS_FOGSTART]), floatOf(state.renderStates[D3DRS_FOGEND]),
         floatOf(state.renderStates[D3DRS_FOGDENSITY]));

    // Compared with what this very program last received, since uniforms stay with their program.
    // glUniform acts on the program in use, so useProgramFor must have bound it before.
    if (!m_caching || program.vertexConstants != m_vertexConstants) {
        glUniform4fv(program.vertexLocation, kVertexConstants, m_vertexConstants.data());
        program.vertexConstants = m_vertexConstants;
    }
    if (!m_caching || program.fragmentConstants != m_fragmentConstants) {
        glUniform4fv(program.fragmentLocation, kFragmentConstants, m_fragmentConstants.data());
        program.fragmentConstants = m_fragmentConstants;
    }
}

// Describes a vertex layout to GL by walking the vertex format in Direct3D's fixed order:
// position, blend weights, normal, point size, diffuse, specular, texture coordinates. With a
// three-float position, normal, diffuse and one pair of coordinates, the offsets are 0, 12, 24 and
// 28.
void D3D8GLBackend::setAttributes(GLuint buffer, uintptr_t offset, DWORD fvf, UINT stride) {
    Applied& a = *m_applied;
    // Attribute pointers are stored in the bound vertex array, so it must be bound before they are
    // set.
    if (!a.vertexArrayBound) {
        glBindVertexArray(m_vertexArray);
        a.vertexArrayBound = true;
    }
    if (m_caching && a.attributeBuffer == buffer && a.attributeOffset == offset && a.attributeFvf == fvf &&
        a.attributeStride == stride) {
        return;
    }
    a.attributeBuffer = buffer;
    a.attributeOffset = offset;
    a.attributeFvf = fvf;
    a.attributeStride = stride;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei s = static_cast<GLsizei>(stride);
    // With a buffer bound, GL takes the pointer as a byte offset into that buffer.
    auto at = [&](uintptr_t bytes) { return reinterpret_cast<const void*>(offset + bytes); };
    auto enable = [](GLuint location, bool on) {
        if (on) {
            glEnableVertexAttribArray(location);
        } else {
            glDisableVertexAttribArray(location);
        }
    };
    uintptr_t cursor = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    glEnableVertexAttribArray(d3d8gl::kPositionAttribute);
    if (position == D3DFVF_XYZRHW) {
        glVertexAttribPointer(d3d8gl::kPositionAttribute, 4, GL_FLOAT, GL_FALSE, s, at(0));
        cursor = 16;
    } else {
        glVertexAttribPointer(d3d8gl::kPositionAttribute, 3, GL_FLOAT, GL_FALSE, s, at(0));
        // The position types with weights follow XYZRHW in steps of 2: XYZB1 is 6, so (6 - 4) / 2
        // = 1 weight, and the next item starts at 16. The weights are stepped over, not handed to
        // GL.
        const DWORD weights = position >= D3DFVF_XYZB1 ? (position - D3DFVF_XYZRHW) / 2 : 0;
        cursor = 12 + 4 * weights;
    }
    enable(d3d8gl::kNormalAttribute, fvf & D3DFVF_NORMAL);
    if (fvf & D3DFVF_NORMAL) {
        glVertexAttribPointer(d3d8gl::kNormalAttribute, 3, GL_FLOAT, GL_FALSE, s, at(cursor));
        cursor += 12;
    }
    enable(d3d8gl::kPointSizeAttribute, fvf & D3DFVF_PSIZE);
    if (fvf & D3DFVF_PSIZE) {
        glVertexAttribPointer(d3d8gl::kPointSizeAttribute, 1, GL_FLOAT, GL_FALSE, s, at(cursor));
        cursor += 4;
    }
    enable(d3d8gl::kDiffuseAttribute, fvf & D3DFVF_DIFFUSE);
    if (fvf & D3DFVF_DIFFUSE) {
        // GL_BGRA as the size makes GL swap the colour's byte order into red, green, blue, alpha;
        // it is allowed only with normalised values.
        glVertexAttribPointer(d3d8gl::kDiffuseAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(cursor));
        cursor += 4;
    }
    enable(d3d8gl::kSpecularAttribute, fvf & D3DFVF_SPECULAR);
    if (fvf & D3DFVF_SPECULAR) {
        glVertexAttribPointer(d3d8gl::kSpecularAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(cursor));
        cursor += 4;
    }
    const UINT sets = d3d8FvfTexCount(fvf);
    // All eight sets are visited, so that those of an earlier layout are turned off; left on, they
    // would go on reading with that layout's pointers.
    for (UINT set = 0; set < 8; ++set) {
        const GLuint location = d3d8gl::kTexCoordAttribute + set;
        enable(location, set < sets);
        if (set < sets) {
            const UINT size = d3d8FvfTexCoordSize(fvf, set);
            glVertexAttribPointer(location, static_cast<GLint>(size), GL_FLOAT, GL_FALSE, s, at(cursor));
            cursor += 4 * size;
        }
    }
}

bool D3D8GLBackend::bindVertices(const D3D8DrawCall& call, int& firstVertex) {
    const UINT stride = call.stride;
    if (stride == 0) {
        return false;
    }
    if (call.vertexBuffer) {
        auto found = m_buffers.find(call.vertexBuffer);
        if (found == m_buffers.end()) {
            return false;
        }
        // A start on a vertex boundary becomes a first vertex, which keeps the attribute pointers
        // unchanged: offset 96 with stride 32 is vertex 3 at pointer offset 0. An offset of 100
        // does not divide, so the pointers move there and drawing starts at 0.
        if (call.vertexOffset % stride == 0) {
            setAttributes(found->second.name, 0, call.fvf, stride);
            firstVertex = static_cast<int>(call.vertexOffset / stride);
        } else {
            setAttributes(found->second.name, call.vertexOffset, call.fvf, stride);
            firstVertex = 0;
        }
        return true;
    }
    if (!call.userVertices) {
        return false;
    }
    // Indices count from the start of the caller's array, so an indexed draw copies from vertex 0
    // up to minIndex + numVertices: 10 and 20 at stride 32 make 960 bytes. The copy never goes
    // past the size given for the caller's data.
    size_t needed = call.indexed ? static_cast<size_t>(call.minIndex + call.numVertices) * stride
                                 : static_cast<size_t>(call.vertexCount) * stride;
    needed = std::min<size_t>(needed, call.userVertexBytes);
    if (needed > kStreamVertexBytes) {
        logLine("a draw from memory is larger than the stream buffer");
        return false;
    }
    // Vertices go to the stream buffer at a multiple of the stride, so that one attribute set-up
    // serves every draw of the same layout.
    size_t at = (m_streamVertexAt + stride - 1) / stride * stride;
    // Orphaning and mapping leave the vertex array's attributes on the stream buffer as they are.
    glBindBuffer(GL_ARRAY_BUFFER, m_streamVertices);
    // Earlier draws may still be reading the buffer. When it is full, glBufferData gives it fresh
    // storage while GL keeps the old until those draws finish, and writing starts again at 0.
    if (at + needed > kStreamVertexBytes) {
        glBufferData(GL_ARRAY_BUFFER, kStreamVertexBytes, nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    // Mapping without synchronising does not wait for the GPU. That is right only because the
    // range has not been written since the storage was last replaced, so no pending draw reads it.
    void* target =
        glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(needed),
                         GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!target) {
        return false;
    }
    std::memcpy(target, call.userVertices, needed);
    // The data must be unmapped before a draw may read the buffer.
    glUnmapBuffer(GL_ARRAY_BUFFER);
    m_streamVertexAt = at + needed;
    setAttributes(m_streamVertices, 0, call.fvf, stride);
    // Exact, because the start was rounded up to a multiple of the stride: with stride 32, a
    // position of 100 became 128, which is vertex 4.
    firstVertex = static_cast<int>(at / stride);
    return true;
}

bool D3D8GLBackend::bindIndices(const D3D8DrawCall& call, uintptr_t& indexOffset) {
    // The element buffer binding belongs to the vertex array, so bindVertices, which binds that
    // array through setAttributes, must run before this. The offset given back is in bytes.
    Applied& a = *m_applied;
    auto bindElements = [&](GLuint name) {
        if (!m_caching || a.elementBuffer != name) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
            a.elementBuffer = name;
        }
    };
    if (call.indexBuffer) {
        auto found = m_buffers.find(call.indexBuffer);
        if (found == m_buffers.end()) {
            return false;
        }
        bindElements(found->second.name);
        indexOffset = call.indexOffset;
        return true;
    }
    if (!call.userIndices) {
        return false;
    }
    const size_t size = call.indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // For an indexed draw, vertexCount is the number of indices.
    const size_t bytes = static_cast<size_t>(call.vertexCount) * size;
    if (bytes > kStreamIndexBytes) {
        logLine("indices from memory are larger than the stream buffer");
        return false;
    }
    bindElements(m_streamIndices);
    // Rounding up to 4 suits both index sizes: after three 16-bit indices the next draw starts at
    // 8, not 6.
    size_t at = (m_streamIndexAt + 3) / 4 * 4;
    // Fresh storage when full, for the same reason as with the vertices.
    if (at + bytes > kStreamIndexBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, kStreamIndexBytes, nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    void* target =
        glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                         GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!target) {
        return false;
    }
    std::memcpy(target, call.userIndices, bytes);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    m_streamIndexAt = at + bytes;
    indexOffset = at;
    return true;
}

// The program of a draw, in use and with its constants uploaded, and its key; null when the program
// does not link. A draw on the state of the draw before takes both as they were.
const D3D8GLShaderKey* D3D8GLBackend::useProgramFor(const D3D8DrawCall& call, Program*& program) {
    const D3D8DrawState& state = *call.state;
    const bool same =
        m_caching && m_lastDraw.program && m_lastDraw.serial == state.serial && m_lastDraw.fvf == call.fvf;
    if (!same) {
        // Cleared before the lookup, so that a failed link leaves no program behind for the next
        // draw to match.
        m_lastDraw = LastDraw{};
        m_lastDraw.key = d3d8GLShaderKey(state, call.fvf);
        program = programFor(m_lastDraw.key);
        if (!program) {
            return nullptr;
        }
    } else {
        program = m_lastDraw.program;
    }
    // Tested even when the draw repeats the last state, because clear may have unbound the program
    // in between.
    if (m_applied->program != program->name) {
        glUseProgram(program->name);
        m_applied->program = program->name;
    }
    if (!same) {
        // Sent after the program is bound, and only then are serial and format noted, so the
        // shortcut holds only once the constants are in place. An equal serial is taken to mean an
        // equal state.
        uploadConstants(*program, state, m_lastDraw.key);
        m_lastDraw.serial = state.serial;
        m_lastDraw.fvf = call.fvf;
        m_lastDraw.program = program;
    }
    // Points into m_lastDraw, so it holds only until the next draw or forgetAppliedState.
    return &m_lastDraw.key;
}

// Chooses the target and the program first, since the program's key tells how many stages need
// samplers and textures. Vertices come before indices because they bind the vertex array. A draw
// without state or vertices, or one whose program or data cannot be bound, is dropped.
void D3D8GLBackend::draw(const D3D8DrawCall& call) {
    ContextUse use(*this);
    if (!call.state || call.vertexCount == 0 || !use) {
        return;
    }
    // With an empty record every comparison below fails, so each draw sends its full state.
    if (!m_caching) {
        forgetAppliedState();
    }
    const D3D8DrawState& state = *call.state;
    const Texture* depth = findTexture(state.depthStencil.texture);
    bindFramebuffer(framebufferFor(state.renderTarget, state.depthStencil));
    Program* program = nullptr;
    const D3D8GLShaderKey* key = useProgramFor(call, program);
    if (!key) {
        return;
    }
    applyRenderState(state, depth != nullptr, depth && depth->format.stencil);
    const UINT stages = key->activeStages();
    applySamplers(state, stages);
    applyTextures(state, stages);
    int first = 0;
    if (!bindVertices(call, first)) {
        return;
    }
    const GLenum mode = primitiveMode(call.type);
    const GLsizei count = static_cast<GLsizei>(call.vertexCount);
    if (!call.indexed) {
        glDrawArrays(mode, first, count);
        return;
    }
    uintptr_t indexOffset = 0;
    if (!bindIndices(call, indexOffset)) {
        return;
    }
    const GLenum type = call.indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // Adding first makes the caller's indices count from where its vertices landed: with vertices
    // copied to vertex 4 of the stream buffer, index 0 reads vertex 4. The indices themselves are
    // never rewritten.
    glDrawElementsBaseVertex(mode, count, type, reinterpret_cast<const void*>(indexOffset),
                             call.baseVertex + first);
}

// ---------------------------------------------------------------------------------------------
// Factory and driver pinning

D3D8GLBackendFactory::D3D8GLBackendFactory(D3D8GLWindowResolver resolver) : m_resolver(std::move(resolver)) {}

// Fills in the desktop mode and the list of modes to offer. Before SDL's video part is started
// nothing can be asked of the display, and only the fixed sizes below are listed.
void D3D8GLBackendFactory::describeAdapter(D3D8AdapterInfo& info) {
    info = D3D8AdapterInfo{};
    std::snprintf(info.description, sizeof info.description, "%s", "Velkari Reruva OpenGL renderer");
    std::vector<std::pair<UINT, UINT>> sizes;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            info.desktop = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                            static_cast<UINT>(desktop.refresh_rate), D3DFMT_X8R8G8B8};
        }
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w >= 640 && mode.h >= 480) {
                sizes.emplace_back(static_cast<UINT>(mode.w), static_cast<UINT>(mode.h));
            }
        }
    }
    // These sizes are offered whatever the display reports, so the list of modes is never empty.
    for (auto size : {std::pair<UINT, UINT>{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
        sizes.push_back(size);
    }
    // SDL lists one size several times when it has several refresh rates. unique drops only
    // neighbours, hence the sort first, by width and then by height.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    // Every size is listed in both a 32-bit and a 16-bit format, all of one format before the
    // other, and always with 60 as its refresh rate.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& [width, height] : sizes) {
            info.modes.push_back({width, height, 60, format});
        }
    }
}

std::unique_ptr<D3D8Backend> D3D8GLBackendFactory::createBackend() {
    return std::make_unique<D3D8GLBackend>(m_resolver);
}

// For sanitizer builds: Mesa's software driver loads libLLVM, whose dynamic thread-local block
// glibc allocates with malloc. Clang 14's runtime, told of such a block by its __tls_get_addr
// interceptor, takes a block that starts 16 bytes past a page boundary for one with a size header
// before it and reads its bounds there; a heap block that happens to land there (it depends only
// on the heap's layout) gets nonsense bounds, and the leak checker's tracer faults reading them at
// exit. Without the interceptor the block is an ordinary heap block: a pointer held only in it
// still counts as reachable, a real leak is still reported, and it needs no unpoisoning.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime finds this function by name as it starts, so it needs C linkage and
    // exactly this spelling.
    return "intercept_tls_get_addr=0";
}
