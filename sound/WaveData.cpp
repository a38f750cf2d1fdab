/*
 * Parses WAV data in one forward pass: parseWave checks the leading tags, readPcmFormat takes the
 * format, findDataChunk moves on to the samples, and these are copied out. The helpers share the
 * file's cursor, so each must start exactly where the one before stopped. Sizes found in the data
 * are compared with the bytes left before they move the cursor or set an allocation.
 */
#include "sound/WaveData.h"

#include "engine/Log.h"
#include "engine/MemFile.h"

namespace {

// First character in the lowest byte, to match a little-endian read: "RIFF" gives 0x46464952. The
// uint8_t casts keep a negative char from spreading its sign bits.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t kRiff = fourCC('R', 'I', 'F', 'F');
constexpr uint32_t kWave = fourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = fourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = fourCC('d', 'a', 't', 'a');
constexpr uint32_t kPcmFormatBytes = 16;

// Reads a little-endian word at the cursor without moving it.
bool peekWord(CMemFile& file, uint32_t& value) {
    if (!file.ReadUInt32(value)) {
        return false;
    }
    file.Skip(-4);
    return true;
}

bool expectTag(CMemFile& file, uint32_t tag, const char* what) {
    uint32_t value = 0;
    if (!peekWord(file, value) || value != tag) {
        logDebug("parseWave: no \"%s\" at offset %d\n", what, file.GetPosition());
        return false;
    }
    return true;
}

// Moves the cursor n bytes on; false when fewer are left.
bool skipChecked(CMemFile& file, uint32_t n) {
    // Compared unsigned before the cast to int below, so a huge size is refused instead of moving
    // the cursor backwards.
    if (n > static_cast<uint32_t>(file.GetRemaining())) {
        return false;
    }
    file.Skip(static_cast<int>(n));
    return true;
}

bool readPcmFormat(CMemFile& file, WAVEFORMATEX& format) {
    uint32_t formatSize = 0;
    // The minimum of 16 covers the six fields read below (2 + 2 + 4 + 4 + 2 + 2), which is why
    // their results go unchecked.
    if (!file.ReadUInt32(formatSize) || formatSize < kPcmFormatBytes ||
        formatSize > static_cast<uint32_t>(file.GetRemaining())) {
        logDebug("parseWave: format chunk of %u bytes does not fit the data\n", formatSize);
        return false;
    }
    int start = file.GetPosition();
    uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0, bytesPerSecond = 0;
    file.ReadUInt16(tag);
    file.ReadUInt16(channels);
    file.ReadUInt32(rate);
    file.ReadUInt32(bytesPerSecond);
    file.ReadUInt16(blockAlign);
    file.ReadUInt16(bits);
    // Goes on by the declared size, not by the 16 bytes read: an 18-byte format chunk would
    // otherwise leave the cursor 2 bytes short of the next tag.
    file.Seek(start, 0);
    file.Skip(static_cast<int>(formatSize));
    if (tag != WAVE_FORMAT_PCM) {
        logDebug("parseWave: format tag %u is not PCM\n", tag);
        return false;
    }
    if (blockAlign == 0) {
        logDebug("parseWave: block alignment of 0\n");
        return false;
    }
    format = WAVEFORMATEX{tag, channels, rate, bytesPerSecond, blockAlign, bits, 0};
    return true;
}

// Walks the chunks after the format chunk up to the cursor on "data".
bool findDataChunk(CMemFile& file) {
    uint32_t tag = 0;
    // Each round passes at least the 8 bytes of tag and size, so even empty chunks bring the walk
    // to its end.
    while (peekWord(file, tag)) {
        if (tag == kData) {
            return true;
        }
        file.Skip(4);
        uint32_t chunkSize = 0;
        if (!file.ReadUInt32(chunkSize) || !skipChecked(file, chunkSize)) {
            logDebug("parseWave: chunk of %u bytes runs past the data\n", chunkSize);
            return false;
        }
    }
    logDebug("parseWave: no \"data\" chunk\n");
    return false;
}

} // namespace

bool parseWave(CMemFile& file, WAVEFORMATEX& format, uint8_t*& data, DWORD& size) {
    data = nullptr;
    size = 0;
    // The 8 bytes skipped are the "RIFF" tag and its size, which is not checked; the last skip
    // leaves the cursor on the format chunk's size, where readPcmFormat starts.
    if (!expectTag(file, kRiff, "RIFF") || !skipChecked(file, 8) || !expectTag(file, kWave, "WAVE") ||
        !skipChecked(file, 4) || !expectTag(file, kFmt, "fmt ") || !skipChecked(file, 4)) {
        return false;
    }
    if (!readPcmFormat(file, format) || !findDataChunk(file)) {
        return false;
    }
    // findDataChunk stops on the tag itself, so it is passed here.
    file.Skip(4);
    uint32_t dataSize = 0;
    if (!file.ReadUInt32(dataSize) || dataSize > static_cast<uint32_t>(file.GetRemaining())) {
        logDebug("parseWave: data chunk of %u bytes, %d left\n", dataSize, file.GetRemaining());
        return false;
    }
    // A data chunk of 0 bytes is accepted and still gives a non-null array to free.
    uint8_t* samples = new uint8_t[dataSize];
    if (file.Read(samples, static_cast<int>(dataSize)) != static_cast<int>(dataSize)) {
        delete[] samples;
        return false;
    }
    // Set only after a full read, so a failure leaves null and 0, though format may already be
    // filled.
    data = samples;
    size = dataSize;
    return true;
}
