#pragma once
// MeshCache: the model objects of the meshes drawn on creatures (weapons in hand, attached meshes and
// the meshes the player logic loads by number), shared by mesh number with a reference count. The
// world logic owns one cache for the whole run; entries stay until it goes.

#include "engine/SortedMap.h"

#include <cstdint>

class MeshObject;

class MeshCacheEntry {
public:
    MeshCacheEntry(int32_t id, int32_t kind);
    virtual ~MeshCacheEntry();
    MeshCacheEntry(const MeshCacheEntry&) = delete;
    MeshCacheEntry& operator=(const MeshCacheEntry&) = delete;

    int32_t m_iId;
    MeshObject* m_pObject = nullptr; // owned; null when the mesh record is missing
    int32_t m_iRefCount = 1;
    int32_t m_iKind; // 0 animated, any other value rigid
};

class MeshCache {
public:
    using Map = SortedMap<MeshCacheEntry, IntKey<MeshCacheEntry, &MeshCacheEntry::m_iId>>;

    // Loads mesh 1 as an animated object and files it as the sentinel, number 0.
    MeshCache();
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The object of that mesh number: the first call loads it (a number of 0 or less loads mesh 1 and
    // files it under 1; 0 itself finds the sentinel), every later call raises the entry's count. The
    // kind of the first request decides the object's class. Null when the mesh could not be made.
    MeshObject* Get(int32_t id, int32_t kind);

    // Device loss: every object, the sentinel's first, then the entries in number order.
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

    const Map& Entries() const { return m_Entries; }
    MeshCacheEntry* Sentinel() const { return m_Entries.Sentinel(); }
    int Count() const { return m_iCount; }

private:
    template <class Visit> void ForEachObject(Visit visit);

    Map m_Entries;
    int m_iCount = 0;
};
