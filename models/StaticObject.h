#pragma once
// CStaticObject: the rigid model (node kind 6): items on the ground, weapons, world objects, markers and
// plants. It loads its .msh file and .inj companion, writes all its triangles once into two managed
// vertex buffers binned by material (the ordinary parts, and the double-sided "!" parts), and draws one
// call per material. The double-sided triangles are moved to world space and sorted back to front on
// the processor before every draw of their buffer, which is drawn without culling. Plants draw many
// copies through the batch calls.

#include "models/BodySlotInjuries.h"
#include "models/MeshBins.h"
#include "models/MeshObject.h"

class CStaticObject : public CMeshObject {
public:
    explicit CStaticObject(uint8_t progressive = 0);
    ~CStaticObject() override;

    // Clears the mesh name, releases both vertex buffers, frees the bins and copies, zeroes the counts.
    void Release() override;
    void SetDevice(IDirect3DDevice8* device);
    void RecordStateBlocks() override;
    // Refuses a null path or a loaded model; selects injury type 1 at level 2.
    bool LoadFromFile(const char* path) override;
    // The two values are ignored; by entry index when index is not -1.
    bool LoadFromArchive(const char* name, int valueA, int valueB, int index) override;
    bool CreateVertexBuffers(int flag) override;
    // Draw options (a, b): (0, any) the main buffer; (1, 0) the main buffer then the second; (1, 1) only
    // the second.
    void Render() override;
    // Every triangle without textures or state blocks.
    void RenderGeometry() override;
    void FillSecondLodBuffer(int level) override;
    void FillMainLodBuffer(int level) override;
    void FillMainBuffer(int composite) override;
    void FillSecondBuffer(int composite) override;
    // The device-loss pair: the buffers are managed and survive; the state blocks are recorded again.
    void ReleaseVertexBuffers() override;
    bool RecreateVertexBuffers(int flag) override;
    bool CheckState(int32_t) override { return true; }

    // The plant batch: bind once, draw each copy at the caller's world transform, end once.
    void SetVertexBuffer();
    void DrawMeshes();
    void EndDrawMeshes();

    // Sorts the double-sided triangles back to front for the current world matrix and rewrites the
    // second buffer (every draw of that buffer does it first).
    void SortDoubleSided();

    void SelectInjury(int type, int level) { m_Injuries.Select(type, level); }
    void ClearInjury() { m_Injuries.Select(-1, -1); }
    const char* GetMeshName() const { return m_szMeshName; }
    uint8_t GetSpareFlag() const { return 0; }
    BodySlotInjuries& GetInjuries() { return m_Injuries; }
    IDirect3DVertexBuffer8* GetMainBuffer() const { return m_pMainBuffer; }
    IDirect3DVertexBuffer8* GetSecondBuffer() const { return m_pSecondBuffer; }
    int GetMainTriangleCount() const { return m_iMainTriangles; }
    int GetSecondTriangleCount() const { return m_iSecondTriangles; }
    const std::vector<st_material>& GetMainBins() const { return m_MainBins; }
    const std::vector<st_material>& GetSecondBins() const { return m_SecondBins; }
    const std::vector<CreatureVertex>& GetWorldCopy() const { return m_WorldCopy; }

    // Orders triangles by descending key (the sum of their world z); equal keys keep no defined order.
    struct SortKey {
        int32_t iTriangle;
        float fKey;
    };
    static void SortByDepth(std::vector<SortKey>& keys);

private:
    void MakeBins(std::vector<st_material>& bins, int capacity);
    void BinFaces(std::vector<st_material>& bins, int firstPart, int endPart);
    void BinLevelFaces(std::vector<st_material>& bins, int firstPart, int endPart, int level);
    void WriteBins(std::vector<st_material>& bins, std::vector<CreatureVertex>& out, bool secondCoordinates,
                   int level) const;
    void Upload(IDirect3DVertexBuffer8* buffer, const std::vector<CreatureVertex>& vertices);
    void DrawBuffer(IDirect3DVertexBuffer8* buffer, const std::vector<st_material>& bins);
    void DrawBins(const std::vector<st_material>& bins, const char* logTag);
    void DrawSecond();
    void ApplyBlink(D3DLIGHT8& saved);
    void LogFailure(const char* tag, HRESULT result) const;

    uint8_t m_bProgressive;
    char m_szMeshName[kNameSize] = {};
    IDirect3DVertexBuffer8* m_pMainBuffer = nullptr;
    int32_t m_iMainVertices = 0;
    int32_t m_iMainTriangles = 0;
    std::vector<st_material> m_MainBins;
    IDirect3DVertexBuffer8* m_pSecondBuffer = nullptr;
    int32_t m_iSecondVertices = 0;
    int32_t m_iSecondTriangles = 0;
    std::vector<CreatureVertex> m_BindCopy;
    std::vector<CreatureVertex> m_WorldCopy;
    std::vector<st_material> m_SecondBins;
    BodySlotInjuries m_Injuries;
};
