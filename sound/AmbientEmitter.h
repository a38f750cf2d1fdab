#pragma once
// A looping positional sound that switches itself on and off by the viewer's distance. The client
// adds none, so the per-frame pass normally has nothing to do.

#include "platform/dsound/DSound.h"
#include "sound/SoundPtrArray.h"

#include <cstdint>
#include <string>

class CArchiveFile;
class CSoundItem;

struct AmbientEmitter {
    static constexpr DWORD kPlaying = 1;

    int32_t sourceKind = 0; // 1 WAV file, 2 archive entry by name, 3 archive entry by index
    CSoundItem* item = nullptr;
    D3DVECTOR position{};
    int32_t unused = 0;
    float range = 0.0f;
    std::string sourceName;  // kinds 1 and 2
    int32_t sourceIndex = 0; // kind 3
    CArchiveFile* archive = nullptr;
    DWORD flags = 0;
};

// Owns its emitters: the destructor of the list frees them (their items belong to the manager).
class AmbientEmitterList : public SoundPtrArray<AmbientEmitter> {
public:
    AmbientEmitterList() = default;
    ~AmbientEmitterList();
};

extern AmbientEmitterList g_AmbientEmitters;

// The per-frame pass: far emitters lose their item, middle ones stop, near ones loop at their place.
void updateAmbientEmitters(const D3DVECTOR& viewer);
