#pragma once
// Bitmap fonts shared by face name and size with reference counts: every getFont is paired with one
// releaseFont, and the last release deletes the font. The fonts take part in the device-loss
// release and restore. Each face name and size is rasterised once: its glyph atlas stays in memory
// after its font goes, because the widgets are built with a default font and set their own at once,
// so that a size's last release is often followed by a new request for it. Main thread only.

#include "engine/D3DFont2.h"

#include <memory>
#include <string>
#include <vector>

struct FontCacheEntry {
    std::string name; // as asked for; matched ignoring the case of A to Z
    int size = 0;
    std::unique_ptr<CD3DFont2> font;
    int references = 0;
};

struct FontAtlasEntry {
    std::string name; // as first asked for; matched ignoring the case of A to Z
    int size = 0;
    std::unique_ptr<GlyphAtlas> atlas;
};

class CFontCache {
public:
    explicit CFontCache(IDirect3DDevice8* device);
    virtual ~CFontCache();
    CFontCache(const CFontCache&) = delete;
    CFontCache& operator=(const CFontCache&) = delete;

    // The shared font for a face name and point size, made (atlas and state blocks) on first use;
    // a font whose atlas cannot be made is still returned. Null only for a null name.
    CD3DFont2* getFont(const char* name, int size);
    // Takes one reference back; the last one deletes the font. The number of entries after the call.
    int releaseFont(CD3DFont2* font);
    // Device loss: releases every text vertex buffer of every font.
    void invalidateAll();
    // After a reset: rebuilds every used text slot and records each font's state blocks again.
    void restoreAll();

    int count() const { return static_cast<int>(m_Entries.size()); }
    // The references held on a font; 0 when the cache does not hold it.
    int references(const CD3DFont2* font) const;
    // The glyph atlases rasterised so far, one per face name and size.
    int atlasCount() const { return static_cast<int>(m_Atlases.size()); }

private:
    const GlyphAtlas& atlasFor(const CD3DFont2& font, const char* name, int size);

    std::vector<FontCacheEntry> m_Entries;
    std::vector<FontAtlasEntry> m_Atlases;
    IDirect3DDevice8* m_pDevice;
};

// The one cache, created by the start-up with the device.
extern CFontCache* g_pFontCache;
