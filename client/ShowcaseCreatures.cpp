#include "client/ShowcaseCreatures.h"

#include "client/ModelBoneEffect.h"
#include "client/Showcase.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/FrameHooks.h"
#include "engine/Log.h"
#include "engine/shadows/ProjectiveShadow.h"
#include "fx/CfxManager.h"
#include "fx/FxManager.h"
#include "models/CreatureObject.h"
#include "models/CreatureParams.h"
#include "models/CreatureShadowCaster.h"
#include "models/MeshFile.h"
#include "models/StaticObject.h"
#include "platform/sys/SysClock.h"
#include "sound/SoundItemOwner.h"
#include "tools/gamedata/DemoContent.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kBlendSeconds = 0.3f;
constexpr float kCircleRadius = 1.5f;
// The stage lies this far beyond the camera's subject; the stander nearer the camera and aside.
constexpr float kStageBeyond = 2.0f;
constexpr float kStanderNearer = 0.5f;
constexpr float kStanderAside = 1.6f;
// The walker's script: each animation for its time (one-shots hold their last frame), at its speed.
struct ScriptStep {
    int32_t animation;
    DWORD milliseconds;
    float speed; // units a second along the circle
    bool loop;
};
constexpr ScriptStep kScript[] = {
    {demo::kAnimIdle, 2500, 0.0f, true}, {demo::kAnimWalk, 5000, 1.2f, true},
    {demo::kAnimRun, 3500, 3.2f, true},  {demo::kAnimAttack, 1400, 0.0f, false},
    {demo::kAnimDie, 2600, 0.0f, false},
};
constexpr DWORD kFadeMilliseconds = 4000;

struct ShowcaseCreature;

// A showcase creature as its compound effects see it.
class ShowcaseCreatureView : public FxModelView {
public:
    explicit ShowcaseCreatureView(const ShowcaseCreature& creature) : m_Creature(creature) {}
    int32_t ModelId() const override { return 0; }
    D3DXVECTOR3 ModelPosition() const override;
    int MarkerPoints(D3DXVECTOR3*, int) const override { return 0; }
    float ActionDelay() const override { return 0.0f; }
    float ModelHeading() const override;
    D3DXVECTOR3 FacingVector() const override;
    int32_t CurrentTargetId() const override { return 0; }
    int32_t CurrentAnimationId() const override;
    FxCreatureView* Creature() const override;

private:
    const ShowcaseCreature& m_Creature;
};

// What the game model keeps of a creature for its render: the animation now, the one blended in, the
// frame counter and the blend request (Model::PlayAnimation); and its compound effects, from the list
// named after its mesh.
struct ShowcaseCreature {
    std::unique_ptr<CCreatureObject> model;
    int32_t current = 0;
    int32_t previous = 0;
    int32_t counter = 0;
    bool blendRequested = false;
    uint8_t blending = 0;
    D3DXMATRIX world;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    ModelShadow shadow;
    // The composed character's body; null for a creature drawn as its project made it.
    std::unique_ptr<CCreatureParams> body;
    std::unique_ptr<ShowcaseCreatureView> view;
    std::unique_ptr<CfxManager> effects;
};

D3DXVECTOR3 ShowcaseCreatureView::ModelPosition() const {
    return m_Creature.position;
}

float ShowcaseCreatureView::ModelHeading() const {
    return m_Creature.heading;
}

// Its model faces +z turned by the heading.
D3DXVECTOR3 ShowcaseCreatureView::FacingVector() const {
    return D3DXVECTOR3(std::sin(m_Creature.heading), 0.0f, std::cos(m_Creature.heading));
}

int32_t ShowcaseCreatureView::CurrentAnimationId() const {
    return m_Creature.current;
}

FxCreatureView* ShowcaseCreatureView::Creature() const {
    return m_Creature.model.get();
}

struct ShowcaseCreatures {
    bool tried = false;
    // The walker's race body parts (mesh-only, feeding its composition).
    std::vector<std::unique_ptr<CCreatureObject>> pieces;
    ShowcaseCreature walker;
    ShowcaseCreature stander;
    std::unique_ptr<CStaticObject> sword;
    CSoundItemOwner* owner = nullptr;
    size_t step = 0;
    DWORD stepStart = 0;
    float angle = 0.0f;
    DWORD fadeStart = 0;
    unsigned views = 0;
    // The walker's copies of its project's bone effects (the flame on its head, the trail of its sword)
    // in the game model's adapter; owned.
    PtrArray<CreatureEffect> boneEffects;
};

ShowcaseCreatures g_Creatures;

// The stage before the camera: a ground point a little beyond the camera's subject, seen from the eye,
// with the directions away from the camera and to its right.
struct Stage {
    D3DXVECTOR3 centre;
    D3DXVECTOR3 away;
    D3DXVECTOR3 right;
};

Stage stage() {
    const FrameHooks& hooks = frameHooks();
    CameraSubject* player = hooks.localPlayer != nullptr ? hooks.localPlayer() : nullptr;
    const D3DXVECTOR3 ground = player != nullptr ? player->GetPosition() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 away(g_vLookTarget.x - g_vEyePosition.x, 0.0f, g_vLookTarget.z - g_vEyePosition.z);
    if (D3DXVec3Length(&away) < 1e-3f) {
        away = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    }
    D3DXVec3Normalize(&away, &away);
    return {ground + away * kStageBeyond, away, D3DXVECTOR3(away.z, 0.0f, -away.x)};
}

// The heading of a creature that faces along a direction (its model faces +z).
float headingOf(const D3DXVECTOR3& direction) {
    return std::atan2(direction.x, direction.z);
}

// The atmospherics light the world and set its fog; without them the creatures get a light of their own
// from behind the camera and above, and no fog (its range would be unset).
void lightCreatures(IDirect3DDevice8* device) {
    if (frameHooks().updateAtmospherics != nullptr) {
        return;
    }
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.95f, 0.85f, 1.0f};
    light.Ambient = {0.45f, 0.45f, 0.5f, 1.0f};
    D3DXVECTOR3 direction = stage().away + D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    D3DXVec3Normalize(&direction, &direction);
    light.Direction = direction;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

// The creature's part textures by the names of its mesh file's texture table, matched by id.
void bindArchiveTextures(CCreatureObject& creature) {
    std::vector<MeshTextureRef> table;
    if (!loadMeshTexturesFromArchive(creature.GetMeshName(), table)) {
        return;
    }
    const int count = creature.GetMaterialCount();
    std::vector<std::array<char, 256>> names(static_cast<size_t>(count));
    std::vector<int32_t> ids(static_cast<size_t>(count), 0);
    for (int j = 0; j < count; ++j) {
        for (const MeshTextureRef& record : table) {
            if (record.iId == creature.GetMaterials()[j].iFirstId) {
                std::snprintf(names[static_cast<size_t>(j)].data(), 256, "%s", record.szName);
                ids[static_cast<size_t>(j)] = -1; // by name
            }
        }
    }
    creature.LoadPartTextures(reinterpret_cast<const char(*)[256]>(names.data()), count, ids.data(), count);
}

std::unique_ptr<CCreatureObject> loadRace(int32_t race) {
    auto model = std::make_unique<CCreatureObject>(0);
    model->SetDevice(g_pD3DDevice);
    const std::string project = std::string("creatures\\") + demo::kCreatureTypes[race].project;
    if (!model->LoadProject(project.c_str(), 1)) {
        logDebug("Showcase: the creature project %s does not load\n", project.c_str());
        return nullptr;
    }
    bindArchiveTextures(*model);
    return model;
}

// The race's project name without ".prj", the stem of its body parts' names.
std::string raceStem(int32_t race) {
    const std::string project = demo::kCreatureTypes[race].project;
    return project.substr(0, project.find('.'));
}

// A body part of the race, its textures bound by name with id -1 (the head its own texture, the others
// the race's skin and cloth).
CCreatureObject* loadPiece(int32_t race, const char* piece, bool head) {
    const std::string stem = raceStem(race);
    auto model = std::make_unique<CCreatureObject>(0);
    model->SetDevice(g_pD3DDevice);
    if (!model->LoadFromArchive((demo::kRacePartDirectory + stem + "_" + piece + ".msh").c_str(), 1, 0, -1)) {
        logDebug("Showcase: the body part %s_%s does not load\n", stem.c_str(), piece);
        return nullptr;
    }
    char names[2][256] = {};
    std::snprintf(names[0], sizeof(names[0]), "%s_%s.tga", stem.c_str(), head ? "head" : "skin");
    std::snprintf(names[1], sizeof(names[1]), "%s_cloth.tga", stem.c_str());
    const int32_t ids[2] = {-1, -1};
    model->LoadPartTextures(names, 2, ids, 2);
    g_Creatures.pieces.push_back(std::move(model));
    return g_Creatures.pieces.back().get();
}

// The walker as a composed character, made as the game's race loading and model attaching do: its
// race model without geometry of its own, the race's default parts, the first head and the armour worn,
// the skin painted from the race image in the chosen colours.
void composeWalker() {
    CCreatureObject& base = *g_Creatures.walker.model;
    const int32_t race = demo::kRaceHirudon;
    std::vector<CCreatureObject*> defaults;
    for (const char* piece : demo::kRaceDefaultPieces) {
        if (CCreatureObject* model = loadPiece(race, piece, false)) {
            defaults.push_back(model);
        }
    }
    CCreatureObject* head = loadPiece(race, demo::kRaceHeads[0], true);
    CCreatureObject* armour = loadPiece(race, demo::kRaceArmour, false);
    if (defaults.size() != std::size(demo::kRaceDefaultPieces) || head == nullptr || armour == nullptr) {
        return;
    }
    base.FreeGeometry();
    base.FreeMaterials();
    base.SetPartMeshes(defaults);
    g_Creatures.walker.body = std::make_unique<CCreatureParams>();
    // The second layer of the group "slot1"; no layer of the groups 2 to 5 (race 0 paints them with tint
    // 0, black), so the skin shows the head's colour and the first group's.
    const int32_t appearance[9] = {0, 0x01, 0x0F, 0x0F, 0x0F, 0x0F, 0, 0, 0};
    base.ComposeAppearance({armour}, g_Creatures.walker.body.get(), head, appearance, race);
}

// The creature's compound effects from "cfx.dat", by the list of its mesh ("<mesh name>.bfx").
void loadEffects(ShowcaseCreature& c) {
    c.view = std::make_unique<ShowcaseCreatureView>(c);
    c.effects = std::make_unique<CfxManager>();
    c.effects->SetContext(&g_FxManager, c.view.get());
    c.effects->LoadList(cfxWithExtension(c.model->GetMeshName(), ".bfx").c_str(), 1);
}

// After its draw, with the pose of the draw.
void updateCreatureEffects(ShowcaseCreature& c) {
    c.effects->m_mWorld = c.world;
    c.effects->UpdateEffects(0);
}

// The walker's bone effects, copied and started as the game model does a creature's (through the
// adapter the client's meshes give it), burning without end.
void startWalkerEffects() {
    copyBoneEffects(*g_Creatures.walker.model, g_Creatures.boneEffects);
    for (CreatureEffect* effect : g_Creatures.boneEffects) {
        effect->Restart();
    }
}

void load() {
    g_Creatures.tried = true;
    initModelShadow(g_Creatures.walker.shadow);
    initModelShadow(g_Creatures.stander.shadow);
    g_Creatures.walker.model = loadRace(demo::kRaceHirudon);
    if (g_Creatures.walker.model != nullptr) {
        composeWalker();
        startWalkerEffects();
    }
    g_Creatures.stander.model = loadRace(demo::kRaceHumanM);
    for (ShowcaseCreature* c : {&g_Creatures.walker, &g_Creatures.stander}) {
        if (c->model != nullptr) {
            loadEffects(*c);
        }
    }
    g_Creatures.sword = std::make_unique<CStaticObject>(0);
    g_Creatures.sword->SetDevice(g_pD3DDevice);
    const std::string sword = std::string(demo::kMeshes[demo::kMeshSword - 1].path) + ".msh";
    if (!g_Creatures.sword->LoadFromArchive(sword.c_str(), 0, -1, -1)) {
        g_Creatures.sword.reset();
    }
    if (g_Creatures.walker.model != nullptr && g_Creatures.sword != nullptr) {
        g_Creatures.sword->SetDrawOptions(0, 0);
        g_Creatures.walker.model->AttachToWeaponBoneI(g_Creatures.sword.get());
    }
    g_Creatures.owner = createSoundOwner();
    g_Creatures.stepStart = timeGetTime();
}

// Model::PlayAnimation: a blend from the animation now to the next.
void playAnimation(ShowcaseCreature& c, int32_t animation) {
    c.previous = c.current;
    c.current = animation;
    c.blendRequested = true;
    c.counter = 0;
    c.model->SetBlendTime(static_cast<int32_t>(kBlendSeconds * 1000.0f));
}

// One creature as the game model's render does it: frame step, animation (or the blend), frame, part
// mask, advance (which poses, skins and rewrites), draw; then the frame's sounds.
void renderCreature(ShowcaseCreature& c, float frameSeconds, bool loop) {
    CCreatureObject& m = *c.model;
    if (c.body != nullptr) {
        m.SetCurrentMesh(c.body.get());
    }
    const int32_t step = static_cast<int32_t>(frameSeconds * 1000.0f);
    const int32_t length = m.GetAnimationLength(c.current);
    const bool held = !loop && c.counter >= length && c.blending == 0 && !c.blendRequested;
    m.SetFrameStep(held ? 0 : step);
    if (!c.blendRequested && c.blending == 0) {
        m.PlayAnimation(c.current, 0);
        c.counter = held ? length : c.counter + step;
    } else {
        m.PlayAnimation(c.previous, 0);
        m.PlayAnimation(c.current, 1);
        c.blendRequested = false;
        c.blending = 0;
    }
    m.SetCurrentFrame(c.counter);
    m.SetTransform(c.world, 1.0f);
    m.SetPartMask(0);
    c.counter = m.AdvanceAnimation(&c.blending, &c.counter, 0, loop ? 1 : 0);
    m.Render();
    CreatureShadowCaster caster(m);
    renderProjectiveShadow(caster, c.shadow, {c.position, c.heading, 1.0f});
    // While blending, only the animation blended in sounds (the one before has no frame counter here).
    m.PlayFrameSounds(c.blending != 0 ? c.previous : c.current, c.blending != 0 ? 0 : c.counter, c.blending,
                      c.current, c.counter, g_Creatures.owner, c.position.x, c.position.y, c.position.z);
}

// The walker rises a level as it comes to rest; the stander drinks as the walker attacks.
void startEffects(int32_t animation) {
    if (animation == demo::kAnimIdle) {
        g_Creatures.walker.effects->StartEffect(demo::kCfxLevelUp);
    } else if (animation == demo::kAnimAttack && g_Creatures.stander.effects != nullptr) {
        g_Creatures.stander.effects->StartEffect(demo::kCfxConsumable);
    }
}

// The walker's place on its circle and the step of its script.
void moveWalker(float frameSeconds) {
    ShowcaseCreature& w = g_Creatures.walker;
    const DWORD now = timeGetTime();
    const ScriptStep* step = &kScript[g_Creatures.step];
    if (now - g_Creatures.stepStart >= step->milliseconds) {
        g_Creatures.step = (g_Creatures.step + 1) % std::size(kScript);
        g_Creatures.stepStart = now;
        step = &kScript[g_Creatures.step];
        playAnimation(w, step->animation);
        startEffects(step->animation);
    }
    g_Creatures.angle += step->speed / kCircleRadius * frameSeconds;
    const D3DXVECTOR3 centre = stage().centre;
    w.position = centre + D3DXVECTOR3(kCircleRadius * std::sin(g_Creatures.angle), 0.0f,
                                      kCircleRadius * std::cos(g_Creatures.angle));
    D3DXMATRIX turn, move;
    w.heading = g_Creatures.angle + std::numbers::pi_v<float> / 2.0f;
    D3DXMatrixRotationY(&turn, w.heading);
    D3DXMatrixTranslation(&move, w.position.x, w.position.y, w.position.z);
    D3DXMatrixMultiply(&w.world, &turn, &move);
}

// The stander at the stage's right, facing the camera, fading between opaque and 0.8.
void placeStander() {
    ShowcaseCreature& s = g_Creatures.stander;
    const Stage at = stage();
    s.position = at.centre - at.away * kStanderNearer + at.right * kStanderAside;
    D3DXMATRIX turn, move;
    s.heading = headingOf(-at.away);
    D3DXMatrixRotationY(&turn, s.heading);
    D3DXMatrixTranslation(&move, s.position.x, s.position.y, s.position.z);
    D3DXMatrixMultiply(&s.world, &turn, &move);
    const float phase =
        static_cast<float>((timeGetTime() - g_Creatures.fadeStart) % kFadeMilliseconds) / kFadeMilliseconds;
    s.model->SetTransparency(0.4f - 0.4f * std::cos(2.0f * std::numbers::pi_v<float> * phase));
    s.model->SetBlink(0xFFFFFFFF, 1.0f, 1);
}

// After a move of the view: the script from its first step, the circle from its start, the fade from
// opaque; no effect left running.
void startScriptOver() {
    g_Creatures.views = showcaseViews();
    const DWORD now = timeGetTime();
    g_Creatures.step = 0;
    g_Creatures.stepStart = now;
    g_Creatures.fadeStart = now;
    g_Creatures.angle = 0.0f;
    for (ShowcaseCreature* c : {&g_Creatures.walker, &g_Creatures.stander}) {
        if (c->effects != nullptr) {
            stopRunningEffects(*c->effects);
        }
    }
    if (g_Creatures.walker.model != nullptr && g_Creatures.walker.current != kScript[0].animation) {
        playAnimation(g_Creatures.walker, kScript[0].animation);
    }
}

} // namespace

void renderShowcaseCreatures(float frameSeconds) {
    if (!g_Creatures.tried) {
        load();
    }
    if (g_Creatures.views != showcaseViews()) {
        startScriptOver();
    }
    if (g_pD3DDevice != nullptr) {
        lightCreatures(g_pD3DDevice);
    }
    if (g_Creatures.walker.model != nullptr) {
        moveWalker(frameSeconds);
        renderCreature(g_Creatures.walker, frameSeconds, kScript[g_Creatures.step].loop);
        updateCreatureEffects(g_Creatures.walker);
        // The advance has posed the bones the effects hang on.
        for (CreatureEffect* effect : g_Creatures.boneEffects) {
            effect->Update(nullptr, 0);
        }
    }
    if (g_Creatures.stander.model != nullptr) {
        placeStander();
        renderCreature(g_Creatures.stander, frameSeconds, true);
        updateCreatureEffects(g_Creatures.stander);
    }
}

void renderShowcaseAttachments() {
    if (g_Creatures.sword == nullptr || g_Creatures.walker.model == nullptr) {
        return;
    }
    g_Creatures.sword->SetDrawOptions(1, 1);
    g_Creatures.sword->Render();
    g_Creatures.sword->SetDrawOptions(0, 0);
}

void releaseShowcaseCreatureBuffers() {
    for (ShowcaseCreature* c : {&g_Creatures.walker, &g_Creatures.stander}) {
        if (c->model != nullptr) {
            c->model->ReleaseVertexBuffers();
        }
    }
    if (g_Creatures.sword != nullptr) {
        g_Creatures.sword->ReleaseVertexBuffers();
    }
}

void recreateShowcaseCreatureBuffers() {
    // A race model switched to a composed body fills its buffer in composite mode.
    for (ShowcaseCreature* c : {&g_Creatures.walker, &g_Creatures.stander}) {
        if (c->model != nullptr) {
            c->model->RecreateVertexBuffers(c->body != nullptr ? 1 : 0);
        }
    }
    if (g_Creatures.sword != nullptr) {
        g_Creatures.sword->RecreateVertexBuffers(0);
    }
}

void stopRunningEffects(CfxManager& effects) {
    std::vector<int32_t> running;
    for (auto* node = effects.m_Running.Head(); node != nullptr; node = node->next) {
        running.push_back(node->value->m_iId);
    }
    for (int32_t id : running) {
        effects.StopEffect(id);
    }
}

void deleteShowcaseCreatures() {
    clearCreatureEffects(g_Creatures.boneEffects);
    if (g_Creatures.walker.model != nullptr) {
        g_Creatures.walker.model->DetachFromWeaponBoneI();
    }
    deleteSoundOwner(&g_Creatures.owner);
    // The sound manager closes first at shut-down and forgets its owners without freeing them.
    delete g_Creatures.owner;
    releaseModelShadow(g_Creatures.walker.shadow);
    releaseModelShadow(g_Creatures.stander.shadow);
    g_Creatures = ShowcaseCreatures{};
}
