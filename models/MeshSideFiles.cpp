/*
 * Reads and writes the word-based text files that name a model's textures and its injury textures.
 * The load functions open a file from the model archive or from disk and pass it to a shared
 * reader, which walks the words by position and gets each texture from g_pTextureManager. Texture
 * list entries are then matched to materials by block number, while injury textures go straight
 * into the caller's records. The write functions build the whole text first and save it in one go.
 * Readers and formatters must agree on the exact number of words per block, since keywords are
 * skipped without being compared.
 */
#include "models/MeshSideFiles.h"

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "engine/TextureManager.h"
#include "models/ModelArchive.h"
#include "platform/sys/SysPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kListBlocks = 4;
constexpr int kInjurySlots = 22;
constexpr int kNameLimit = 256;

// Reads words of the text; empty once the data has ended. Names of kNameLimit characters or more come
// back marked too long.
class WordReader {
public:
    explicit WordReader(CMemFile& file) : m_File(file) {}
    bool Next(std::string& word) {
        char buffer[1024];
        // A length of 0 marks the end of the data and leaves word empty, so callers can stop on
        // the false result.
        const int length = m_File.ReadWord(buffer, sizeof(buffer));
        word.assign(buffer, static_cast<size_t>(length));
        return length > 0;
    }
    bool Skip(int words) {
        std::string ignored;
        for (int i = 0; i < words; ++i) {
            if (!Next(ignored)) {
                return false;
            }
        }
        return true;
    }

private:
    CMemFile& m_File;
};

// The limit of 256 counts the terminating zero, so the longest accepted name has 255 characters.
bool usableName(const std::string& name) {
    return !name.empty() && name.size() < static_cast<size_t>(kNameLimit);
}

// Null means that there is no texture manager, that the name is unusable or that the manager
// returned none. Callers treat all three alike and leave the entry out.
IDirect3DTexture8* fetch(const std::string& name, IDirect3DDevice8* device, int mipLevels, bool archive) {
    if (g_pTextureManager == nullptr || !usableName(name)) {
        return nullptr;
    }
    return archive ? g_pTextureManager->getTexture(name.c_str(), device, -1, static_cast<UINT>(mipLevels),
                                                   D3DFMT_UNKNOWN)
                   : g_pTextureManager->addTexture(name.c_str(), device, -1, static_cast<UINT>(mipLevels));
}

bool openEntry(CMemFile& file, const char* path) {
    CArchiveFile* archive = getModelArchive();
    return archive != nullptr && path != nullptr && archive->LoadMemFile(file, path) != 0;
}

bool openLoose(CMemFile& file, const char* path) {
    return path != nullptr && file.LoadFile(path);
}

} // namespace

void readTextureList(CMemFile& file, std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                     MeshMaterial* materials, int materialCount, IDirect3DDevice8* device, int mipLevels,
                     bool archive) {
    // Cleared before anything is read, so even an empty file drops the previous entries.
    textures.clear();
    WordReader words(file);
    for (int i = 0; i < kListBlocks; ++i) {
        std::string name;
        // Skips the block heading and the "T0=" key to reach the first name, the only one used.
        // Running out of words ends the loop but not the function, so blocks already read still
        // reach the materials.
        if (!words.Skip(2) || !words.Next(name)) {
            break;
        }
        // The id is the block number, not the position in the list, so a block without a texture
        // does not shift the ids of later ones.
        auto record = std::make_unique<MeshTextureRef>(i);
        record->pTexture = fetch(name, device, mipLevels, archive);
        if (record->pTexture != nullptr) {
            record->SetName(name.c_str());
            textures.push_back(std::move(record));
        }
        // Passes over the remaining key and name pairs: 15 in blocks 0 and 1, 7 in blocks 2 and 3.
        // With the three words above, a block is 33 or 17 words long.
        if (!words.Skip(2 * (i < 2 ? 15 : 7))) {
            break;
        }
    }
    assignTexturesToMaterials(textures, materials, materialCount);
}

// With perSlot, records must hold 22 entries, indexed by slot. Without it, every slot writes to
// records[0], and a later slot sets the same type and level again. If the text ends early, the
// textures set so far stay.
void readInjuries(CMemFile& file, BodySlotInjuries* records, bool perSlot, IDirect3DDevice8* device,
                  int mipLevels, bool archive) {
    WordReader words(file);
    std::string mask;
    if (!words.Skip(1) || !words.Next(mask)) {
        return;
    }
    // The mask is decimal and decides which slot blocks are expected: 5 means that slots 0 and 2
    // follow, in that order. Text that is not a number gives 0, and nothing more is read.
    const unsigned long slots = std::strtoul(mask.c_str(), nullptr, 10);
    for (int s = 0; s < kInjurySlots; ++s) {
        if ((slots & (1ul << s)) == 0) {
            continue;
        }
        BodySlotInjuries& record = perSlot ? records[s] : records[0];
        // Skips "SMGROUP" and its number. The number is not compared with s, so the blocks must
        // follow the order of the mask bits.
        if (!words.Skip(2)) {
            return;
        }
        for (int t = 0; t < BodySlotInjuries::kTypes; ++t) {
            if (!words.Skip(2)) {
                return;
            }
            for (int k = 0; k < BodySlotInjuries::kLevels; ++k) {
                std::string name;
                if (!words.Skip(1) || !words.Next(name)) {
                    return;
                }
                // Leaves whatever the record already holds for this type and level.
                if (name == "NONE") {
                    continue;
                }
                if (IDirect3DTexture8* texture = fetch(name, device, mipLevels, archive)) {
                    record.Set(t, k, texture);
                }
            }
        }
    }
}

namespace {

bool writeText(const char* path, const char* mode, const std::string& text) {
    FILE* file = sysFopen(path, mode);
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write. Buffered data may only reach the disk at that
    // point, so a failing fclose counts as a failed write too.
    return std::fclose(file) == 0 && written;
}

__attribute__((format(printf, 2, 3))) void appendFormat(std::string& out, const char* format, ...) {
    // Leaves 64 characters beyond the name limit for the key and line end. A longer line is cut by
    // vsnprintf and loses its newline.
    char line[kNameLimit + 64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

} // namespace

// Copies the texture and name into the references a material already has; an empty slot is left
// empty. If two records share an id, the later one wins.
void assignTexturesToMaterials(const std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                               MeshMaterial* materials, int materialCount) {
    for (int m = 0; m < materialCount; ++m) {
        MeshMaterial& material = materials[m];
        for (const auto& record : textures) {
            for (auto* slot : {&material.pFirst, &material.pSecond}) {
                const bool has =
                    slot == &material.pFirst ? material.bHasFirst != 0 : material.bHasSecond != 0;
                const int32_t id = slot == &material.pFirst ? material.iFirstId : material.iSecondId;
                if (has && *slot && id == record->iId) {
                    (*slot)->pTexture = record->pTexture;
                    (*slot)->SetName(record->szName);
                }
            }
        }
    }
}

bool loadTextureListFromArchive(const char* path, std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                                MeshMaterial* materials, int materialCount, IDirect3DDevice8* device,
                                int mipLevels) {
    CMemFile file;
    if (!openEntry(file, path)) {
        return false;
    }
    readTextureList(file, textures, materials, materialCount, device, mipLevels, true);
    return true;
}

bool loadTextureListFile(const char* path, std::vector<std::unique_ptr<MeshTextureRef>>& textures,
                         MeshMaterial* materials, int materialCount, IDirect3DDevice8* device,
                         int mipLevels) {
    CMemFile file;
    // Without materials the file is not even opened and textures keeps its contents, whereas the
    // archive variant still fills the list.
    if (materialCount <= 0 || !openLoose(file, path)) {
        return false;
    }
    readTextureList(file, textures, materials, materialCount, device, mipLevels, false);
    return true;
}

std::string formatTextureList(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        appendFormat(out, "TEXTURE_%d\n", static_cast<int>(i));
        // The counts must match the skips in readTextureList: 16 is the name it reads plus 15
        // pairs, 8 is the name plus 7. Unused entries are written as "NONE" to keep the word count
        // right.
        const int entries = i < 2 ? 16 : 8;
        for (int j = 0; j < entries; ++j) {
            appendFormat(out, "T%d= %s\n", j, j == 0 ? names[i].c_str() : "NONE");
        }
        out += "\n";
    }
    return out;
}

bool writeTextureListFile(const char* path, const std::vector<std::unique_ptr<MeshTextureRef>>& textures) {
    std::vector<std::string> names;
    for (const auto& record : textures) {
        names.emplace_back(record->szName);
    }
    return writeText(path, "wt+", formatTextureList(names));
}

bool loadInjuryFileFromArchive(const char* path, BodySlotInjuries* records, IDirect3DDevice8* device,
                               int mipLevels) {
    CMemFile file;
    if (records == nullptr || !openEntry(file, path)) {
        return false;
    }
    // From here the result is true even if the text ends early; false only means a null argument
    // or a file that did not open.
    readInjuries(file, records, true, device, mipLevels, true);
    return true;
}

bool loadStaticInjuryFileFromArchive(const char* path, BodySlotInjuries* record, IDirect3DDevice8* device,
                                     int mipLevels) {
    CMemFile file;
    if (record == nullptr || !openEntry(file, path)) {
        return false;
    }
    readInjuries(file, record, false, device, mipLevels, true);
    return true;
}

bool loadInjuryFile(const char* path, BodySlotInjuries* records, IDirect3DDevice8* device, int mipLevels) {
    CMemFile file;
    if (records == nullptr || device == nullptr || !openLoose(file, path)) {
        return false;
    }
    readInjuries(file, records, true, device, mipLevels, false);
    return true;
}

bool loadStaticInjuryFile(const char* path, BodySlotInjuries* record, IDirect3DDevice8* device,
                          int mipLevels) {
    CMemFile file;
    if (record == nullptr || device == nullptr || !openLoose(file, path)) {
        return false;
    }
    readInjuries(file, record, false, device, mipLevels, false);
    return true;
}

std::string formatInjuryFile(const InjuryNames& names, uint32_t slotMask) {
    std::string out;
    appendFormat(out, "WRITTEN_SM_GROUPS= %u\n", slotMask);
    for (int s = 0; s < kInjurySlots; ++s) {
        if ((slotMask & (1u << s)) != 0) {
            // Slots are numbered from 11 in the file, so slot 0 is written as 11 and slot 21 as
            // 32. This fits the face masks, where slot 0 is bit 10.
            appendFormat(out, "SMGROUP %d\n", s + 11);
            for (int t = 0; t < BodySlotInjuries::kTypes; ++t) {
                appendFormat(out, "INJURYTYPE %d\n", t);
                for (int k = 0; k < BodySlotInjuries::kLevels; ++k) {
                    const std::string& name =
                        names[static_cast<size_t>(s)][static_cast<size_t>(t)][static_cast<size_t>(k)];
                    // An empty name must become "NONE": a missing word would shift everything the
                    // reader takes after it.
                    appendFormat(out, "LEVEL_%d= %s\n", k, name.empty() ? "NONE" : name.c_str());
                }
            }
        }
        out += "\n";
    }
    return out;
}

bool writeInjuryFile(const char* path, const BodySlotInjuries* records, uint32_t slotMask) {
    if (records == nullptr) {
        return false;
    }
    // Names are gathered for all 22 slots whatever the mask says, so records must have 22 entries.
    // A missing texture, manager or name gives an empty string, which is written as "NONE".
    InjuryNames names;
    for (int s = 0; s < kInjurySlots; ++s) {
        for (int t = 0; t < BodySlotInjuries::kTypes; ++t) {
            for (int k = 0; k < BodySlotInjuries::kLevels; ++k) {
                IDirect3DTexture8* texture = records[s].Get(t, k);
                const char* name = texture != nullptr && g_pTextureManager != nullptr
                                       ? g_pTextureManager->getTextureName(texture)
                                       : nullptr;
                names[static_cast<size_t>(s)][static_cast<size_t>(t)][static_cast<size_t>(k)] =
                    name != nullptr ? name : "";
            }
        }
    }
    return writeText(path, "wt", formatInjuryFile(names, slotMask));
}
