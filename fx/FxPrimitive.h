#pragma once
// Small drawable objects of the particle system that hold their own vertex buffer: FxPrimitive, a
// buffer of primitives with its texture, world matrix and render settings, and FxTimedMesh, a
// primitive with a millisecond timer. Their buffers are in the managed pool: they survive a device
// reset and are never re-created for one.

#include "fx/FxShapes.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

// Usage of every primitive buffer: write-only with N-patches.
constexpr DWORD FX_PRIMITIVE_USAGE = D3DUSAGE_WRITEONLY | D3DUSAGE_NPATCHES;

// Texture stage 0 of the effects: linear filtering without mip levels, colour and alpha of the texture
// times the diffuse colour.
void fxSetModulatedStage(IDirect3DDevice8* device);

// Vertices of count primitives of the type (a list 3 a triangle, a strip or fan count + 2).
int fxPrimitiveVertexCount(D3DPRIMITIVETYPE type, int count);

class FxPrimitive {
public:
    explicit FxPrimitive(IDirect3DDevice8* device);
    virtual ~FxPrimitive();
    FxPrimitive(const FxPrimitive&) = delete;
    FxPrimitive& operator=(const FxPrimitive&) = delete;

    // A new buffer for count primitives of the type (the old one released); the creation's result.
    HRESULT create(int count, D3DPRIMITIVETYPE type);
    // The whole buffer, or null without one.
    FxVertex* lock();
    void unlock();
    // Loads the texture by name from the texture manager; the primitive holds the reference.
    void setTextureByName(const char* name);
    // Draws with a texture that stays its owner's (the primitive holds no reference of it).
    void useTexture(IDirect3DTexture8* texture);
    // Stores the matrix and sets it as the device's world transform at once.
    void setWorld(const D3DXMATRIX& world);
    // Copies the vertices out, creates the buffer again with the same type and count and copies them
    // back.
    void rebuild();
    // The archive's "FXResource\msh\" + name, a VTF mesh, as a triangle list in white; 1 when loaded.
    int loadMesh(const char* name);
    void draw();

    HRESULT m_hrCreate = 0;
    DWORD m_dwCullMode = D3DCULL_NONE;
    int32_t m_bWireframe = 0;
    int32_t m_bDepthWrite = 1;
    int32_t m_iSourceBlend = D3DBLEND_SRCALPHA;
    int32_t m_iDestinationBlend = D3DBLEND_INVSRCALPHA;
    D3DXMATRIX m_matWorld;
    // Added to the world matrix's translation when drawing.
    D3DXVECTOR3 m_vTranslationOffset{0.0f, 0.0f, 0.0f};
    // 1: draw with the device's current world transform.
    int32_t m_bKeepWorld = 0;
    // 1: leave the blend states as they are.
    int32_t m_bNoBlend = 0;
    IDirect3DDevice8* m_pDevice;
    IDirect3DTexture8* m_pTexture = nullptr;
    IDirect3DVertexBuffer8* m_pVertexBuffer = nullptr;
    FxVertex* m_pLocked = nullptr;
    D3DPRIMITIVETYPE m_Type = D3DPT_TRIANGLELIST;
    int32_t m_iPrimitiveCount = 0;
    int32_t m_iVertexCount = 0;
    int32_t m_iByteSize = 0;

private:
    void releaseBuffer();
    void releaseTexture();

    // The texture came from setTextureByName and goes back to the texture manager with the primitive.
    bool m_bOwnsTexture = false;
};

// A primitive with a millisecond timer (timeGetTime).
class FxTimedMesh : public FxPrimitive {
public:
    explicit FxTimedMesh(IDirect3DDevice8* device);

    // Start and last time now, nothing elapsed but the start offset, started.
    void reset();
    // Resets first when not started; then the time since the last update is added.
    void update();

    int32_t m_bStarted = 0;
    DWORD m_dwStart = 0;
    DWORD m_dwLast = 0;
    int32_t m_iDelta = 0;
    int32_t m_iElapsed = 0;
    float m_fDelta = 0.0f;
    float m_fElapsed = 0.0f;
    // Added to the float elapsed time at a reset.
    float m_fStartOffset = 0.0f;
};
