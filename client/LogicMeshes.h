#pragma once
// The game model's mesh seams over the models: MeshObject over a rigid CStaticObject, CreatureMesh over
// an animated CCreatureObject, and the factory that the mesh cache and the races load through (the
// device, the ".msh" entry of the main archive, its part points and bone effects).

#include "logic/MeshObject.h"

#include <memory>

class CCreatureObject;
class CMeshObject;
class CStaticObject;

// A rigid model object of the game model, owning its static object.
class ModelMeshObject : public MeshObject {
public:
    explicit ModelMeshObject(std::unique_ptr<CStaticObject> object);
    ~ModelMeshObject() override;

    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects(int composite) override;
    void CopyFxPresets(PtrArray<CreatureEffect>& list) override;
    void SetTransform(const D3DXMATRIX& world, float scale) override;
    void SetDrawOptions(uint8_t a, uint8_t b) override;
    void LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids, int idCount) override;
    void LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                              int idCount) override;
    void Render() override;
    std::vector<std::vector<D3DXVECTOR3>> GetPointLists() override;
    void GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override;

    CStaticObject* Object() const { return m_pObject.get(); }

private:
    std::unique_ptr<CStaticObject> m_pObject;
};

// An animated creature model of the game model, owning its creature object.
class ModelCreatureMesh : public CreatureMesh {
public:
    explicit ModelCreatureMesh(std::unique_ptr<CCreatureObject> object);
    ~ModelCreatureMesh() override;

    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects(int composite) override;
    void CopyFxPresets(PtrArray<CreatureEffect>& list) override;
    void SetTransform(const D3DXMATRIX& world, float scale) override;
    void SetDrawOptions(uint8_t a, uint8_t b) override;
    void LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids, int idCount) override;
    void LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                              int idCount) override;
    void Render() override;
    std::vector<std::vector<D3DXVECTOR3>> GetPointLists() override;
    void GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override;

    void PlayAnimation(int animation, int mode) override;
    void SetBlendTime(int milliseconds) override;
    void SetFrameStep(int milliseconds) override;
    int GetAnimationLength(int animation) override;
    int GetAnimationEventTimes(int animation, int32_t* times, int capacity) override;
    FxCreatureView* EffectsView() override;
    const char* GetMeshName() override;
    std::vector<int32_t> GetPartBones() override;
    int PoseAndGetMarkerPoints(int animation, int frame, float* xyz, int capacity) override;
    int GetPartPoints(MeshPointSet*** sets) override;
    int PoseAndGetPartPoints(int animation, int frame, MeshPointSet*** sets) override;
    void GetPoseBounds(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override;
    bool IsLoaded() override;
    void SetPartMask(uint32_t mask) override;
    int GetParts(std::vector<CreaturePart>& parts) override;
    void SetPartInjury(int partSlot, int kind, int level) override;
    void NullCurrentMesh() override;
    void SetCurrentMesh(CCreatureParams* body) override;
    bool ComposeAppearance(const PtrArray<CreatureMesh>& parts, CCreatureParams* body, CreatureMesh* head,
                           const int32_t* appearance, int32_t race) override;
    // The composition's operations on a race's base creature.
    void FreeGeometry() override;
    void FreeMaterials() override;
    void SetPartMeshes(const PtrArray<CreatureMesh>& parts) override;
    void SetCurrentFrame(int frame) override;
    int AdvanceAnimation(uint8_t* blending, int32_t* frame, CSoundItemOwner* owner, uint8_t wrap) override;
    void ClearSlotPointers() override;
    void AttachToWeaponBone(int bone, MeshObject* object) override;
    void DetachFromWeaponBone(int bone) override;
    bool GetWeaponBoneMatrix(int bone, D3DXMATRIX& matrix) override;
    void SetBlink(D3DCOLOR colour, float intensity, uint8_t on) override;
    void SetTransparency(float transparency) override;
    void PlayFrameSounds(int animation, int frame, uint8_t blending, int queuedAnimation, int queuedFrame,
                         CSoundItemOwner* owner, const D3DXVECTOR3& at) override;

    CCreatureObject* Object() const { return m_pObject.get(); }

private:
    std::unique_ptr<CCreatureObject> m_pObject;
};

// Loads through the models on the process-wide device.
class ModelMeshFactory : public MeshFactory {
public:
    MeshObject* LoadMesh(const char* path, int kind) override;
    CreatureMesh* LoadCreatureProject(const char* path) override;
    CreatureMesh* LoadRacePart(const char* path, int meshId) override;
};

// The models' object behind a game-model mesh object, or null for another kind of object.
CMeshObject* modelObjectOf(MeshObject* object);
