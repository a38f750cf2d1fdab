#pragma once
// CMeshObject: the model base of everything drawn from one .msh file, a node of kind 6 (static model) or
// 7 (creature). It owns the mesh parts, materials and texture records, the point lists and point bodies,
// the effects hung on its bones, the world matrix and scale, the distance-driven level of detail,
// the blink colour, the device and two state blocks. The derived classes load, fill their buffers and draw.

#include "models/BoneNode.h"
#include "models/MeshMaterial.h"
#include "models/ProgressiveMesh.h"

#include <memory>
#include <vector>

class CCreatureEffect;
class CPointBody;
struct MeshPointSet;

class CMeshObject : public BoneNode {
public:
    static constexpr int kNameSize = 256;

    CMeshObject();
    ~CMeshObject() override;

    // Resets the draw bytes, primitive type, vertex format and scale; deletes the texture records,
    // materials, parts, point bodies (emptying every list that points at them) and bone effects; clears
    // the device and the point file name. The mesh point lists stay.
    void Release() override;
    // Stores the device and records the state blocks.
    void SetDevice(IDirect3DDevice8* device);
    // Two state blocks with identical contents, the saved block first, then the model block.
    virtual void RecordStateBlocks();

    virtual bool LoadFromFile(const char* path) = 0;
    // From the model archive: by name, or by entry index when index is not -1. The two values are the
    // callers' (the races pass 1 and a mesh id); their meaning belongs to the derived class.
    virtual bool LoadFromArchive(const char* name, int valueA, int valueB, int index) = 0;
    // Replaces the first bone-effect-count entries of the bone effect list; returns the count.
    virtual int SetEffects(CCreatureEffect* const* effects);
    // Stopped copies of the bone effects appended to the target list (emitter effects of kinds 1, 3, 4
    // and 5 and trails; the others are left out), their emitters in the models' particle manager.
    virtual void CopyFxPresets(std::vector<CCreatureEffect*>& target);
    virtual bool CreateVertexBuffers(int flag) = 0;
    virtual void Render() = 0;
    virtual void RenderGeometry() = 0;
    virtual void FillSecondLodBuffer(int level) = 0;
    virtual void FillMainLodBuffer(int level) = 0;
    // With the composite flag a creature's composite body fills four bins a body slot.
    virtual void FillMainBuffer(int composite) = 0;
    virtual void FillSecondBuffer(int composite) = 0;
    virtual void ReleaseVertexBuffers() = 0;
    virtual bool RecreateVertexBuffers(int flag) = 0;
    virtual bool CheckState(int32_t value) = 0;
    virtual bool ReloadTextures();

    // Placement and drawing parameters.
    void SetTransform(const D3DXMATRIX& world, float scale);
    void SetDrawOptions(uint8_t a, uint8_t b);
    bool GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const;
    int GetTotalFaceCount() const;
    int GetTotalVertexCount() const;
    // Null for an index outside the parts.
    ProgressiveMesh* GetPart(int index) const;
    int GetPartCount() const { return static_cast<int>(m_Parts.size()); }
    int GetDoubleSidedPartCount() const { return m_iDoubleSidedParts; }
    // The frame count of a part's animation; 0 outside the parts.
    int GetPartFrameCount(int index) const;
    MeshMaterial* GetMaterials() { return m_Materials.data(); }
    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    void SetBlink(D3DCOLOR colour, float intensity, uint8_t on);
    void SetLodDistance(float distance, uint8_t force);
    void UpdateLod();
    void SetLodRange(float nearDistance, float farDistance);
    void SetSteppedLevels(uint8_t flag);
    void SetPartLodValue(int32_t value);
    void SetPartLodFlags(const uint8_t flags[ProgressiveMesh::kSwitchCount]);
    void SetShadeFlag(uint8_t flag) { m_bShadeFlag = flag; }
    void SetPrimitiveType(int32_t type) { m_iPrimitiveType = type; }
    void SetVertexFormat(int32_t format) { m_iVertexFormat = format; }

    // Textures. The tables come with their lengths: material j is bound only below both lengths and the
    // material count, and only when its id is not 0. Without names LoadPartTextures fetches by id alone;
    // LoadPartTexturesById does nothing without names.
    int LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids, int idCount);
    void LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids, int idCount);
    bool ReplaceTexture(IDirect3DTexture8* texture, const char* path);
    int GetTextureCount() const { return static_cast<int>(m_Textures.size()); }
    MeshTextureRef* FindTextureRecord(int32_t id) const;

    // Points and effects.
    bool ReloadPartPoints();
    bool ReloadPartPointsFromFile(const char* path);
    const std::vector<MeshPointList>& GetMeshPointLists() const { return m_MeshPointLists; }
    const std::vector<CCreatureEffect*>& GetBoneEffects() const { return m_BoneEffects; }
    // The model takes the effect and deletes it with itself.
    void AddBoneEffect(CCreatureEffect* effect) { m_BoneEffects.push_back(effect); }
    // Deletes the owned point bodies and empties every list that points at them.
    virtual void DeletePointBodies();

    // The state the renderers and loaders read.
    bool IsLoaded() const { return m_bLoaded != 0; }
    uint8_t GetShadeFlag() const { return m_bShadeFlag; }
    uint8_t GetDrawOptionA() const { return m_bDrawOptionA; }
    uint8_t GetDrawOptionB() const { return m_bDrawOptionB; }
    int32_t GetPrimitiveType() const { return m_iPrimitiveType; }
    int32_t GetVertexFormat() const { return m_iVertexFormat; }
    float GetScale() const { return m_fScale; }
    int GetMipLevelCount() const { return m_iMipLevels; }
    int GetLongestPartAnimation() const { return m_iLongestPartAnimation; }
    const char* GetPointFileName() const { return m_szPointFileName; }
    const char* GetCreatureDirectory() const { return m_szCreatureDirectory; }
    IDirect3DDevice8* GetDevice() const { return m_pDevice; }
    DWORD GetSavedStateBlock() const { return m_dwSavedStateBlock; }
    DWORD GetModelStateBlock() const { return m_dwModelStateBlock; }
    float GetDetailFactor() const { return m_fDetailFactor; }
    uint8_t GetSteppedLevels() const { return m_bSteppedLevels; }
    int32_t GetPartLodValue() const { return m_iPartLodValue; }
    D3DCOLOR GetBlinkColour() const { return m_dwBlinkColour; }
    D3DCOLOR GetLitBlinkColour() const { return m_dwLitBlinkColour; }
    uint8_t GetBlinkOn() const { return m_bBlinkOn; }
    void ClearBlink() { m_bBlinkOn = 0; }
    int32_t GetReservedA() const { return m_aiReserved[0]; }
    int32_t GetReservedB() const { return m_aiReserved[1]; }

    // The lit blink colour of a colour and an intensity: each of red, green and blue times
    // 0.5 e^(1 - intensity), truncated, low 8 bits kept, alpha 0.
    static D3DCOLOR LitBlinkColour(D3DCOLOR colour, float intensity);
    // 1 when the first record's key (its second 32-bit field, a float) is smaller, else -1.
    static int compareByDepthDescending(const void* a, const void* b);

    // What the mesh file readers set.
    void SetMipLevelCount(int count) { m_iMipLevels = count; }
    void SetPointFileName(const char* name);
    void SetCreatureDirectory(const char* directory);
    void SetLongestPartAnimation(int frames) { m_iLongestPartAnimation = frames; }
    void SetLoaded(bool loaded) { m_bLoaded = loaded ? 1 : 0; }
    // Takes the parts (double-sided ones first, already ordered), materials and texture records.
    void TakeMesh(std::vector<std::unique_ptr<ProgressiveMesh>> parts, int doubleSidedParts,
                  std::vector<MeshMaterial> materials, std::vector<std::unique_ptr<MeshTextureRef>> textures);
    std::vector<std::unique_ptr<MeshTextureRef>>& GetTextureRecords() { return m_Textures; }

protected:
    void DeleteStateBlocks();
    // A managed vertex buffer of the triangles, three 0x252 vertices each; false (the buffer null, the
    // device's answer logged with the tag) when the device refuses it or there is none.
    bool CreateTriangleBuffer(int triangles, IDirect3DVertexBuffer8** buffer, const char* tag);
    // The blink's light 0: red, green and blue of its diffuse and ambient colours at 0.2 of the light's
    // plus the colour's channel / 512.
    static D3DLIGHT8 BlinkLight(const D3DLIGHT8& light, D3DCOLOR colour);

    uint8_t m_bLoaded = 0;
    uint8_t m_bShadeFlag = 1;
    uint8_t m_bDrawOptionA = 1;
    uint8_t m_bDrawOptionB = 0;
    int32_t m_iPrimitiveType = D3DPT_TRIANGLELIST;
    int32_t m_iVertexFormat = 0;
    std::vector<uint8_t> m_DoubleSidedScratch; // 8 bytes per face of the double-sided parts
    int32_t m_iDoubleSidedParts = 0;
    std::vector<std::unique_ptr<ProgressiveMesh>> m_Parts;
    std::vector<MeshMaterial> m_Materials;
    std::vector<MeshPointSet*> m_MarkerPointOutput;
    std::vector<MeshPointSet*> m_PartPointOutput;
    std::vector<std::unique_ptr<CPointBody>> m_PointBodies;
    std::vector<CPointBody*> m_Kind2Bodies;
    std::vector<CPointBody*> m_Kind3Bodies;
    std::vector<CPointBody*> m_ShapeBodies;
    std::vector<MeshPointList> m_MeshPointLists;
    std::vector<CPointBody*> m_MarkerBodies;
    std::vector<CCreatureEffect*> m_BoneEffects; // owned
    char m_szPointFileName[kNameSize] = {};
    char m_szCreatureDirectory[kNameSize] = {};
    int32_t m_iMipLevels = 1;
    std::vector<std::unique_ptr<MeshTextureRef>> m_Textures;
    float m_fScale = 1.0f;
    int32_t m_iLongestPartAnimation = 0;
    DWORD m_dwSavedStateBlock = 0;
    DWORD m_dwModelStateBlock = 0;
    IDirect3DDevice8* m_pDevice = nullptr;
    float m_fLodDistance = 0.0f;
    uint8_t m_bForcedLodUpdate = 0;
    float m_fDetailFactor = 0.0f;
    uint8_t m_bSteppedLevels = 0;
    float m_fNearDistance = 10.0f;
    float m_fFarDistance = 50.0f;
    int32_t m_iPartLodValue = 0;
    int32_t m_aiReserved[2] = {};
    D3DCOLOR m_dwBlinkColour = 0;
    D3DCOLOR m_dwLitBlinkColour = 0;
    uint8_t m_bBlinkOn = 0;
};
