#pragma once
// CCreatureEffect: a particle effect fixed to a bone of a model (blood, water, fire, mesh particles,
// rings, weapon trails). It is placed every update by its position and Euler angles relative to the
// bone, carried by the bone's world matrix and then by the model's (the reference matrix), and drives
// the emitters it makes through the particle manager. CEmitterEffect drives one emitter of a given type,
// CSegmentEffect one trail emitter per segment. A model owns its effects and deletes them through this
// base; the game creature uses fresh copies (CMeshObject::CopyFxPresets).

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXMath.h"

#include <cstdint>

class BoneNode;
class FxEmitter;
class FxManager;

// Categories of the effects.
constexpr int32_t kFxCategorySpurt = 1;
constexpr int32_t kFxCategoryTrail = 2;
constexpr int32_t kFxCategoryWater = 3;
constexpr int32_t kFxCategoryFire = 4;
constexpr int32_t kFxCategoryMesh = 5;
constexpr int32_t kFxCategorySector = 6;
constexpr int32_t kFxCategoryFlatRings = 7;
constexpr int32_t kFxCategoryRingMesh = 8;

// A lifetime that never ends.
constexpr DWORD kFxUnlimitedLifetime = 0xFFFFFFFF;

class CCreatureEffect {
public:
    static constexpr int kNameSize = 256;

    CCreatureEffect(const CCreatureEffect&) = delete;
    CCreatureEffect& operator=(const CCreatureEffect&) = delete;
    // Bone id -1, no bone, position and rotation zero, name empty; the emitter, when there is one and a
    // manager, goes back to the manager.
    virtual ~CCreatureEffect();

    // Once a frame for a started effect (the device and the value are not used).
    virtual void Update(IDirect3DDevice8* device, int32_t ignored) = 0;
    // Starts the effect for a lifetime in milliseconds (kFxUnlimitedLifetime: unlimited); a direction
    // and an angle aim the ring effects.
    virtual void Start(DWORD lifetime, int32_t ignored, const D3DXVECTOR3* direction, float angle) = 0;
    // Stops the emitters at once.
    virtual void Stop() = 0;
    virtual void ReleaseEmitters() = 0;
    // The development reloads: settings from a file of the effect source directory.
    virtual void Reload(FxManager* manager, const char* file) = 0;
    virtual void Rebind(FxManager* manager) = 0;
    virtual void Recreate(FxManager* manager) = 0;
    // The class from the category and the effect file name.
    virtual void Classify();
    virtual int32_t GetClass() const { return m_iClass; }

    void SetName(const char* name);
    const char* GetName() const { return m_szName; }
    // The archive entry (or path) of the emitter settings.
    void SetEffectFile(const char* file);
    const char* GetEffectFile() const { return m_szEffectFile; }
    void SetPlacement(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation);
    const D3DXVECTOR3& GetPosition() const { return m_vPosition; }
    const D3DXVECTOR3& GetRotation() const { return m_vRotation; }
    void SetBone(int32_t id, BoneNode* bone);
    int32_t GetBoneId() const { return m_iBoneId; }
    BoneNode* GetBone() const { return m_pBone; }
    void SetReferenceMatrix(const D3DXMATRIX* reference) { m_pReference = reference; }
    const D3DXMATRIX* GetReferenceMatrix() const { return m_pReference; }
    void SetAttachment(int32_t value) { m_iAttachment = value; }
    int32_t GetAttachment() const { return m_iAttachment; }
    int32_t GetCategory() const { return m_iCategory; }
    DWORD GetLifetime() const { return m_dwLifetime; }
    DWORD GetStartTime() const { return m_dwStartTime; }
    const D3DXMATRIX& GetPlacementMatrix() const { return m_mPlacement; }
    FxEmitter* GetEmitter() const { return m_pEmitter; }
    FxManager* GetManager() const { return m_pManager; }

    // The class of a category and an effect file name (categories 6 to 8 keep the class given).
    static int32_t ClassOf(int32_t category, const char* file, int32_t current);
    // The placement matrix of a position, Euler angles in degrees (about x, y, z), a bone world matrix
    // (null: identity) and a reference matrix (null: none): R x T x B x reference. With fast set the
    // products are formed by the fast matrix routine.
    static D3DXMATRIX PlacementOf(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                                  const D3DXMATRIX* bone, const D3DXMATRIX* reference, bool fast);

protected:
    CCreatureEffect(FxManager* manager, int32_t category);

    // True when the lifetime has passed since the start (an unsigned difference of the clock, so that
    // the clock's wrap changes nothing).
    bool Expired() const;
    // The base update: a passed lifetime stops the effect (true); otherwise the placement matrix is
    // rebuilt (false).
    bool UpdatePlacement();
    // The placement matrix applied to a point of the effect's space.
    D3DXVECTOR3 Place(const D3DXVECTOR3& point) const;
    // The path of the development reloads: the file part of name under the effect source directory;
    // false, with one log line, while that directory is not set.
    static bool SourcePath(const char* name, char* path, size_t size);

    FxManager* m_pManager;
    char m_szName[kNameSize] = {};
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vRotation{0.0f, 0.0f, 0.0f};
    int32_t m_iBoneId = -1;
    BoneNode* m_pBone = nullptr;
    char m_szEffectFile[kNameSize] = {};
    const D3DXMATRIX* m_pReference = nullptr;
    D3DXMATRIX m_mPlacement;
    DWORD m_dwStartTime = 0;
    DWORD m_dwLifetime = kFxUnlimitedLifetime;
    int32_t m_iClass = 0;
    int32_t m_iCategory;
    FxEmitter* m_pEmitter = nullptr;
    // Copied with the effect, read by nothing here.
    int32_t m_iAttachment = 0;
};

// The directory the development reloads read effect files from; empty (the default) makes them create
// their emitters without loading a file.
void setEffectSourceDirectory(const char* directory);
const char* effectSourceDirectory();
