#pragma once
// Recording fakes of the game model's seams: creature and rigid meshes with scripted animation
// lengths, events, marker points and pose bounds, their factory, the known characters, and the
// services table (chat, names, introductions, enemies, shadows). Every fake appends what it saw to one
// shared event list, so tests can check orders across seams. Installing FakeServices also installs its
// factory; the destructor restores empty tables.

#include "logic/CreatureEffect.h"
#include "logic/EffectPresets.h"
#include "logic/KnownCharacters.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "models/PointBody.h"

#include <map>
#include <string>
#include <vector>

class Model;

using EventList = std::vector<std::string>;

// "restore NAME", with " composite" when the object is asked for composite buffers.
inline std::string restoreEvent(const std::string& name, int composite) {
    return "restore " + name + (composite != 0 ? " composite" : "");
}

class FakeMeshObject : public MeshObject {
public:
    FakeMeshObject(EventList& events, std::string name) : m_Events(events), m_Name(std::move(name)) {}
    ~FakeMeshObject() override { m_Events.push_back("delete " + m_Name); }
    void ReleaseDeviceObjects() override { m_Events.push_back("release " + m_Name); }
    void RestoreDeviceObjects(int composite) override { m_Events.push_back(restoreEvent(m_Name, composite)); }
    // One fresh effect per name of boneEffects.
    void CopyFxPresets(PtrArray<CreatureEffect>& list) override;
    void SetTransform(const D3DXMATRIX& matrix, float scale) override {
        world = matrix;
        m_Events.push_back("transform " + m_Name + " " + std::to_string(scale));
    }
    void SetDrawOptions(uint8_t a, uint8_t b) override {
        m_Events.push_back("draw options " + m_Name + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids, int idCount) override;
    // "textures by id NAME ID... | NAME..." with the names given.
    void LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                              int idCount) override;
    void Render() override { m_Events.push_back("render " + m_Name); }
    std::vector<std::vector<D3DXVECTOR3>> GetPointLists() override { return pointLists; }
    void GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        minimum = boxMin;
        maximum = boxMax;
    }
    const std::string& Name() const { return m_Name; }

    std::vector<std::string> boneEffects;
    std::vector<std::vector<D3DXVECTOR3>> pointLists;
    D3DXMATRIX world;
    D3DXVECTOR3 boxMin{-0.5f, 0.0f, -0.5f};
    D3DXVECTOR3 boxMax{0.5f, 0.5f, 0.5f};

protected:
    EventList& m_Events;
    std::string m_Name;
};

class FakeCreatureMesh : public CreatureMesh {
public:
    FakeCreatureMesh(EventList& events, std::string name) : m_Events(events), m_Name(std::move(name)) {}
    ~FakeCreatureMesh() override { m_Events.push_back("delete " + m_Name); }

    void ReleaseDeviceObjects() override { m_Events.push_back("release " + m_Name); }
    void RestoreDeviceObjects(int composite) override { m_Events.push_back(restoreEvent(m_Name, composite)); }
    // One fresh effect per entry of boneEffects.
    void CopyFxPresets(PtrArray<CreatureEffect>& list) override;
    void SetTransform(const D3DXMATRIX& matrix, float scale) override {
        world = matrix;
        m_Events.push_back("transform " + std::to_string(scale));
    }
    void SetDrawOptions(uint8_t a, uint8_t b) override {
        m_Events.push_back("draw options " + std::to_string(a) + " " + std::to_string(b));
    }
    void LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids, int idCount) override;
    // "textures by id NAME ID... | NAME..." with the names given.
    void LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                              int idCount) override;
    void Render() override { m_Events.push_back("render " + m_Name); }
    std::vector<std::vector<D3DXVECTOR3>> GetPointLists() override { return pointLists; }
    void SetCurrentMesh(CCreatureParams*) override { m_Events.push_back("current mesh"); }
    // "compose NAME body|nobody head HEAD|none: W0 ... W8 race R parts N".
    bool ComposeAppearance(const PtrArray<CreatureMesh>& parts, CCreatureParams* body, CreatureMesh* head,
                           const int32_t* appearance, int32_t race) override;
    void SetCurrentFrame(int frame) override { m_Events.push_back("frame " + std::to_string(frame)); }
    // Moves the frame by the frame step and reports no blending.
    int AdvanceAnimation(uint8_t* blending, int32_t* frame, CSoundItemOwner* owner, uint8_t wrap) override {
        *blending = 0;
        *frame += frameStep;
        advanceOwner = owner;
        m_Events.push_back("advance " + std::to_string(*frame) + (wrap ? " wrap" : " hold"));
        return *frame;
    }
    void ClearSlotPointers() override { m_Events.push_back("clear slots"); }
    void AttachToWeaponBone(int bone, MeshObject* object) override;
    void DetachFromWeaponBone(int bone) override { m_Events.push_back("detach " + std::to_string(bone)); }
    // Bone b sits at (b + 1, 0, 0) in the world.
    bool GetWeaponBoneMatrix(int bone, D3DXMATRIX& matrix) override {
        D3DXMatrixTranslation(&matrix, static_cast<float>(bone + 1), 0.0f, 0.0f);
        return true;
    }
    void PlayAnimation(int animation, int mode) override {
        m_Events.push_back("play " + std::to_string(animation) + " " + std::to_string(mode));
    }
    void SetBlendTime(int milliseconds) override {
        m_Events.push_back("blend " + std::to_string(milliseconds));
    }
    void SetFrameStep(int milliseconds) override { frameStep = milliseconds; }
    int GetAnimationLength(int animation) override {
        auto found = lengths.find(animation);
        return found == lengths.end() ? 0 : found->second;
    }
    int GetAnimationEventTimes(int animation, int32_t* times, int capacity) override;
    FxCreatureView* EffectsView() override { return effectsView; }
    const char* GetMeshName() override { return meshName.c_str(); }
    std::vector<int32_t> GetPartBones() override { return partBones; }
    int PoseAndGetMarkerPoints(int animation, int frame, float* xyz, int capacity) override;
    // Fresh copies of the scripted part sets each call, as a posed mesh fills its sets anew.
    int GetPartPoints(MeshPointSet*** sets) override;
    int PoseAndGetPartPoints(int animation, int frame, MeshPointSet*** sets) override;
    void GetPoseBounds(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        minimum = boundsMin;
        maximum = boundsMax;
    }
    // The fake's box is its pose bounds.
    void GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        GetPoseBounds(minimum, maximum);
    }
    bool IsLoaded() override { return true; }
    void SetPartMask(uint32_t mask) override { partMask = mask; }
    int GetParts(std::vector<CreaturePart>& out) override {
        out = parts;
        return static_cast<int>(parts.size());
    }
    void SetPartInjury(int partSlot, int kind, int level) override {
        m_Events.push_back("injury " + std::to_string(partSlot) + " " + std::to_string(kind) + " " +
                           std::to_string(level));
    }
    void NullCurrentMesh() override { m_Events.push_back("null mesh " + m_Name); }
    void SetBlink(D3DCOLOR colour, float intensity, uint8_t on) override {
        blinkColour = colour;
        blinkIntensity = intensity;
        blinkOn = on;
    }
    void SetTransparency(float value) override { transparency = value; }
    void PlayFrameSounds(int animation, int frame, uint8_t, int queuedAnimation, int queuedFrame,
                         CSoundItemOwner*, const D3DXVECTOR3&) override {
        m_Events.push_back("sounds " + m_Name + " " + std::to_string(animation) + " " +
                           std::to_string(frame) + " " + std::to_string(queuedAnimation) + " " +
                           std::to_string(queuedFrame));
    }
    void FreeGeometry() override { m_Events.push_back("free geometry " + m_Name); }
    void FreeMaterials() override { m_Events.push_back("free materials " + m_Name); }
    // "part meshes NAME: A, B" with the names of the part models.
    void SetPartMeshes(const PtrArray<CreatureMesh>& parts) override;
    const std::string& Name() const { return m_Name; }

    // The script.
    std::map<int, int> lengths;
    std::map<int, std::vector<int32_t>> events;
    std::vector<D3DXVECTOR3> markers;
    std::vector<MeshPointSet> partPoints; // in the mesh's own space
    std::vector<std::vector<D3DXVECTOR3>> pointLists;
    D3DXVECTOR3 boundsMin{-0.5f, 0.0f, -0.5f};
    D3DXVECTOR3 boundsMax{0.5f, 2.0f, 0.5f};
    FxCreatureView* effectsView = nullptr;
    std::string meshName;
    std::vector<int32_t> partBones;
    struct BoneEffect {
        std::string name;
        int category;
        int bone;
    };
    std::vector<BoneEffect> boneEffects;
    std::vector<CreaturePart> parts;
    // What it was told.
    int frameStep = -1;
    D3DXMATRIX world;
    CSoundItemOwner* advanceOwner = nullptr;
    uint32_t partMask = 0;
    int lastPoseAnimation = -1;
    int lastPoseFrame = -1;
    D3DCOLOR blinkColour = 0;
    float blinkIntensity = 0.0f;
    uint8_t blinkOn = 0;
    float transparency = 0.0f;

private:
    EventList& m_Events;
    std::string m_Name;
    std::vector<MeshPointSet> m_PartOutput;
    std::vector<MeshPointSet*> m_PartPointers;
};

// Gives a creature a test's mesh for as long as it lives and takes it away after, also when a failed
// assertion ends the test early, so that a creature that outlives the mesh (one of a world's) never
// reaches it. Declare it after the mesh.
class LentMesh {
public:
    LentMesh(Model& model, CreatureMesh& mesh);
    ~LentMesh();
    LentMesh(const LentMesh&) = delete;
    LentMesh& operator=(const LentMesh&) = delete;

private:
    Model& m_Model;
};

class FakeCreatureEffect : public CreatureEffect {
public:
    FakeCreatureEffect(EventList& events, std::string name, int category = kSpurt, int bone = 0)
        : m_Events(events), m_Name(std::move(name)), m_iCategory(category), m_iBone(bone) {}
    ~FakeCreatureEffect() override { m_Events.push_back("delete " + m_Name); }
    int Category() const override { return m_iCategory; }
    int BoneId() const override { return m_iBone; }
    void Start(unsigned int lifetime) override {
        m_Events.push_back("start " + m_Name + " " + std::to_string(lifetime));
    }
    void Stop() override { m_Events.push_back("stop " + m_Name); }
    void Reset() override { m_Events.push_back("reset " + m_Name); }
    int State() const override { return state; }
    void Restart() override { m_Events.push_back("restart " + m_Name); }
    const std::string& Name() const { return m_Name; }
    void SetTrailColor(uint32_t colour) override;
    void Update(const D3DXMATRIX* placement, int milliseconds) override {
        m_Events.push_back("update " + m_Name + (placement != nullptr ? " placed " : " ") +
                           std::to_string(milliseconds));
    }

    int state = 0;

private:
    EventList& m_Events;
    std::string m_Name;
    int m_iCategory;
    int m_iBone;
};

class FakeCompoundEffects : public CompoundEffects {
public:
    FakeCompoundEffects(EventList& events, std::string name) : m_Events(events), m_Name(std::move(name)) {}
    ~FakeCompoundEffects() override { m_Events.push_back("delete " + m_Name); }
    void StartEffect(int id) override { m_Events.push_back("effect " + std::to_string(id)); }
    void SetWorldMatrix(const D3DXMATRIX&) override {}
    void UpdateEffects(int hide) override { m_Events.push_back("update effects " + std::to_string(hide)); }

private:
    EventList& m_Events;
    std::string m_Name;
};

// Records "preset ID shot SECONDS" and "preset ID model MODEL mode MODE SECONDS".
class FakeEffectPresets : public EffectPresets {
public:
    explicit FakeEffectPresets(EventList& events) : m_Events(events) {}
    void StartOnModel(int32_t presetId, int32_t modelId, int32_t mode, float seconds) override;
    void StartOnShoot(int32_t presetId, const Shoot& shot, float seconds) override;

private:
    EventList& m_Events;
};

// Loads "<path>" as a FakeCreatureMesh (kind 0, creature projects and race parts) or a FakeMeshObject
// named by the path; records "load PATH kind K", "project PATH" or "part PATH id N".
class FakeMeshFactory : public MeshFactory {
public:
    explicit FakeMeshFactory(EventList& events) : m_Events(events) {}
    MeshObject* LoadMesh(const char* path, int kind) override;
    CreatureMesh* LoadCreatureProject(const char* path) override;
    CreatureMesh* LoadRacePart(const char* path, int meshId) override;
    int Loads() const { return m_iLoads; }

private:
    // Counts the load and records its event, also to the services' event hook.
    void Note(const std::string& event);

    EventList& m_Events;
    int m_iLoads = 0;
};

class FakeKnownCharacters : public KnownCharacters {
public:
    explicit FakeKnownCharacters(EventList& events) : m_Events(events) {}
    ~FakeKnownCharacters() override { m_Events.push_back("delete known characters"); }
    // Remembers the name and title of the id (the first record of an id wins, as in the real list).
    void Add(int32_t id, const char* name, const char* title) override {
        m_Events.push_back("add " + std::to_string(id));
        m_Names.emplace(id, std::make_pair(std::string(name), std::string(title)));
    }
    void GetName(int32_t id, char* name, char* title) override;
    void Save() override { m_Events.push_back("save known characters"); }

private:
    EventList& m_Events;
    std::map<int32_t, std::pair<std::string, std::string>> m_Names;
};

struct ChatLine {
    std::string text;
    int style;
    int value;
};

// Installs the services table with recording entries and the fake mesh factory while it lives. The
// events name every call; a hook may run at a chosen event (to look at the state at that moment).
class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    EventList events;
    std::vector<ChatLine> chat;
    std::map<int32_t, std::string> names;      // display names by id
    std::map<int32_t, class Model*> creatures; // findCreatureById
    std::vector<int32_t> partyMembers;         // the members of every party, by index
    FakeMeshFactory factory{events};
    // Called with each event as it is recorded.
    void (*onEvent)(const std::string& event) = nullptr;

    void Record(const std::string& event);
    // The services table with every entry set; tests may clear entries and install it again.
    LogicServices Table() const;
    static FakeServices* Current();
    // A party for a model's m_pParty; the services' party deleter frees it.
    static CParty* MakeParty();
};
