/*
 * Keeps the loaded effects in a map sorted by id, and the running ones in a second list that
 * points at the same objects. Each line of a list file loads an effect and may start it;
 * UpdateEffects then gives every running effect the current model, creature and world matrix
 * before its frame. The map's effects are deleted here, so an effect has to leave the running list
 * before it goes. SetContext has to come before loading, because new effects take the particle
 * manager and creature from it.
 */
#include "fx/CfxManager.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/GameDirectory.h"
#include "engine/MemFile.h"
#include "fx/FxGameHooks.h"
#include "platform/sys/SysPath.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kListLineSize = 1024;

} // namespace

CfxManager::CfxManager() {
    D3DXMatrixIdentity(&m_mWorld);
    m_Effects.SetSentinel(new CfxEffect(nullptr));
}

CfxManager::~CfxManager() {
    Clear();
    m_Effects.Destroy();
}

void CfxManager::SetContext(FxManager* fxManager, const FxModelView* model) {
    m_pFxManager = fxManager;
    m_pModel = model;
    m_pCreature = model != nullptr ? model->Creature() : nullptr;
    m_bContextSet = 1;
}

int CfxManager::LoadList(const char* name, int fromArchive) {
    char line[kListLineSize];
    if (fromArchive) {
        CMemFile list;
        if (g_pCfxArchive == nullptr || !g_pCfxArchive->LoadMemFile(list, name)) {
            return 0;
        }
        while (list.GetRemaining() > 0) {
            // Emptied first, so that a read that stores nothing does not repeat the previous line.
            line[0] = 0;
            list.ReadLine(line, kListLineSize);
            ReadLine(line, fromArchive);
        }
        return 1;
    }
    FILE* file = sysFopen(name, "rt");
    if (file == nullptr) {
        return 0;
    }
    while (std::fgets(line, kListLineSize, file) != nullptr) {
        ReadLine(line, fromArchive);
    }
    std::fclose(file);
    return 1;
}

void CfxManager::ReadLine(const char* line, int fromArchive) {
    char mark[kFieldSize] = "?";
    char file[kFieldSize] = "bleble.cfx";
    int id = 0;
    // Mark and id are enough; without a third field the default file name is used. The line "+ 12
    // fire.cfx" loads effect 12 and starts it, while an id of 0 skips the line. The width 255
    // leaves room for the terminator.
    if (std::sscanf(line, "%255s %i %255s", mark, &id, file) < 2 || id == 0) {
        return;
    }
    loadEffect(file, id, fromArchive);
    if (mark[0] == '+') {
        StartEffect(id);
    }
}

CfxEffect* CfxManager::loadEffect(const char* file, int32_t id, int fromArchive) {
    auto effect = std::make_unique<CfxEffect>(m_pFxManager);
    effect->m_iEnabled = m_iEnabled;
    // Set before the load, because the text reader looks up bones on the creature.
    effect->m_pCreature = m_pCreature;
    effect->m_pManager = this;
    const int loaded = fromArchive ? effect->loadFromArchive(file)
                                   : effect->loadScript(gamePath((std::string("cfx\\") + file).c_str()));
    if (!loaded) {
        return nullptr;
    }
    effect->m_iId = id;
    effect->m_pModel = m_pModel;
    effect->m_pCreature = m_pCreature;
    // The id is the map's key, so it has to be set before the insertion. The map then holds the
    // effect, and the unique_ptr gives it up; on a failed load it deletes it.
    m_Effects.Insert(effect.get());
    return effect.release();
}

CfxEffect* CfxManager::Find(int32_t id) {
    CfxEffect* effect = m_Effects.Find(id);
    // The id is compared again, so that a neighbour returned for a missing id is not taken for the
    // effect.
    return effect != nullptr && effect->m_iId == id ? effect : nullptr;
}

int CfxManager::StartEffect(int32_t id, int delay, const int32_t* ints, int intCount, const int32_t* floats,
                            int floatCount) {
    CfxEffect* effect = Find(id);
    if (effect == nullptr || effect->IsRunning()) {
        return 1;
    }
    effect->Start(delay, ints, intCount, floats, floatCount);
    m_Running.Append(effect);
    return 1;
}

void CfxManager::UpdateEffects(int hide) {
    for (auto* node = m_Running.Head(); node != nullptr;) {
        // Taken before the update, because an effect that ends calls Finished, which removes its
        // node.
        auto* next = node->next;
        CfxEffect* effect = node->value;
        effect->m_pModel = m_pModel;
        effect->m_pCreature = m_pModel != nullptr ? m_pModel->Creature() : nullptr;
        effect->m_mWorld = m_mWorld;
        effect->Update(hide);
        node = next;
    }
}

void CfxManager::Finished(CfxEffect* effect) {
    Unlist(effect);
}

void CfxManager::Unlist(CfxEffect* effect) {
    for (auto* node = m_Running.Head(); node != nullptr; node = node->next) {
        if (node->value == effect) {
            m_Running.Remove(node);
            return;
        }
    }
}

void CfxManager::Clear() {
    // The running list goes first, since it points at the effects deleted next.
    m_Running.Clear();
    m_Effects.ClearAndDelete();
}

void CfxManager::SetEnabled(int enabled) {
    if (m_iEnabled == enabled) {
        return;
    }
    m_iEnabled = enabled;
    for (auto* node = m_Running.Head(); node != nullptr; node = node->next) {
        node->value->SetEnabled(enabled);
    }
}

int CfxManager::StopEffect(int32_t id) {
    if (CfxEffect* effect = Find(id)) {
        effect->Stop();
        Unlist(effect);
    }
    return 1;
}

int CfxManager::IsRunning(int32_t id) {
    CfxEffect* effect = Find(id);
    return effect != nullptr ? effect->IsRunning() : 0;
}

int CfxManager::RemoveEffect(int32_t id) {
    CfxEffect* effect = Find(id);
    if (effect == nullptr) {
        return 0;
    }
    Unlist(effect);
    // Erases the element located by Find above, so no other search of the map may come between
    // them.
    m_Effects.EraseFound();
    delete effect;
    return 1;
}
