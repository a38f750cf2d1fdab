#pragma once
// The two text files beside a .msh model: the texture list (".text": four blocks whose entry 0 names
// the texture of id 0 to 3) and the injury file (".inj": per written body slot, 8 injury types x 6
// levels of texture names). Reading stops at the end of the data and keeps what it has read; a name of
// 256 characters or more is passed over.

#include "models/BodySlotInjuries.h"
#include "models/MeshMaterial.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMemFile;

// Empties the texture list, reads the four blocks (textures through getTexture / addTexture) and
// gives the materials their textures. False when the entry does not exist / the model has no materials
// or the file does not open.
bool loadTextureListFromArchive(const char* path, std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                                MeshMaterial* materials, int materialCount, IDirect3DDevice8* device,
                                int mipLevels);
bool loadTextureListFile(const char* path, std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                         MeshMaterial* materials, int materialCount, IDirect3DDevice8* device, int mipLevels);
// Each material's first (second) texture record takes the texture and name of every record whose id
// equals its first (second) texture id; the last match wins.
void assignTexturesToMaterials(const std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                               MeshMaterial* materials, int materialCount);

// The readers over a memory file: archive chooses getTexture (else addTexture); perSlot sends slot s to
// record s of 22 (else every slot to the one record).
void readTextureList(CMemFile& file, std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                     MeshMaterial* materials, int materialCount, IDirect3DDevice8* device, int mipLevels,
                     bool archive);
void readInjuries(CMemFile& file, BodySlotInjuries* records, bool perSlot, IDirect3DDevice8* device,
                  int mipLevels, bool archive);

// The texture list text of the given names: one block per name, entry 0 the name, the others "NONE".
std::string formatTextureList(const std::vector<std::string>& names);
bool writeTextureListFile(const char* path, const std::vector<std::unique_ptr<MeshTextureRef>>& textures);

// Creature: slot s of the file goes to record s of the 22. Static: every slot goes to the one record.
bool loadInjuryFileFromArchive(const char* path, BodySlotInjuries* records, IDirect3DDevice8* device,
                               int mipLevels);
bool loadStaticInjuryFileFromArchive(const char* path, BodySlotInjuries* record, IDirect3DDevice8* device,
                                     int mipLevels);
// Loose twins: false also when the record pointer or the device is null.
bool loadInjuryFile(const char* path, BodySlotInjuries* records, IDirect3DDevice8* device, int mipLevels);
bool loadStaticInjuryFile(const char* path, BodySlotInjuries* record, IDirect3DDevice8* device,
                          int mipLevels);

// Texture names by slot, injury type and level; empty for none.
using InjuryNames =
    std::array<std::array<std::array<std::string, BodySlotInjuries::kLevels>, BodySlotInjuries::kTypes>, 22>;
std::string formatInjuryFile(const InjuryNames& names, uint32_t slotMask);
// The names as the texture manager knows the records' textures.
bool writeInjuryFile(const char* path, const BodySlotInjuries* records, uint32_t slotMask);
