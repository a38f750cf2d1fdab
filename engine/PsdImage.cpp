/*
 * Parses a layered PSD image into one PsdLayer per layer record, each with its own alpha, red,
 * green and blue planes, and blends chosen layers into a Direct3D texture. Load and
 * LoadFromArchive fetch the bytes and hand them to LoadFromMemory, which reads all records first
 * and then the pixels. Layers start disabled, so callers enable and tint them by name prefix
 * before calling RenderLayers. The layer list keeps the file's order, which is also the painting
 * order.
 */
#include "engine/PsdImage.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

PsdImage g_RaceImageA;
PsdImage g_RaceImageB;
PsdImage g_RaceImageC;
PsdImage* g_pRaceImage = nullptr;

// Race 0 gets A, 3 gets C, and any other value falls back to B.
PsdImage& raceImageFor(int32_t race) {
    if (race == 0) {
        return g_RaceImageA;
    }
    return race == 3 ? g_RaceImageC : g_RaceImageB;
}

// The fallback differs from raceImageFor: race 2 gives A here but B there.
PsdImage& creationRaceImageFor(int32_t race) {
    if (race == 1) {
        return g_RaceImageB;
    }
    return race == 3 ? g_RaceImageC : g_RaceImageA;
}

namespace {

// A PackBits run expands 2 bytes into at most 128: no channel holds more than 64 pixels a byte.
constexpr uint64_t kMaxExpansion = 64;
// The format's own largest side; it also keeps a layer's pixel count inside an int.
constexpr int64_t kMaxLayerSide = 30000;

// Bounded big-endian reader: a read past the end fails and leaves the reader failed.
class BigEndianReader {
public:
    BigEndianReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool failed() const { return m_failed; }
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }

    // Highest byte first: 01 02 reads as 258. A failed read returns 0, so callers can read several
    // fields in a row and test failed() once afterwards.
    uint32_t read(int bytes) {
        if (!need(static_cast<size_t>(bytes))) {
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = (value << 8) | m_data[m_pos++];
        }
        return value;
    }
    uint8_t u8() { return static_cast<uint8_t>(read(1)); }
    uint16_t u16() { return static_cast<uint16_t>(read(2)); }
    uint32_t u32() { return read(4); }
    int32_t i32() { return static_cast<int32_t>(read(4)); }
    // The 64-bit count takes any length computed from the file without wrapping.
    bool skip(uint64_t count) {
        if (count > remaining()) {
            m_failed = true;
            return false;
        }
        m_pos += static_cast<size_t>(count);
        return true;
    }
    // Points into the source data without copying, so the result lives only as long as that data.
    const uint8_t* bytes(size_t count) {
        if (!need(count)) {
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += count;
        return p;
    }

private:
    bool need(size_t count) {
        // Comparing with what remains avoids the wrap that m_pos + count could have for a huge
        // count.
        if (m_failed || count > remaining()) {
            m_failed = true;
            return false;
        }
        return true;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

std::string upper(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out) {
        // toupper is undefined for negative values, which plain char can give for bytes above 127.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool readLayerRecord(BigEndianReader& in, PsdLayerRecord& record) {
    record.top = in.i32();
    record.left = in.i32();
    record.bottom = in.i32();
    record.right = in.i32();
    std::memset(record.channelLengths, 0, sizeof(record.channelLengths));
    const int channels = in.u16();
    for (int c = 0; c < channels && !in.failed(); ++c) {
        const auto id = static_cast<int16_t>(in.u16());
        const uint32_t length = in.u32();
        // Channel ids -1, 0, 1 and 2 (transparency, red, green, blue) go to slots 0 to 3. Other
        // ids, such as the layer mask's -2, are read past but not kept.
        if (id >= -1 && id <= 2) {
            record.channelLengths[id + 1] = length;
        }
    }
    in.skip(12); // blend signature and key, opacity, clipping, flags, filler
    const uint32_t extraLength = in.u32();
    // Taking the extra data out as one block leaves the main reader at the next record, whatever
    // follows the name inside it.
    const uint8_t* extra = in.bytes(extraLength);
    if (in.failed()) {
        return false;
    }
    BigEndianReader data(extra, extraLength);
    // The argument is read first, so each line consumes a length field and then that many bytes.
    data.skip(data.u32()); // layer mask data
    data.skip(data.u32()); // blending ranges
    // A length byte comes before the name; there is no terminating zero.
    const uint8_t nameLength = data.u8();
    const uint8_t* name = data.bytes(nameLength);
    if (data.failed()) {
        logDebug("PSD layer record: extra data of %u bytes is too short\n", extraLength);
        return false;
    }
    record.name.assign(reinterpret_cast<const char*>(name), nameLength);
    return true;
}

// One channel: raw or PackBits rows; bytes beyond the layer's pixels are dropped.
bool readChannel(BigEndianReader& in, const PsdLayer& layer, std::vector<uint8_t>& out) {
    const uint64_t pixels = static_cast<uint64_t>(layer.width) * static_cast<uint64_t>(layer.height);
    const uint16_t compression = in.u16();
    // Checked before allocating, so a small file cannot ask for a huge plane: with 1000 bytes
    // left, at most 64000 pixels are accepted.
    if (in.failed() || pixels > in.remaining() * kMaxExpansion) {
        return false;
    }
    out.assign(static_cast<size_t>(pixels), 0);
    if (compression == 0) {
        const uint8_t* bytes = in.bytes(static_cast<size_t>(pixels));
        if (bytes && pixels > 0) {
            std::memcpy(out.data(), bytes, static_cast<size_t>(pixels));
        }
        return bytes != nullptr;
    }
    // Skips the table of packed row lengths, 2 bytes per row; the loop below ends each row by
    // counting its pixels instead.
    in.skip(2ull * static_cast<uint64_t>(layer.height));
    size_t at = 0;
    for (int32_t row = 0; row < layer.height && !in.failed(); ++row) {
        for (int32_t produced = 0; produced < layer.width && !in.failed();) {
            const auto header = static_cast<int8_t>(in.u8());
            // A header of 2 copies the next 3 bytes as they are, and a header of -3 repeats the
            // next byte 4 times.
            const int count = header >= 0 ? header + 1 : 1 - header;
            const uint8_t* literal = header >= 0 ? in.bytes(static_cast<size_t>(count)) : nullptr;
            const uint8_t repeated = header >= 0 ? 0 : in.u8();
            // After a failed read literal is null; the failed() test ends the loop before that
            // could be stored as pixels.
            for (int k = 0; k < count && !in.failed(); ++k, ++at) {
                if (at < out.size()) {
                    out[at] = literal ? literal[k] : repeated;
                }
            }
            produced += count;
        }
    }
    return !in.failed();
}

// Tints one channel by the matching byte of the tint colour.
inline int tintChannel(int c, int t) {
    const int s = static_cast<int>(std::sqrt(static_cast<double>(c * 255)));
    // With c = 64 and t = 200, s is 127, m is 273 and the result 213. For t above 127, 2 * t is at
    // least 256 and s at most 255, so m stays positive and only the upper limit needs a clamp.
    const int m = t > 127 ? 2 * t - s : s + 2 * t;
    return std::min((m * t) >> 8, 255);
}

} // namespace

void PsdLayer::SetName(const std::string& layerName) {
    // Stored in upper case once, so that Matches can compare bytes directly.
    name = upper(layerName.c_str());
}

bool PsdLayer::Matches(const std::string& upperPrefix) const {
    // The prefix must already be in upper case. A name shorter than the prefix does not match, and
    // an empty prefix matches every layer.
    return name.compare(0, upperPrefix.size(), upperPrefix) == 0;
}

PsdLayer* PsdImage::AddLayer(const PsdLayerRecord& record) {
    auto layer = std::make_unique<PsdLayer>();
    std::memcpy(layer->channelLengths, record.channelLengths, sizeof(layer->channelLengths));
    layer->width = record.right - record.left;
    layer->height = record.bottom - record.top;
    // An int product, so the sides must be checked beforehand as LoadFromMemory does: 30000 *
    // 30000 is 900000000 and fits. The planes stay empty until readChannel fills them.
    layer->pixelCount = layer->width * layer->height;
    layer->left = record.left;
    layer->top = record.top;
    layer->enabled = false;
    layer->tintColor = 0;
    layer->tinted = false;
    layer->SetName(record.name);
    m_Layers.push_back(std::move(layer));
    // Layers are held by unique_ptr, so this pointer stays valid while the list grows, until the
    // next load clears it.
    return m_Layers.back().get();
}

int PsdImage::LoadFromArchive(const char* entryName) {
    CMemFile file;
    if (!g_pGameArchive || !g_pGameArchive->LoadMemFile(file, entryName)) {
        return 0;
    }
    // The file's buffer is freed on return; this is fine because the layers keep copies of their
    // pixels.
    return LoadFromMemory(file.GetData(), static_cast<size_t>(file.GetSize()));
}

int PsdImage::Load(const char* path) {
    CMemFile file;
    if (!file.LoadFile(sysResolvePath(path).c_str())) {
        return 0;
    }
    return LoadFromMemory(file.GetData(), static_cast<size_t>(file.GetSize()));
}

int PsdImage::LoadFromMemory(const uint8_t* data, size_t size) {
    m_Layers.clear();
    BigEndianReader in(data, size);
    in.skip(14);
    // The header stores the height before the width.
    m_iHeight = in.i32();
    m_iWidth = in.i32();
    in.skip(4);        // depth and colour mode
    in.skip(in.u32()); // colour mode data
    in.skip(in.u32()); // image resources
    in.u32();          // layer and mask information length
    in.u32();          // layer info length
    // A negative count is legal in the format: it marks the first alpha channel as the merged
    // image's transparency, and its absolute value is the number of layers.
    const int count = std::abs(static_cast<int16_t>(in.u16()));
    for (int i = 0; i < count && !in.failed(); ++i) {
        PsdLayerRecord record{};
        if (!readLayerRecord(in, record)) {
            break;
        }
        // The order of these tests matters. The 64-bit differences limit each side to 30000 first,
        // so the int subtractions in the area test cannot overflow.
        if (record.right < record.left || record.bottom < record.top ||
            static_cast<int64_t>(record.right) - record.left > kMaxLayerSide ||
            static_cast<int64_t>(record.bottom) - record.top > kMaxLayerSide ||
            static_cast<uint64_t>(record.right - record.left) *
                    static_cast<uint64_t>(record.bottom - record.top) >
                in.remaining() * kMaxExpansion) {
            logDebug("PSD layer %d has bounds %d,%d,%d,%d\n", i, record.left, record.top, record.right,
                     record.bottom);
            // Skipping one byte more than remains always fails. It marks the reader failed, so the
            // check at the end rejects the image; a plain break would pass as success.
            in.skip(in.remaining() + 1);
            break;
        }
        AddLayer(record);
    }
    // The pixels of all layers follow the last record, in the same layer order. Each layer's
    // channels are taken as alpha, red, green, blue, so the data has to be stored in that order.
    for (auto& layer : m_Layers) {
        if (in.failed() || !readChannel(in, *layer, layer->alpha) || !readChannel(in, *layer, layer->red) ||
            !readChannel(in, *layer, layer->green) || !readChannel(in, *layer, layer->blue)) {
            in.skip(in.remaining() + 1);
            break;
        }
    }
    if (in.failed() || m_iWidth < 0 || m_iHeight < 0) {
        logDebug("PSD image of %zu bytes is truncated or malformed\n", size);
        // No partly read image is kept: one bad layer drops them all.
        m_Layers.clear();
        return 0;
    }
    m_bLoaded = true;
    return 1;
}

void PsdImage::EnableAllLayers(bool value) {
    for (auto& layer : m_Layers) {
        layer->enabled = value;
    }
}

void PsdImage::EnableLayer(const char* prefix, int n, bool value) {
    const std::string key = upper(prefix);
    for (auto& layer : m_Layers) {
        // n counts matches from 0, and the && lowers it only on a match: n = 1 picks the second
        // matching layer. An n at or above CountLayers for that prefix changes nothing.
        if (layer->Matches(key) && n-- == 0) {
            layer->enabled = value;
            return;
        }
    }
}

int PsdImage::CountLayers(const char* prefix) const {
    const std::string key = upper(prefix);
    return static_cast<int>(std::count_if(m_Layers.begin(), m_Layers.end(),
                                          [&](const auto& layer) { return layer->Matches(key); }));
}

// Colours every matching layer, not just the first. The colour is read as 0xRRGGBB when painting.
void PsdImage::SetLayerColor(const char* prefix, uint32_t color) {
    const std::string key = upper(prefix);
    for (auto& layer : m_Layers) {
        if (layer->Matches(key)) {
            layer->tinted = true;
            layer->tintColor = color;
        }
    }
}

void PsdImage::ClearLayerColor(const char* prefix) {
    const std::string key = upper(prefix);
    for (auto& layer : m_Layers) {
        if (layer->Matches(key)) {
            // Only the flag decides whether a layer is tinted; the old colour stays stored without
            // effect.
            layer->tinted = false;
        }
    }
}

// The first match in file order wins, so "HAIR1" can also find "HAIR10". The image keeps ownership
// of the layer.
PsdLayer* PsdImage::FindLayer(const char* prefix) const {
    const std::string key = upper(prefix);
    for (const auto& layer : m_Layers) {
        if (layer->Matches(key)) {
            return layer.get();
        }
    }
    return nullptr;
}

void PsdImage::FindAndEnableLayer(const char* prefix, bool value) {
    if (PsdLayer* layer = FindLayer(prefix)) {
        layer->enabled = value;
    }
}

PsdLayer* PsdImage::FindLayerByEnable(const char* prefix, bool enabled) const {
    const std::string key = upper(prefix);
    for (const auto& layer : m_Layers) {
        // Comparing the flag lets a caller find, for example, which of several layers with one
        // prefix is switched on.
        if (layer->Matches(key) && layer->enabled == enabled) {
            return layer.get();
        }
    }
    return nullptr;
}

PsdLayer* PsdImage::GetLayer(int n) const {
    // n counts from 1 here, unlike in EnableLayer; 0 or a number past the end gives null.
    return n >= 1 && n <= layerCount() ? m_Layers[static_cast<size_t>(n - 1)].get() : nullptr;
}

// Each layer pixel (column j, row i) goes to (left + j, top + i - 1): one row above the layer's place
// in the file. Pixels outside the image or the texture are skipped; rows are addressed at the lock's
// pitch.
void PsdImage::paintLayer(const PsdLayer& layer, uint8_t* bits, int pitch, bool wide, int limitX,
                          int limitY) const {
    const int tintR = static_cast<int>((layer.tintColor >> 16) & 0xFF);
    const int tintG = static_cast<int>((layer.tintColor >> 8) & 0xFF);
    const int tintB = static_cast<int>(layer.tintColor & 0xFF);
    for (int i = 0; i < layer.height; ++i) {
        // A layer with top 0 has its first row at -1, which is skipped. The 64-bit sum keeps
        // extreme positions from the file from overflowing.
        const int64_t y = static_cast<int64_t>(layer.top) + i - 1;
        if (y < 0 || y >= limitY) {
            continue;
        }
        uint8_t* row = bits + y * pitch;
        for (int j = 0; j < layer.width; ++j) {
            const int64_t x = static_cast<int64_t>(layer.left) + j;
            if (x < 0 || x >= limitX) {
                continue;
            }
            const size_t at =
                static_cast<size_t>(i) * static_cast<size_t>(layer.width) + static_cast<size_t>(j);
            int r, g, b;
            if (wide) {
                const uint32_t w = reinterpret_cast<const uint32_t*>(row)[x];
                r = (w >> 16) & 0xFF;
                g = (w >> 8) & 0xFF;
                b = w & 0xFF;
            } else {
                const uint32_t w = reinterpret_cast<const uint16_t*>(row)[x];
                // Widening 5-6-5 leaves the low bits zero, so full red reads as 248 and full green
                // as 252. Packing drops just those bits, so a pixel under alpha 0 comes back
                // unchanged.
                r = static_cast<int>((w >> 11) * 8);
                g = static_cast<int>(((w >> 5) & 63) * 4);
                b = static_cast<int>((w & 31) * 8);
            }
            int lr = layer.red[at], lg = layer.green[at], lb = layer.blue[at];
            if (layer.tinted) {
                lr = tintChannel(lr, tintR);
                lg = tintChannel(lg, tintG);
                lb = tintChannel(lb, tintB);
            }
            const float f = static_cast<float>(layer.alpha[at]) / 255.0f;
            // The alpha plane weighs the layer against what is already there: 100 under 200 at
            // alpha 128 gives 150.2, cut to 150.
            r = static_cast<int>((1.0f - f) * static_cast<float>(r) + f * static_cast<float>(lr));
            g = static_cast<int>((1.0f - f) * static_cast<float>(g) + f * static_cast<float>(lg));
            b = static_cast<int>((1.0f - f) * static_cast<float>(b) + f * static_cast<float>(lb));
            if (wide) {
                // The top byte is written as 0 for each pixel visited, even where the layer is
                // fully transparent.
                reinterpret_cast<uint32_t*>(row)[x] = static_cast<uint32_t>((r << 16) | (g << 8) | b);
            } else {
                reinterpret_cast<uint16_t*>(row)[x] =
                    static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
            }
        }
    }
}

HRESULT PsdImage::RenderLayers(void*, IDirect3DTexture8* texture) {
    // Nothing to paint gives 0 and success gives 1. Both pass SUCCEEDED, so a caller has to
    // compare with 1 to know that the layers were painted.
    if (!m_bLoaded || !texture) {
        return 0;
    }
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    logDebug("TxrFormat : %s\n", FormatName(desc.Format));
    D3DLOCKED_RECT locked{};
    const HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        return hr;
    }
    // Any format other than these two is handled as 16-bit 5-6-5 pixels.
    const bool wide = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8;
    const int limitX = std::min<int>(m_iWidth, static_cast<int>(desc.Width));
    const int limitY = std::min<int>(m_iHeight, static_cast<int>(desc.Height));
    // Each layer blends over the texture's current contents and the layers before it, so the base
    // picture must be in place first, and rendering twice blends twice.
    for (const auto& layer : m_Layers) {
        if (layer->enabled) {
            paintLayer(*layer, static_cast<uint8_t*>(locked.pBits), locked.Pitch, wide, limitX, limitY);
        }
    }
    return SUCCEEDED(texture->UnlockRect(0)) ? 1 : 0;
}

const char* FormatName(uint32_t format) {
    struct Name {
        uint32_t value;
        const char* name;
    };
    static const Name names[] = {
        {0, "D3DFMT_UNKNOWN"},      {20, "D3DFMT_R8G8B8"},    {21, "D3DFMT_A8R8G8B8"},
        {22, "D3DFMT_X8R8G8B8"},    {23, "D3DFMT_R5G6B5"},    {24, "D3DFMT_X1R5G5B5"},
        {25, "D3DFMT_A1R5G5B5"},    {26, "D3DFMT_A4R4G4B4"},  {27, "D3DFMT_R3G3B2"},
        {28, "D3DFMT_A8"},          {29, "D3DFMT_A8R3G3B2"},  {30, "D3DFMT_X4R4G4B4"},
        {40, "D3DFMT_A8P8"},        {41, "D3DFMT_P8"},        {50, "D3DFMT_L8"},
        {51, "D3DFMT_A8L8"},        {52, "D3DFMT_A4L4"},      {60, "D3DFMT_V8U8"},
        {61, "D3DFMT_L6V5U5"},      {62, "D3DFMT_X8L8V8U8"},  {63, "D3DFMT_Q8W8V8U8"},
        {64, "D3DFMT_V16U16"},      {65, "D3DFMT_W11V11U10"}, {70, "D3DFMT_D16_LOCKABLE"},
        {71, "D3DFMT_D32"},         {73, "D3DFMT_D15S1"},     {75, "D3DFMT_D24S8"},
        {77, "D3DFMT_D24X8"},       {79, "D3DFMT_D24X4S4"},   {80, "D3DFMT_D16"},
        {100, "D3DFMT_VERTEXDATA"}, {101, "D3DFMT_INDEX16"},  {102, "D3DFMT_INDEX32"},
    };
    for (const Name& n : names) {
        if (n.value == format) {
            return n.name;
        }
    }
    // Never null, so the result can go straight into a %s as RenderLayers does.
    return "(not found)";
}

const char* psdColorModeName(int mode) {
    // These are the PSD header's colour mode numbers; the gaps at 5 and 6 fall to the default.
    switch (mode) {
    case 0:
        return "bitmap";
    case 1:
        return "grayscale";
    case 2:
        return "indexed";
    case 3:
        return "RGB";
    case 4:
        return "CMYK";
    case 7:
        return "multi";
    case 8:
        return "doutone";
    case 9:
        return "lab";
    default:
        return "unknown";
    }
}
