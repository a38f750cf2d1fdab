/*
 * Keeps one function pointer, null until a caller installs it, and forwards each question to it or
 * answers kNoPlayer.
 */
#include "world/HologramLookup.h"

namespace {

HologramLookup g_pHologramLookup = nullptr;

} // namespace

void setHologramLookup(HologramLookup lookup) {
    g_pHologramLookup = lookup;
}

HologramAnswer lookupHologram(const D3DXVECTOR3& shopPosition, int32_t& hologram) {
    if (g_pHologramLookup == nullptr) {
        return HologramAnswer::kNoPlayer;
    }
    return g_pHologramLookup(shopPosition, hologram);
}
