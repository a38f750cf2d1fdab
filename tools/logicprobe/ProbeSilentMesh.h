/*
 * Answers the mesh and effect interfaces of the game logic with empty bodies and fixed values, so
 * that the logic can run without a graphics device. The template lays the overrides common to
 * meshes over whichever base it is given, and the creature mesh builds on that. The only state is
 * the frame step: the logic sets it, and each advance adds it to the caller's frame number, so
 * animation time still passes.
 */
#pragma once
// The logic probe's stand-in meshes and effects: they draw nothing and have no device objects. A silent
// creature stands still: no animations, effects, parts or bones of its own; advancing moves its frame by the
// frame step.

#include "logic/CreatureEffect.h"
#include "logic/MeshObject.h"

#include <vector>

// Each override compiles only for a Base that declares the same virtual method, so a changed mesh
// interface shows up here as a build error.
template <class Base> class SilentMesh : public Base {
public:
    void ReleaseDeviceObjects() override {}
    void RestoreDeviceObjects(int) override {}
    void CopyFxPresets(PtrArray<CreatureEffect>&) override {}
    void SetTransform(const D3DXMATRIX&, float) override {}
    void SetDrawOptions(uint8_t, uint8_t) override {}
    void LoadPartTextures(const char (*)[256], int, const int32_t*, int) override {}
    void LoadPartTexturesById(const char (*)[256], int, const int32_t*, int) override {}
    void Render() override {}
    std::vector<std::vector<D3DXVECTOR3>> GetPointLists() override { return {}; }
    void GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        // Both corners are written, so a caller that reads them gets a box of no size at the
        // origin and not unset values.
        minimum = maximum = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
};

class SilentCreatureMesh : public SilentMesh<CreatureMesh> {
public:
    void PlayAnimation(int, int) override {}
    void SetBlendTime(int) override {}
    void SetFrameStep(int milliseconds) override { m_iFrameStep = milliseconds; }
    int GetAnimationLength(int) override { return 0; }
    int GetAnimationEventTimes(int, int32_t*, int) override { return 0; }
    FxCreatureView* EffectsView() override { return nullptr; }
    // An empty text and not null, so the result can be read as a string.
    const char* GetMeshName() override { return ""; }
    std::vector<int32_t> GetPartBones() override { return {}; }
    int PoseAndGetMarkerPoints(int, int, float*, int) override { return 0; }
    int GetPartPoints(MeshPointSet***) override { return 0; }
    int PoseAndGetPartPoints(int, int, MeshPointSet***) override { return 0; }
    void GetPoseBounds(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        // Unlike the plain bounding box this one has a size: 1 wide, 2 high and 1 deep, standing
        // on y = 0.
        minimum = D3DXVECTOR3(-0.5f, 0.0f, -0.5f);
        maximum = D3DXVECTOR3(0.5f, 2.0f, 0.5f);
    }
    // True although nothing was loaded, so logic that waits for a loaded mesh goes on.
    bool IsLoaded() override { return true; }
    void SetPartMask(uint32_t) override {}
    int GetParts(std::vector<CreaturePart>&) override { return 0; }
    void SetPartInjury(int, int, int) override {}
    void NullCurrentMesh() override {}
    void SetCurrentMesh(CCreatureParams*) override {}
    bool ComposeAppearance(const PtrArray<CreatureMesh>&, CCreatureParams*, CreatureMesh*, const int32_t*,
                           int32_t) override {
        return false;
    }
    void SetCurrentFrame(int) override {}
    // Both pointers are written through and must not be null. The frame counts on without
    // wrapping: with a step of 40, frame 100 becomes 140, which is also the result.
    int AdvanceAnimation(uint8_t* blending, int32_t* frame, CSoundItemOwner*, uint8_t) override {
        *blending = 0;
        *frame += m_iFrameStep;
        return *frame;
    }
    void ClearSlotPointers() override {}
    void AttachToWeaponBone(int, MeshObject*) override {}
    void DetachFromWeaponBone(int) override {}
    bool GetWeaponBoneMatrix(int, D3DXMATRIX& matrix) override {
        // Reports success with the identity, so the caller has a usable matrix that adds no offset
        // or turn.
        D3DXMatrixIdentity(&matrix);
        return true;
    }
    void FreeGeometry() override {}
    void FreeMaterials() override {}
    void SetPartMeshes(const PtrArray<CreatureMesh>&) override {}
    void SetBlink(D3DCOLOR, float, uint8_t) override {}
    void SetTransparency(float) override {}
    void PlayFrameSounds(int, int, uint8_t, int, int, CSoundItemOwner*, const D3DXVECTOR3&) override {}

private:
    // Until SetFrameStep is called an advance leaves the frame where it is.
    int m_iFrameStep = 0;
};

// A stand-in effect that does nothing unless a probe effect overrides what it prints.
class SilentEffect : public CreatureEffect {
public:
    void Start(unsigned int) override {}
    void Stop() override {}
    void Reset() override {}
    int State() const override { return 0; }
    void Restart() override {}
    void SetTrailColor(uint32_t) override {}
    void Update(const D3DXMATRIX*, int) override {}
};
