// Defines the GL entry points the program calls, so that each call lands here and is then passed
// to the GL library's own function. Between glRecordStart and glRecordStop, state and draw calls
// are also kept in a GLRecording as closures that replay() runs in order. Data behind pointers is
// copied into the recording, since the caller may change or free it before the replay. Queries are
// passed on without being kept, and calls that make or alter objects such as shaders and
// framebuffers spoil the recording. Pixel store settings, the unpack buffer and mapped ranges are
// tracked even when nothing is recorded, so a recording can start at any point. The macro below
// must come before the GL header, which then declares the functions whose types are used here.
#define GL_GLEXT_PROTOTYPES 1
#include "tools/glrecord/GLRecorder.h"

#include <GL/glcorearb.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>

namespace {

// Null when nothing is being recorded; the entry points test this pointer to decide whether to
// keep a call.
std::unique_ptr<GLRecording> g_pRecording;

// The pixel store's row length and alignment, for the size of the texels a pointer gives.
struct PixelStore {
    // 0 means that rows are as long as the image is wide. Both values here are the GL's initial
    // ones, so the tracking is right before the first glPixelStorei.
    GLint rowLength = 0;
    GLint alignment = 4;
};
// The unpack store sizes the texels of uploads, the pack store those of glReadPixels.
PixelStore g_Unpack;
PixelStore g_Pack;
GLuint g_UnpackBuffer = 0; // with one bound, texel pointers are offsets into it

// What a replay needs to map the same range again, with the pointer through which the program
// writes its bytes.
struct MappedRange {
    void* data;
    GLintptr offset;
    GLsizeiptr length;
    GLbitfield access;
};
// Holds one range per target, from glMapBufferRange to glUnmapBuffer; another mapping on the same
// target replaces the entry.
std::map<GLenum, MappedRange> g_Mapped;

// A GL entry point's name as a template argument.
template <size_t N> struct GLName {
    // N counts the terminator, so "glClear" has N = 8 and text can go to dlsym as a C string.
    char text[N];
    // Not explicit, so that a string literal can stand directly as the template argument, as in
    // recorded<"glClear", &glClear>.
    constexpr GLName(const char (&name)[N]) {
        for (size_t i = 0; i < N; ++i) {
            text[i] = name[i];
        }
    }
};

// The GL library, opened by name: with every entry point the program calls defined here, the linker
// may have left it out of the program's needs.
void* glLibrary() {
    // The static's initialiser runs once, on first use, and its handle is shared by all lookups;
    // it is null when neither library opens.
    static void* const library = [] {
        void* opened = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_GLOBAL);
        return opened ? opened : dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    }();
    return library;
}

// The GL library's own entry point behind the one defined here.
template <GLName Name, auto Self> auto real() {
    // Each pair of name and function gets its own instance and so its own static, which means the
    // lookup happens once per entry point, at its first call.
    static const auto function = [] {
        void* library = glLibrary();
        // The lookup goes through the library's handle because the plain name refers to the
        // definition here, and calling that would recurse without end. Self supplies the pointer
        // type for the cast.
        auto found = reinterpret_cast<decltype(Self)>(library ? dlsym(library, Name.text) : nullptr);
        if (!found) {
            std::fprintf(stderr, "GL recorder: the GL library has no %s\n", Name.text);
            // There is nothing to pass the call on to, so the program stops with the name printed
            // rather than calling a null pointer.
            std::abort();
        }
        return found;
    }();
    return function;
}

// A query: passed on, not kept.
template <GLName Name, auto Self, typename... A> auto passed(A... args) {
    return real<Name, Self>()(args...);
}

// A call whose arguments are all values: kept while recording, passed on.
template <GLName Name, auto Self, typename... A> void recorded(A... args) {
    // The closure holds the library's function, not the one defined here, so a replay neither
    // records itself again nor changes the tracked pixel store and buffer state.
    const auto function = real<Name, Self>();
    if (g_pRecording) {
        // The arguments are captured by value, and for a pointer that is just the address. Entry
        // points that take data must therefore swap in a kept copy before they call this.
        g_pRecording->add([function, args...] { function(args...); });
    }
    function(args...);
}

// A call that creates or deletes an object: a recording with it cannot be replayed.
template <GLName Name, auto Self, typename... A> auto spoiling(A... args) {
    // The call still reaches the GL, so the program runs on as usual, but no closure is added for
    // it.
    if (g_pRecording) {
        g_pRecording->spoil(Name.text);
    }
    return real<Name, Self>()(args...);
}

// The packed types in the first switch hold a whole pixel in one value, so they fix the size
// whatever the format is. For other types the size is components times bytes per component: GL_RGB
// with GL_UNSIGNED_BYTE gives 3, GL_RGBA with GL_HALF_FLOAT gives 4 * 2 = 8.
size_t bytesPerPixel(GLenum format, GLenum type) {
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
        return 2;
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_24_8:
        return 4;
    // A 32-bit float depth is followed by a second 32-bit word that holds the stencil.
    case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
        return 8;
    default:
        break;
    }
    // Four components stand for GL_RGBA, GL_BGRA and whatever format the switch does not list.
    size_t components = 4;
    switch (format) {
    case GL_RED:
    case GL_RED_INTEGER:
    case GL_DEPTH_COMPONENT:
    case GL_STENCIL_INDEX:
        components = 1;
        break;
    case GL_RG:
    case GL_RG_INTEGER:
        components = 2;
        break;
    case GL_RGB:
    case GL_BGR:
        components = 3;
        break;
    default:
        break;
    }
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
        return components;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
        return components * 2;
    // Types not listed above, such as GL_FLOAT and GL_INT, count as four bytes per component.
    default:
        return components * 4;
    }
}

// The bytes a w x h block of texels takes under the pixel store.
size_t imageBytes(const PixelStore& store, GLsizei width, GLsizei height, GLenum format, GLenum type) {
    // An empty block takes no bytes; returning here also keeps height - 1 below from going
    // negative before its cast.
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const size_t pixel = bytesPerPixel(format, type);
    // A set row length replaces the width as the distance between rows, as when a part of a larger
    // image is uploaded.
    const size_t row = static_cast<size_t>(store.rowLength > 0 ? store.rowLength : width) * pixel;
    const size_t align = store.alignment > 0 ? static_cast<size_t>(store.alignment) : 1;
    // Rounds the row up to the alignment. Five GL_RGB pixels of unsigned bytes take 15 bytes,
    // which alignment 4 makes 16.
    const size_t stride = (row + align - 1) / align * align;
    // The last row counts without its padding, because the caller's memory may end right after its
    // last pixel. Three rows of the example take 16 * 2 + 15 = 47 bytes, not 48.
    return stride * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * pixel;
}

// Texels given by pointer are kept (none when a pixel buffer is bound: then the pointer is an offset).
const void* keptTexels(const void* pixels, size_t bytes) {
    // The pointer goes back unchanged when nothing is recorded, when it is null (storage without
    // contents), or when it is an offset that must not be read as memory.
    if (!g_pRecording || !pixels || g_UnpackBuffer != 0) {
        return pixels;
    }
    return g_pRecording->keep(pixels, bytes);
}

} // namespace

// Copies the bytes into a block the recording owns and returns its address. The closures hold that
// address, so it is good for as long as the recording lives.
const uint8_t* GLRecording::keep(const void* data, size_t size) {
    // At least one byte is allocated, so data of size 0 still gets a block; in that case the
    // source pointer is not read.
    auto copy = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
    if (size > 0) {
        std::memcpy(copy.get(), data, size);
    }
    m_DataBytes += size;
    // Each block is its own allocation, so addresses returned earlier stay valid when the list
    // grows.
    m_Data.push_back(std::move(copy));
    return m_Data.back().get();
}

// Runs the calls in the order they were made and can be repeated. It neither saves nor resets GL
// state first, so the result also depends on the state it starts from, and the objects the calls
// name must still exist.
void GLRecording::replay() const {
    for (const std::function<void()>& call : m_Calls) {
        call();
    }
}

void glRecordStart() {
    // A recording still in progress is dropped and replaced by an empty one.
    g_pRecording = std::make_unique<GLRecording>();
}

std::unique_ptr<GLRecording> glRecordStop() {
    // The move leaves the global null, which is what ends the recording. Without a start before
    // it, the result is null.
    return std::move(g_pRecording);
}

// The entry points with pointers or state of their own.
extern "C" {

void APIENTRY glPixelStorei(GLenum pname, GLint param) {
    // The tracked values must follow each change, recorded or not, because imageBytes uses them to
    // decide how much memory to read. Other settings are passed on without being tracked.
    if (pname == GL_UNPACK_ROW_LENGTH) {
        g_Unpack.rowLength = param;
    } else if (pname == GL_UNPACK_ALIGNMENT) {
        g_Unpack.alignment = param;
    } else if (pname == GL_PACK_ROW_LENGTH) {
        g_Pack.rowLength = param;
    } else if (pname == GL_PACK_ALIGNMENT) {
        g_Pack.alignment = param;
    }
    recorded<"glPixelStorei", &glPixelStorei>(pname, param);
}

void APIENTRY glBindBuffer(GLenum target, GLuint buffer) {
    // The unpack target alone is tracked, as it decides whether a texel pointer is memory or an
    // offset; binding 0 makes it memory again.
    if (target == GL_PIXEL_UNPACK_BUFFER) {
        g_UnpackBuffer = buffer;
    }
    recorded<"glBindBuffer", &glBindBuffer>(target, buffer);
}

void APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // Null data asks for storage without contents, so it stays null in the replay too. While
    // recording, the live call below also reads from the copy, which holds the same bytes.
    const void* kept = data && g_pRecording ? g_pRecording->keep(data, static_cast<size_t>(size)) : data;
    recorded<"glBufferData", &glBufferData>(target, size, kept, usage);
}

void APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    const void* kept = data && g_pRecording ? g_pRecording->keep(data, static_cast<size_t>(size)) : data;
    recorded<"glBufferSubData", &glBufferSubData>(target, offset, size, kept);
}

void APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                           GLint border, GLenum format, GLenum type, const void* pixels) {
    // The size is worked out from the unpack state in force at this call, since a later
    // glPixelStorei may change it. The recorded glPixelStorei calls bring the replay to the same
    // settings in their turn.
    const void* kept = keptTexels(pixels, imageBytes(g_Unpack, width, height, format, type));
    recorded<"glTexImage2D", &glTexImage2D>(target, level, internalformat, width, height, border, format,
                                            type, kept);
}

void APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                              GLsizei height, GLenum format, GLenum type, const void* pixels) {
    const void* kept = keptTexels(pixels, imageBytes(g_Unpack, width, height, format, type));
    recorded<"glTexSubImage2D", &glTexSubImage2D>(target, level, xoffset, yoffset, width, height, format,
                                                  type, kept);
}

void APIENTRY glCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                     GLsizei height, GLint border, GLsizei imageSize, const void* data) {
    // Compressed data comes with its size in bytes, so the pixel format and row alignment play no
    // part.
    const void* kept = keptTexels(data, static_cast<size_t>(imageSize));
    recorded<"glCompressedTexImage2D", &glCompressedTexImage2D>(target, level, internalformat, width, height,
                                                                border, imageSize, kept);
}

void APIENTRY glCompressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                        GLsizei width, GLsizei height, GLenum format, GLsizei imageSize,
                                        const void* data) {
    const void* kept = keptTexels(data, static_cast<size_t>(imageSize));
    recorded<"glCompressedTexSubImage2D", &glCompressedTexSubImage2D>(target, level, xoffset, yoffset, width,
                                                                      height, format, imageSize, kept);
}

void APIENTRY glClearTexSubImage(GLuint texture, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,
                                 GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type,
                                 const void* data) {
    // The data is a single texel that fills the whole region, so the width, height and depth do
    // not enter the size. Null, which clears to zeros, is passed on as it is.
    const void* kept = data && g_pRecording ? g_pRecording->keep(data, bytesPerPixel(format, type)) : data;
    recorded<"glClearTexSubImage", &glClearTexSubImage>(texture, level, xoffset, yoffset, zoffset, width,
                                                        height, depth, format, type, kept);
}

void APIENTRY glUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    // Each element is four floats, so a count of 3 keeps 3 * 4 * 4 = 48 bytes. A count of 0 or
    // less keeps nothing, as a negative one would turn into a huge size in the cast.
    const auto* kept = value && g_pRecording && count > 0
                           ? reinterpret_cast<const GLfloat*>(
                                 g_pRecording->keep(value, static_cast<size_t>(count) * 4 * sizeof(GLfloat)))
                           : value;
    recorded<"glUniform4fv", &glUniform4fv>(location, count, kept);
}

void APIENTRY glSamplerParameterfv(GLuint sampler, GLenum pname, const GLfloat* param) {
    // A border colour is four floats; other parameters are read as one.
    const size_t n = pname == GL_TEXTURE_BORDER_COLOR ? 4 : 1;
    const auto* kept = g_pRecording
                           ? reinterpret_cast<const GLfloat*>(g_pRecording->keep(param, n * sizeof(GLfloat)))
                           : param;
    recorded<"glSamplerParameterfv", &glSamplerParameterfv>(sampler, pname, kept);
}

void APIENTRY glTexParameteriv(GLenum target, GLenum pname, const GLint* params) {
    // The RGBA swizzle and the border colour are arrays of four values. Reading four for the
    // others would run past a caller's single int.
    const size_t n = pname == GL_TEXTURE_SWIZZLE_RGBA || pname == GL_TEXTURE_BORDER_COLOR ? 4 : 1;
    const auto* kept =
        g_pRecording ? reinterpret_cast<const GLint*>(g_pRecording->keep(params, n * sizeof(GLint))) : params;
    recorded<"glTexParameteriv", &glTexParameteriv>(target, pname, kept);
}

// A read-back replays into a buffer of the recording.
void APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                           void* pixels) {
    const auto function = real<"glReadPixels", &glReadPixels>();
    if (g_pRecording) {
        // keep() serves here to get a block of the right size; the bytes it copies are those in
        // the caller's buffer before the read, and each replay overwrites them. The replay cannot
        // use the caller's pointer, which may be gone by then.
        auto* target =
            const_cast<uint8_t*>(g_pRecording->keep(pixels, imageBytes(g_Pack, width, height, format, type)));
        g_pRecording->add([=] { function(x, y, width, height, format, type, target); });
    }
    // The live read still fills the caller's own buffer.
    function(x, y, width, height, format, type, pixels);
}

// Nothing is recorded at this point, because the program has yet to write its bytes; glUnmapBuffer
// records the mapping and the write together. The range is noted even when nothing is recorded, so
// one mapped before the start and unmapped after it is still kept.
void* APIENTRY glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
    void* data = real<"glMapBufferRange", &glMapBufferRange>()(target, offset, length, access);
    // A failed mapping is stored with null data, which glUnmapBuffer tests before it reads from
    // the range.
    g_Mapped[target] = {data, offset, length, access};
    return data;
}

// The bytes written into a mapped range are kept at its unmapping; the replay maps the same range,
// writes them and unmaps it.
GLboolean APIENTRY glUnmapBuffer(GLenum target) {
    const auto unmap = real<"glUnmapBuffer", &glUnmapBuffer>();
    const auto found = g_Mapped.find(target);
    // A range mapped without write access cannot have changed the buffer, so there is nothing to
    // replay for it.
    if (g_pRecording && found != g_Mapped.end() && found->second.data &&
        (found->second.access & GL_MAP_WRITE_BIT)) {
        // Copied out of the map because the entry is erased below, while the closure needs the
        // values later.
        const MappedRange range = found->second;
        // The bytes must be read before the real unmapping at the end, after which the pointer is
        // no longer valid. The whole length is kept, since there is no telling which bytes were
        // written.
        const uint8_t* bytes = g_pRecording->keep(range.data, static_cast<size_t>(range.length));
        const auto map = real<"glMapBufferRange", &glMapBufferRange>();
        // The closure uses the library's own map and unmap functions, so a replay leaves g_Mapped
        // alone.
        g_pRecording->add([=] {
            if (void* data = map(target, range.offset, range.length, range.access)) {
                std::memcpy(data, bytes, static_cast<size_t>(range.length));
            }
            unmap(target);
        });
    }
    if (found != g_Mapped.end()) {
        // Erased whether recording or not, so that a later unmapping does not find a pointer that
        // has expired.
        g_Mapped.erase(found);
    }
    return unmap(target);
}

void APIENTRY glActiveTexture(GLenum texture) {
    recorded<"glActiveTexture", &glActiveTexture>(texture);
}

// Attaching makes no object but changes one, and it spoils the recording just as the other steps
// of building a program do.
void APIENTRY glAttachShader(GLuint program, GLuint shader) {
    spoiling<"glAttachShader", &glAttachShader>(program, shader);
}

void APIENTRY glBindFramebuffer(GLenum target, GLuint framebuffer) {
    recorded<"glBindFramebuffer", &glBindFramebuffer>(target, framebuffer);
}

void APIENTRY glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    recorded<"glBindRenderbuffer", &glBindRenderbuffer>(target, renderbuffer);
}

void APIENTRY glBindSampler(GLuint unit, GLuint sampler) {
    recorded<"glBindSampler", &glBindSampler>(unit, sampler);
}

// Binding calls keep the object's number, not its contents, so a replay uses whatever the texture
// holds by then.
void APIENTRY glBindTexture(GLenum target, GLuint texture) {
    recorded<"glBindTexture", &glBindTexture>(target, texture);
}

void APIENTRY glBindVertexArray(GLuint array) {
    recorded<"glBindVertexArray", &glBindVertexArray>(array);
}

void APIENTRY glBlendEquation(GLenum mode) {
    recorded<"glBlendEquation", &glBlendEquation>(mode);
}

void APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    recorded<"glBlendFunc", &glBlendFunc>(sfactor, dfactor);
}

void APIENTRY glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) {
    recorded<"glBlitFramebuffer", &glBlitFramebuffer>(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1,
                                                      mask, filter);
}

// The status goes back to the caller and changes no GL state, so a replay loses nothing by leaving
// it out.
GLenum APIENTRY glCheckFramebufferStatus(GLenum target) {
    return passed<"glCheckFramebufferStatus", &glCheckFramebufferStatus>(target);
}

void APIENTRY glClear(GLbitfield mask) {
    recorded<"glClear", &glClear>(mask);
}

void APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    recorded<"glClearColor", &glClearColor>(red, green, blue, alpha);
}

void APIENTRY glClearDepth(GLdouble depth) {
    recorded<"glClearDepth", &glClearDepth>(depth);
}

void APIENTRY glClearStencil(GLint s) {
    recorded<"glClearStencil", &glClearStencil>(s);
}

void APIENTRY glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    recorded<"glColorMask", &glColorMask>(red, green, blue, alpha);
}

void APIENTRY glCompileShader(GLuint shader) {
    spoiling<"glCompileShader", &glCompileShader>(shader);
}

// A replay would get a new program under a number the recorded calls do not know, which is why
// creating one spoils the recording.
GLuint APIENTRY glCreateProgram(void) {
    return spoiling<"glCreateProgram", &glCreateProgram>();
}

GLuint APIENTRY glCreateShader(GLenum type) {
    return spoiling<"glCreateShader", &glCreateShader>(type);
}

void APIENTRY glCullFace(GLenum mode) {
    recorded<"glCullFace", &glCullFace>(mode);
}

// The recorded calls may name a deleted buffer, and a replay would find it gone. The array of
// names needs no copy, as no closure is made.
void APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers) {
    spoiling<"glDeleteBuffers", &glDeleteBuffers>(n, buffers);
}

void APIENTRY glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) {
    spoiling<"glDeleteFramebuffers", &glDeleteFramebuffers>(n, framebuffers);
}

void APIENTRY glDeleteProgram(GLuint program) {
    spoiling<"glDeleteProgram", &glDeleteProgram>(program);
}

void APIENTRY glDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) {
    spoiling<"glDeleteRenderbuffers", &glDeleteRenderbuffers>(n, renderbuffers);
}

void APIENTRY glDeleteSamplers(GLsizei count, const GLuint* samplers) {
    spoiling<"glDeleteSamplers", &glDeleteSamplers>(count, samplers);
}

void APIENTRY glDeleteShader(GLuint shader) {
    spoiling<"glDeleteShader", &glDeleteShader>(shader);
}

void APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    spoiling<"glDeleteTextures", &glDeleteTextures>(n, textures);
}

void APIENTRY glDeleteVertexArrays(GLsizei n, const GLuint* arrays) {
    spoiling<"glDeleteVertexArrays", &glDeleteVertexArrays>(n, arrays);
}

void APIENTRY glDepthFunc(GLenum func) {
    recorded<"glDepthFunc", &glDepthFunc>(func);
}

void APIENTRY glDepthMask(GLboolean flag) {
    recorded<"glDepthMask", &glDepthMask>(flag);
}

void APIENTRY glDisable(GLenum cap) {
    recorded<"glDisable", &glDisable>(cap);
}

void APIENTRY glDisableVertexAttribArray(GLuint index) {
    recorded<"glDisableVertexAttribArray", &glDisableVertexAttribArray>(index);
}

void APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    recorded<"glDrawArrays", &glDrawArrays>(mode, first, count);
}

// The indices are not copied: the pointer is recorded as a plain value, which holds when it is an
// offset into the bound element buffer.
void APIENTRY glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                       GLint basevertex) {
    recorded<"glDrawElementsBaseVertex", &glDrawElementsBaseVertex>(mode, count, type, indices, basevertex);
}

void APIENTRY glEnable(GLenum cap) {
    recorded<"glEnable", &glEnable>(cap);
}

void APIENTRY glEnableVertexAttribArray(GLuint index) {
    recorded<"glEnableVertexAttribArray", &glEnableVertexAttribArray>(index);
}

void APIENTRY glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                        GLuint renderbuffer) {
    spoiling<"glFramebufferRenderbuffer", &glFramebufferRenderbuffer>(target, attachment, renderbuffertarget,
                                                                      renderbuffer);
}

// Attachments belong to the framebuffer object and outlast the recording, so changing them counts
// as building an object and spoils it.
void APIENTRY glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                     GLint level) {
    spoiling<"glFramebufferTexture2D", &glFramebufferTexture2D>(target, attachment, textarget, texture,
                                                                level);
}

// The new names are written through the caller's pointer, which a replay could not safely write to
// again.
void APIENTRY glGenBuffers(GLsizei n, GLuint* buffers) {
    spoiling<"glGenBuffers", &glGenBuffers>(n, buffers);
}

void APIENTRY glGenFramebuffers(GLsizei n, GLuint* framebuffers) {
    spoiling<"glGenFramebuffers", &glGenFramebuffers>(n, framebuffers);
}

void APIENTRY glGenRenderbuffers(GLsizei n, GLuint* renderbuffers) {
    spoiling<"glGenRenderbuffers", &glGenRenderbuffers>(n, renderbuffers);
}

void APIENTRY glGenSamplers(GLsizei count, GLuint* samplers) {
    spoiling<"glGenSamplers", &glGenSamplers>(count, samplers);
}

void APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    spoiling<"glGenTextures", &glGenTextures>(n, textures);
}

void APIENTRY glGenVertexArrays(GLsizei n, GLuint* arrays) {
    spoiling<"glGenVertexArrays", &glGenVertexArrays>(n, arrays);
}

// Reading the error also clears it in the GL; a replay leaves errors standing until someone asks
// for them.
GLenum APIENTRY glGetError(void) {
    return passed<"glGetError", &glGetError>();
}

// Queries write through the caller's pointer, so keeping them would have a replay write into
// memory that may be gone.
void APIENTRY glGetFloatv(GLenum pname, GLfloat* data) {
    passed<"glGetFloatv", &glGetFloatv>(pname, data);
}

void APIENTRY glGetIntegerv(GLenum pname, GLint* data) {
    passed<"glGetIntegerv", &glGetIntegerv>(pname, data);
}

void APIENTRY glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    passed<"glGetProgramInfoLog", &glGetProgramInfoLog>(program, bufSize, length, infoLog);
}

void APIENTRY glGetProgramiv(GLuint program, GLenum pname, GLint* params) {
    passed<"glGetProgramiv", &glGetProgramiv>(program, pname, params);
}

void APIENTRY glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    passed<"glGetShaderInfoLog", &glGetShaderInfoLog>(shader, bufSize, length, infoLog);
}

void APIENTRY glGetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    passed<"glGetShaderiv", &glGetShaderiv>(shader, pname, params);
}

const GLubyte* APIENTRY glGetStringi(GLenum name, GLuint index) {
    return passed<"glGetStringi", &glGetStringi>(name, index);
}

// The location is looked up once, live, and the recorded uniform calls carry the number itself. It
// holds until the program is linked again, and linking during a recording spoils it.
GLint APIENTRY glGetUniformLocation(GLuint program, const GLchar* name) {
    return passed<"glGetUniformLocation", &glGetUniformLocation>(program, name);
}

void APIENTRY glLinkProgram(GLuint program) {
    spoiling<"glLinkProgram", &glLinkProgram>(program);
}

void APIENTRY glPolygonMode(GLenum face, GLenum mode) {
    recorded<"glPolygonMode", &glPolygonMode>(face, mode);
}

void APIENTRY glProvokingVertex(GLenum mode) {
    recorded<"glProvokingVertex", &glProvokingVertex>(mode);
}

void APIENTRY glReadBuffer(GLenum src) {
    recorded<"glReadBuffer", &glReadBuffer>(src);
}

// Gives a renderbuffer new storage and drops its old contents, so it is treated as making an
// object.
void APIENTRY glRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum internalformat,
                                               GLsizei width, GLsizei height) {
    spoiling<"glRenderbufferStorageMultisample", &glRenderbufferStorageMultisample>(
        target, samples, internalformat, width, height);
}

void APIENTRY glSamplerParameterf(GLuint sampler, GLenum pname, GLfloat param) {
    recorded<"glSamplerParameterf", &glSamplerParameterf>(sampler, pname, param);
}

void APIENTRY glSamplerParameteri(GLuint sampler, GLenum pname, GLint param) {
    recorded<"glSamplerParameteri", &glSamplerParameteri>(sampler, pname, param);
}

void APIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    recorded<"glScissor", &glScissor>(x, y, width, height);
}

// The source strings are used at once by the GL and need no copy, since the call is not kept.
void APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) {
    spoiling<"glShaderSource", &glShaderSource>(shader, count, string, length);
}

void APIENTRY glStencilFunc(GLenum func, GLint ref, GLuint mask) {
    recorded<"glStencilFunc", &glStencilFunc>(func, ref, mask);
}

void APIENTRY glStencilMask(GLuint mask) {
    recorded<"glStencilMask", &glStencilMask>(mask);
}

void APIENTRY glStencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    recorded<"glStencilOp", &glStencilOp>(fail, zfail, zpass);
}

void APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    recorded<"glTexParameteri", &glTexParameteri>(target, pname, param);
}

// Sets a uniform of the program in use, so it depends on the recorded glUseProgram before it; the
// replay keeps that order.
void APIENTRY glUniform1i(GLint location, GLint v0) {
    recorded<"glUniform1i", &glUniform1i>(location, v0);
}

void APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    recorded<"glUniform4f", &glUniform4f>(location, v0, v1, v2, v3);
}

void APIENTRY glUseProgram(GLuint program) {
    recorded<"glUseProgram", &glUseProgram>(program);
}

// As with the indices, the pointer is kept as a value and stands for an offset into the buffer
// bound to GL_ARRAY_BUFFER at this call. The recorded glBindBuffer before it must therefore stay
// ahead of it.
void APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                    GLsizei stride, const void* pointer) {
    recorded<"glVertexAttribPointer", &glVertexAttribPointer>(index, size, type, normalized, stride, pointer);
}

void APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    recorded<"glViewport", &glViewport>(x, y, width, height);
}

} // extern "C"
