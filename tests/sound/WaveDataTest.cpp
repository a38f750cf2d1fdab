/*
 * Checks parseWave against WAV images built in memory, both well formed and broken in one chosen
 * way. Each image goes through the parse helper, which attaches it to a CMemFile, copies out the
 * samples and frees the parser's buffer. Accepted files are compared with the parameters and
 * samples they were made from; refused ones must also leave the data pointer null.
 */
#include "sound/WaveData.h"
#include "engine/MemFile.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Takes the bytes by value because Attach is given a pointer into them; the copy outlives the file
// object, which is destroyed first.
bool parse(std::vector<uint8_t> bytes, WAVEFORMATEX& format, std::vector<uint8_t>& samples) {
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    uint8_t* data = nullptr;
    DWORD size = 0;
    bool ok = parseWave(file, format, data, size);
    if (ok) {
        samples.assign(data, data + size);
        // On success the sample buffer is a new[] array that belongs to the caller.
        delete[] data;
    } else {
        // After a refusal nothing is freed here, so a buffer left in data would leak; every
        // refused case passes this check.
        EXPECT_EQ(data, nullptr);
    }
    return ok;
}

// The size field matches the payload; tests that need a wrong size change it afterwards.
WaveChunk chunk(const char* tag, size_t n) {
    return WaveChunk{tag, std::vector<uint8_t>(n, 0x5A), static_cast<uint32_t>(n)};
}

} // namespace

TEST(WaveData, ReadsFormatAndSamplesOfEachLayout) {
    struct Case {
        uint16_t channels;
        uint16_t bits;
        uint32_t rate;
    } cases[] = {{1, 8, 11025}, {1, 16, 22050}, {2, 8, 22050}, {2, 16, 44100}};
    for (const Case& c : cases) {
        WaveParams params;
        params.channels = c.channels;
        params.bits = c.bits;
        params.rate = c.rate;
        params.frames = 1000;
        WAVEFORMATEX format{};
        std::vector<uint8_t> samples;
        ASSERT_TRUE(parse(makeWave(params), format, samples)) << c.channels << "x" << c.bits;
        EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(format.nChannels, c.channels);
        EXPECT_EQ(format.wBitsPerSample, c.bits);
        EXPECT_EQ(format.nSamplesPerSec, c.rate);
        EXPECT_EQ(format.nBlockAlign, c.channels * c.bits / 8);
        // For the last case this is 44100 * 2 * 16 / 8 = 176400.
        EXPECT_EQ(format.nAvgBytesPerSec, c.rate * c.channels * c.bits / 8);
        EXPECT_EQ(samples, makeSamples(params));
    }
}

TEST(WaveData, WalksOverChunksBetweenFormatAndData) {
    WaveParams params;
    WaveChunk odd = chunk("note", 7); // odd sizes get no pad byte
    for (const auto& chunks :
         {std::vector<WaveChunk>{formatChunk(params), chunk("LIST", 26), dataChunk(params)},
          std::vector<WaveChunk>{formatChunk(params), odd, chunk("fact", 4), dataChunk(params)}}) {
        WAVEFORMATEX format{};
        std::vector<uint8_t> samples;
        ASSERT_TRUE(parse(makeRiff(chunks), format, samples));
        EXPECT_EQ(samples, makeSamples(params));
    }
    // A longer format chunk (with an extension) is skipped by its size.
    WaveChunk longFormat = formatChunk(params);
    // Four bytes after the usual 16 make the size 20. A reader that stopped after 16 would take 0,
    // 0, 1, 2 for the next chunk's tag.
    longFormat.bytes.insert(longFormat.bytes.end(), {0, 0, 1, 2});
    longFormat.sizeField = 20;
    WAVEFORMATEX format{};
    std::vector<uint8_t> samples;
    EXPECT_TRUE(parse(makeRiff({longFormat, dataChunk(params)}), format, samples));
}

TEST(WaveData, RefusesBrokenFiles) {
    WaveParams params;
    std::vector<uint8_t> good = makeWave(params);

    WaveChunk shortData = dataChunk(params);
    // The chunk claims 4420 bytes while 4410 follow, and it is the last one in the file.
    shortData.sizeField += 10; // lies about its size
    WaveChunk longList = chunk("LIST", 8);
    longList.sizeField = 0x7FFFFFF0;
    WaveParams adpcm = params;
    adpcm.formatTag = 2;
    WaveChunk zeroAlign = formatChunk(params);
    // Bytes 12 and 13 hold the block align, after the tag (2), channels (2), rate (4) and byte
    // rate (4).
    zeroAlign.bytes[12] = 0;
    zeroAlign.bytes[13] = 0;
    WaveChunk shortFormat = formatChunk(params);
    // Cuts off the bits per sample field. The size is lowered to match, so the shortness itself is
    // what gets refused.
    shortFormat.bytes.resize(14);
    shortFormat.sizeField = 14;
    WaveChunk hugeFormat = formatChunk(params);
    // Read as a signed 32-bit number this is -16, so signed arithmetic would step backwards
    // instead of past the end.
    hugeFormat.sizeField = 0xFFFFFFF0;
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    std::vector<uint8_t> notWave = good;
    // The "WAVE" tag starts at byte 8, after "RIFF" and its four-byte size.
    notWave[8] = 'X';

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"LIST before fmt", makeRiff({chunk("LIST", 26), formatChunk(params), dataChunk(params)})},
        {"data shorter than its size", makeRiff({formatChunk(params), shortData})},
        {"chunk past the end", makeRiff({formatChunk(params), longList, dataChunk(params)})},
        {"no data chunk", makeRiff({formatChunk(params), chunk("LIST", 26)})},
        {"not PCM", makeWave(adpcm)},
        {"zero block align", makeRiff({zeroAlign, dataChunk(params)})},
        {"format under 16 bytes", makeRiff({shortFormat, dataChunk(params)})},
        {"format past the end", makeRiff({hugeFormat})},
        {"not RIFF", notRiff},
        {"not WAVE", notWave},
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format{};
        std::vector<uint8_t> samples;
        EXPECT_FALSE(parse(c.bytes, format, samples)) << c.what;
    }
    // Every cut of a good file fails cleanly.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Cuts run from 0 to one byte short of the whole file, so they fall inside the header, the
        // format chunk and the samples. Even the last, with 4409 of 4410 sample bytes present,
        // must be refused rather than shortened.
        WAVEFORMATEX format{};
        std::vector<uint8_t> samples;
        EXPECT_FALSE(parse(std::vector<uint8_t>(good.begin(), good.begin() + cut), format, samples)) << cut;
    }
}
