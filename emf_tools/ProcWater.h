#pragma once
// Procedural water: one square water texture animated from a background picture and a grey plasma
// image of per-pixel phases. Each update advances every phase and writes each pixel as a background
// pixel fetched at a displacement taken from its phase, darkened and given an alpha from the phase,
// through three 256-entry wave tables.

#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <vector>

// The first of A8R8G8B8 (class <= 8), A4R4G4B4 (class <= 4) and A1R5G5B5 (class <= 1) that the
// device's adapter textures from in the current display format, with a "CAT: ..." line; 0 for none.
D3DFORMAT chooseTextureFormat(IDirect3D8* d3d, IDirect3DDevice8* device, int largestClass);

// Converts width x height pixels of a source format to 32-bit ARGB. Source rows lie sourcePitch bytes
// apart; destination rows are tightly packed. 1 on success, 0 (nothing written) for a format the
// conversion does not know.
int convertPixels(uint32_t* destination, const uint8_t* source, int sourcePitch, int width, int height,
                  D3DFORMAT sourceFormat);

class ProcWater {
public:
    // Bound to the device (not owned); default parameters and wave tables.
    explicit ProcWater(IDirect3DDevice8* device);
    ~ProcWater();
    ProcWater(const ProcWater&) = delete;
    ProcWater& operator=(const ProcWater&) = delete;

    // A managed size x size texture of one level in the format chooseTextureFormat picks (class 4).
    bool CreateTexture(int size);
    // Copies the source's level 0, which must be N x N, into the background as 32-bit pixels.
    bool LoadHeights(IDirect3DTexture8* source);
    // Rebuilds the displacement, alpha and brightness tables from A, M, L and N.
    void BuildWaveTables();
    // Advances the phases by step x W and rewrites the texture; 0 without background or plasma, else
    // the lock's error or the unlock's result.
    HRESULT Update(double step);
    // Frees the pictures, releases the texture and zeroes the parameters and N.
    void Release();
    void TraceDestructor() const;

    // The plasma image: N x N phase bytes owned by the render map, shared by its water textures.
    void AttachPlasma(uint8_t* plasma) { m_pPlasma = plasma; }
    uint8_t* Plasma() const { return m_pPlasma; }
    IDirect3DTexture8* Texture() const { return m_pTexture; }
    int Size() const { return m_nSize; }
    float PhaseCarry() const { return m_fPhaseCarry; }
    const int32_t* DisplacementTable() const { return m_aDisplacement; }
    const uint8_t* AlphaTable() const { return m_aAlpha; }
    const uint8_t* BrightnessTable() const { return m_aBrightness; }

    float m_fFrequency = 1.0f;        // F: ripple frequency
    float m_fWaveSpeed = 2.0f;        // W
    float m_fAmplitude = 4.0f;        // A: ripple amplitude in pixels
    float m_fAlphaDepth = 30.0f;      // M
    float m_fBrightnessDepth = 150.f; // L

private:
    // The phase step of this update from step x W and the carry; the carry keeps the fraction.
    int AdvancePhase(double step);
    void WritePixels(uint32_t* out, int pitchPixels, int phaseStep);
    HRESULT WriteConverted();

    int32_t m_aDisplacement[256] = {};
    uint8_t m_aAlpha[256] = {};
    uint8_t m_aBrightness[256] = {};
    float m_fPhaseCarry = 0.0f;
    int m_nSize = 0;
    std::vector<uint32_t> m_Background; // N x N ARGB
    uint8_t* m_pPlasma = nullptr;
    uint32_t m_dwMask = 0;              // N x N - 1
    std::vector<uint32_t> m_Conversion; // only for a 16-bit texture
    IDirect3DTexture8* m_pTexture = nullptr;
    IDirect3DDevice8* m_pDevice;
};
