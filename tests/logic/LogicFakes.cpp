/*
 * Answers the calls that the game logic makes to its services, mesh factory, meshes and effects,
 * and writes many of them as short texts into event lists that the tests compare. Constructing a
 * FakeServices makes it the current one and installs its function table and mesh factory;
 * destroying it takes both out again. The functions of the table find their data through that
 * current instance, so one must be alive while the logic runs. The meshes that the factory makes
 * write into the factory's own list, which keeps loads and later mesh calls in one order.
 */
#include "tests/logic/LogicFakes.h"

#include "logic/Model.h"

#include <cstdio>
#include <cstring>

namespace {

// Set by the constructor of FakeServices and cleared by its destructor. There is room for one: a
// second instance would take over, and its end would leave the first without a current pointer.
FakeServices* g_pCurrent = nullptr;

// The fake objects the factories hand out: only their addresses matter.
struct FakeOpaque {
    int id;
};

} // namespace

// Lends the mesh for the life of this object without taking ownership. The model is kept by
// reference, so it must outlive the loan.
LentMesh::LentMesh(Model& model, CreatureMesh& mesh) : m_Model(model) {
    m_Model.m_pMesh = &mesh;
}

LentMesh::~LentMesh() {
    // Sets the pointer to null and does not bring back a mesh that the model had before the loan.
    m_Model.m_pMesh = nullptr;
}

// Returns how many times were written, not how many exist: with three events and a capacity of 2
// it gives 2. An animation without an entry gives 0 and leaves the buffer alone.
int FakeCreatureMesh::GetAnimationEventTimes(int animation, int32_t* times, int capacity) {
    auto found = events.find(animation);
    if (found == events.end()) {
        return 0;
    }
    int count = 0;
    for (int32_t time : found->second) {
        if (count == capacity) {
            break;
        }
        times[count++] = time;
    }
    return count;
}

// Capacity counts points, not floats, so the buffer needs 3 * capacity floats; the second point
// fills places 3 to 5. The animation and frame are noted even when no point is returned.
int FakeCreatureMesh::PoseAndGetMarkerPoints(int animation, int frame, float* xyz, int capacity) {
    lastPoseAnimation = animation;
    lastPoseFrame = frame;
    int count = 0;
    for (const D3DXVECTOR3& point : markers) {
        if (count == capacity) {
            break;
        }
        xyz[3 * count] = point.x;
        xyz[3 * count + 1] = point.y;
        xyz[3 * count + 2] = point.z;
        ++count;
    }
    return count;
}

int FakeCreatureMesh::GetPartPoints(MeshPointSet*** sets) {
    // The caller gets pointers into a copy, so what it changes does not reach the points the test
    // has set. The copy is filled before its addresses are taken, and the pointers hold until the
    // next call refills it.
    m_PartOutput = partPoints;
    m_PartPointers.clear();
    for (MeshPointSet& set : m_PartOutput) {
        m_PartPointers.push_back(&set);
    }
    *sets = m_PartPointers.data();
    return static_cast<int>(m_PartPointers.size());
}

int FakeCreatureMesh::PoseAndGetPartPoints(int animation, int frame, MeshPointSet*** sets) {
    lastPoseAnimation = animation;
    lastPoseFrame = frame;
    // Records the pose and then answers like GetPartPoints, so the frame has no influence on the
    // points.
    m_Events.push_back("pose parts " + std::to_string(animation) + " " + std::to_string(frame));
    return GetPartPoints(sets);
}

bool FakeCreatureMesh::ComposeAppearance(const PtrArray<CreatureMesh>& parts, CCreatureParams* body,
                                         CreatureMesh* head, const int32_t* appearance, int32_t race) {
    // The cast gives null both for no head and for a head of another class, and either one is
    // written as "none".
    const auto* fakeHead = dynamic_cast<FakeCreatureMesh*>(head);
    std::string event = "compose " + m_Name + (body != nullptr ? " body" : " nobody") + " head " +
                        (fakeHead != nullptr ? fakeHead->Name() : std::string("none")) + ":";
    // Reads nine numbers without a length, so the caller's array must have at least nine.
    for (int i = 0; i < 9; ++i) {
        event += " " + std::to_string(appearance[i]);
    }
    m_Events.push_back(event + " race " + std::to_string(race) + " parts " + std::to_string(parts.Count()));
    return true;
}

void FakeMeshObject::CopyFxPresets(PtrArray<CreatureEffect>& list) {
    m_Events.push_back("copy effects " + m_Name);
    for (const std::string& name : boneEffects) {
        // Each call makes new effects and keeps no pointer to them; whoever holds the list has to
        // free them. They write into the same event list as the mesh.
        list.Append(new FakeCreatureEffect(m_Events, name));
    }
}

void FakeCreatureMesh::CopyFxPresets(PtrArray<CreatureEffect>& list) {
    m_Events.push_back("copy effects " + m_Name);
    for (const BoneEffect& effect : boneEffects) {
        // Passes the category and the bone along too, which the effects of a plain mesh object do
        // not get.
        list.Append(new FakeCreatureEffect(m_Events, effect.name, effect.category, effect.bone));
    }
}

namespace {

// Puts a space before each number, so an empty list adds nothing to the event and the callers need
// no separator.
std::string textureList(const int32_t* ids, int idCount) {
    std::string list;
    for (int i = 0; i < idCount; ++i) {
        list += " " + std::to_string(ids[i]);
    }
    return list;
}

// " NAME" for each name of the table (nothing without one).
std::string nameList(const char (*names)[256], int nameCount) {
    std::string list;
    // The null test stands in the loop condition, so a missing table gives an empty text even when
    // the count is above 0.
    for (int i = 0; names != nullptr && i < nameCount; ++i) {
        list += std::string(" ") + names[i];
    }
    return list;
}

} // namespace

void FakeMeshObject::LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids,
                                      int idCount) {
    // The bar and the names appear only when there is a table: "textures a 1 2" without one,
    // "textures a 1 2 | X" with one.
    m_Events.push_back("textures " + m_Name + textureList(ids, idCount) +
                       (names != nullptr ? " |" + nameList(names, nameCount) : ""));
}

void FakeCreatureMesh::LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids,
                                        int idCount) {
    // Unlike the mesh object's version, this event has neither the mesh's name nor a bar:
    // "textures 1 2 X".
    m_Events.push_back("textures" + textureList(ids, idCount) + nameList(names, nameCount));
}

void FakeMeshObject::LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                                          int idCount) {
    // Here the bar is written even without a name table, so a test can tell this call from
    // LoadPartTextures by more than its first words.
    m_Events.push_back("textures by id " + m_Name + textureList(ids, idCount) + " |" +
                       nameList(names, nameCount));
}

void FakeCreatureMesh::LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                                            int idCount) {
    m_Events.push_back("textures by id " + m_Name + textureList(ids, idCount) + " |" +
                       nameList(names, nameCount));
}

void FakeCreatureEffect::SetTrailColor(uint32_t colour) {
    char text[16];
    // Eight hex digits with leading zeros, so 0xFF is written as 000000FF and events compare as
    // plain text.
    std::snprintf(text, sizeof(text), "%08X", colour);
    m_Events.push_back("trail " + m_Name + " " + text);
}

void FakeEffectPresets::StartOnModel(int32_t presetId, int32_t modelId, int32_t mode, float seconds) {
    char text[96];
    // The time is rounded to two decimals: 0.5 becomes "0.50", and differences below a hundredth
    // do not show in the event.
    std::snprintf(text, sizeof(text), "preset %d model %d mode %d %.2f", presetId, modelId, mode, seconds);
    m_Events.push_back(text);
}

void FakeEffectPresets::StartOnShoot(int32_t presetId, const Shoot&, float seconds) {
    char text[64];
    std::snprintf(text, sizeof(text), "preset %d shot %.2f", presetId, seconds);
    m_Events.push_back(text);
}

void FakeCreatureMesh::AttachToWeaponBone(int bone, MeshObject* object) {
    // An object of another class, or none, is written as "?" instead of failing.
    const auto* named = dynamic_cast<FakeMeshObject*>(object);
    m_Events.push_back("attach " + std::to_string(bone) + " " + (named != nullptr ? named->Name() : "?"));
}

MeshObject* FakeMeshFactory::LoadMesh(const char* path, int kind) {
    // Noted before the mesh is made, so the load stands in the list ahead of anything the new mesh
    // writes. The path becomes the mesh's name, by which later events refer to it.
    Note(std::string("load ") + path + " kind " + std::to_string(kind));
    if (kind == MeshFactory::kAnimated) {
        return new FakeCreatureMesh(m_Events, path);
    }
    return new FakeMeshObject(m_Events, path);
}

// Counts the load, records it and then calls the test's hook. The checks allow a factory to be
// used without a current FakeServices; then there is simply no hook to call.
void FakeMeshFactory::Note(const std::string& event) {
    ++m_iLoads;
    m_Events.push_back(event);
    if (FakeServices::Current() != nullptr && FakeServices::Current()->onEvent != nullptr) {
        FakeServices::Current()->onEvent(event);
    }
}

CreatureMesh* FakeMeshFactory::LoadCreatureProject(const char* path) {
    Note(std::string("project ") + path);
    return new FakeCreatureMesh(m_Events, path);
}

CreatureMesh* FakeMeshFactory::LoadRacePart(const char* path, int meshId) {
    Note(std::string("part ") + path + " id " + std::to_string(meshId));
    return new FakeCreatureMesh(m_Events, path);
}

void FakeCreatureMesh::SetPartMeshes(const PtrArray<CreatureMesh>& parts) {
    std::string event = "part meshes " + m_Name + ":";
    for (CreatureMesh* part : parts) {
        // The cast is unchecked, so every part must be a FakeCreatureMesh, as the ones made by the
        // factory above are.
        event += " " + static_cast<FakeCreatureMesh*>(part)->Name();
    }
    m_Events.push_back(event);
}

CParty* FakeServices::MakeParty() {
    // The object is really a FakeOpaque, so it has to be freed through the table's deleteParty,
    // which casts it back; deleting it as a CParty would be undefined.
    return reinterpret_cast<CParty*>(new FakeOpaque{3});
}

FakeServices* FakeServices::Current() {
    return g_pCurrent;
}

void FakeServices::Record(const std::string& event) {
    // The event is stored before the hook runs, so a hook that looks at the list finds its own
    // event as the last entry.
    events.push_back(event);
    if (onEvent != nullptr) {
        onEvent(event);
    }
}

// The functions capture nothing and look up g_pCurrent at each call. A copy of the table therefore
// works only while a FakeServices exists, and then uses the current one, not the one that built
// it.
LogicServices FakeServices::Table() const {
    LogicServices table;
    table.chatOutput = [](const char* text, int style, int value) {
        g_pCurrent->chat.push_back(ChatLine{text, style, value});
    };
    table.findCreatureById = [](int32_t id) -> Model* {
        auto found = g_pCurrent->creatures.find(id);
        return found == g_pCurrent->creatures.end() ? nullptr : found->second;
    };
    // The party argument is ignored: every party has the members the test has listed. The answer
    // is the position in that list, or -1 for an id not in it.
    table.partyFindMember = [](CParty*, int32_t id) {
        const std::vector<int32_t>& members = g_pCurrent->partyMembers;
        for (size_t i = 0; i < members.size(); ++i) {
            if (members[i] == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    table.deleteParty = [](CParty* party) {
        g_pCurrent->Record("delete party");
        // Cast back to the type it was created with, so that delete frees the right object.
        delete reinterpret_cast<FakeOpaque*>(party);
    };
    table.createKnownCharacters = [](WorldLogic*) -> KnownCharacters* {
        g_pCurrent->Record("create known characters");
        // The new object writes into the event list of the current services, so it must not be
        // used after they are gone.
        return new FakeKnownCharacters(g_pCurrent->events);
    };
    table.createIntroductions = [](Model* model) {
        g_pCurrent->Record("create introductions " + std::to_string(model->m_iType));
        return reinterpret_cast<CIntroductions*>(new FakeOpaque{1});
    };
    table.deleteIntroductions = [](CIntroductions* introductions) {
        g_pCurrent->Record("delete introductions");
        delete reinterpret_cast<FakeOpaque*>(introductions);
    };
    table.createEnemies = [](Model* model) {
        g_pCurrent->Record("create enemies " + std::to_string(model->m_iType));
        return reinterpret_cast<CEnemies*>(new FakeOpaque{2});
    };
    table.deleteEnemies = [](CEnemies* enemies) {
        g_pCurrent->Record("delete enemies");
        delete reinterpret_cast<FakeOpaque*>(enemies);
    };
    table.getDisplayName = [](int32_t id, char* out, size_t capacity) {
        auto found = g_pCurrent->names.find(id);
        const std::string name = found == g_pCurrent->names.end() ? std::string() : found->second;
        // strncpy writes no terminator when the name fills the space, hence the next line: with a
        // capacity of 4, "Sword" becomes "Swo". An unknown id gives an empty text. The capacity
        // must be at least 1, as 0 - 1 would wrap around.
        std::strncpy(out, name.c_str(), capacity - 1);
        out[capacity - 1] = 0;
    };
    table.showIntroducedYourself = [](int32_t id) { g_pCurrent->Record("introduced " + std::to_string(id)); };
    table.refreshItemScreens = [] { g_pCurrent->Record("refresh item screens"); };
    table.enableMapFeature = [](int feature, bool on) {
        g_pCurrent->Record("map feature " + std::to_string(feature) + (on ? " on" : " off"));
    };
    table.showEffectValue = [](float value, bool on) {
        char text[64];
        std::snprintf(text, sizeof text, "effect value %.2f %s", value, on ? "on" : "off");
        g_pCurrent->Record(text);
    };
    table.initModelShadow = [](Model*) { g_pCurrent->Record("init shadow"); };
    table.releaseModelShadow = [](Model*) { g_pCurrent->Record("release shadow"); };
    table.shadowScaleForCreature = [](Model*) { g_pCurrent->Record("shadow scale"); };
    table.renderProjectiveShadow = [](Model*) { g_pCurrent->Record("render shadow"); };
    return table;
}

FakeServices::FakeServices() {
    // The current pointer is set before the table is installed, so no installed function can meet
    // a null one. The factory is a member, so its registered address holds as long as this object
    // does.
    g_pCurrent = this;
    setLogicServices(Table());
    setMeshFactory(&factory);
}

FakeServices::~FakeServices() {
    // The table and the factory are taken out before the pointer is cleared, so the logic is not
    // left with functions that would go through null.
    setLogicServices(LogicServices{});
    setMeshFactory(nullptr);
    g_pCurrent = nullptr;
}

void FakeKnownCharacters::GetName(int32_t id, char* name, char* title) {
    const auto found = m_Names.find(id);
    const std::string known = found != m_Names.end() ? found->second.first : "";
    const std::string knownTitle = found != m_Names.end() ? found->second.second : "";
    // Cuts the text to the buffer and always ends it with a zero, so the caller's arrays must have
    // kNameBuffer and kTitleBuffer bytes. An unknown id makes both texts empty instead of leaving
    // old content in them.
    std::snprintf(name, kNameBuffer, "%s", known.c_str());
    std::snprintf(title, kTitleBuffer, "%s", knownTitle.c_str());
}
