/*
 * Grows the plants of the 3 x 3 sectors around the viewer and lists those in view. GetVisible
 * drives it: the eye gives a sector, Move recentres the ring on it, and the plants that pass the
 * tests go into one shared array. A sector grows from its density block through GrowCell to
 * IndexSector, whose cell starts and block boxes the listing relies on. The tuning arrays are read
 * while growing, so they must be filled before the first sector grows. The list points into the
 * sectors and lasts only as long as they do.
 */
#include "world/Plants.h"

#include "engine/Frustum.h"
#include "engine/Log.h"
#include "platform/sys/SysPath.h"
#include "world/Huffman.h"
#include "world/MapBoxes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

CPlants* g_pPlants = nullptr;

namespace {

constexpr uint32_t kRowSeed = 34939;
// The drops of a sector take their numbers from a generator of their own, seeded apart from the
// placement's.
constexpr uint32_t kDropSeed = 0x2545F491;
constexpr float kSectorSideSlack = -20.0f;
constexpr float kPlantSideSlack = -0.8f;
constexpr float kCornerDrop = 100.0f;
constexpr int kNearPlane = 5;
constexpr int kRightPlane = 0;
constexpr int kLeftPlane = 1;
// A block is passed over only when its box misses a side by more than this (world units): the box's
// corner and the plants inside it are rounded apart by far less.
constexpr float kBlockMargin = 0.05f;

// The index of the sector that holds a coordinate, worked out in floating point and kept to -1 ..
// kSectorCount (both outside the map, where no sector grows): a viewer far off the map, or at a place
// that is not a number, stands in no sector instead of overflowing the int.
int sectorIndex(float coordinate) {
    const float sector = std::floor(coordinate / CPlants::kSectorSize);
    // Written as a negation so that NaN, which fails every such comparison, also lands here.
    if (!(sector >= -1.0f)) {
        return -1;
    }
    return sector < static_cast<float>(CPlants::kSectorCount) ? static_cast<int>(sector)
                                                              : CPlants::kSectorCount;
}

// Reads past count bytes; false when the file ends first.
bool skipBytes(FILE* file, size_t count) {
    uint8_t scratch[4096];
    while (count > 0) {
        const size_t step = std::min(count, sizeof(scratch));
        if (std::fread(scratch, 1, step, file) != step) {
            return false;
        }
        count -= step;
    }
    return true;
}

float side(const CFrustum& frustum, int plane, const D3DXVECTOR3& point) {
    return D3DXPlaneDotCoord(&frustum.GetPlane(plane), &point);
}

// Inside the near side, and within the slack of the two sides.
bool inView(const CFrustum& frustum, const D3DXVECTOR3& point, float slack) {
    return side(frustum, kNearPlane, point) >= 0.0f && side(frustum, kRightPlane, point) >= slack &&
           side(frustum, kLeftPlane, point) >= slack;
}

// Whether some point of the box may lie on the inner side of the plane within the slack: its corner
// farthest on the inner side is tested.
bool boxReaches(const CFrustum& frustum, int plane, const D3DXVECTOR3& low, const D3DXVECTOR3& high,
                float slack) {
    const D3DXPLANE& p = frustum.GetPlane(plane);
    // Per axis the sign of the normal picks the end with the larger dot product, so when this
    // corner fails, every other point of the box fails too.
    const D3DXVECTOR3 corner(p.a >= 0.0f ? high.x : low.x, p.b >= 0.0f ? high.y : low.y,
                             p.c >= 0.0f ? high.z : low.z);
    return D3DXPlaneDotCoord(&p, &corner) >= slack - kBlockMargin;
}

// The plant's up axis turned onto the ground normal (identity on level ground: the axis is zero there).
D3DXMATRIX groundTilt(const EMFVec3& n) {
    // The cross product of up (0, 1, 0) and the normal: a turn about it by acos(n.y) carries up
    // onto the normal. The clamp keeps a normal rounded to just over 1 from giving NaN.
    const D3DXVECTOR3 axis(n.z, 0.0f, -n.x);
    D3DXMATRIX tilt;
    D3DXMatrixRotationAxis(&tilt, &axis, std::acos(std::clamp(n.y, -1.0f, 1.0f)));
    return tilt;
}

} // namespace

CPlants::CPlants(CMapBoxes* grid)
    : m_pGrid(grid), m_pFrustum(&g_Frustum), m_Directory(new DirectoryEntry[kSectorCount * kSectorCount]) {}

CPlants::~CPlants() {
    ClearDirectory();
    FreeSectors();
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
    }
}

void CPlants::ClearDirectory() {
    std::fill(m_Directory.get(), m_Directory.get() + kSectorCount * kSectorCount, DirectoryEntry{});
}

bool CPlants::OpenFile(const char* path) {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
    }
    m_pFile = sysFopen(path, "rb");
    if (m_pFile == nullptr) {
        return false;
    }
    // One forward pass: the blocks are skipped by reading, so that no sector costs a seek.
    uint32_t at = 0;
    // Each sector is a two-byte little-endian size followed by that many bytes, x running fastest.
    // With a first size of 300, entry 0 becomes {2, 300} and the next size is read at 302, so
    // entry 1 starts at 304.
    for (int i = 0; i < kSectorCount * kSectorCount; ++i) {
        uint8_t word[2];
        if (std::fread(word, 1, 2, m_pFile) != 2 || (word[0] | word[1]) == 0) {
            logDebug("Plants: the directory of %s ends at sector %d\n", path, i);
            std::fclose(m_pFile);
            m_pFile = nullptr;
            ClearDirectory();
            return false;
        }
        const uint16_t size = static_cast<uint16_t>(word[0] | word[1] << 8);
        at += 2;
        // A block that runs past the end of the file leaves its sector empty.
        if (skipBytes(m_pFile, size)) {
            m_Directory[i] = {at, size};
        }
        at += size;
    }
    return true;
}

bool CPlants::LoadSectorData(uint8_t* out, int x, int z) {
    if (m_pFile == nullptr || x < 0 || z < 0 || x >= kSectorCount || z >= kSectorCount) {
        return false;
    }
    const DirectoryEntry& entry = m_Directory[x + kSectorCount * z];
    // Offset 0 marks an empty entry, since a real block starts at 2 or later.
    if (entry.offset == 0 || entry.size == 0 || std::fseek(m_pFile, entry.offset, SEEK_SET) != 0) {
        return false;
    }
    std::unique_ptr<uint8_t[]> block(new uint8_t[entry.size]);
    if (std::fread(block.get(), 1, entry.size, m_pFile) != entry.size) {
        return false;
    }
    return CHuffman::DecompressBlock(block.get(), entry.size, out, kDecodedBytes) != 0;
}

PlantSector* CPlants::NewSector(int x, int z) {
    if (m_pGrid == nullptr || x < 0 || z < 0 || x >= kSectorCount || z >= kSectorCount) {
        return nullptr;
    }
    auto sector = std::make_unique<PlantSector>();
    sector->x = x;
    sector->z = z;
    sector->grownUnder = CurrentSettings();
    randomState = static_cast<uint32_t>(x) + kRowSeed * static_cast<uint32_t>(z);
    uint32_t dropState = randomState ^ kDropSeed;
    logDebug("NewSect(%d,%d)\n", x, z);
    uint8_t data[kDecodedBytes];
    if (!LoadSectorData(data, x, z)) {
        // Without data the sector is still indexed: count 0 and inverted boxes make the listing
        // pass over it, and a non-null sector keeps FillOneMissing from trying this place again.
        IndexSector(*sector);
        return sector.release();
    }
    // The block is read strictly in sequence, twelve densities per cell, so every cell must take
    // all twelve even when nothing can grow there.
    NibbleCursor cells(data, kDecodedBytes);
    for (int zz = 0; zz < kCellsPerSide; ++zz) {
        for (int xx = 0; xx < kCellsPerSide; ++xx) {
            uint8_t densities[kKinds];
            for (uint8_t& d : densities) {
                d = static_cast<uint8_t>(cells.Read());
            }
            sector->cellStart[zz * kCellsPerSide + xx] = static_cast<uint16_t>(sector->count);
            GrowCell(*sector, densities, static_cast<float>(xx) * kCellSize,
                     static_cast<float>(zz) * kCellSize, dropState);
        }
    }
    IndexSector(*sector);
    return sector.release();
}

void CPlants::IndexSector(PlantSector& sector) {
    constexpr int kCells = kCellsPerSide * kCellsPerSide;
    sector.cellStart[kCells] = static_cast<uint16_t>(sector.count);
    // Boxes start inverted: the first plant sets both corners, and a block without plants keeps
    // low above high, which BlockMayShow takes as empty.
    constexpr float kEmpty = 1e30f;
    std::fill(std::begin(sector.blockLow), std::end(sector.blockLow), D3DXVECTOR3(kEmpty, kEmpty, kEmpty));
    std::fill(std::begin(sector.blockHigh), std::end(sector.blockHigh),
              D3DXVECTOR3(-kEmpty, -kEmpty, -kEmpty));
    for (int cell = 0; cell < kCells; ++cell) {
        // Rows of blocks first: cell 187 is row 7, column 12, so 7 / 5 * 5 + 12 / 5 = 5 + 2 gives
        // block 7.
        const int block = cell / kCellsPerSide / PlantSector::kBlockCells * PlantSector::kBlocksPerSide +
                          cell % kCellsPerSide / PlantSector::kBlockCells;
        D3DXVECTOR3& low = sector.blockLow[block];
        D3DXVECTOR3& high = sector.blockHigh[block];
        for (int i = sector.cellStart[cell]; i < sector.cellStart[cell + 1]; ++i) {
            const PlantRecord& plant = sector.plants[i];
            low = D3DXVECTOR3(std::min(low.x, plant.x), std::min(low.y, plant.y), std::min(low.z, plant.z));
            high =
                D3DXVECTOR3(std::max(high.x, plant.x), std::max(high.y, plant.y), std::max(high.z, plant.z));
        }
    }
}

void CPlants::GrowCell(PlantSector& sector, const uint8_t (&densities)[kKinds], float xx, float zz,
                       uint32_t& dropState) {
    float sums[kKinds];
    float running = 0.0f;
    for (int k = 0; k < kKinds; ++k) {
        // Running sums turn the densities into adjoining intervals: a density of 15 adds the whole
        // kindDensity, and a density of 0 leaves an empty interval.
        running += static_cast<float>(densities[k]) * kindDensity[k] * (1.0f / 15.0f);
        sums[k] = running;
    }
    float total = running;
    // Only the sums are scaled, not the total that the draw ranges over. With sums ending at 2 and
    // a factor of 0.5 they end at 1 while u still runs to 2, so about half of the attempts find no
    // kind.
    for (float& sum : sums) {
        sum *= densityFactor;
    }
    // The floor of 1 keeps sparse cells sparse: at factor 1, sums ending at 0.25 leave about three
    // quarters of the attempts without a plant.
    total = std::max(total, 1.0f);
    const RandomSource drops = [&dropState] {
        dropState = NextRandom(dropState);
        return static_cast<int>(dropState >> 16 & 0x7FFF);
    };
    for (int attempt = 0; attempt < kAttemptsPerCell; ++attempt) {
        // All three numbers are drawn and the state stored before the first continue, so a failed
        // attempt uses as many as a successful one and does not shift the later ones.
        const uint32_t r1 = NextRandom(randomState);
        const uint32_t r2 = NextRandom(r1);
        const uint32_t r3 = NextRandom(r2);
        randomState = r3;
        const float u = static_cast<float>(r1 >> 16) * total / 65535.0f;
        // The first sum above u wins: with sums 0.2, 0.5, 0.5 and so on, a u of 0.3 gives kind 1,
        // and kind 2 is never hit. When no sum exceeds u the result is kKinds.
        const int kind =
            static_cast<int>(std::find_if(sums, sums + kKinds, [u](float c) { return u < c; }) - sums);
        // The kind is checked first because it may be kKinds, one past the end of variantCount.
        if (kind >= kKinds || variantCount[kind] == 0 || sector.count >= PlantSector::kMostPlants) {
            continue;
        }
        // The cube favours low variants. With 4 variants, b up to 176 gives 0, 177 to 222 gives 1,
        // 223 to 254 gives 2, and only 255 gives 3. The mask keeps the result within the low half
        // of the packed kind byte.
        const int64_t b = r1 & 255;
        const int variant = static_cast<int>((variantCount[kind] - 1) * b * b * b / (255 * 255 * 255)) & 0x0F;
        EMFVec3 point{static_cast<float>(sector.x) * kSectorSize + xx +
                          static_cast<float>(r2 >> 16) * 4.0f / 65535.0f,
                      0.0f,
                      static_cast<float>(sector.z) * kSectorSize + zz +
                          static_cast<float>(r2 & 65535) * 4.0f / 65535.0f};
        EMFVec3 normal{0.0f, 1.0f, 0.0f};
        if (m_pGrid->DropToGround(point, normal, drops) != 0) {
            continue;
        }
        D3DXMATRIX turn, move;
        D3DXMatrixRotationY(&turn, static_cast<float>(r3) * 2.0f * std::numbers::pi_v<float> / 4294967296.0f);
        if (alignToGround[kind][variant] != 0) {
            const D3DXMATRIX tilt = groundTilt(normal);
            // D3DX matrices multiply row vectors, so the left factor acts first: the plant turns
            // about its own axis, then tilts, then moves to its place.
            D3DXMatrixMultiply(&turn, &turn, &tilt);
        }
        D3DXMatrixTranslation(&move, point.x, point.y, point.z);
        PlantRecord& plant = sector.plants[sector.count++];
        plant.kind = static_cast<uint8_t>(kind * 16 + variant);
        plant.x = point.x;
        plant.y = point.y;
        plant.z = point.z;
        D3DXMatrixMultiply(&plant.world, &turn, &move);
        plant.distance = 0.0f;
    }
}

// The array from the last GetVisible points into these sectors, so its entries must not be read
// afterwards.
void CPlants::FreeSectors() {
    for (auto& row : m_Sectors) {
        for (auto& sector : row) {
            sector.reset();
        }
    }
    m_Kept.clear();
}

// viewDistance is left out because growing does not read it. Any further setting that GrowCell
// comes to read must be copied here, or kept sectors would come back with outdated plants.
PlantGrowthSettings CPlants::CurrentSettings() const {
    PlantGrowthSettings settings;
    settings.densityFactor = densityFactor;
    std::copy(std::begin(kindDensity), std::end(kindDensity), settings.kindDensity);
    std::copy(std::begin(variantCount), std::end(variantCount), settings.variantCount);
    std::memcpy(settings.alignToGround, alignToGround, sizeof alignToGround);
    return settings;
}

void CPlants::KeepLeftSectors() {
    for (auto& row : m_Sectors) {
        for (auto& sector : row) {
            if (sector != nullptr) {
                m_Kept.push_back(std::move(sector));
            }
        }
    }
    if (m_Kept.size() > kKeptSectors) {
        m_Kept.erase(m_Kept.begin(), m_Kept.end() - kKeptSectors);
    }
}

PlantSector* CPlants::TakeKeptOrGrow(int x, int z) {
    const auto kept =
        std::find_if(m_Kept.begin(), m_Kept.end(),
                     [x, z](const std::unique_ptr<PlantSector>& k) { return k->x == x && k->z == z; });
    if (kept == m_Kept.end()) {
        return NewSector(x, z);
    }
    std::unique_ptr<PlantSector> sector = std::move(*kept);
    // Taken out of the list before use, so that a sector is never both in the ring and kept. One
    // grown under other settings is deleted on return.
    m_Kept.erase(kept);
    // The generator's state is not restored: NewSector seeds it afresh before every use.
    return sector->grownUnder == CurrentSettings() ? sector.release() : NewSector(x, z);
}

void CPlants::FillOneMissing() {
    const PlantSector* centre = m_Sectors[1][1].get();
    if (centre == nullptr) {
        return;
    }
    // The search goes round the ring from the place filled last: from row 1, column 2 it tries
    // cells 5, 6, 7, 8, then 0 to 4.
    const int start = m_iLastFilledRow * 3 + m_iLastFilledColumn;
    for (int step = 0; step < 9; ++step) {
        const int cell = (start + step) % 9;
        const int row = cell / 3;
        const int column = cell % 3;
        if (m_Sectors[row][column] != nullptr) {
            continue;
        }
        // A place off the map gives null; the search then goes on, so that such places do not hold
        // up the others.
        if (PlantSector* grown = TakeKeptOrGrow(centre->x + column - 1, centre->z + row - 1)) {
            m_Sectors[row][column].reset(grown);
            m_iLastFilledRow = row;
            m_iLastFilledColumn = column;
            return;
        }
    }
}

bool CPlants::Move(int x, int z) {
    const PlantSector* centre = m_Sectors[1][1].get();
    if (centre != nullptr && centre->x == x && centre->z == z) {
        FillOneMissing();
        return true;
    }
    // Without a centre, 99 stands for a distance too great to shift, which leads to the full
    // regrowth below.
    const int dx = centre != nullptr ? x - centre->x : 99;
    const int dz = centre != nullptr ? z - centre->z : 99;
    if (std::abs(dx) <= 1 && std::abs(dz) <= 1) {
        std::unique_ptr<PlantSector> shifted[3][3];
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Each place takes the sector that lies there as seen from the new centre. For dx
                // = 1 column 0 takes the old column 1, column 1 the old column 2, and column 2
                // stays empty because fromColumn is 3.
                const int fromRow = row + dz;
                const int fromColumn = column + dx;
                if (fromRow >= 0 && fromRow < 3 && fromColumn >= 0 && fromColumn < 3) {
                    shifted[row][column] = std::move(m_Sectors[fromRow][fromColumn]);
                }
            }
        }
        // Must run between the two loops: the staying sectors are already out of m_Sectors, and
        // writing them back first would delete those that leave.
        KeepLeftSectors();
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                m_Sectors[row][column] = std::move(shifted[row][column]);
            }
        }
        FillOneMissing();
        return true;
    }
    // A jump also empties the kept list, then grows up to nine sectors in this one call, where a
    // shift adds at most one.
    FreeSectors();
    m_Sectors[1][1].reset(NewSector(x, z));
    if (m_Sectors[1][1] == nullptr) {
        return false;
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row != 1 || column != 1) {
                m_Sectors[row][column].reset(NewSector(x + column - 1, z + row - 1));
            }
        }
    }
    return true;
}

bool CPlants::ExaminesSector(int row, int column, const D3DXVECTOR3& eye) const {
    if (row == 1 && column == 1) {
        return true;
    }
    const PlantSector* centre = m_Sectors[1][1].get();
    // The four corners of the sector in world units, taken 100 below the eye; one in view is
    // enough. With the centre at x 10, column 2 has its corners at 1100 and 1200.
    for (int r = row; r <= row + 1; ++r) {
        for (int c = column; c <= column + 1; ++c) {
            const D3DXVECTOR3 corner(kSectorSize * static_cast<float>(centre->x + c - 1), eye.y - kCornerDrop,
                                     kSectorSize * static_cast<float>(centre->z + r - 1));
            if (inView(*m_pFrustum, corner, kSectorSideSlack)) {
                return true;
            }
        }
    }
    return false;
}

bool CPlants::BlockMayShow(const PlantSector& sector, int block, const D3DXVECTOR3& eye,
                           float farthest) const {
    const D3DXVECTOR3& low = sector.blockLow[block];
    const D3DXVECTOR3& high = sector.blockHigh[block];
    if (low.x > high.x) {
        return false; // no plant
    }
    // The same planes and slacks as the plant test in ListRange, so that a block refused here
    // holds no plant that would be listed.
    if (!boxReaches(*m_pFrustum, kNearPlane, low, high, 0.0f) ||
        !boxReaches(*m_pFrustum, kRightPlane, low, high, kPlantSideSlack) ||
        !boxReaches(*m_pFrustum, kLeftPlane, low, high, kPlantSideSlack)) {
        return false;
    }
    // Clamping the eye to the box gives the box's nearest point, or the eye itself when it is
    // inside, where the distance is 0.
    const D3DXVECTOR3 nearest(std::clamp(eye.x, low.x, high.x), std::clamp(eye.y, low.y, high.y),
                              std::clamp(eye.z, low.z, high.z));
    const D3DXVECTOR3 away = nearest - eye;
    return D3DXVec3Length(&away) < farthest + kBlockMargin;
}

// The plants in the order they grew: the rows of cells in turn, each row in runs of a block's cells,
// a run passed over when its block cannot show.
void CPlants::ListPlants(PlantSector& sector, const D3DXVECTOR3& eye, int& total) {
    total += sector.count;
    const float farthest = *std::max_element(&viewDistance[0][0], &viewDistance[0][0] + kKinds * kVariants);
    bool mayShow[PlantSector::kBlocksPerSide * PlantSector::kBlocksPerSide];
    for (int block = 0; block < PlantSector::kBlocksPerSide * PlantSector::kBlocksPerSide; ++block) {
        mayShow[block] = BlockMayShow(sector, block, eye, farthest);
    }
    for (int row = 0; row < kCellsPerSide; ++row) {
        for (int run = 0; run < PlantSector::kBlocksPerSide; ++run) {
            if (!mayShow[row / PlantSector::kBlockCells * PlantSector::kBlocksPerSide + run]) {
                continue;
            }
            const int cell = row * kCellsPerSide + run * PlantSector::kBlockCells;
            // The start of the cell after the run ends the range; for the last run of the sector,
            // 620 + 5 = 625 is the closing entry.
            ListRange(sector, sector.cellStart[cell], sector.cellStart[cell + PlantSector::kBlockCells], eye);
        }
    }
}

void CPlants::ListRange(PlantSector& sector, int first, int end, const D3DXVECTOR3& eye) {
    // Once the array is full, the remaining plants of this sector and of the sectors after it are
    // left out.
    for (int i = first; i < end && m_iVisible < kMostVisible; ++i) {
        ++m_iTestedPlants;
        PlantRecord& plant = sector.plants[i];
        const D3DXVECTOR3 at(plant.x, plant.y, plant.z);
        if (!inView(*m_pFrustum, at, kPlantSideSlack)) {
            continue;
        }
        const D3DXVECTOR3 away = at - eye;
        const float distance = D3DXVec3Length(&away);
        // Strictly below, so a distance of 0 hides a variant altogether. The stored distance feeds
        // the fade in DrawMesh.
        if (distance < viewDistance[plant.kind >> 4][plant.kind & 0x0F]) {
            plant.distance = distance;
            m_Visible[m_iVisible++] = &plant;
        }
    }
}

PlantRecord* const* CPlants::GetVisible(const D3DXVECTOR3& eye, int* count) {
    m_iVisible = 0;
    m_iExaminedSectors = 0;
    m_iTestedPlants = 0;
    *count = 0;
    if (!Move(sectorIndex(eye.x), sectorIndex(eye.z))) {
        return m_Visible;
    }
    int total = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            PlantSector* sector = m_Sectors[row][column].get();
            if (sector != nullptr && ExaminesSector(row, column, eye)) {
                ++m_iExaminedSectors;
                ListPlants(*sector, eye, total);
            }
        }
    }
    traceMessage(4, "Plants: Visible sectors %d/9", m_iExaminedSectors);
    traceMessage(4, "Plants: Visible plants  %d/%d", m_iVisible, total);
    *count = m_iVisible;
    return m_Visible;
}
