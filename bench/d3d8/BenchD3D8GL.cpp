// Frames through the Direct3D 8 stand-in's GL back end against a hand-written GL loop drawing the
// same geometry with one fixed shader, in the same context and run. Every frame ends with glFinish
// so that the software rasteriser's queued work is inside the measured time.
//
// UI frame: 2,000 textured quads by DrawPrimitiveUP, a texture change every 10 quads and a state
// block applied every 100. World frame: 200 vertex-buffer draws of 2,000 lit and fogged triangles.
// Each side keeps its best of 8 rounds of a quarter of a second, the rounds taken in turn.

#define GL_GLEXT_PROTOTYPES 1
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Side in pixels of the back buffer and of the framebuffer that ByHand draws into, so both sides
// fill the same area. It is unsigned, which makes the remainders in quadVertices unsigned as well.
constexpr UINT kSize = 256;
constexpr int kQuads = 2000;
constexpr int kTextures = 8;
constexpr int kDraws = 200;
constexpr int kTriangles = 2000;
constexpr double kRoundSeconds = 0.25;
// Two kinds of frame, two sides, 8 rounds and a quarter of a second each make at least 8 seconds
// of measuring in one run.
constexpr int kRounds = 8;

// The members stand in the order that kUIFvf prescribes: transformed position, diffuse colour,
// coordinate pair. ByHand::uiFrame hard-codes the offsets 16 (colour) and 20 (coordinates) of this
// 28-byte layout, so a change here must be made in the FVF and there too.
struct UIVertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kUIFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// 32 bytes in the order of kWorldFvf. ByHand::worldFrame hard-codes the offsets 12 (normal) and 24
// (coordinates). There is no vertex colour: the lit colour comes from the material on one side and
// from constants in the shader on the other.
struct WorldVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Scatters 16-pixel quads over the target from the index alone, so both sides get identical
// vertices. For i = 7, 7 * 37 = 259 and 259 % 240 = 19, so x is 18.5. The remainder is at most
// 239, so the right edge is at most 254.5 and no quad leaves the target. The half pixel taken off
// lines texels up with Direct3D 8 pixel centres; the hand-written shader adds it back.
void quadVertices(int i, UIVertex (&v)[4]) {
    const float x = static_cast<float>((i * 37) % (kSize - 16)) - 0.5f;
    const float y = static_cast<float>((i * 53) % (kSize - 16)) - 0.5f;
    // The unsigned product wraps, which is harmless as only its low 24 bits are kept. Alpha is
    // always 255, so blending costs its time but the texture's alpha alone decides the result.
    const DWORD color = 0xFF000000u | static_cast<DWORD>(i * 2654435761u & 0xFFFFFF);
    // Top left, top right, bottom left, bottom right: the order a two-triangle strip needs.
    v[0] = {x, y, 0.5f, 1, color, 0, 0};
    v[1] = {x + 16, y, 0.5f, 1, color, 1, 0};
    v[2] = {x, y + 16, 0.5f, 1, color, 0, 1};
    v[3] = {x + 16, y + 16, 0.5f, 1, color, 1, 1};
}

// A strip of small triangles over [-1, 1] x [-1, 1] at z 0, facing -z.
std::vector<WorldVertex> meshVertices() {
    std::vector<WorldVertex> mesh;
    const int columns = 50;
    // Each step adds one cell of two triangles: 1,000 cells in 50 columns and 20 rows, 0.04 wide
    // and 0.1 high. Cell 75 is column 25 of row 1, so its corner is at (0, -0.9). kTriangles has
    // to stay a multiple of 100, or the last row is only partly filled and the mesh no longer
    // matches its square.
    for (int t = 0; t < kTriangles / 2; ++t) {
        const float x0 = -1.0f + 2.0f * static_cast<float>(t % columns) / columns;
        const float y0 = -1.0f + 2.0f * static_cast<float>(t / columns) / (kTriangles / 2 / columns);
        const float dx = 2.0f / columns;
        const float dy = 2.0f / (kTriangles / 2 / columns);
        const WorldVertex a{x0, y0 + dy, 0, 0, 0.3f, -1, 0, 0};
        const WorldVertex b{x0 + dx, y0 + dy, 0, 0, 0.3f, -1, 1, 0};
        const WorldVertex c{x0, y0, 0, 0, 0.3f, -1, 0, 1};
        const WorldVertex d{x0 + dx, y0, 0, 0, 0.3f, -1, 1, 1};
        // The two triangles share the edge b-c but repeat its vertices, as the mesh is drawn as a
        // plain list without indices: 6 vertices a cell, 6,000 in all.
        mesh.insert(mesh.end(), {a, b, c, c, b, d});
    }
    return mesh;
}

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Spreads the draws over a grid of 17 columns, each a little deeper than the one before. Draw 199
// is column 12 of row 11, so it sits at (0.4, 0.3, 3.99). The depths from 2 to 3.99 all lie within
// the fog range of 2 to 6, so the fog really has something to compute. The translation is in the
// fourth row because Direct3D multiplies row vectors from the left.
D3DMATRIX worldOf(int draw) {
    D3DMATRIX m = identity();
    const float scale = 0.2f;
    m._11 = m._22 = m._33 = scale;
    m._41 = -0.8f + 0.1f * static_cast<float>(draw % 17);
    m._42 = -0.8f + 0.1f * static_cast<float>(draw / 17);
    m._43 = 2.0f + 0.01f * static_cast<float>(draw);
    return m;
}

// A left-handed perspective with a 90 degree field of view, mapping depth to 0..1: at z = 0.5 the
// two terms cancel to 0, and at z = 50 the result is 50, which divided by w = 50 gives 1. ByHand
// hands the same matrix to GL.
D3DMATRIX projection() {
    D3DMATRIX m{};
    const float zn = 0.5f;
    const float zf = 50.0f;
    m._11 = 1.0f;
    m._22 = 1.0f;
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

// The row-vector product: a is applied first, then b. The sums accumulate in r, which therefore
// has to start at zero.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) {
                r.m[i][j] += a.m[i][k] * b.m[k][j];
            }
        }
    }
    return r;
}

// SetRenderState takes a DWORD even for float states such as the fog distances, and expects the
// float's bit pattern there, not its converted value: 2.0f goes in as 0x40000000.
DWORD bitsOf(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Frames per second of `frame` over one round of about kRoundSeconds.
double framesPerSecond(const std::function<void()>& frame) {
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double elapsed = 0.0;
    // Both conditions must be met before the loop ends, so a slow frame is still averaged over
    // three. At 0.1 seconds a frame the round stops after the third, at about 0.3 seconds, and
    // gives 10 frames per second.
    while (frames < 3 || elapsed < kRoundSeconds) {
        frame();
        // Waits until GL has carried out the frame before the clock is read; otherwise only the
        // queueing of the commands would be timed.
        glFinish();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return frames / elapsed;
}

// The best rounds of the two sides, taken in turn so that both meet the same load of the machine;
// `before` runs ahead of every round (the hand-written loop changes GL state behind the back end).
void bestFramesPerSecond(const std::function<void()>& ours, const std::function<void()>& reference,
                         const std::function<void()>& before, double& oursBest, double& referenceBest) {
    // One untimed frame of each side first, so that work done only on first use does not fall into
    // a measured round.
    before();
    ours();
    reference();
    glFinish();
    oursBest = 0.0;
    referenceBest = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        before();
        // The highest rate is kept rather than the mean, since other load on the machine can only
        // slow a round down.
        oursBest = std::max(oursBest, framesPerSecond(ours));
        // Also needed ahead of the reference, so that both sides are preceded by the same steps.
        // It runs outside the timed part.
        before();
        referenceBest = std::max(referenceBest, framesPerSecond(reference));
    }
}

// ---------------------------------------------------------------------------------------------
// Through the stand-in

class StandIn {
public:
    // Builds everything the two frames draw with, so that the frames themselves create nothing.
    // The device is borrowed and must outlive this object; the textures, the mesh and the state
    // block are owned and go in the destructor.
    explicit StandIn(IDirect3DDevice8* device) : m_device(device) {
        std::vector<DWORD> texels(32 * 32);
        for (int t = 0; t < kTextures; ++t) {
            for (size_t i = 0; i < texels.size(); ++i) {
                // The same formula as in ByHand, so both sides sample equal texels. The term with
                // t makes the eight textures differ.
                texels[i] = 0xFF000000u | static_cast<DWORD>((i * 2654435761u + t * 40503u) & 0xFFFFFF);
            }
            IDirect3DTexture8* texture = nullptr;
            device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
            D3DLOCKED_RECT locked{};
            texture->LockRect(0, &locked, nullptr, 0);
            // Copied row by row because the locked pitch may be larger than the 128 bytes of a
            // row.
            for (int y = 0; y < 32; ++y) {
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels.data() + y * 32,
                            32 * 4);
            }
            texture->UnlockRect(0);
            m_textures.push_back(texture);
        }
        // Up to EndStateBlock the calls are recorded into the block instead of taking effect. The
        // block has to hold each state that worldFrame sets the other way (blending, depth test,
        // lighting, fog), as uiFrame relies on it alone to undo them.
        device->BeginStateBlock();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->EndStateBlock(&m_uiBlock);

        const std::vector<WorldVertex> mesh = meshVertices();
        const UINT bytes = static_cast<UINT>(mesh.size() * sizeof(WorldVertex));
        device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, kWorldFvf, D3DPOOL_MANAGED, &m_mesh);
        BYTE* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        m_mesh->Lock(0, 0, &data, 0);
        std::memcpy(data, mesh.data(), bytes);
        m_mesh->Unlock();
    }

    ~StandIn() {
        // The texture and the stream are unbound first, because the device keeps references to
        // what is bound and would hold the objects beyond the releases below.
        m_device->SetTexture(0, nullptr);
        m_device->SetStreamSource(0, nullptr, 0);
        m_device->DeleteStateBlock(m_uiBlock);
        for (IDirect3DTexture8* texture : m_textures) {
            texture->Release();
        }
        m_mesh->Release();
    }

    // Makes 2,000 draw calls with 200 texture settings and 20 state block applications, so the
    // cost lies in the calls rather than in the pixels. Depth is not cleared, as the block turns
    // the depth test off.
    void uiFrame() {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        m_device->BeginScene();
        m_device->SetVertexShader(kUIFvf);
        UIVertex v[4];
        for (int i = 0; i < kQuads; ++i) {
            // True for i = 0 as well, so the interface states are in place before the first quad.
            if (i % 100 == 0) {
                m_device->ApplyStateBlock(m_uiBlock);
            }
            if (i % 10 == 0) {
                m_device->SetTexture(0, m_textures[(i / 10) % kTextures]);
            }
            quadVertices(i, v);
            // The vertices are taken during the call, which is why the one array v can be refilled
            // for the next quad.
            m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(UIVertex));
        }
        m_device->EndScene();
    }

    // Sets up all of its lighting, fog and transforms on every frame, then changes only the world
    // matrix between draws. The values here have counterparts written as constants in ByHand and
    // its shader; change both together or the two sides draw different pictures.
    void worldFrame() {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        m_device->BeginScene();
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
        // 0x30 of 255 is about 0.19, the ambient term in the hand-written vertex shader.
        m_device->SetRenderState(D3DRS_AMBIENT, 0x00303030);
        m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        m_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0);
        // Start 2 and end 6 give the shader's factor (6 - z) / 4: 1, no fog, at depth 2, and about
        // 0.5 at the last draw's depth of 3.99.
        m_device->SetRenderState(D3DRS_FOGSTART, bitsOf(2.0f));
        m_device->SetRenderState(D3DRS_FOGEND, bitsOf(6.0f));
        D3DMATERIAL8 material{};
        material.Diffuse = material.Ambient = {1, 1, 1, 1};
        m_device->SetMaterial(&material);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {0.8f, 0.8f, 0.7f, 1};
        // Not of unit length; ByHand divides the same vector by its length before handing it to
        // its shader.
        light.Direction = {0.3f, -0.4f, 1.0f};
        m_device->SetLight(0, &light);
        m_device->LightEnable(0, TRUE);
        // With an identity view, the world matrix alone is the world-view matrix, and ByHand uses
        // it as such.
        const D3DMATRIX view = identity();
        const D3DMATRIX proj = projection();
        m_device->SetTransform(D3DTS_VIEW, &view);
        m_device->SetTransform(D3DTS_PROJECTION, &proj);
        m_device->SetTexture(0, m_textures[0]);
        m_device->SetVertexShader(kWorldFvf);
        m_device->SetStreamSource(0, m_mesh, sizeof(WorldVertex));
        for (int d = 0; d < kDraws; ++d) {
            const D3DMATRIX world = worldOf(d);
            m_device->SetTransform(D3DTS_WORLD, &world);
            // Counts triangles, while glDrawArrays in ByHand counts vertices, hence its factor of
            // 3.
            m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kTriangles);
        }
        m_device->EndScene();
    }

private:
    IDirect3DDevice8* m_device;
    std::vector<IDirect3DTexture8*> m_textures;
    IDirect3DVertexBuffer8* m_mesh = nullptr;
    DWORD m_uiBlock = 0;
};

// ---------------------------------------------------------------------------------------------
// By hand

const char* kHandVertex = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTex;
uniform mat4 uMvp;
uniform mat4 uWorldView;
uniform int uWorld;
uniform vec4 uScreen;
uniform vec3 uLight;
out vec4 vColor;
out vec2 vTex;
out float vFog;
void main() {
    if (uWorld == 0) {
        gl_Position = vec4((aPos.xy + 0.5) * uScreen.xy - 1.0, aPos.z * 2.0 - 1.0, 1.0);
        vColor = aColor;
        vFog = 1.0;
    } else {
        gl_Position = uMvp * vec4(aPos.xyz, 1.0);
        vec3 n = normalize(mat3(uWorldView) * aNormal);
        vColor = vec4(vec3(0.19) + vec3(0.8, 0.8, 0.7) * max(dot(n, -uLight), 0.0), 1.0);
        vFog = clamp((6.0 - (uWorldView * vec4(aPos.xyz, 1.0)).z) / 4.0, 0.0, 1.0);
    }
    vTex = aTex;
}
)";

// Fog is mixed in after texturing and leaves alpha alone. A factor of 1 keeps the textured colour,
// which is what the vertex shader passes for interface quads.
const char* kHandFragment = R"(#version 330 core
uniform sampler2D uTexture;
uniform vec4 uFogColor;
in vec4 vColor;
in vec2 vTex;
in float vFog;
out vec4 oColor;
void main() {
    vec4 c = texture(uTexture, vTex) * vColor;
    oColor = vec4(mix(uFogColor.rgb, c.rgb, vFog), c.a);
}
)";

// The caller owns the returned shader. The null length tells GL that the source ends at its
// terminating zero.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The reference side: the same geometry drawn with direct GL calls into a framebuffer of its own.
// It uses the context that is current when it is built, which is the back end's, so it has to be
// created after the device and destroyed before it.
class ByHand {
public:
    ByHand() {
        m_program = glCreateProgram();
        GLuint vs = compile(GL_VERTEX_SHADER, kHandVertex);
        GLuint fs = compile(GL_FRAGMENT_SHADER, kHandFragment);
        glAttachShader(m_program, vs);
        glAttachShader(m_program, fs);
        glLinkProgram(m_program);
        // Only marks the shader for deletion; it lives on while attached and goes with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        glGenVertexArrays(1, &m_array);
        glGenBuffers(1, &m_stream);
        glGenBuffers(1, &m_mesh);
        glBindBuffer(GL_ARRAY_BUFFER, m_stream);
        // Reserves the storage without filling it; uiFrame writes the quads in as it draws.
        glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
        const std::vector<WorldVertex> mesh = meshVertices();
        glBindBuffer(GL_ARRAY_BUFFER, m_mesh);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(WorldVertex)), mesh.data(),
                     GL_STATIC_DRAW);
        glGenTextures(kTextures, m_textures);
        std::vector<DWORD> texels(32 * 32);
        for (int t = 0; t < kTextures; ++t) {
            for (size_t i = 0; i < texels.size(); ++i) {
                texels[i] = 0xFF000000u | static_cast<DWORD>((i * 2654435761u + t * 40503u) & 0xFFFFFF);
            }
            glBindTexture(GL_TEXTURE_2D, m_textures[t]);
            // A DWORD of the form 0xAARRGGBB lies in little-endian memory as blue, green, red,
            // alpha, which is what GL_BGRA with unsigned bytes reads.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
            // The default minifying filter uses mipmaps, and with it a texture of a single level
            // would count as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        glGenTextures(1, &m_target);
        glBindTexture(GL_TEXTURE_2D, m_target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        // The same depth and stencil format as the device's D24S8 surface.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    }

    ~ByHand() {
        glDeleteProgram(m_program);
        glDeleteVertexArrays(1, &m_array);
        glDeleteBuffers(1, &m_stream);
        glDeleteBuffers(1, &m_mesh);
        glDeleteTextures(kTextures, m_textures);
        glDeleteTextures(1, &m_target);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteFramebuffers(1, &m_framebuffer);
    }

    // Brings the shared context from whatever the back end left to a known state. Both frames call
    // it first, and then set blending, depth test and vertex attributes themselves.
    void begin() {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glViewport(0, 0, kSize, kSize);
        glUseProgram(m_program);
        glBindVertexArray(m_array);
        glActiveTexture(GL_TEXTURE0);
        // A sampler object bound to the unit would override the filters set on the textures.
        glBindSampler(0, 0);
        glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);
        // Scales pixels to clip space: with the half pixel added in the shader, x = -0.5 gives -1
        // and x = 255.5 gives 1.
        glUniform4f(glGetUniformLocation(m_program, "uScreen"), 2.0f / kSize, 2.0f / kSize, 0, 0);
        glUniform4f(glGetUniformLocation(m_program, "uFogColor"), 0.5f, 0.56f, 0.63f, 1.0f);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    void uiFrame() {
        begin();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(glGetUniformLocation(m_program, "uWorld"), 0);
        // Has to come before the attribute pointers, since each of them remembers the buffer bound
        // at the time of its call.
        glBindBuffer(GL_ARRAY_BUFFER, m_stream);
        glEnableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex), nullptr);
        // A size of GL_BGRA makes the shader receive the D3DCOLOR bytes in red, green, blue, alpha
        // order; normalising turns 0..255 into 0..1.
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex),
                              reinterpret_cast<const void*>(16));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), reinterpret_cast<const void*>(20));
        UIVertex v[4];
        for (int i = 0; i < kQuads; ++i) {
            if (i % 10 == 0) {
                glBindTexture(GL_TEXTURE_2D, m_textures[(i / 10) % kTextures]);
            }
            quadVertices(i, v);
            // When the next 112 bytes no longer fit, new storage is requested for the same buffer
            // and writing restarts at 0. Draws still queued keep the old storage, and the
            // attribute pointers stay valid because the buffer's name does not change. 4 MB hold
            // 37,449 quads, so this happens about once in 19 frames.
            if (m_at + sizeof v > kStreamBytes) {
                glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
                m_at = 0;
            }
            // Mapping without synchronisation is allowed only because the bytes from m_at on have
            // not been used by a draw since the storage was last renewed. Writing anywhere earlier
            // could change quads that are still waiting to be drawn.
            void* target =
                glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_at), sizeof v,
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
            std::memcpy(target, v, sizeof v);
            glUnmapBuffer(GL_ARRAY_BUFFER);
            // The division is exact, as m_at grows by four whole vertices at a time.
            glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(m_at / sizeof(UIVertex)), 4);
            m_at += sizeof v;
        }
    }

    void worldFrame() {
        begin();
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        // Must precede the clear: glClear leaves the depth buffer untouched while depth writes are
        // masked off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Matches the Direct3D default comparison, less or equal.
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glUniform1i(glGetUniformLocation(m_program, "uWorld"), 1);
        glBindTexture(GL_TEXTURE_2D, m_textures[0]);
        glBindBuffer(GL_ARRAY_BUFFER, m_mesh);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // WorldVertex has no colour, and the shader does not read aColor when uWorld is 1.
        glDisableVertexAttribArray(2);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              reinterpret_cast<const void*>(12));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex),
                              reinterpret_cast<const void*>(24));
        const float length = std::sqrt(0.3f * 0.3f + 0.4f * 0.4f + 1.0f);
        glUniform3f(glGetUniformLocation(m_program, "uLight"), 0.3f / length, -0.4f / length, 1.0f / length);
        const GLint mvp = glGetUniformLocation(m_program, "uMvp");
        const GLint worldView = glGetUniformLocation(m_program, "uWorldView");
        const D3DMATRIX proj = projection();
        for (int d = 0; d < kDraws; ++d) {
            const D3DMATRIX world = worldOf(d);
            const D3DMATRIX clip = multiply(world, proj);
            // No transpose is asked for: GL reads the row-major Direct3D matrix as columns, which
            // is the transpose that the shader's matrix-times-vector order needs.
            glUniformMatrix4fv(mvp, 1, GL_FALSE, &clip.m[0][0]);
            glUniformMatrix4fv(worldView, 1, GL_FALSE, &world.m[0][0]);
            glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
        }
    }

private:
    static constexpr size_t kStreamBytes = 4u << 20;
    GLuint m_program = 0;
    GLuint m_array = 0;
    GLuint m_stream = 0;
    GLuint m_mesh = 0;
    GLuint m_textures[kTextures] = {};
    GLuint m_target = 0;
    GLuint m_depth = 0;
    GLuint m_framebuffer = 0;
    // Offset of the next free byte in the stream buffer. It carries on from frame to frame, so a
    // new frame does not overwrite the vertices of the previous one.
    size_t m_at = 0;
};

} // namespace

int main() {
    // A driver chosen by the caller is kept. This has to happen before SDL_Init, which reads the
    // variable.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // The final 0 keeps a value already set. Without the disk cache, shaders are compiled afresh
    // in each run, so an earlier run does not influence this one.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The lambda ignores the handle it is given and returns the one window created above.
    d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>([window](HWND) { return window; }));
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kSize;
    pp.BackBufferHeight = kSize;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = reinterpret_cast<HWND>(window);
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice8* device = nullptr;
    if (!d3d || !window ||
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                          &device) != D3D_OK) {
        std::fprintf(stderr, "no device on the GL back end\n");
        return 1;
    }
    // The concrete back end is needed for setStateCaching, which forget calls below.
    auto* gl = dynamic_cast<D3D8GLBackend*>(&device->backend());
    double standInUI = 0;
    double standInWorld = 0;
    double handUI = 0;
    double handWorld = 0;
    {
        // Both objects live in an inner scope so that their destructors run before the device is
        // released; they still need the device and its GL context.
        StandIn standIn(device);
        ByHand byHand;
        // The hand-written loop changes GL state behind the back end; forgetting what it applied
        // makes the back end send its state again.
        auto forget = [&] { gl->setStateCaching(true); };
        bestFramesPerSecond([&] { standIn.uiFrame(); }, [&] { byHand.uiFrame(); }, forget, standInUI, handUI);
        bestFramesPerSecond([&] { standIn.worldFrame(); }, [&] { byHand.worldFrame(); }, forget, standInWorld,
                            handWorld);
        // The last frame drawn was a hand-written one, so the back end must forget its state once
        // more before the StandIn destructor and the device's release go through it.
        forget();
    }
    std::printf("ui frame (2000 quads from memory): stand-in %.1f frames/s, by hand %.1f frames/s\n",
                standInUI, handUI);
    std::printf(
        "world frame (200 x 2000 lit, fogged triangles): stand-in %.1f frames/s, by hand %.1f frames/s\n",
        standInWorld, handWorld);
    std::printf("RATIO d3d8_gl_ui %.3f target >= 0.9\n", standInUI / handUI);
    std::printf("RATIO d3d8_gl_world %.3f target >= 0.5\n", standInWorld / handWorld);
    device->Release();
    d3d->Release();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
