// The weather's files: the time settings in their three layouts and the weather map picture.
#include "world/Weather.h"

#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "engine/MemFile.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/win/WinMessageBox.h"

#include <cstring>

namespace {

constexpr size_t kTgaHeaderSize = 18;
// Bit 5 of the descriptor: the first stored row is the top row.
constexpr uint8_t kTgaTopFirst = 0x20;

// Reads the fields in order until the file ends; false once a field was missing.
class FieldReader {
public:
    explicit FieldReader(CMemFile& file) : m_File(file) {}
    // The && stops reading at the first failure, so no later field can pick up bytes that belong
    // to another one.
    void Int(int32_t& value) { m_bOk = m_bOk && m_File.ReadInt32(value); }
    void Colour(D3DCOLOR& value) { m_bOk = m_bOk && m_File.ReadUInt32(value); }
    void Float(float& value) { m_bOk = m_bOk && m_File.ReadFloat32(value); }
    void Skip() {
        int32_t ignored = 0;
        Int(ignored);
    }
    bool Ok() const { return m_bOk; }

private:
    // A reference, so the reader shares the file's cursor: ReadTimeSettings can still read the
    // magic and seek after making the reader.
    CMemFile& m_File;
    bool m_bOk = true;
};

// The 24 bytes that a key has in all three layouts. The fog percentage follows only in the two
// newer ones, so the caller reads it.
void readKeyFields(FieldReader& in, HourKey& key) {
    in.Colour(key.ambientColor);
    in.Colour(key.diffuseColor);
    in.Colour(key.sunColor);
    in.Float(key.lightAngle);
    in.Float(key.lightTilt);
    in.Int(key.sunSize);
}

// The 32 bytes of a state that both layouts with a magic number share.
void readStateInts(FieldReader& in, WeatherState& state) {
    in.Int(state.ambientPercent);
    in.Int(state.skyPercent);
    in.Int(state.cloudValue);
    in.Int(state.diffusePercent);
    in.Int(state.rainValue);
    in.Int(state.sunAlpha);
    in.Int(state.kept[0]);
    in.Int(state.kept[1]);
}

// All speeds come before all periods, not in pairs per layer; putState writes them the same way.
void readStateClouds(FieldReader& in, WeatherState& state) {
    for (float& speed : state.cloudSpeed) {
        in.Float(speed);
    }
    for (float& period : state.cloudPeriod) {
        in.Float(period);
    }
}

// The oldest layout's state: three fields, one skipped int, three fields, the two kept ints.
void readOldState(FieldReader& in, WeatherState& state) {
    in.Int(state.ambientPercent);
    in.Int(state.skyPercent);
    in.Int(state.cloudValue);
    // Without this skip every later field would be read four bytes too early.
    in.Skip();
    in.Int(state.diffusePercent);
    in.Int(state.rainValue);
    in.Int(state.sunAlpha);
    in.Int(state.kept[0]);
    in.Int(state.kept[1]);
}

// Appends the value's four bytes, least significant first.
template <typename T> void put32(CMemFile& out, T value) {
    static_assert(sizeof(T) == 4);
    uint32_t bits = 0;
    // Copies the bit pattern without converting the value, so floats, colours and ints all go
    // through the same path.
    std::memcpy(&bits, &value, 4);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    out.Append(bytes, 4);
}

// The order must stay that of readKeyFields followed by the fog percentage, 28 bytes in all.
void putKey(CMemFile& out, const HourKey& key) {
    put32(out, key.ambientColor);
    put32(out, key.diffuseColor);
    put32(out, key.sunColor);
    put32(out, key.lightAngle);
    put32(out, key.lightTilt);
    put32(out, key.sunSize);
    put32(out, key.fogPercent);
}

// Must match readStateInts followed by readStateClouds: eight ints and six floats, 56 bytes.
void putState(CMemFile& out, const WeatherState& state) {
    for (int32_t value : {state.ambientPercent, state.skyPercent, state.cloudValue, state.diffusePercent,
                          state.rainValue, state.sunAlpha, state.kept[0], state.kept[1]}) {
        put32(out, value);
    }
    for (float value : state.cloudSpeed) {
        put32(out, value);
    }
    for (float value : state.cloudPeriod) {
        put32(out, value);
    }
}

// Low byte first: the bytes 0 and 1 give 256.
uint16_t readU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

} // namespace

void Weather::ReadTimeSettings(CMemFile& file) {
    // Everything goes back to the built-in values first, so a short file or an older layout leaves
    // none of the previous settings behind.
    for (HourKey& key : keys) {
        key = HourKey();
    }
    for (WeatherState& state : states) {
        state = WeatherState();
    }
    FieldReader in(file);
    uint32_t magic = 0;
    // The oldest layout has no magic number: the four bytes just read are then its first key's
    // ambient colour, and the cursor must go back for them.
    if (file.ReadUInt32(magic) && magic != kMagic && magic != kMagicNoClouds) {
        file.Seek(0, 0);
    }
    for (HourKey& key : keys) {
        readKeyFields(in, key);
        if (magic == kMagic || magic == kMagicNoClouds) {
            in.Int(key.fogPercent);
        }
    }
    for (WeatherState& state : states) {
        // The layout decides the size of a state: 56 bytes with clouds, 32 without and 36 in the
        // oldest. A wrong branch would shift all states after the first.
        if (magic == kMagic) {
            readStateInts(in, state);
            readStateClouds(in, state);
        } else if (magic == kMagicNoClouds) {
            readStateInts(in, state);
        } else {
            readOldState(in, state);
        }
    }
    // A short file is only logged; LoadTimeSettings still returns true for it.
    if (!in.Ok()) {
        logDebug(":: error :: time settings file is too short, built-in values used for the rest !\n");
    }
}

bool Weather::LoadTimeSettings(const char* path) {
    CMemFile file;
    // Returns before ReadTimeSettings resets anything, so a missing file leaves the current
    // settings in place.
    if (!file.LoadFile(path)) {
        MessageBox(g_hWnd, "File with time settings was not found !", "Missing file !",
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    ReadTimeSettings(file);
    return true;
}

bool Weather::SaveTimeSettings(const char* path) const {
    CMemFile out;
    // The size is 4 + 24 * 28 + 6 * 56 = 1012 bytes. Settings read from an older layout are
    // written in the newest one, and light angles as LerpHourKey may have raised them.
    put32(out, kMagic);
    for (const HourKey& key : keys) {
        putKey(out, key);
    }
    for (const WeatherState& state : states) {
        putState(out, state);
    }
    return out.SaveToFile(path);
}

int decodeTGA(std::vector<D3DCOLOR>& pixels, const uint8_t* bytes, size_t size, uint32_t& width,
              uint32_t& height) {
    if (!bytes || size < kTgaHeaderSize) {
        return 0;
    }
    // The header holds the width at byte 12, the height at 14, the bits per pixel at 16 and the
    // descriptor at 17.
    const uint32_t w = readU16(bytes + 12);
    const uint32_t h = readU16(bytes + 14);
    const uint32_t depth = bytes[16];
    const bool topFirst = (bytes[17] & kTgaTopFirst) != 0;
    if (w == 0 || h == 0 || (depth != 24 && depth != 32)) {
        return 0;
    }
    // 64 bits wide because 65535 * 65535 * 4 is about 17 billion, which would wrap in 32 bits and
    // let a short file pass the test below.
    const uint64_t stride = depth / 8;
    if (static_cast<uint64_t>(w) * h * stride > size - kTgaHeaderSize) {
        return 0;
    }
    pixels.assign(static_cast<size_t>(w) * h, 0);
    const uint8_t* p = bytes + kTgaHeaderSize;
    for (uint32_t stored = 0; stored < h; ++stored) {
        // A picture stored bottom row first is turned over: of 4 rows, stored row 0 goes to row 3.
        const uint32_t row = topFirst ? stored : h - 1 - stored;
        for (uint32_t x = 0; x < w; ++x, p += stride) {
            // Pixels are stored blue, green, red and, at 32 bits, alpha. A 24-bit picture gets
            // full alpha, which SetFog turns into the farthest fog limits unless the fog
            // percentage lowers it.
            const D3DCOLOR alpha = stride == 4 ? p[3] : 0xFF;
            pixels[static_cast<size_t>(row) * w + x] = (alpha << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    width = w;
    height = h;
    return 1;
}

bool Weather::LoadWeatherMap(const uint8_t* bytes, size_t size) {
    // Decoded into locals, so a refused picture leaves the current map untouched.
    std::vector<D3DCOLOR> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!decodeTGA(pixels, bytes, size, width, height)) {
        return false;
    }
    mapPixels = std::move(pixels);
    mapWidth = width;
    mapHeight = height;
    return true;
}

bool Weather::LoadFogmapFile(IDirect3DDevice8* device, const char* path) {
    IDirect3DTexture8* texture = nullptr;
    // The system-memory pool lets the texture be locked for reading, and A8R8G8B8 has the layout
    // of D3DCOLOR, so rows can be copied without conversion.
    if (!device || FAILED(D3DXCreateTextureFromFileEx(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                      D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE,
                                                      D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture))) {
        logDebug(":: error :: FOGMAP: Failed to load fogmap from file '%s'\n", path);
        return false;
    }
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    bool loaded = false;
    if (SUCCEEDED(texture->GetLevelDesc(0, &desc)) &&
        SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        mapPixels.assign(static_cast<size_t>(desc.Width) * desc.Height, 0);
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row =
                static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
            // Copied row by row because Pitch, the distance between rows in the texture, may be
            // larger than the width times 4.
            std::memcpy(&mapPixels[static_cast<size_t>(y) * desc.Width], row, desc.Width * sizeof(D3DCOLOR));
        }
        texture->UnlockRect(0);
        mapWidth = desc.Width;
        mapHeight = desc.Height;
        loaded = true;
    }
    // Reached whether or not the lock worked, so the texture is released on both paths. After a
    // failed lock the old map stays.
    texture->Release();
    return loaded;
}

void Weather::FreeWeatherMap() {
    // clear alone would keep the memory allocated. With no pixels, SampleWeatherMap returns 0
    // everywhere.
    mapPixels.clear();
    mapPixels.shrink_to_fit();
    mapWidth = 0;
    mapHeight = 0;
}
