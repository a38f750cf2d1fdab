#pragma once
// CPlants: the plants of the world, grown from the plants file ("map.xbm"): for each 100 x 100 unit
// sector a Huffman-coded density map of 12 plant kinds per 4 x 4 unit cell. The 3 x 3 sectors around
// the viewer are grown on demand (one missing sector a frame) by a generator seeded from the sector's
// coordinates and dropped onto the ground of the collision grid, so a sector always grows the same
// plants; GetVisible lists those inside the view and within their kind's distance.

#include "platform/d3dx/d3dx8.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CFrustum;
class CMapBoxes;

// One plant: kind (high four bits) and variant (low four bits), its ground point, its world matrix and
// its distance to the viewer when it was last listed.
struct PlantRecord {
    uint8_t kind = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    D3DXMATRIX world;
    float distance = 0.0f;
};

// What a sector's growth depends on besides its place, its data and the ground.
struct PlantGrowthSettings {
    static constexpr int kKinds = 12;
    static constexpr int kVariants = 16;
    float densityFactor = 0.0f;
    float kindDensity[kKinds] = {};
    int variantCount[kKinds] = {};
    uint8_t alignToGround[kKinds][kVariants] = {};
    bool operator==(const PlantGrowthSettings&) const = default;
};

// A sector's plants in the order they grew, cell by cell along the rows of cells. For the listing, each
// cell's first plant and, for each block of 5 x 5 cells, the box around its plants' ground points.
struct PlantSector {
    static constexpr int kMostPlants = 5000;
    static constexpr int kCellsPerSide = 25;
    static constexpr int kBlockCells = 5;
    static constexpr int kBlocksPerSide = kCellsPerSide / kBlockCells;
    int x = 0;
    int z = 0;
    PlantRecord plants[kMostPlants];
    int count = 0;
    PlantGrowthSettings grownUnder;
    // cellStart[row * 25 + column] is the first plant of that cell; the last entry is the count.
    uint16_t cellStart[kCellsPerSide * kCellsPerSide + 1] = {};
    D3DXVECTOR3 blockLow[kBlocksPerSide * kBlocksPerSide];
    D3DXVECTOR3 blockHigh[kBlocksPerSide * kBlocksPerSide];
};

class CPlants {
public:
    static constexpr int kSectorCount = 103;
    static constexpr float kSectorSize = 100.0f;
    static constexpr int kCellsPerSide = PlantSector::kCellsPerSide;
    static constexpr float kCellSize = 4.0f;
    static constexpr int kKinds = PlantGrowthSettings::kKinds;
    static constexpr int kVariants = PlantGrowthSettings::kVariants;
    static constexpr int kDecodedBytes = 3750;
    static constexpr int kMostVisible = 3000;
    static constexpr int kAttemptsPerCell = 8;

    // No file, no sectors, density factor 1. The grid places the plants; without one no sector grows.
    explicit CPlants(CMapBoxes* grid);
    ~CPlants();
    CPlants(const CPlants&) = delete;
    CPlants& operator=(const CPlants&) = delete;

    // Opens the plants file and reads its directory (blocks that run past the file's end read as empty
    // sectors); false, with no file and an empty directory, when a size is missing or 0.
    bool OpenFile(const char* path);
    // The decoded 3750 bytes of the sector; false without data or when it does not decode.
    bool LoadSectorData(uint8_t* out, int x, int z);
    // A new sector grown from its data (empty when there is none); null without a grid or outside the
    // sectors.
    PlantSector* NewSector(int x, int z);
    // The ring around the viewer's sector (Move), then the plants in the view: the list and its count.
    PlantRecord* const* GetVisible(const D3DXVECTOR3& eye, int* count);
    // Centres the ring on the sector: keeps what stays in it and grows one missing sector, or after a
    // jump grows all nine; false when the centre cannot grow.
    bool Move(int x, int z);
    // Deletes the ring's sectors and those kept for a return (the directory and the file stay).
    void FreeSectors();
    // At most this many sectors that shifts of the ring let go of are kept: a camera turning near a
    // sector's edge or corner moves the ring back and forth over the 4 x 4 sectors there, and each
    // return would grow them again (the ring and the kept ones hold a square of 5 x 5).
    static constexpr int kKeptSectors = 16;
    int GetKeptSectors() const { return static_cast<int>(m_Kept.size()); }

    // The frustum the visibility tests use (g_Frustum unless a test sets another).
    void SetFrustum(const CFrustum* frustum) { m_pFrustum = frustum; }
    PlantSector* GetSector(int row, int column) const { return m_Sectors[row][column].get(); }
    // The sectors the last GetVisible examined (its first trace line), and the plants it tested one by
    // one in them (the blocks of cells that cannot show are passed over).
    int GetExaminedSectors() const { return m_iExaminedSectors; }
    int GetTestedPlants() const { return m_iTestedPlants; }
    uint32_t GetDirectoryOffset(int x, int z) const { return m_Directory[x + kSectorCount * z].offset; }
    uint16_t GetDirectorySize(int x, int z) const { return m_Directory[x + kSectorCount * z].size; }
    bool HasFile() const { return m_pFile != nullptr; }

    // The next state of the plants' number generator.
    static uint32_t NextRandom(uint32_t state) { return state * 58233u + 98263u; }

    uint32_t randomState = 0;
    float densityFactor = 1.0f;
    float kindDensity[kKinds] = {};
    int variantCount[kKinds] = {};
    float viewDistance[kKinds][kVariants] = {};
    uint8_t alignToGround[kKinds][kVariants] = {};

private:
    struct DirectoryEntry {
        uint32_t offset = 0;
        uint16_t size = 0;
    };

    void GrowCell(PlantSector& sector, const uint8_t (&densities)[kKinds], float xx, float zz,
                  uint32_t& dropState);
    void FillOneMissing();
    PlantGrowthSettings CurrentSettings() const;
    // Keeps the sectors left in the ring after a shift took out those that stay (the oldest go first).
    void KeepLeftSectors();
    // The kept sector at (x, z) taken back if it grew under the present settings, else a new one.
    PlantSector* TakeKeptOrGrow(int x, int z);
    void ClearDirectory();
    bool ExaminesSector(int row, int column, const D3DXVECTOR3& eye) const;
    // Notes the cells' first plants and the blocks' boxes of a grown sector.
    static void IndexSector(PlantSector& sector);
    // False when no plant of the block can be listed: its box lies outside a side of the view, or
    // farther than any kind's distance.
    bool BlockMayShow(const PlantSector& sector, int block, const D3DXVECTOR3& eye, float farthest) const;
    void ListPlants(PlantSector& sector, const D3DXVECTOR3& eye, int& total);
    void ListRange(PlantSector& sector, int first, int end, const D3DXVECTOR3& eye);

    CMapBoxes* m_pGrid;
    const CFrustum* m_pFrustum;
    FILE* m_pFile = nullptr;
    std::unique_ptr<DirectoryEntry[]> m_Directory;
    std::unique_ptr<PlantSector> m_Sectors[3][3];
    std::vector<std::unique_ptr<PlantSector>> m_Kept; // oldest first
    int m_iLastFilledColumn = 0;
    int m_iLastFilledRow = 0;
    PlantRecord* m_Visible[kMostVisible] = {};
    int m_iVisible = 0;
    int m_iExaminedSectors = 0;
    int m_iTestedPlants = 0;
};

extern CPlants* g_pPlants;
