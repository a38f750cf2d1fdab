#pragma once
// BodySlotInjuries: the injury textures of one body slot: 8 injury types x 6 levels, and the current
// texture drawn on the slot's faces. Textures set through Set were acquired from the texture manager by
// the injury-file readers; Release gives each acquisition back once. Textures received by copying are
// only forgotten.

#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <vector>

class BodySlotInjuries {
public:
    static constexpr int kTypes = 8;
    static constexpr int kLevels = 6;

    BodySlotInjuries() = default;
    BodySlotInjuries(const BodySlotInjuries&) = delete;
    BodySlotInjuries& operator=(const BodySlotInjuries&) = delete;

    // Every entry null, value 0, nothing acquired.
    void Initialise();
    // Out-of-range type or level: ignored (null from Get).
    void Set(int type, int level, IDirect3DTexture8* texture);
    IDirect3DTexture8* Get(int type, int level) const;
    // The current texture becomes the entry of that type and level.
    void Select(int type, int level);
    IDirect3DTexture8* Current() const { return m_pCurrent; }
    // The value and all 48 entries; the current texture becomes null; nothing is acquired.
    void CopyFrom(const BodySlotInjuries& other);
    // Value 0, no current texture, every acquired texture released through the texture manager.
    void Release();

    int32_t GetValue() const { return m_iValue; }
    void SetValue(int32_t value) { m_iValue = value; }

private:
    static bool InRange(int type, int level);

    int32_t m_iValue = 0;
    IDirect3DTexture8* m_apTextures[kTypes][kLevels] = {};
    IDirect3DTexture8* m_pCurrent = nullptr;
    std::vector<IDirect3DTexture8*> m_Acquired; // one entry per Set
};
