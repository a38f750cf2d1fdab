/*
 * Supplies the vocabulary shared by the device, its resources and its state blocks: plain
 * structures, enumerations, flag constants and small constexpr helpers that pack several fields
 * into one DWORD. Two kinds of numbers live side by side. Identifiers that end in a _COUNT entry
 * are array indices, and those counts size the arrays and bitsets of D3D8StateValues and
 * D3D8StateMask; the other values are stored inside those arrays or passed in calls. The
 * enumerations are based on DWORD, so they fit the DWORD state slots and can also hold a number
 * that has no name here.
 */
#pragma once
// Types, enumerations and constants of the Direct3D 8 stand-in.
//
// State identifiers (render states, texture-stage states, transforms) are numbered densely by this
// layer. Values that data files, the mode table or the game's literal numbers carry (formats, blend
// factors, cull and fill modes, compare functions, texture operations and arguments, filters,
// addressing, primitive types, FVF bits, usages, capability bits the game tests) keep the numbers the
// game was written for.

#include "platform/sys/WinTypes.h"

#include <cstdint>

using D3DCOLOR = DWORD;

// The first character lands in the lowest byte, so on a little-endian machine the code reads as
// text in memory: 'D','X','T','1' gives 0x31545844. Going through BYTE keeps a negative char from
// spreading its sign bit over the other characters.
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) |
           (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

// Channels are masked, not clamped: 0x12, 0x34, 0x56 with alpha 0xFF give 0xFF123456, but a
// channel of 256 becomes 0.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
// Differs in argument order alone; the packed result has the same layout, with alpha in the top
// byte.
constexpr D3DCOLOR D3DCOLOR_RGBA(DWORD r, DWORD g, DWORD b, DWORD a) {
    return D3DCOLOR_ARGB(a, r, g, b);
}
// Sets alpha to 0xFF, so the colour is opaque where alpha is read.
constexpr D3DCOLOR D3DCOLOR_XRGB(DWORD r, DWORD g, DWORD b) {
    return D3DCOLOR_ARGB(0xFF, r, g, b);
}
// Channels in 0..1, each truncated after scaling to 0..255 (values outside are clamped).
D3DCOLOR D3DCOLOR_COLORVALUE(float r, float g, float b, float a);

// ---------------------------------------------------------------------------------------------
// Basic structures

struct D3DVECTOR {
    float x;
    float y;
    float z;
};

struct D3DCOLORVALUE {
    float r;
    float g;
    float b;
    float a;
};

// Holds two corners, unlike D3DVIEWPORT8, which holds one corner and a size.
struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Both views share the same 16 floats, row by row: _11 is m[0][0] and _43 is m[3][2]. Direct3D
// multiplies row vectors from the left, so a translation sits in _41, _42 and _43.
struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVIEWPORT8 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

// Numbering starts at 1, so a zero-filled D3DLIGHT8 has no valid type until one is set.
enum D3DLIGHTTYPE : DWORD {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT8 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    // For point and spot lights the intensity at distance d is divided by Attenuation0 +
    // Attenuation1 * d + Attenuation2 * d * d. With 1, 0, 0 the light does not fade within its
    // range.
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    // The full inner and outer cone angles of a spot light, in radians. The light is at full
    // strength inside Theta and gone outside Phi.
    float Theta;
    float Phi;
};

// The square root of the largest float: the range of a light that reaches everything.
constexpr float D3DLIGHT_RANGE_MAX = 1.8446743e19f;

struct D3DMATERIAL8 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    // The exponent of the specular highlight; a higher value gives a smaller, sharper spot.
    float Power;
};

// Entry i holds the 16-bit output for the 8-bit input i. A ramp that changes nothing has i * 257,
// which takes 255 to 65535.
struct D3DGAMMARAMP {
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

constexpr DWORD D3DSGR_NO_CALIBRATION = 0;
constexpr DWORD D3DSGR_CALIBRATE = 1;

// ---------------------------------------------------------------------------------------------
// Formats (the numbers stored in DDS files and in the mode table)

enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    // Channels are named from the highest bits down, so a pixel is the number 0xAARRGGBB and lies
    // in little-endian memory as B, G, R, A.
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    // The P formats store palette indices, so the pixel data has no colours without a palette.
    D3DFMT_A8P8 = 40,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    // The U, V, W and Q channels are signed; these formats carry offsets or directions for bump
    // mapping and not colours.
    D3DFMT_V8U8 = 60,
    D3DFMT_L6V5U5 = 61,
    D3DFMT_X8L8V8U8 = 62,
    D3DFMT_Q8W8V8U8 = 63,
    D3DFMT_V16U16 = 64,
    D3DFMT_W11V11U10 = 65,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    // The next three describe the contents of buffers and are not pixel formats. An index takes
    // two bytes in D3DFMT_INDEX16 and four in D3DFMT_INDEX32.
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_UYVY = MAKEFOURCC('U', 'Y', 'V', 'Y'),
    D3DFMT_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2'),
    // The DXT formats store blocks of 4x4 pixels, 8 bytes a block for DXT1 and 16 for the rest. A
    // 64x64 DXT1 level is 16 * 16 * 8 = 2048 bytes. DXT2 and DXT4 are laid out like DXT3 and DXT5
    // but have colours already multiplied by alpha.
    D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
};

enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
};

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// Usages are separate bits that are combined with OR, so test one with & and not with ==.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20;
constexpr DWORD D3DUSAGE_POINTS = 0x40;
constexpr DWORD D3DUSAGE_RTPATCHES = 0x80;
constexpr DWORD D3DUSAGE_NPATCHES = 0x100;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
// NOOVERWRITE is the caller's promise to leave alone any data that earlier draws may still read,
// while DISCARD gives up the whole old contents. Code that appends to a dynamic buffer uses the
// first until the buffer is full and then the second.
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Apart from NONE, the value is the number of samples itself.
enum D3DMULTISAMPLE_TYPE : DWORD {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_3_SAMPLES = 3,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_16_SAMPLES = 16,
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    UINT Width;
    UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

struct D3DLOCKED_RECT {
    // Bytes from one row to the next, which may be more than the width needs. In the DXT formats a
    // row here is a row of 4x4 blocks.
    INT Pitch;
    void* pBits;
};

// ---------------------------------------------------------------------------------------------
// Adapter, display and device creation

constexpr UINT D3D_SDK_VERSION = 120;
constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 0x2;

enum D3DDEVTYPE : DWORD {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
// On a pure device most state cannot be read back through the Get calls.
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
// A device is created with one of these three, which are alternatives although each has its own
// bit.
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

enum D3DSWAPEFFECT : DWORD {
    // After a present with DISCARD the back buffer's contents are undefined, so the next frame
    // must draw everything it needs.
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_COPY_VSYNC = 4,
};

constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr UINT D3DPRESENT_RATE_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

enum D3DBACKBUFFER_TYPE : DWORD {
    D3DBACKBUFFER_TYPE_MONO = 0,
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
    // In windowed mode a width or height of 0 means the size of the window's client area.
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    // Read when EnableAutoDepthStencil is TRUE; the same choice decides whether d3d8DefaultState
    // turns the depth test on.
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    // For full-screen use; it has to be 0 in windowed mode.
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

constexpr UINT MAX_DEVICE_IDENTIFIER_STRING = 512;

struct D3DADAPTER_IDENTIFIER8 {
    char Driver[MAX_DEVICE_IDENTIFIER_STRING];
    char Description[MAX_DEVICE_IDENTIFIER_STRING];
    LARGE_INTEGER DriverVersion;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    GUID DeviceIdentifier;
    DWORD WHQLLevel;
};

struct D3DCAPS8 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD CursorCaps;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD VolumeTextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD VolumeTextureAddressCaps;
    DWORD LineCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    DWORD StencilCaps;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    // Blend stages and textures are limited separately: a device may have more stages than it can
    // bind different textures at once.
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    // Shader versions are packed with the major number in bits 8 to 15 and the minor number in
    // bits 0 to 7, so a low word of 0x0101 is version 1.1.
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    float MaxPixelShaderValue;
};

// Capability bits the game tests.
constexpr DWORD D3DCAPS2_FULLSCREENGAMMA = 0x20000;
constexpr DWORD D3DCAPS2_CANRENDERWINDOWED = 0x80000;
constexpr DWORD D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x100;
constexpr DWORD D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x200;
constexpr DWORD D3DDEVCAPS_TEXTURENONLOCALVIDMEM = 0x1000;
constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x100000;
constexpr DWORD D3DDEVCAPS_NPATCHES = 0x1000000;
constexpr DWORD D3DPRASTERCAPS_DITHER = 0x1;
constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x10;
constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x80;
constexpr DWORD D3DPRASTERCAPS_FOGTABLE = 0x100;
constexpr DWORD D3DPRASTERCAPS_MIPMAPLODBIAS = 0x2000;
constexpr DWORD D3DPRASTERCAPS_ZBIAS = 0x4000;
constexpr DWORD D3DPRASTERCAPS_FOGRANGE = 0x10000;
constexpr DWORD D3DPRASTERCAPS_ANISOTROPY = 0x20000;
// Texture filter bits; bit 0 is the one the start-up tests for linear mip filtering.
constexpr DWORD D3DPTFILTERCAPS_NEAREST = 0x1;
constexpr DWORD D3DPTFILTERCAPS_LINEAR = 0x2;
constexpr DWORD D3DPTFILTERCAPS_MIPNEAREST = 0x4;
constexpr DWORD D3DPTFILTERCAPS_MIPLINEAR = 0x8;
constexpr DWORD D3DPTFILTERCAPS_LINEARMIPNEAREST = 0x10;
constexpr DWORD D3DPTFILTERCAPS_LINEARMIPLINEAR = 0x20;
// The newer filter bits are grouped by use: minification from 0x100, mip selection from 0x10000
// and magnification from 0x1000000.
constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x100;
constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x200;
constexpr DWORD D3DPTFILTERCAPS_MINFANISOTROPIC = 0x400;
constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x10000;
constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x20000;
constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x1000000;
constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;
constexpr DWORD D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x4000000;
constexpr DWORD D3DPBLENDCAPS_ZERO = 0x1;
// The bit for a blend factor is 1 << (factor - 1): D3DBLEND_SRCALPHA is 5, and its bit is 1 << 4 =
// 0x10.
constexpr DWORD D3DPBLENDCAPS_ONE = 0x2;
constexpr DWORD D3DPBLENDCAPS_SRCCOLOR = 0x4;
constexpr DWORD D3DPBLENDCAPS_INVSRCCOLOR = 0x8;
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x10;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x20;
constexpr DWORD D3DPBLENDCAPS_DESTALPHA = 0x40;
constexpr DWORD D3DPBLENDCAPS_INVDESTALPHA = 0x80;
constexpr DWORD D3DPBLENDCAPS_DESTCOLOR = 0x100;
constexpr DWORD D3DPBLENDCAPS_INVDESTCOLOR = 0x200;
constexpr DWORD D3DPBLENDCAPS_SRCALPHASAT = 0x400;
constexpr DWORD D3DPBLENDCAPS_BOTHSRCALPHA = 0x800;
constexpr DWORD D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x1000;
constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x4000;
constexpr DWORD D3DPTADDRESSCAPS_WRAP = 0x1;
constexpr DWORD D3DPTADDRESSCAPS_MIRROR = 0x2;
constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x4;
constexpr DWORD D3DPTADDRESSCAPS_BORDER = 0x8;
// This bit says that U and V may use different modes. It breaks the pattern of 1 << (mode - 1), so
// D3DTADDRESS_MIRRORONCE, mode 5, has bit 0x20 and not 0x10.
constexpr DWORD D3DPTADDRESSCAPS_INDEPENDENTUV = 0x10;
constexpr DWORD D3DPTADDRESSCAPS_MIRRORONCE = 0x20;

// ---------------------------------------------------------------------------------------------
// Render states (identifiers numbered by this layer)

enum D3DRENDERSTATETYPE : DWORD {
    // Numbering runs from 0 without gaps because the values index renderStates directly. A state
    // added in the middle renumbers those after it, and it must go before D3DRS_COUNT. Numbers
    // from other Direct3D headers do not fit here; there D3DRS_ZENABLE is 7.
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_LINEPATTERN,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_ZVISIBLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    // Start, end and density are floats kept as bit patterns, as are the point sizes and scales
    // further down.
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_EDGEANTIALIAS,
    D3DRS_ZBIAS,
    D3DRS_RANGEFOGENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    // The constant colour that a stage reads through D3DTA_TFACTOR.
    D3DRS_TEXTUREFACTOR,
    // One state per texture coordinate set, holding D3DWRAP bits. This is separate from the
    // D3DTADDRESS_WRAP addressing mode.
    D3DRS_WRAP0,
    D3DRS_WRAP1,
    D3DRS_WRAP2,
    D3DRS_WRAP3,
    D3DRS_WRAP4,
    D3DRS_WRAP5,
    D3DRS_WRAP6,
    D3DRS_WRAP7,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_SOFTWAREVERTEXPROCESSING,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE,
    D3DRS_PATCHSEGMENTS,
    D3DRS_DEBUGMONITORTOKEN,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_TWEENFACTOR,
    D3DRS_BLENDOP,
    D3DRS_POSITIONORDER,
    D3DRS_NORMALORDER,
    D3DRS_COUNT // number of render states; not a state
};

enum D3DZBUFFERTYPE : DWORD {
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
    // Depth buffering by W instead of Z.
    D3DZB_USEW = 2,
};

enum D3DFILLMODE : DWORD {
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DSHADEMODE : DWORD {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
    D3DSHADE_PHONG = 3,
};

// The source colour times the source factor is combined with the target colour times the target
// factor. SRCALPHA with INVSRCALPHA gives ordinary transparency: at alpha 0.25 the result is a
// quarter source and three quarters target. Zero is not a valid factor.
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    // The colour factor is the smaller of source alpha and 1 - target alpha; the alpha factor is
    // 1.
    D3DBLEND_SRCALPHASAT = 11,
    // The two BOTH factors are set as the source factor and determine the target factor as well,
    // overriding D3DRS_DESTBLEND.
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
};

enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1,
    // SUBTRACT takes the target from the source, REVSUBTRACT the source from the target.
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

// Names the winding that is thrown away. With the default, D3DCULL_CCW, triangles that appear
// clockwise on screen are drawn.
enum D3DCULL : DWORD {
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

// The new value stands on the left and the stored or reference value on the right. The number
// minus 1 is a set of bits, 1 for less, 2 for equal and 4 for greater: LESSEQUAL is 4, and 3 = 1 +
// 2.
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DSTENCILOP : DWORD {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    // The SAT forms stop at the limits, while INCR and DECR wrap: with 8 stencil bits, 255 stays
    // 255 under INCRSAT and becomes 0 under INCR.
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

enum D3DFOGMODE : DWORD {
    D3DFOG_NONE = 0,
    // The exponential modes use D3DRS_FOGDENSITY, and LINEAR uses the start and end distances. The
    // linear factor is (end - d) / (end - start), where 1 means no fog: start 0, end 1 and d 0.25
    // give 0.75.
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
};

enum D3DMATERIALCOLORSOURCE : DWORD {
    D3DMCS_MATERIAL = 0,
    // COLOR1 is the vertex's diffuse colour and COLOR2 its specular colour.
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
};

enum D3DVERTEXBLENDFLAGS : DWORD {
    D3DVBF_DISABLE = 0,
    // The last weight is not stored but is 1 minus the others, so n weights blend n + 1 matrices.
    // 3WEIGHTS therefore uses D3DTS_WORLD and D3DTS_WORLD1 to D3DTS_WORLD3.
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
    D3DVBF_TWEENING = 255,
    D3DVBF_0WEIGHTS = 256,
};

enum D3DPATCHEDGESTYLE : DWORD {
    D3DPATCHEDGE_DISCRETE = 0,
    D3DPATCHEDGE_CONTINUOUS = 1,
};

enum D3DDEBUGMONITORTOKENS : DWORD {
    D3DDMT_ENABLE = 0,
    D3DDMT_DISABLE = 1,
};

// The value is the degree of the curve, which is why 4 is skipped.
enum D3DORDERTYPE : DWORD {
    D3DORDER_LINEAR = 1,
    D3DORDER_QUADRATIC = 2,
    D3DORDER_CUBIC = 3,
    D3DORDER_QUINTIC = 5,
};

constexpr DWORD D3DWRAP_U = 0x1;
constexpr DWORD D3DWRAP_V = 0x2;
constexpr DWORD D3DWRAP_W = 0x4;

constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

// ---------------------------------------------------------------------------------------------
// Texture-stage states (identifiers numbered by this layer; D3D8 keeps sampling in them too)

constexpr DWORD D3D8_MAX_TEXTURE_STAGES = 8;

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    // These index the second dimension of stageStates, so they follow the same numbering rule as
    // the render states.
    D3DTSS_COLOROP,
    D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,
    D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,
    // The bump matrix entries, the luminance scale and offset, and the mip bias are floats stored
    // as bit patterns.
    D3DTSS_BUMPENVMAT00,
    D3DTSS_BUMPENVMAT01,
    D3DTSS_BUMPENVMAT10,
    D3DTSS_BUMPENVMAT11,
    // Two fields in one value: the coordinate set in the low word and a D3DTSS_TCI mode in the
    // high word.
    D3DTSS_TEXCOORDINDEX,
    D3DTSS_ADDRESSU,
    D3DTSS_ADDRESSV,
    D3DTSS_BORDERCOLOR,
    D3DTSS_MAGFILTER,
    D3DTSS_MINFILTER,
    D3DTSS_MIPFILTER,
    D3DTSS_MIPMAPLODBIAS,
    D3DTSS_MAXMIPLEVEL,
    D3DTSS_MAXANISOTROPY,
    D3DTSS_BUMPENVLSCALE,
    D3DTSS_BUMPENVLOFFSET,
    D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_ADDRESSW,
    D3DTSS_COLORARG0,
    D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG,
    D3DTSS_COUNT // number of texture-stage states; not a state
};

enum D3DTEXTUREOP : DWORD {
    // As a colour operation this switches off the stage and those after it.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    // The 2X and 4X forms double or quadruple the result, which is then clamped.
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Adds the arguments and subtracts 0.5, so an argument of 0.5 changes nothing and a smaller
    // one darkens.
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    // Computes a + b - a * b, which cannot exceed 1: 0.5 and 0.5 give 0.75.
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    // The last two operations need the third argument, ARG0. MULTIPLYADD is ARG0 + ARG1 * ARG2,
    // and LERP is ARG0 * ARG1 + (1 - ARG0) * ARG2.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
};

// Texture arguments: a selector in the low bits and two modifier bits.
constexpr DWORD D3DTA_SELECTMASK = 0x0F;
constexpr DWORD D3DTA_DIFFUSE = 0x00;
constexpr DWORD D3DTA_CURRENT = 0x01;
constexpr DWORD D3DTA_TEXTURE = 0x02;
constexpr DWORD D3DTA_TFACTOR = 0x03;
constexpr DWORD D3DTA_SPECULAR = 0x04;
constexpr DWORD D3DTA_TEMP = 0x05;
// Modifiers are ORed onto a selector: D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12 and reads 1 -
// texture. Mask with D3DTA_SELECTMASK before comparing selectors, which here gives 0x02 again.
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : DWORD {
    // As a mip filter, NONE turns mipmapping off, so the largest level in use is sampled.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_FLATCUBIC = 4,
    D3DTEXF_GAUSSIANCUBIC = 5,
};

enum D3DTEXTURETRANSFORMFLAGS : DWORD {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    // A flag added to a count: COUNT3 | PROJECTED is 259 and divides the first two coordinates by
    // the third.
    D3DTTFF_PROJECTED = 256,
};

// Texture-coordinate generation, in the high word of D3DTSS_TEXCOORDINDEX.
constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000;
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
// ORed with a set number: 0x20001 generates coordinates from the camera-space position, and the
// low word still names set 1 for its wrap state.
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

// ---------------------------------------------------------------------------------------------
// Transforms (identifiers numbered by this layer)

enum D3DTRANSFORMSTATETYPE : DWORD {
    // The numbers are also bit positions in D3D8StateMask::transforms, a DWORD, so there can be no
    // more than 32.
    D3DTS_WORLD,
    D3DTS_VIEW,
    D3DTS_PROJECTION,
    // The eight texture matrices are consecutive, so D3DTS_TEXTURE0 + stage is valid for stages 0
    // to 7.
    D3DTS_TEXTURE0,
    D3DTS_TEXTURE1,
    D3DTS_TEXTURE2,
    D3DTS_TEXTURE3,
    D3DTS_TEXTURE4,
    D3DTS_TEXTURE5,
    D3DTS_TEXTURE6,
    D3DTS_TEXTURE7,
    // The further world matrices do not follow D3DTS_WORLD: D3DTS_WORLD + 1 is D3DTS_VIEW. Matrix
    // n, from 1 to 3, is D3DTS_WORLD1 + n - 1.
    D3DTS_WORLD1,
    D3DTS_WORLD2,
    D3DTS_WORLD3,
    D3DTS_COUNT // number of transforms; not a transform
};

// ---------------------------------------------------------------------------------------------
// Drawing

enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    // Strips and fans need n + 2 vertices for n triangles and lists need 3 * n: 10 triangles take
    // 12 or 30.
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Flexible vertex format bits (the FVF code doubles as the vertex shader handle).
constexpr DWORD D3DFVF_RESERVED0 = 0x001;
// Position is a three-bit number and not a set of flags. D3DFVF_XYZB1 (0x006) contains the bits of
// both XYZ and XYZRHW, so mask first and then compare.
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
constexpr DWORD D3DFVF_XYZ = 0x002;
// Positions already in screen space, with the reciprocal of W; they skip transformation and
// lighting.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_XYZB1 = 0x006;
constexpr DWORD D3DFVF_XYZB2 = 0x008;
constexpr DWORD D3DFVF_XYZB3 = 0x00A;
constexpr DWORD D3DFVF_XYZB4 = 0x00C;
constexpr DWORD D3DFVF_XYZB5 = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The number of coordinate sets, read as (fvf & 0xF00) >> 8. For example 0x142 is XYZ, DIFFUSE and
// one set of two floats: 12 + 4 + 8 = 24 bytes a vertex.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEX3 = 0x300;
constexpr DWORD D3DFVF_TEX4 = 0x400;
constexpr DWORD D3DFVF_TEX5 = 0x500;
constexpr DWORD D3DFVF_TEX6 = 0x600;
constexpr DWORD D3DFVF_TEX7 = 0x700;
constexpr DWORD D3DFVF_TEX8 = 0x800;
constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000;
// Per-set coordinate sizes in bits 16 and up, two bits a set (0 = two floats, the default).
constexpr DWORD D3DFVF_TEXTUREFORMAT2 = 0;
// The codes do not follow the number of floats: one float is 3, three floats are 1 and four floats
// are 2.
constexpr DWORD D3DFVF_TEXTUREFORMAT1 = 3;
constexpr DWORD D3DFVF_TEXTUREFORMAT3 = 1;
constexpr DWORD D3DFVF_TEXTUREFORMAT4 = 2;
// Set 1 moves the code to bits 18 and 19: 3 << 18 = 0xC0000. Sets run from 0 to 7; the last uses
// bits 30 and 31.
constexpr DWORD D3DFVF_TEXCOORDSIZE1(DWORD set) {
    return D3DFVF_TEXTUREFORMAT1 << (set * 2 + 16);
}
// The set does not matter, because two floats have code 0 at any position.
constexpr DWORD D3DFVF_TEXCOORDSIZE2(DWORD) {
    return D3DFVF_TEXTUREFORMAT2;
}
constexpr DWORD D3DFVF_TEXCOORDSIZE3(DWORD set) {
    return D3DFVF_TEXTUREFORMAT3 << (set * 2 + 16);
}
constexpr DWORD D3DFVF_TEXCOORDSIZE4(DWORD set) {
    return D3DFVF_TEXTUREFORMAT4 << (set * 2 + 16);
}

// Flags that may be combined, so one clear can cover colour, depth and stencil.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

enum D3DSTATEBLOCKTYPE : DWORD {
    D3DSBT_ALL = 1,
    D3DSBT_PIXELSTATE = 2,
    D3DSBT_VERTEXSTATE = 3,
};

// D3D8StateMask::streams has one bit per stream in a DWORD, and building its full mask needs this
// to stay below 32.
constexpr DWORD D3D8_MAX_STREAMS = 16;
// Concerns lights in use at once; the light map in D3D8StateValues accepts any index and does not
// apply this limit.
constexpr DWORD D3D8_MAX_ACTIVE_LIGHTS = 8;

// ---------------------------------------------------------------------------------------------
// Result codes (facility 0x876 as the game's logs expect; the code numbers are this layer's own)

constexpr HRESULT D3D8MakeError(DWORD code) {
    // The top bit makes the result negative, so the usual sign test sees a failure: 0x86C gives
    // 0x8876086C. The code must fit in 16 bits, or it would alter the facility.
    return static_cast<HRESULT>(0x88760000u | code);
}

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = D3D8MakeError(0x818);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = D3D8MakeError(0x819);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = D3D8MakeError(0x81A);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = D3D8MakeError(0x81B);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = D3D8MakeError(0x81C);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = D3D8MakeError(0x81D);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = D3D8MakeError(0x81E);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = D3D8MakeError(0x81F);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = D3D8MakeError(0x821);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = D3D8MakeError(0x822);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = D3D8MakeError(0x826);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = D3D8MakeError(0x827);
constexpr HRESULT D3DERR_NOTFOUND = D3D8MakeError(0x866);
constexpr HRESULT D3DERR_MOREDATA = D3D8MakeError(0x867);
// While DEVICELOST is reported the device cannot be reset yet; DEVICENOTRESET means that it can be
// reset now.
constexpr HRESULT D3DERR_DEVICELOST = D3D8MakeError(0x868);
constexpr HRESULT D3DERR_DEVICENOTRESET = D3D8MakeError(0x869);
constexpr HRESULT D3DERR_NOTAVAILABLE = D3D8MakeError(0x86A);
constexpr HRESULT D3DERR_INVALIDDEVICE = D3D8MakeError(0x86B);
constexpr HRESULT D3DERR_INVALIDCALL = D3D8MakeError(0x86C);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = D3D8MakeError(0x86D);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = D3D8MakeError(0x17C);
// D3DX results share the name table (facility 0x876, codes from 0x900).
constexpr HRESULT D3DXERR_INVALIDDATA = D3D8MakeError(0x900);
constexpr HRESULT D3DXERR_CANNOTLOADFILE = D3D8MakeError(0x901);
