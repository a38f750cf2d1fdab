/*
 * Keeps a list of sound records per owner, while a record points back through its owner field, so
 * the link has to be undone on both sides before either is freed. Owners made here are also listed
 * in g_SoundOwners, and deleteSoundOwner acts only on pointers found there. Moving an owner hands
 * its position to its records' 3D buffers as a deferred setting, which DirectSound applies when
 * the listener's deferred settings are committed.
 */
#include "sound/SoundItemOwner.h"

#include "engine/Log.h"
#include "sound/DirectSound3DManager.h"

SoundPtrArray<CSoundItemOwner> g_SoundOwners;

bool CSoundItemOwner::addSound(EVENT_BUFFER* record) {
    // Only lists the record: its owner field is not set here, and false means the list could not
    // grow.
    return m_Records.Append(record);
}

// Every record goes, whatever the count: a record left behind would point at a freed instance.
void CSoundItemOwner::removeSound(EVENT_BUFFER* record) {
    if (!m_Records.Remove(record)) {
        logDebug("@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@ pSound not found in CSoundItemOwner::removeSound "
                 "@@@@@@@@@@@@@@@@@@@@@@\n");
    }
}

bool CSoundItemOwner::holdsItem(const CSoundItem* item) const {
    for (uint32_t i = 0; i < m_Records.Count(); ++i) {
        if (m_Records[i]->item == item) {
            return true;
        }
    }
    return false;
}

void CSoundItemOwner::detachAll() {
    for (uint32_t i = 0; i < m_Records.Count(); ++i) {
        // Cleared before the list goes, since deleteSoundOwner frees this owner next and the
        // records live on.
        m_Records[i]->owner = nullptr;
    }
    m_Records.Reset();
}

void CSoundItemOwner::setPositionDef(const D3DVECTOR& position) {
    if (!g_b3DSound || m_Records.Count() > kPositionRecordLimit) {
        return;
    }
    float dx = position.x - g_vListenerPosition.x;
    float dy = position.y - g_vListenerPosition.y;
    float dz = position.z - g_vListenerPosition.z;
    // Squared distance, so no root is needed: 400 is 20 units, and an owner 12, 16 and 0 away (144
    // + 256) is already left unmoved.
    if (dx * dx + dy * dy + dz * dz >= 400.0f) {
        return;
    }
    for (uint32_t i = 0; i < m_Records.Count(); ++i) {
        IDirectSound3DBuffer* buffer3D = m_Records[i]->p3DSound;
        if (!buffer3D || FAILED(buffer3D->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED))) {
            logDebug("CSoundItemOwner::setPositionDef FAILED\n");
        }
    }
}

CSoundItemOwner* createSoundOwner() {
    if (!g_SoundManager.m_pDirectSound) {
        return nullptr;
    }
    auto* owner = new CSoundItemOwner;
    if (!g_SoundOwners.Append(owner)) {
        delete owner;
        return nullptr;
    }
    logDebug("Sound owner %p created !\n", static_cast<void*>(owner));
    return owner;
}

void deleteSoundOwner(CSoundItemOwner** owner) {
    // The search compares addresses only, so the owner is not read before it is known to be
    // listed.
    if (!owner || !*owner || g_SoundOwners.Find(*owner) < 0) {
        return;
    }
    CSoundItemOwner* gone = *owner;
    if (gone->count() > 0) {
        gone->detachAll();
    }
    g_SoundOwners.Remove(gone);
    logDebug("Sound owner %p deleted !\n", static_cast<void*>(gone));
    delete gone;
    *owner = nullptr;
}

void setOwnerPosition(CSoundItemOwner* owner, float x, float y, float z) {
    if (owner) {
        owner->setPositionDef(D3DVECTOR{x, y, z});
    }
}
