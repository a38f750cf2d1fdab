/*
 * Keeps looping sounds loaded only around the viewer, in three bands of distance. Beyond the outer
 * limit an emitter's sound item is removed, between the limits it is created ahead of time and
 * kept silent, and within the inner limit it plays. The item pointer and the playing flag carry
 * this state between calls; the inner band creates no item itself and relies on the middle band
 * for it.
 */
#include "sound/AmbientEmitter.h"

#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"

#include <cmath>

AmbientEmitterList g_AmbientEmitters;

// The list owns its emitters and deletes them with itself.
AmbientEmitterList::~AmbientEmitterList() {
    for (uint32_t i = 0; i < Count(); ++i) {
        delete (*this)[i];
    }
}

namespace {

constexpr DWORD kEmitterFlags =
    DSBCAPS_STATIC | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY;

CSoundItem* createEmitterItem(const AmbientEmitter& emitter) {
    switch (emitter.sourceKind) {
    case SOUND_SOURCE_FILE:
        return g_SoundManager.addSoundFile(emitter.sourceName.c_str(), 0, kEmitterFlags, DS3DALG_DEFAULT);
    case SOUND_SOURCE_ARCHIVE_NAME:
        return g_SoundManager.addSoundArchive(emitter.archive, emitter.sourceName.c_str(), 0, kEmitterFlags,
                                              DS3DALG_DEFAULT);
    case SOUND_SOURCE_ARCHIVE_INDEX:
        return g_SoundManager.addSoundArchiveIndex(emitter.archive, emitter.sourceIndex, 0, kEmitterFlags,
                                                   DS3DALG_DEFAULT);
    default:
        return nullptr;
    }
}

} // namespace

void updateAmbientEmitters(const D3DVECTOR& viewer) {
    for (uint32_t i = 0; i < g_AmbientEmitters.Count(); ++i) {
        AmbientEmitter& e = *g_AmbientEmitters[i];
        float dx = e.position.x - viewer.x;
        float dy = e.position.y - viewer.y;
        float dz = e.position.z - viewer.z;
        // The distance stays squared: with a range of 30 the limits are 450 and 225, about 21.2
        // and 15 units.
        float d = dx * dx + dy * dy + dz * dz;
        if (d > 15.0f * e.range) {
            if (e.item) {
                g_SoundManager.removeSound(e.item, true);
                e.item = nullptr;
            }
        } else if (d > 7.5f * e.range) {
            if (!e.item) {
                e.item = createEmitterItem(e);
                if (!e.item) {
                    return;
                }
                // Removal beyond the outer limit leaves the flag set; uncleared, it would keep the
                // new item from being started.
                e.flags &= ~AmbientEmitter::kPlaying;
            } else if (e.flags & AmbientEmitter::kPlaying) {
                if (e.item->m_pSound) {
                    e.item->m_pSound->Stop();
                    e.item->m_pSound->SetCurrentPosition(0);
                }
                e.flags &= ~AmbientEmitter::kPlaying;
            }
        } else if (!(e.flags & AmbientEmitter::kPlaying)) {
            if (!e.item) {
                return;
            }
            if (e.item->playLooped()) {
                if (e.item->m_p3DSound) {
                    e.item->m_p3DSound->SetPosition(e.position.x, e.position.y, e.position.z, DS3D_DEFERRED);
                    e.item->m_p3DSound->SetMaxDistance(std::sqrt(7.5f * e.range), DS3D_DEFERRED);
                }
                // Set only after a successful start, so a failed one is tried again at the next
                // update.
                e.flags |= AmbientEmitter::kPlaying;
            }
        }
    }
}
