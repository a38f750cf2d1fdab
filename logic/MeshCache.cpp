/*
 * Loads a mesh object on first request and hands the same one to later callers, counting the
 * requests. An entry loads in its constructor, so the factory must be installed before the cache
 * is built, or the sentinel stays without an object. Device loss skips entries that have none.
 */
#include "logic/MeshCache.h"

#include "engine/Log.h"
#include "logic/IndexFiles.h"
#include "logic/MeshObject.h"

#include <string>

MeshCacheEntry::MeshCacheEntry(int32_t id, int32_t kind) : m_iId(id <= 0 ? 1 : id), m_iKind(kind) {
    const MeshRecord* record = GetMeshRecord(m_iId);
    if (record == nullptr) {
        logDebug("MeshCache: mesh %d has no record in the mesh index, its entry stays empty\n", m_iId);
        return;
    }
    MeshFactory* factory = meshFactory();
    if (factory == nullptr) {
        return;
    }
    const std::string path = std::string(record->Name()) + ".msh";
    m_pObject = factory->LoadMesh(path.c_str(), kind);
}

MeshCacheEntry::~MeshCacheEntry() {
    delete m_pObject;
}

MeshCache::MeshCache() {
    MeshCacheEntry* sentinel = new MeshCacheEntry(1, MeshFactory::kAnimated);
    // Set afterwards because the constructor turns 0 into 1, and it needs the 1 to pick the mesh
    // to load.
    sentinel->m_iId = 0;
    m_Entries.SetSentinel(sentinel);
}

MeshCache::~MeshCache() {
    m_Entries.ClearAndDelete();
}

MeshObject* MeshCache::Get(int32_t id, int32_t kind) {
    MeshCacheEntry* entry = m_Entries.Find(id);
    // A miss yields the sentinel, not null, so the number must be compared.
    if (entry->m_iId == id) {
        ++entry->m_iRefCount;
        return entry->m_pObject;
    }
    entry = new MeshCacheEntry(id, kind);
    // Filed even without an object, so later requests for that number do not repeat a failed load.
    m_Entries.Insert(entry);
    ++m_iCount;
    return entry->m_pObject;
}

template <class Visit> void MeshCache::ForEachObject(Visit visit) {
    if (m_Entries.Sentinel()->m_pObject != nullptr) {
        visit(*m_Entries.Sentinel()->m_pObject);
    }
    for (MeshCacheEntry* entry : m_Entries) {
        if (entry->m_pObject != nullptr) {
            visit(*entry->m_pObject);
        }
    }
}

void MeshCache::ReleaseDeviceObjects() {
    ForEachObject([](MeshObject& object) { object.ReleaseDeviceObjects(); });
}

void MeshCache::RestoreDeviceObjects() {
    ForEachObject([](MeshObject& object) { object.RestoreDeviceObjects(0); });
}
