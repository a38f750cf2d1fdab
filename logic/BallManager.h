#pragma once
// The sector grid: the world's ground, x and z from 0 to 10400, in 52 x 52 sectors of 200 units. The
// balls of the balls file mark where structures stand and the zones of the Zezereza'v Iredu Deru
// influence; the server tells, sector by sector on request, which structure stands at which ball. The
// BallManager keeps the balls, a 3 x 3 window of loaded sectors around the local player with their
// structures, the request state, and decides a creature's influence flag.

#include "engine/SortedMap.h"
#include "logic/Structure.h"
#include "platform/d3dx/d3dx8.h"
#include "world/HologramLookup.h"

#include <cstdint>
#include <memory>

class ActionStep;
class CMemFile;
class ActionSubject;
class Model;
class RecordReader;
class WorldLogic;

struct Ball {
    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f}; // centre
    float m_fRadius = 0.0f;
    int32_t m_iId = 0;                 // 1 or more
    int32_t m_iType = 0;               // 1 or more
    Structure* m_pStructure = nullptr; // assigned by the server; none while not loaded
};

using BallMap = SortedMap<Ball, IntKey<Ball, &Ball::m_iId>>;

class BallManager {
public:
    static constexpr int kGridSize = 52;
    static constexpr int kSectors = kGridSize * kGridSize;
    static constexpr int kWindow = 3;
    static constexpr int kCells = kWindow * kWindow;
    // Ball types with a meaning: inside 16 the influence lasts, 17 starts it, 18 ends it.
    static constexpr int32_t kCoreZone = 16;
    static constexpr int32_t kInfluenceStart = 17;
    static constexpr int32_t kInfluenceEnd = 18;
    // Cell states.
    static constexpr uint8_t kNotLoaded = 0;
    static constexpr uint8_t kLoaded = 1;
    static constexpr uint8_t kUnset = 255;

    // Builds the empty grid and reads the balls file (an entry of the game-logic archive).
    BallManager(WorldLogic* owner, const char* path);
    ~BallManager();
    BallManager(const BallManager&) = delete;
    BallManager& operator=(const BallManager&) = delete;

    // The sector column or row of a coordinate: floor(x / 200); false outside 0 to 51 (or not finite).
    static bool SectorOf(float coordinate, int& sector);

    // Reads balls from a balls file's bytes (six words each, until the bytes end) into the grid; the
    // constructor reads its file with it.
    void LoadBalls(CMemFile& file);

    // The length of the sector contents packet at the reader (after its type byte); false when the
    // message ends before the packet does.
    static bool PacketLength(const RecordReader& reader, size_t& length);

    // Moves the window to centre (column, row) (ignored outside the grid) and then runs QuerySector.
    void SetCenterSector(int column, int row);
    // Picks the next window sector to ask the server for, at most once a second.
    void QuerySector();
    // Applies a sector contents packet, the reader after its type byte. 1 applied, 0 passed over
    // whole (a sector outside the grid or the window, or already loaded), -1 cut short (the reader
    // failed, nothing changed).
    int UpdateSector(RecordReader& reader);
    // The nearest ball of the loaded cells to the position, after recentring the window on the
    // position's sector (FindNearestBallAt) or without (FindNearestBall); distance the square root of
    // the smallest squared distance, or of the largest float when there is none.
    Ball* FindNearestBallAt(const D3DXVECTOR3& position, float& distance);
    Ball* FindNearestBall(const D3DXVECTOR3& position, float& distance);
    // The structure of the nearest ball when the position lies within its radius, else null.
    Structure* FindStructureAt(const D3DXVECTOR3& position, float& distance);
    // Sets or clears the creature's influence flag by the zones it stands in; the local player reads
    // the texts of entering and leaving.
    void CheckSentinelInfluence(Model& model);
    // Empties one window cell (column and row 0 to 2), or all nine.
    void ClearCell(int column, int row);
    void ClearWindow();
    // The structure assigned to that ball in a loaded cell's sector, or null.
    Structure* StructureOfBall(int32_t ballId);
    // A model that goes stops being the visitor of any loaded structure.
    void ForgetVisitor(const Model* model);

    // The sector's ball map (column and row inside the grid).
    BallMap& Balls(int column, int row) { return *m_apBallMaps[column + kGridSize * row]; }
    BallMap& Influence(int column, int row) { return *m_apInfluenceMaps[column + kGridSize * row]; }
    BallMap& CoreZones() { return m_CoreZones; }
    StructureMap* Cell(int column, int row) const { return m_apCells[column + kWindow * row]; }
    uint8_t CellState(int column, int row) const { return m_auCellStates[column + kWindow * row]; }

    WorldLogic* m_pOwner;
    int32_t m_iCenterColumn = -5;
    int32_t m_iCenterRow = -5;
    int32_t m_iScanColumn = 1;
    int32_t m_iScanRow = 1;
    double m_dLastScan = -2.0;
    int32_t m_iQueryWord = 0;    // (row << 16) | (column & 0xFFFF) of the sector to ask for
    uint8_t m_bQueryPending = 0; // the player logic clears it when it sends step 7536

private:
    void AddBall(std::unique_ptr<Ball> ball);
    // The sector of a window cell; false outside the grid.
    bool CellSector(int column, int row, int& sectorColumn, int& sectorRow) const;
    void ApplySector(RecordReader& reader, int sectorColumn, int sectorRow, int cell);
    static void ResolveHologram(Structure& structure);

    std::unique_ptr<BallMap> m_apInfluenceMaps[kSectors];
    BallMap m_CoreZones;
    StructureMap* m_apCells[kCells] = {};
    uint8_t m_auCellStates[kCells];
    std::unique_ptr<BallMap> m_apBallMaps[kSectors]; // own their balls
};

// Sets the model's influence flag and lets its owner's sector grid decide it anew (the player record and
// the respawn do).
void decideInfluence(Model& model);

// The handler of entry 471 (the sector query, step 7536): refuses without a model, with a column (low
// 16 bits, unsigned) of 52 or more, or a row (high 16 bits, signed) outside 0 to 51.
int SectorQueryAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
constexpr int32_t kSectorQueryStep = 7536;

// The shops' hologram lookup over the local player's sector grid: the structure at the ball nearest
// to the shop position and its hologram index; client/ installs it with setHologramLookup.
HologramAnswer structureHologram(const D3DXVECTOR3& shopPosition, int32_t& hologram);
