/*
 * Follows the local player with a small window of sectors and links the balls in it to the
 * structures the server reports. SetCenterSector shifts the window and calls QuerySector, which
 * leaves one sector's coordinates in m_iQueryWord and raises m_bQueryPending; the answer comes
 * back through UpdateSector, and ApplySector builds the structures and points the balls at them.
 * The lookups then read those links until ClearCell cuts them and deletes the structures. Balls
 * live as long as the manager, structures only as long as their window cell. Influence zones are
 * separate from the window: they come from the balls file alone and work without an answer from
 * the server.
 */
#include "logic/BallManager.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/ActionSubject.h"
#include "logic/DataFiles.h"
#include "logic/IndexFiles.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/WorldLogic.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr int kQueryTrace = 3;
constexpr int kSectorTrace = 4;
constexpr size_t kSectorHeader = 5; // column, row, structure count
// Two int32 values, the ball id and then the structure id, as ApplySector reads them.
constexpr size_t kAssignmentSize = 8;
constexpr float kWorldEdge = 10400.0f;

constexpr char kInfluenceBegins[] = "You are now under influence of the Zezereza'v Iredu Deru.\n";
constexpr char kInfluenceFades[] = "The influence of the Zezereza'v Iredu Deru fades.\n";

bool inGrid(int column, int row) {
    return column >= 0 && column < BallManager::kGridSize && row >= 0 && row < BallManager::kGridSize;
}

float squaredDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Compares squares to spare the root; a position exactly on the surface counts as outside.
bool strictlyInside(const Ball& ball, const D3DXVECTOR3& position) {
    return ball.m_fRadius * ball.m_fRadius > squaredDistance(ball.m_vPos, position);
}

std::unique_ptr<BallMap> emptyBallMap() {
    auto map = std::make_unique<BallMap>();
    map->SetSentinel(new Ball);
    return map;
}

} // namespace

BallManager::BallManager(WorldLogic* owner, const char* path) : m_pOwner(owner) {
    // Unset cells are neither asked for nor filled. The centre starts at -5, so the first valid
    // SetCenterSector is more than one sector away and takes the ClearWindow path, which turns
    // them into not loaded.
    std::memset(m_auCellStates, kUnset, sizeof(m_auCellStates));
    for (int i = 0; i < kSectors; ++i) {
        m_apInfluenceMaps[i] = emptyBallMap();
        m_apBallMaps[i] = emptyBallMap();
    }
    m_CoreZones.SetSentinel(new Ball);
    const char* name = path != nullptr ? path : "";
    std::unique_ptr<CMemFile> file(OpenArchiveFile(name));
    if (!file) {
        // Without the file the grid stays empty, and QuerySector then finds no sector worth asking
        // for.
        logDebug("File not found : %s\n", name);
        return;
    }
    LoadBalls(*file);
}

// The window goes first because ClearCell writes to the balls of its sectors. Influence and core
// zone maps hold the same Ball objects as the sector maps, so only the sector maps delete them;
// deleting through the others too would free a ball twice.
BallManager::~BallManager() {
    ClearWindow();
    for (int i = 0; i < kSectors; ++i) {
        m_apInfluenceMaps[i]->Clear();
        m_apBallMaps[i]->ClearAndDelete();
    }
    m_CoreZones.Clear();
}

// The second count can be located only after the first is read, hence the checks in stages. With 2
// structures and 3 assignments the length is 5 + 2 * kRecordSize + 1 + 3 * 8 bytes.
bool BallManager::PacketLength(const RecordReader& reader, size_t& length) {
    if (!reader.Has(kSectorHeader)) {
        return false;
    }
    const uint8_t* bytes = reader.Cursor();
    const size_t countAt = kSectorHeader + Structure::kRecordSize * bytes[kSectorHeader - 1];
    if (!reader.Has(countAt + 1)) {
        return false;
    }
    length = countAt + 1 + kAssignmentSize * bytes[countAt];
    return reader.Has(length);
}

// A coordinate of 450 gives floor(2.25) = 2, and 10400 gives 52, which is refused. The floor
// matters just below zero, where a plain cast would turn -0.5 into sector 0; the finite test
// matters because NaN would pass both range comparisons and reach the cast.
bool BallManager::SectorOf(float coordinate, int& sector) {
    if (!std::isfinite(coordinate)) {
        return false;
    }
    const double value = std::floor(0.005 * static_cast<double>(coordinate));
    if (value < 0.0 || value >= kGridSize) {
        return false;
    }
    sector = static_cast<int>(value);
    return true;
}

void BallManager::LoadBalls(CMemFile& file) {
    while (file.GetRemaining() > 0) {
        auto ball = std::make_unique<Ball>();
        ball->m_vPos.x = file.ReadFloat();
        ball->m_vPos.y = file.ReadFloat();
        ball->m_vPos.z = file.ReadFloat();
        ball->m_fRadius = file.ReadFloat();
        ball->m_iId = file.ReadInt();
        ball->m_iType = file.ReadInt();
        AddBall(std::move(ball));
    }
}

void BallManager::AddBall(std::unique_ptr<Ball> ball) {
    const D3DXVECTOR3& at = ball->m_vPos;
    // A ball that fails here is dropped, and the unique_ptr frees it. Ids start at 1 because 0 is
    // the id of the empty Ball used as the maps' sentinel.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) ||
        !std::isfinite(ball->m_fRadius) ||
        !(at.x >= 0.0f && at.x <= kWorldEdge && at.z >= 0.0f && at.z <= kWorldEdge) ||
        ball->m_fRadius <= 0.0f || ball->m_iId < 1 || ball->m_iType < 1) {
        return;
    }
    int column = 0;
    int row = 0;
    if (!SectorOf(at.x, column) || !SectorOf(at.z, row)) {
        // x or z of 10400 lies one sector past the grid.
        logDebug("Ball %d at (%.1f, %.1f) lies outside the sector grid, skipped\n", ball->m_iId, at.x, at.z);
        return;
    }
    // From here the sector's map owns the ball; the zone maps below receive a plain second
    // pointer.
    Ball* kept = ball.release();
    Balls(column, row).Insert(kept);
    if (kept->m_iType == kCoreZone) {
        m_CoreZones.Insert(kept);
    } else if (kept->m_iType == kInfluenceStart || kept->m_iType == kInfluenceEnd) {
        // A zone can reach over a sector border, so it is entered in its own sector and the eight
        // around it; CheckSentinelInfluence can then look in the creature's own sector alone. A
        // ball at x 390 with radius 50 lies in column 1 but also covers x 410 in column 2. This
        // reach suits radii up to one sector, 200 units.
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                if (inGrid(column + i, row + j)) {
                    Influence(column + i, row + j).Insert(kept);
                }
            }
        }
    }
}

// Cell 1 is the centre: with centre column 10, cells 0, 1 and 2 stand for sectors 9, 10 and 11. At
// centre 0, cell 0 would be sector -1, so border windows have cells without a sector.
bool BallManager::CellSector(int column, int row, int& sectorColumn, int& sectorRow) const {
    sectorColumn = m_iCenterColumn + column - 1;
    sectorRow = m_iCenterRow + row - 1;
    return inGrid(sectorColumn, sectorRow);
}

void BallManager::SetCenterSector(int column, int row) {
    if (!inGrid(column, row)) {
        return;
    }
    if (column != m_iCenterColumn || row != m_iCenterRow) {
        // The shift is old centre minus new. Moving from column 10 to 11 gives dc = -1: cell 2,
        // holding sector 11, becomes cell 1, and cell 0 falls out of the window.
        const int dc = m_iCenterColumn - column;
        const int dr = m_iCenterRow - row;
        if (std::abs(dc) > 1 || std::abs(dr) > 1) {
            ClearWindow();
        } else {
            StructureMap* cells[kCells] = {};
            uint8_t states[kCells] = {};
            for (int r = 0; r < kWindow; ++r) {
                for (int c = 0; c < kWindow; ++c) {
                    const int nc = c + dc;
                    const int nr = r + dr;
                    if (nc < 0 || nc >= kWindow || nr < 0 || nr >= kWindow) {
                        // ClearCell finds the sector's balls through the current centre, so this
                        // and ClearWindow above must run before the centre members change;
                        // otherwise the wrong balls would be unlinked.
                        ClearCell(c, r);
                        continue;
                    }
                    cells[nc + kWindow * nr] = m_apCells[c + kWindow * r];
                    states[nc + kWindow * nr] = m_auCellStates[c + kWindow * r];
                }
            }
            // The structure maps change cells by pointer, without copying. Cells newly in view
            // keep the zeros of the local arrays, a null map and kNotLoaded.
            std::memcpy(m_apCells, cells, sizeof(cells));
            std::memcpy(m_auCellStates, states, sizeof(states));
        }
        m_iCenterColumn = column;
        m_iCenterRow = row;
        // Scanning restarts at the middle cell, so the sector stood in is considered first.
        m_iScanColumn = 1;
        m_iScanRow = 1;
    }
    QuerySector();
}

void BallManager::QuerySector() {
    const double now = m_pOwner != nullptr ? m_pOwner->m_dGameTime : 0.0;
    // A pending query blocks the next one until the flag is cleared elsewhere, so m_iQueryWord is
    // not overwritten before it has been used.
    if (m_bQueryPending || m_dLastScan + 1.0 > now) {
        return;
    }
    int column = m_iScanColumn;
    int row = m_iScanRow;
    for (int i = 0; i < kCells; ++i) {
        int sectorColumn = 0;
        int sectorRow = 0;
        // A sector without balls is not asked for, since a structure could not be linked to
        // anything there.
        const bool chosen = CellState(column, row) == kNotLoaded &&
                            CellSector(column, row, sectorColumn, sectorRow) &&
                            Balls(sectorColumn, sectorRow).Count() > 0;
        // Advancing before the choice is acted on makes the saved scan position the cell after the
        // chosen one. From (1, 1) the walk goes (2, 1), (0, 2), (1, 2) and so on, wrapping through
        // all nine cells.
        column = (column + 1) % kWindow;
        if (column == 0) {
            row = (row + 1) % kWindow;
        }
        if (chosen) {
            // Row 3 and column 7 give 0x00030007, the layout SectorQueryAction takes apart.
            m_iQueryWord = static_cast<int32_t>((static_cast<uint32_t>(sectorRow) << 16) |
                                                (static_cast<uint32_t>(sectorColumn) & 0xFFFFu));
            m_bQueryPending = 1;
            traceMessage(kQueryTrace, "QuerySector( %d, %d ) ", sectorColumn, sectorRow);
            m_iScanColumn = column;
            m_iScanRow = row;
            break;
        }
    }
    // The time is noted even when no cell was chosen, so a fully loaded window is also rescanned
    // at most once a second.
    m_dLastScan = now;
}

int BallManager::UpdateSector(RecordReader& reader) {
    size_t length = 0;
    // The whole length is checked before the first read, so a short packet cannot leave a cell
    // half filled.
    if (!PacketLength(reader, length)) {
        logDebug("Sector contents packet cut short (%zu bytes left)\n", reader.Remaining());
        reader.Fail();
        return -1;
    }
    const size_t start = reader.Position();
    const int sectorColumn = reader.U16();
    const int sectorRow = reader.U16();
    const int column = sectorColumn - m_iCenterColumn + 1;
    const int row = sectorRow - m_iCenterRow + 1;
    traceMessage(kSectorTrace, "UpdateSector( [%d,%d] -> (%d,%d) ) ", sectorColumn, sectorRow, column, row);
    traceMessage(kQueryTrace, "UpdateSector( [%d,%d] -> (%d,%d) ) ", sectorColumn, sectorRow, column, row);
    // An answer can arrive after the window has moved on, or for a cell already filled. Its
    // remaining bytes are skipped so that the reader stands at whatever follows in the message.
    if (sectorColumn >= kGridSize || sectorRow >= kGridSize || column < 0 || column >= kWindow || row < 0 ||
        row >= kWindow || CellState(column, row) != kNotLoaded) {
        reader.Skip(length - (reader.Position() - start));
        traceMessage(kSectorTrace, "UpdateSector Err: out of range.");
        traceMessage(kQueryTrace, "UpdateSector Err: out of range.");
        return 0;
    }
    ApplySector(reader, sectorColumn, sectorRow, column + kWindow * row);
    return 1;
}

// Expects the reader just past column and row, at the structure count. Structures come before
// assignments because assignments name them by id.
void BallManager::ApplySector(RecordReader& reader, int sectorColumn, int sectorRow, int cell) {
    auto* structures = new StructureMap;
    structures->SetSentinel(new Structure(m_pOwner));
    m_apCells[cell] = structures;
    const int count = reader.U8();
    for (int i = 0; i < count; ++i) {
        Structure* structure = Structure::FromRecord(m_pOwner, reader);
        traceMessage(kSectorTrace, "->New struct ID=%d, type=%d, icon=%d, tex1=%d, tex2=%d", structure->m_iId,
                     structure->m_iType, structure->m_iIcon, structure->m_iTexture1, structure->m_iTexture2);
        // For a repeated id the first structure stays. The duplicate is dropped only after its
        // record has been read, which keeps the reader in step.
        if (structures->Find(structure->m_iId)->m_iId == structure->m_iId) {
            delete structure;
            continue;
        }
        ResolveHologram(*structure);
        structures->Insert(structure);
    }
    const int assignments = reader.U8();
    BallMap& balls = Balls(sectorColumn, sectorRow);
    for (int i = 0; i < assignments; ++i) {
        const int32_t ballId = reader.I32();
        const int32_t structureId = reader.I32();
        traceMessage(kSectorTrace, "->Ball asign ball_id=%d, struct_id=%d", ballId, structureId);
        if (structureId <= 0 || ballId <= 0) {
            continue;
        }
        Structure* structure = structures->Find(structureId);
        Ball* ball = balls.Find(ballId);
        // Find may answer an element with another id, so both ids are compared. Only this sector's
        // balls are searched, so an assignment naming a ball elsewhere is passed over.
        if (structure->m_iId != structureId || ball == nullptr || ball->m_iId != ballId) {
            continue;
        }
        ball->m_pStructure = structure;
        traceMessage(kSectorTrace, "->Ball assign OK");
    }
    // Set even when the packet listed nothing, so an empty sector is not asked for again while it
    // stays in the window.
    m_auCellStates[cell] = kLoaded;
}

// Texture 2 names a texture record "holo_NN...": the hologram index is NN less 1 (00 and 01 give 0).
void BallManager::ResolveHologram(Structure& structure) {
    uint8_t record[kTextureRecordSize] = {};
    const char* name = reinterpret_cast<const char*>(record + 4);
    // m_iTexture2 changes meaning here, from a texture record's id to a hologram index, so a
    // structure must pass through only once. Other names give index 0.
    if (ReadTextureRecord(structure.m_iTexture2, record) != INDEX_OK || std::strncmp(name, "holo_", 5) != 0) {
        structure.m_iTexture2 = 0;
        traceMessage(kSectorTrace, "Invalid texture name = %32s", name);
        return;
    }
    int32_t number = 0;
    // At most two digits count: "holo_123" reads 12 and gives 11.
    for (int i = 5; i < 7 && name[i] >= '0' && name[i] <= '9'; ++i) {
        number = number * 10 + (name[i] - '0');
    }
    structure.m_iTexture2 = number > 0 ? number - 1 : 0;
}

// Recentring can delete the structures of cells that leave the window, so Structure pointers kept
// from earlier calls may dangle afterwards. It can also raise a new sector query.
Ball* BallManager::FindNearestBallAt(const D3DXVECTOR3& position, float& distance) {
    int column = 0;
    int row = 0;
    if (!SectorOf(position.x, column) || !SectorOf(position.z, row)) {
        distance = std::sqrt(FLT_MAX);
        return nullptr;
    }
    SetCenterSector(column, row);
    return FindNearestBall(position, distance);
}

Ball* BallManager::FindNearestBall(const D3DXVECTOR3& position, float& distance) {
    distance = std::sqrt(FLT_MAX);
    int column = 0;
    int row = 0;
    if (!SectorOf(position.x, column) || !SectorOf(position.z, row)) {
        return nullptr;
    }
    Ball* nearest = nullptr;
    float best = FLT_MAX;
    for (int r = 0; r < kWindow; ++r) {
        for (int c = 0; c < kWindow; ++c) {
            int sectorColumn = 0;
            int sectorRow = 0;
            if (CellState(c, r) == kNotLoaded || !CellSector(c, r, sectorColumn, sectorRow)) {
                continue;
            }
            for (Ball* ball : Balls(sectorColumn, sectorRow)) {
                const float d2 = squaredDistance(ball->m_vPos, position);
                // Distance is measured in three dimensions, height included; on a tie the ball met
                // first stays.
                if (d2 < best) {
                    best = d2;
                    nearest = ball;
                }
            }
        }
    }
    distance = std::sqrt(best);
    return nearest;
}

Structure* BallManager::FindStructureAt(const D3DXVECTOR3& position, float& distance) {
    Ball* ball = FindNearestBallAt(position, distance);
    // The radius itself still counts as inside, unlike in strictlyInside. Only the nearest ball is
    // tested, so a wider ball further away is not considered even if it covers the position.
    if (ball == nullptr || ball->m_fRadius < distance) {
        return nullptr;
    }
    return ball->m_pStructure;
}

void BallManager::CheckSentinelInfluence(Model& model) {
    int column = 0;
    int row = 0;
    if (!SectorOf(model.m_vPos.x, column) || !SectorOf(model.m_vPos.z, row)) {
        return;
    }
    int starts = 0;
    int ends = 0;
    for (const Ball* ball : Influence(column, row)) {
        if (strictlyInside(*ball, model.m_vPos)) {
            starts += ball->m_iType == kInfluenceStart ? 1 : 0;
            ends += ball->m_iType == kInfluenceEnd ? 1 : 0;
        }
    }
    // Standing in a start and an end zone at once changes nothing in this step: starting needs no
    // end zone, and ending needs no start zone.
    if (starts > 0 && ends == 0 && model.m_iCoreInfluence == 0) {
        if (model.m_bLocal) {
            chatAddText(kInfluenceBegins, 0, 0);
        }
        model.m_iCoreInfluence = 1;
    } else if (starts == 0 && ends > 0) {
        if (model.m_iCoreInfluence == 0) {
            return;
        }
        if (model.m_bLocal) {
            chatAddText(kInfluenceFades, 0, 0);
        }
        model.m_iCoreInfluence = 0;
    }
    if (model.m_iCoreInfluence == 0) {
        return;
    }
    // A set flag, even one set just above, survives only inside a core zone. These zones are
    // checked across the whole world, not by sector.
    for (const Ball* zone : m_CoreZones) {
        if (strictlyInside(*zone, model.m_vPos)) {
            return;
        }
    }
    model.m_iCoreInfluence = 0;
}

void BallManager::ClearCell(int column, int row) {
    if (column < 0 || column >= kWindow || row < 0 || row >= kWindow) {
        return;
    }
    int sectorColumn = 0;
    int sectorRow = 0;
    if (CellSector(column, row, sectorColumn, sectorRow)) {
        // The balls outlive the cell, so their links are cut before the structures are deleted.
        for (Ball* ball : Balls(sectorColumn, sectorRow)) {
            ball->m_pStructure = nullptr;
        }
    }
    const int cell = column + kWindow * row;
    if (m_apCells[cell] != nullptr) {
        m_apCells[cell]->ClearAndDelete();
        delete m_apCells[cell];
        m_apCells[cell] = nullptr;
    }
    m_auCellStates[cell] = kNotLoaded;
}

void BallManager::ClearWindow() {
    for (int row = 0; row < kWindow; ++row) {
        for (int column = 0; column < kWindow; ++column) {
            ClearCell(column, row);
        }
    }
}

Structure* BallManager::StructureOfBall(int32_t ballId) {
    for (int row = 0; row < kWindow; ++row) {
        for (int column = 0; column < kWindow; ++column) {
            int sectorColumn = 0;
            int sectorRow = 0;
            if (CellState(column, row) == kNotLoaded || !CellSector(column, row, sectorColumn, sectorRow)) {
                continue;
            }
            Ball* ball = Balls(sectorColumn, sectorRow).Find(ballId);
            // The sentinel ball has id 0, so without the last test a search for 0 could match it.
            if (ball != nullptr && ball->m_iId == ballId && ballId != 0) {
                return ball->m_pStructure;
            }
        }
    }
    return nullptr;
}

// Compares addresses without reading the model, so it also works while the model is being
// destroyed.
void BallManager::ForgetVisitor(const Model* model) {
    for (StructureMap* cell : m_apCells) {
        if (cell == nullptr) {
            continue;
        }
        for (Structure* structure : *cell) {
            if (structure->m_pVisitor == model) {
                structure->m_pVisitor = nullptr;
            }
        }
    }
}

// Starting from 1 lets a creature that appears inside a core zone keep the flag without having
// crossed a start zone, and skips the text of entering. Without a sector grid, or outside it, the
// flag stays 1.
void decideInfluence(Model& model) {
    model.m_iCoreInfluence = 1;
    if (model.m_pOwner != nullptr && model.m_pOwner->m_pBallManager != nullptr) {
        model.m_pOwner->m_pBallManager->CheckSentinelInfluence(model);
    }
}

// Only validates the word and changes nothing. 0x00030007 (row 3, column 7) is accepted;
// 0xFFFF0007 has row -1 and is refused.
int SectorQueryAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = subject != nullptr ? subject->AsModel() : nullptr;
    const uint32_t word = static_cast<uint32_t>(params[0]);
    const auto row = static_cast<int16_t>(word >> 16);
    if (model == nullptr || (word & 0xFFFFu) >= BallManager::kGridSize || row < 0 ||
        row >= BallManager::kGridSize) {
        return 1;
    }
    return 0;
}

HologramAnswer structureHologram(const D3DXVECTOR3& shopPosition, int32_t& hologram) {
    if (g_pPlayer == nullptr || g_pPlayer->m_pOwner == nullptr ||
        g_pPlayer->m_pOwner->m_pBallManager == nullptr) {
        return HologramAnswer::kNoPlayer;
    }
    float distance = 0.0f;
    // Uses the lookup that does not recentre, so asking about a shop leaves the player's window
    // alone. The ball's radius is not tested, and hologram is written only when the answer is
    // kFound.
    const Ball* ball = g_pPlayer->m_pOwner->m_pBallManager->FindNearestBall(shopPosition, distance);
    if (ball == nullptr || ball->m_pStructure == nullptr) {
        return HologramAnswer::kNoStructure;
    }
    hologram = ball->m_pStructure->m_iTexture2;
    return HologramAnswer::kFound;
}
