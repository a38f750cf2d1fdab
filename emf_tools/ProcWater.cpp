/*
 * Animates a square water texture on the CPU. CreateTexture fixes the size and pixel format,
 * LoadHeights copies the background picture, AttachPlasma supplies the phases, and BuildWaveTables
 * turns the wave parameters into lookup tables that depend on the size. Update then advances the
 * phases and computes 32-bit pixels, either straight into the locked texture or into m_Conversion,
 * which WriteConverted packs to 16 bits. The pixel helpers at the top bring source pictures to one
 * 32-bit layout.
 */
#include "emf_tools/ProcWater.h"

#include "emf_tools/EMFTools.h"
#include "engine/LittleEndian.h"
#include "platform/d3dx/d3dx8.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Angle between two entries of the wave tables, in radians.
constexpr double kWaveStep = 0.02454609375;

// Truncation towards zero that saturates instead of overflowing (NaN gives 0): the wave parameters
// come from the liquids file.
int32_t truncateToInt(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Channels are shifted to the top of their bytes and the low bits stay zero, so full white 0xFFFF
// becomes 0xFFF8FCF8. Alpha is set to opaque.
uint32_t fromR5G6B5(uint16_t p) {
    return 0xFF000000u | (static_cast<uint32_t>((p >> 11) & 0x1F) << 19) |
           (static_cast<uint32_t>((p >> 5) & 0x3F) << 10) | (static_cast<uint32_t>(p & 0x1F) << 3);
}

// Alpha stays 0 and the source's top bit is ignored: 0x7FFF becomes 0x00F8F8F8. WritePixels masks
// out the background's alpha, so this does not show in the water.
uint32_t fromX1R5G5B5(uint16_t p) {
    return (static_cast<uint32_t>((p >> 10) & 0x1F) << 19) | (static_cast<uint32_t>((p >> 5) & 0x1F) << 11) |
           (static_cast<uint32_t>(p & 0x1F) << 3);
}

// Each 4-bit channel becomes the high half of its byte: 0x1234 gives 0x10203040.
uint32_t fromA4R4G4B4(uint16_t p) {
    return (static_cast<uint32_t>((p >> 12) & 0xF) << 28) | (static_cast<uint32_t>((p >> 8) & 0xF) << 20) |
           (static_cast<uint32_t>((p >> 4) & 0xF) << 12) | (static_cast<uint32_t>(p & 0xF) << 4);
}

// Keeps the upper four bits of each channel without rounding: 0x12345678 gives 0x1357.
uint16_t toA4R4G4B4(uint32_t p) {
    return static_cast<uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) |
                                 ((p >> 4) & 0x000F));
}

// Bytes per pixel of the formats convertPixels knows; 0 for the others.
int sourcePixelBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

uint32_t convertPixel(const uint8_t* p, D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8:
        return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return readLeU32(p);
    case D3DFMT_R5G6B5:
        return fromR5G6B5(readLeU16(p));
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return fromX1R5G5B5(readLeU16(p));
    // convertPixels refuses formats without a known pixel size before it comes here, so this
    // branch sees just the two 4-4-4-4 formats.
    default:
        return fromA4R4G4B4(readLeU16(p));
    }
}

bool supportedAsTexture(IDirect3D8* d3d, const D3DCAPS8& caps, D3DFORMAT display, D3DFORMAT format) {
    return SUCCEEDED(
        d3d->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, display, 0, D3DRTYPE_TEXTURE, format));
}

} // namespace

D3DFORMAT chooseTextureFormat(IDirect3D8* d3d, IDirect3DDevice8* device, int largestClass) {
    D3DDISPLAYMODE mode{};
    D3DCAPS8 caps{};
    if (!d3d || !device || FAILED(device->GetDisplayMode(&mode)) || FAILED(device->GetDeviceCaps(&caps))) {
        emfTrace("CAT: unknown\n");
        return D3DFMT_UNKNOWN;
    }
    struct Candidate {
        int largestClass;
        D3DFORMAT format;
        const char* line;
    };
    const Candidate candidates[] = {
        {8, D3DFMT_A8R8G8B8, "CAT: a8r8g8b8\n"},
        {4, D3DFMT_A4R4G4B4, "CAT: a4r4g4b4\n"},
        {1, D3DFMT_A1R5G5B5, "CAT: a1r5g5b5\n"},
    };
    for (const Candidate& candidate : candidates) {
        // The candidates are tried from the most to the least precise. A class of 4, as
        // CreateTexture passes, admits the first two and excludes A1R5G5B5, which is why
        // WriteConverted needs to know only A4R4G4B4.
        if (largestClass <= candidate.largestClass &&
            supportedAsTexture(d3d, caps, mode.Format, candidate.format)) {
            emfTrace("%s", candidate.line);
            return candidate.format;
        }
    }
    emfTrace("CAT: unknown\n");
    return D3DFMT_UNKNOWN;
}

int convertPixels(uint32_t* destination, const uint8_t* source, int sourcePitch, int width, int height,
                  D3DFORMAT sourceFormat) {
    const int bytes = sourcePixelBytes(sourceFormat);
    if (bytes == 0) {
        return 0;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source + static_cast<ptrdiff_t>(y) * sourcePitch;
        uint32_t* out = destination + static_cast<ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x] = convertPixel(row + x * bytes, sourceFormat);
        }
    }
    return 1;
}

// The size is still 0 here, so the row part of the displacements is 0. BuildWaveTables has to run
// again after CreateTexture, and after a change of amplitude or depths, before the tables match.
ProcWater::ProcWater(IDirect3DDevice8* device) : m_pDevice(device) {
    BuildWaveTables();
}

ProcWater::~ProcWater() {
    Release();
}

bool ProcWater::CreateTexture(int size) {
    if (!m_pDevice || size <= 0) {
        return false;
    }
    IDirect3D8* d3d = nullptr;
    m_pDevice->GetDirect3D(&d3d);
    const D3DFORMAT format = chooseTextureFormat(d3d, m_pDevice, 4);
    // GetDirect3D adds a reference to the interface it returns, which has to be given back on
    // success and failure alike.
    if (d3d) {
        d3d->Release();
    }
    if (format == D3DFMT_UNKNOWN) {
        return false;
    }
    if (m_pTexture) {
        m_pTexture->Release();
        m_pTexture = nullptr;
    }
    const UINT side = static_cast<UINT>(size);
    if (FAILED(D3DXCreateTexture(m_pDevice, side, side, 1, 0, format, D3DPOOL_MANAGED, &m_pTexture))) {
        m_pTexture = nullptr;
        emfTrace("PROCWATER: Failed to create texture !\n");
        return false;
    }
    // A background of another size would not match the new mask, so it is dropped and LoadHeights
    // must run again. With an unchanged size the picture is kept.
    if (size != m_nSize) {
        m_Background = {};
    }
    // Whether m_Conversion is empty is what Update later tests to choose between writing directly
    // and converting.
    if (format == D3DFMT_A8R8G8B8) {
        m_Conversion = {};
    } else {
        m_Conversion.assign(static_cast<size_t>(size) * size, 0);
    }
    m_nSize = size;
    // Wraps a pixel index with a bitwise and: a size of 256 gives 65535. The and cannot exceed the
    // mask, so fetches stay inside the background, but it is a true wrap-around only when the size
    // is a power of two.
    m_dwMask = static_cast<uint32_t>(size) * static_cast<uint32_t>(size) - 1;
    return true;
}

bool ProcWater::LoadHeights(IDirect3DTexture8* source) {
    if (m_nSize == 0 || !source) {
        return false;
    }
    // From here on a failure leaves no background at all, and Update then does nothing instead of
    // showing the previous picture.
    m_Background = {};
    D3DSURFACE_DESC desc{};
    if (FAILED(source->GetLevelDesc(0, &desc)) || desc.Width != static_cast<UINT>(m_nSize) ||
        desc.Height != static_cast<UINT>(m_nSize)) {
        return false;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(source->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits) {
        return false;
    }
    m_Background.assign(static_cast<size_t>(m_nSize) * m_nSize, 0);
    const int converted = convertPixels(m_Background.data(), static_cast<const uint8_t*>(locked.pBits),
                                        locked.Pitch, m_nSize, m_nSize, desc.Format);
    source->UnlockRect(0);
    if (!converted) {
        m_Background = {};
    }
    return converted != 0;
}

// Walks one turn in 256 steps by rotating (c, s) instead of calling cos and sin for each entry.
// The displacement uses the angle before the rotation, alpha and brightness the angle after it, so
// moving the rotation shifts the tables against each other.
void ProcWater::BuildWaveTables() {
    // The turn runs in double precision and each entry is computed in single precision from it: the
    // tables' end values (alpha 255 and brightness 250 with the defaults) come from that rounding.
    const double cosStep = std::cos(kWaveStep);
    const double sinStep = std::sin(kWaveStep);
    double c = 1.0;
    double s = 0.0;
    for (int i = 0; i < 256; ++i) {
        // Rows and columns each run from 0 to twice the amplitude. Entry 0 with the default
        // amplitude 4 has s = 0 and c = 1, which gives 4 rows and 8 columns, or 4 * 256 + 8 = 1032
        // for a size of 256.
        const int64_t rows = truncateToInt((static_cast<float>(s) + 1.0f) * m_fAmplitude);
        const int64_t columns = truncateToInt((static_cast<float>(c) + 1.0f) * m_fAmplitude);
        // Kept modulo 2^32: only (pixel + displacement) & mask is ever used.
        m_aDisplacement[i] = static_cast<int32_t>(static_cast<uint32_t>(rows * m_nSize + columns));
        const double rotatedC = c * cosStep + s * sinStep;
        s = s * cosStep - c * sinStep;
        c = rotatedC;
        const float turned = static_cast<float>(c);
        // Runs between 255 - 2 * depth and 255, so 195 to 255 with the default depth of 30.
        m_aAlpha[i] = static_cast<uint8_t>(truncateToInt(m_fAlphaDepth * turned + 255.0f - m_fAlphaDepth));
        // This takes the cosine of the cosine, so it peaks where the turn crosses zero. With the
        // defaults the values lie between 158 and 250.
        m_aBrightness[i] = static_cast<uint8_t>(
            truncateToInt(std::cos(turned) * (m_fBrightnessDepth + 50.0f) + 200.0f - m_fBrightnessDepth));
    }
}

int ProcWater::AdvancePhase(double step) {
    const float t = static_cast<float>(step * m_fWaveSpeed + m_fPhaseCarry);
    const int32_t k = truncateToInt(t);
    const int phaseStep = k % 256;
    float carry = t - static_cast<float>(phaseStep);
    // Whole turns of 256 never change a later phase step; dropping them keeps the carry small enough
    // for the fractions of small steps to survive in a float.
    carry -= 256.0f * std::floor(carry / 256.0f);
    // An infinite or NaN carry would spoil the phase of each later update, so it restarts at 0.
    m_fPhaseCarry = std::isfinite(carry) ? carry : 0.0f;
    return phaseStep;
}

void ProcWater::WritePixels(uint32_t* out, int pitchPixels, int phaseStep) {
    // The frequency becomes fixed point with 8 fraction bits: 1.0 is 256 and leaves the phase as
    // the table index, while 2.0 is 512 and turns phase 200 into 400 & 255 = 144.
    const int32_t frequency = truncateToInt(static_cast<double>(m_fFrequency) * 256.0);
    const uint32_t size = static_cast<uint32_t>(m_nSize);
    // Row by row from the last pixel to the first, as the plasma advances; i is the pixel's index.
    for (uint32_t row = size; row-- > 0;) {
        uint32_t* line = out + static_cast<size_t>(row) * pitchPixels;
        for (uint32_t column = size; column-- > 0;) {
            const uint32_t i = row * size + column;
            const uint8_t phase = static_cast<uint8_t>(m_pPlasma[i] + phaseStep);
            // The phase is stored back modulo 256 in the attached image, so water textures
            // attached to the same image advance it together.
            m_pPlasma[i] = phase;
            const uint32_t p = static_cast<uint32_t>((static_cast<int64_t>(phase) * frequency) >> 8) & 0xFF;
            const uint32_t b = m_Background[(i + static_cast<uint32_t>(m_aDisplacement[p])) & m_dwMask];
            const uint32_t m = m_aBrightness[p];
            // Scales the colour by m / 256, red and blue in one multiplication and green in
            // another. The masks keep the high byte of each product, so no channel spills into its
            // neighbour: 255 with brightness 250 gives 249.
            const uint32_t colour =
                ((((b & 0xFF00FFu) * m) & 0xFF00FF00u) | (((b & 0xFF00u) * m) & 0xFF0000u)) >> 8;
            line[column] = colour | (static_cast<uint32_t>(m_aAlpha[p]) << 24);
        }
    }
}

HRESULT ProcWater::Update(double step) {
    if (m_Background.empty() || !m_pPlasma || !m_pTexture) {
        return 0;
    }
    const int phaseStep = AdvancePhase(step);
    if (!m_Conversion.empty()) {
        WritePixels(m_Conversion.data(), m_nSize, phaseStep);
        return WriteConverted();
    }
    D3DLOCKED_RECT locked{};
    HRESULT result = m_pTexture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result) || !locked.pBits) {
        // A lock that succeeds without a pixel pointer is turned into an error, so the caller does
        // not take it for a drawn frame.
        return FAILED(result) ? result : D3DERR_INVALIDCALL;
    }
    // The pitch is in bytes, while WritePixels steps over 32-bit pixels, and it may exceed the
    // width.
    WritePixels(static_cast<uint32_t*>(locked.pBits), locked.Pitch / 4, phaseStep);
    return m_pTexture->UnlockRect(0);
}

HRESULT ProcWater::WriteConverted() {
    D3DLOCKED_RECT locked{};
    HRESULT result = m_pTexture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result) || !locked.pBits) {
        return FAILED(result) ? result : D3DERR_INVALIDCALL;
    }
    for (int y = 0; y < m_nSize; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
        for (int x = 0; x < m_nSize; ++x) {
            const uint16_t pixel = toA4R4G4B4(m_Conversion[static_cast<size_t>(y) * m_nSize + x]);
            // The low byte goes first, which is the texture's memory order whatever the byte order
            // of the processor.
            row[2 * x] = static_cast<uint8_t>(pixel);
            row[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
        }
    }
    return m_pTexture->UnlockRect(0);
}

// The plasma is only forgotten, since it belongs to someone else, and the device pointer stays.
// CreateTexture can therefore be called again, but the parameters are now 0 and must be set before
// BuildWaveTables.
void ProcWater::Release() {
    m_Background = {};
    m_Conversion = {};
    if (m_pTexture) {
        m_pTexture->Release();
        m_pTexture = nullptr;
    }
    m_fFrequency = 0.0f;
    m_fWaveSpeed = 0.0f;
    m_fAmplitude = 0.0f;
    m_fAlphaDepth = 0.0f;
    m_fBrightnessDepth = 0.0f;
    m_pPlasma = nullptr;
    m_dwMask = 0;
    m_nSize = 0;
    m_fPhaseCarry = 0.0f;
}

void ProcWater::TraceDestructor() const {
    emfTrace(":destructor: procedural water\n");
}
