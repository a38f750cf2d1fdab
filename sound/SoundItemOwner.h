#pragma once
// The 3D sound instances one creature has started: one instance of a sound per owner at a time, and
// the records found again when the creature goes. The manager's timer takes each record out of its
// owner's list when the instance ends.

#include "platform/dsound/DSound.h"
#include "sound/SoundPtrArray.h"

struct EVENT_BUFFER;
class CSoundItem;

class CSoundItemOwner {
public:
    // Owners holding more records than this are not moved by setPositionDef.
    static constexpr uint32_t kPositionRecordLimit = 100;

    bool addSound(EVENT_BUFFER* record);
    // Takes the record out of the list; logs a line when it is not there.
    void removeSound(EVENT_BUFFER* record);
    // True when one of the owner's records plays this item.
    bool holdsItem(const CSoundItem* item) const;
    // Clears the owner of every record and frees the storage.
    void detachAll();
    void setPositionDef(const D3DVECTOR& position);

    uint32_t count() const { return m_Records.Count(); }
    EVENT_BUFFER* record(uint32_t index) const { return m_Records[index]; }

private:
    SoundPtrArray<EVENT_BUFFER> m_Records;
};

extern SoundPtrArray<CSoundItemOwner> g_SoundOwners;

// A new owner, or null when the sound manager has no DirectSound object.
CSoundItemOwner* createSoundOwner();
// Detaches the owner's records, takes it out of g_SoundOwners, frees it and clears the pointer;
// nothing for a null pointer or an owner that is not in the list.
void deleteSoundOwner(CSoundItemOwner** owner);
void setOwnerPosition(CSoundItemOwner* owner, float x, float y, float z);
