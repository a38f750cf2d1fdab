#pragma once
// Readers of .msh model files: the model (parts, materials, textures) from the game archive or a loose
// file, and the point lists, point bodies and effect records that later loading steps read from the
// same file. Every count and offset is checked against the data before anything is changed: a file that
// points outside itself, holds a negative count, a face index outside its part's arrays, a material index
// not below the material count or faces without any material is refused with a log line naming the file
// and the block, and the model stays as it was.

#include "models/MeshMaterial.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMemFile;
class CMeshObject;
class CPointBody;
class FxManager;

constexpr uint32_t kMeshMagic = 0x1168736D;    // "msh" and 0x11
constexpr uint32_t kMeshMagicOld = 0x1068736D; // "msh" and 0x10: coordinates as 16-bit pairs
constexpr int kMeshHeaderSize = 34;
constexpr int kMeshPartRecordSize = 650;
constexpr int kMeshFaceRecordSize = 37;
constexpr int kMeshMaterialRecordSize = 13;
constexpr int kMeshTextureRecordSize = 258;
constexpr int kMeshFxRecordSize = 398;
constexpr int kMeshPointListSize = 91;
constexpr int kMeshPointListLongSize = 95;
constexpr int32_t kMeshPointListLongVersion = 11;

// The model from the game archive: by index when index is not -1, else by name. False when the entry
// cannot be opened or the file is refused; the model is unchanged then.
bool loadMeshFromArchive(CMeshObject* model, const char* name, int mipLevels, int index);
// The same from a loose file; textures through TextureManager::addTexture.
bool loadMeshFile(CMeshObject* model, const char* path, int mipLevels);
// The model from a memory file (the two above read through it); archive selects the archive reader's
// steps (vertex records, slot face lists, getTexture, no textures for creatures).
bool loadMeshFromMemFile(CMeshObject* model, CMemFile& file, const char* source, int mipLevels, bool archive);

// Appends the file's point lists / one new point body per point list. False when the entry is missing,
// the magic is neither of the two, the point list count is not positive or the lists are refused.
bool loadMeshPointLists(const char* name, std::vector<MeshPointList>& lists);
bool loadMeshPointBodies(const char* name, std::vector<CPointBody*>& bodies);
bool loadMeshPointListsFile(const char* path, std::vector<MeshPointList>& lists);
// The loose reader adds the points one by one and sets the kind after each (which rebuilds the surface).
bool loadMeshPointBodiesFile(const char* path, std::vector<CPointBody*>& bodies);

// Reads the effect records and appends their effects to the model's bone effects, emitters in the
// manager: the effect file name is "FXPresets\" + the record's preset name, the bone id the record's
// value; trails load their settings from that entry now, emitter effects at their first start. A record
// of a kind outside 1 to 8, or one whose data runs past the entry, ends the reading and the effects
// before it stay. False when the entry is missing, its magic is neither of the two or its effect count
// is not positive. The loose-file reader also starts every effect, without end.
bool loadMeshFxPresets(const char* name, CMeshObject* model, FxManager* manager);
bool loadMeshFxPresetsFile(const char* path, CMeshObject* model, FxManager* manager);

// The same readers over a memory file; source names it in the log lines. The archive form of the point
// bodies stores the points directly, the loose form adds them one by one.
bool readMeshPointLists(CMemFile& file, const char* source, std::vector<MeshPointList>& lists);
bool readMeshPointBodies(CMemFile& file, const char* source, std::vector<CPointBody*>& bodies, bool archive);
bool readMeshFxRecords(CMemFile& file, const char* source, CMeshObject* model, FxManager* manager,
                       bool start);

// Loose-file readers of only the material table, and of only the texture table (names cleared and ids
// -1 before reading).
bool loadMeshMaterialsFile(const char* path, std::vector<MeshMaterial>& materials);
bool loadMeshTexturesFile(const char* path, std::vector<MeshTextureRef>& textures);
// The same from the model archive (creatures read from the archive get no textures from their file; a
// caller that binds their part textures can find the names here).
bool loadMeshTexturesFromArchive(const char* name, std::vector<MeshTextureRef>& textures);
