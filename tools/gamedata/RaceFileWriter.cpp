/*
 * Fills a zeroed head by offset and then appends the skill lists and the text, each behind its
 * length. The head blocks adjoin one another from the part meshes to the end, so changing the size
 * of one moves all that follow.
 */
#include "tools/gamedata/RaceFileWriter.h"

#include "tools/gamedata/RecordBytes.h"

#include <algorithm>

namespace {

constexpr size_t kHeadSize = 1957;
constexpr size_t kCurvesAt = 20;
constexpr size_t kCurveSize = 68;
constexpr size_t kPartMeshesAt = 617;
// Follows the 32 mesh ids: 617 + 32 * 4 = 745. In the same way 745 + 928 = 1673, 1673 + 26 * 8 =
// 1881, and the 76-byte start block ends at 1957.
constexpr size_t kKeptAt = 745;
constexpr size_t kKeptSize = 928;
constexpr size_t kCoefficientsAt = 1673;
constexpr size_t kStartAt = 1881;

// The two rows start 32 bytes apart but hold 20 bytes each, so the 12 bytes after either row stay
// zero.
void putCurve(uint8_t* p, const RaceFile::Curve& curve) {
    for (int i = 0; i < 5; ++i) {
        writeLeF32(p + 4 * i, curve.a[i]);
        writeLeF32(p + 32 + 4 * i, curve.b[i]);
    }
    writeLeI32(p + 64, curve.type);
}

void putStartBlock(uint8_t* p, const RaceFile& race) {
    writeLeI32(p, race.unused);
    for (int i = 0; i < 7; ++i) {
        writeLeF32(p + 4 + 4 * i, race.bases[i]);
        writeLeF32(p + 36 + 4 * i, race.weights[i]);
    }
    writeLeF32(p + 32, race.attributePoints);
    writeLeF32(p + 64, race.weightPoints);
    // Both list lengths appear here and again before the lists themselves, taken from the same
    // vectors so that they agree.
    writeLeI32(p + 68, static_cast<int32_t>(race.firstSkills.size()));
    writeLeI32(p + 72, static_cast<int32_t>(race.secondSkills.size()));
}

void appendSkillIds(std::vector<uint8_t>& bytes, const std::vector<int32_t>& list) {
    appendInt32(bytes, static_cast<int32_t>(list.size()));
    for (int32_t value : list) {
        appendInt32(bytes, value);
    }
}

} // namespace

std::vector<uint8_t> raceFileBytes(const RaceFile& race) {
    std::vector<uint8_t> bytes(kHeadSize);
    uint8_t* head = bytes.data();
    putText(head, race.name, 16);
    writeLeU32(head + 16, race.pronounWord);
    for (size_t c = 0; c < 8; ++c) {
        putCurve(head + kCurvesAt + kCurveSize * c, race.curves[c]);
    }
    for (size_t i = 0; i < 32; ++i) {
        writeLeI32(head + kPartMeshesAt + 4 * i, race.partMeshIds[i]);
    }
    if (!race.kept.empty()) {
        // Input beyond 928 bytes is cut, as it would otherwise run over the coefficients.
        std::memcpy(head + kKeptAt, race.kept.data(), std::min(race.kept.size(), kKeptSize));
    }
    for (size_t k = 0; k < 26; ++k) {
        writeLeF32(head + kCoefficientsAt + 8 * k, race.coefficients[k][0]);
        writeLeF32(head + kCoefficientsAt + 8 * k + 4, race.coefficients[k][1]);
    }
    putStartBlock(head + kStartAt, race);
    appendSkillIds(bytes, race.firstSkills);
    appendSkillIds(bytes, race.secondSkills);
    appendInt32(bytes, static_cast<int32_t>(race.text.size()));
    bytes.insert(bytes.end(), race.text.begin(), race.text.end());
    return bytes;
}

std::string raceFilePath(const std::string& raceDirectory, int32_t index) {
    std::string path = raceDirectory;
    // A shorter path is returned unchanged, since the subtraction below would wrap around.
    if (path.size() < 8) {
        return path;
    }
    for (int digit = 0; digit < 4; ++digit) {
        // Takes the highest digit first: 0x12AF gives 1, 2, 10, 15 and so the letters "bckp". Bits
        // above the low 16 are ignored.
        const int value = (index >> (12 - 4 * digit)) & 0xF;
        path[path.size() - 8 + static_cast<size_t>(digit)] = static_cast<char>('a' + value);
    }
    return path;
}
