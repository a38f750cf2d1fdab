#pragma once
// Fixtures of the mesh tests: a model class that records its level-of-detail fills, a game archive of
// named entries that both the models and the texture manager read, a captured debug log and small TGA
// pictures for textures.

#include "ModelFixtures.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "models/MeshFile.h"
#include "models/MeshObject.h"
#include "tools/demogen/DemoImages.h"
#include "tools/models/MshWriter.h"

#include <fstream>
#include <sstream>

class TestMeshObject : public CMeshObject {
public:
    explicit TestMeshObject(int32_t kind = kNodeStaticModel) { m_iKind = kind; }
    ~TestMeshObject() override { CMeshObject::Release(); }

    bool LoadFromFile(const char* path) override { return loadMeshFile(this, path, 1); }
    bool LoadFromArchive(const char* name, int, int, int index) override {
        return loadMeshFromArchive(this, name, 1, index);
    }
    bool CreateVertexBuffers(int) override { return true; }
    void Render() override {}
    void RenderGeometry() override {}
    void FillSecondLodBuffer(int level) override { secondFills.push_back(level); }
    void FillMainLodBuffer(int level) override { mainFills.push_back(level); }
    void FillMainBuffer(int) override {}
    void FillSecondBuffer(int) override {}
    void ReleaseVertexBuffers() override {}
    bool RecreateVertexBuffers(int) override { return true; }
    bool CheckState(int32_t) override { return true; }

    std::vector<int> mainFills;
    std::vector<int> secondFills;
};

using ArchiveEntries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// An archive of the entries, opened and made the game archive of the models and the textures.
class GameArchiveFixture {
public:
    bool Build(const ArchiveEntries& entries) {
        const std::string path = m_Folder.path("archive_" + std::to_string(++m_iSerial) + ".dat");
        {
            CArchiveFile writer;
            if (!writer.Create(path.c_str(), 0)) {
                return false;
            }
            for (const auto& [name, bytes] : entries) {
                if (writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) {
                    return false;
                }
            }
            if (!writer.Finish()) {
                return false;
            }
        }
        m_Archive = std::make_unique<CArchiveFile>();
        if (m_Archive->Open(path.c_str()) < 0) {
            return false;
        }
        setModelArchive(m_Archive.get());
        g_pGameArchive = m_Archive.get();
        return true;
    }
    ~GameArchiveFixture() {
        setModelArchive(nullptr);
        g_pGameArchive = nullptr;
    }
    std::string Path(const std::string& name) const { return m_Folder.path(name); }

private:
    ScratchFolder m_Folder;
    std::unique_ptr<CArchiveFile> m_Archive;
    int m_iSerial = 0;
};

// What logDebug writes while it lives.
class CapturedLog {
public:
    CapturedLog() { setDebugLogPath(m_Path.c_str()); }
    ~CapturedLog() { setDebugLogPath(""); }
    std::string Text() const {
        std::ifstream in(m_Path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    ScratchFolder m_Folder;
    std::string m_Path = m_Folder.path("debug.log");
};

// A small opaque picture of one colour as a TGA file.
inline std::vector<uint8_t> solidTga(uint8_t r, uint8_t g, uint8_t b, int size = 4) {
    DemoImage image;
    image.width = size;
    image.height = size;
    image.channels = 3;
    for (int i = 0; i < size * size; ++i) {
        image.pixels.insert(image.pixels.end(), {b, g, r});
    }
    return encodeTga(image);
}
