#pragma once
// One map texture of the terrain map: its entry in the textures archive. The render map's texture
// extends it with the Direct3D texture and its loading.

class CEMFMap;

class CEMFTexture {
public:
    CEMFTexture() = default;
    virtual ~CEMFTexture() = default;
    CEMFTexture(const CEMFTexture&) = delete;
    CEMFTexture& operator=(const CEMFTexture&) = delete;

    // Gives back what the texture holds; nothing in the base.
    virtual void Release(CEMFMap* map) { (void)map; }

    int m_nEntry = -1; // entry index in the textures archive, found by CEMFMap::Open
};
