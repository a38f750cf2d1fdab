/*
 * Keeps a table of textures by injury type and level, plus a separate list of what must be given
 * back. Set fills both, while CopyFrom copies table entries without listing them, so Release
 * returns only the slot's own acquisitions. Select stores a plain pointer, which a later Set on
 * the same entry does not update.
 */
#include "models/BodySlotInjuries.h"

#include "engine/TextureManager.h"

#include <algorithm>

bool BodySlotInjuries::InRange(int type, int level) {
    return type >= 0 && type < kTypes && level >= 0 && level < kLevels;
}

void BodySlotInjuries::Initialise() {
    m_iValue = 0;
    for (auto& row : m_apTextures) {
        std::fill(std::begin(row), std::end(row), nullptr);
    }
    m_pCurrent = nullptr;
    m_Acquired.clear();
}

void BodySlotInjuries::Set(int type, int level, IDirect3DTexture8* texture) {
    if (!InRange(type, level)) {
        return;
    }
    m_apTextures[type][level] = texture;
    // A replaced texture stays listed, and one set twice is listed twice, so each acquisition gets
    // its own release.
    if (texture != nullptr) {
        m_Acquired.push_back(texture);
    }
}

IDirect3DTexture8* BodySlotInjuries::Get(int type, int level) const {
    return InRange(type, level) ? m_apTextures[type][level] : nullptr;
}

void BodySlotInjuries::Select(int type, int level) {
    m_pCurrent = Get(type, level);
}

void BodySlotInjuries::CopyFrom(const BodySlotInjuries& other) {
    // Copying a slot onto itself would otherwise lose its current texture.
    if (this == &other) {
        return;
    }
    m_iValue = other.m_iValue;
    for (int t = 0; t < kTypes; ++t) {
        std::copy(std::begin(other.m_apTextures[t]), std::end(other.m_apTextures[t]), m_apTextures[t]);
    }
    m_pCurrent = nullptr;
}

void BodySlotInjuries::Release() {
    m_iValue = 0;
    m_pCurrent = nullptr;
    if (g_pTextureManager != nullptr) {
        for (IDirect3DTexture8* texture : m_Acquired) {
            g_pTextureManager->releaseTexture(texture);
        }
    }
    m_Acquired.clear();
    for (auto& row : m_apTextures) {
        std::fill(std::begin(row), std::end(row), nullptr);
    }
}
