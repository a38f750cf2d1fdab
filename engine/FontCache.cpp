/*
 * Shares fonts by face name and size, and keeps their rasterised atlases in a second list that
 * outlives them. getFont returns a held font or builds one from the atlas that atlasFor finds or
 * rasterises; releaseFont counts the references down. A font's device objects are dropped by
 * invalidateAll and rebuilt by restoreAll, while the entries and their counts stay as they are.
 */
#include "engine/FontCache.h"

#include "engine/Log.h"
#include "platform/sys/SysPath.h"

#include <algorithm>

CFontCache* g_pFontCache = nullptr;

CFontCache::CFontCache(IDirect3DDevice8* device) : m_pDevice(device) {}

CFontCache::~CFontCache() = default;

CD3DFont2* CFontCache::getFont(const char* name, int size) {
    if (!name) {
        logDebug("CFontCache::getFont: no face name\n");
        return nullptr;
    }
    for (FontCacheEntry& entry : m_Entries) {
        if (entry.size == size && sysCompareNoCase(entry.name.c_str(), name) == 0) {
            ++entry.references;
            return entry.font.get();
        }
    }
    // This reference stays valid below because atlasFor appends to m_Atlases, not to m_Entries.
    FontCacheEntry& entry = m_Entries.emplace_back();
    entry.name = name;
    entry.size = size;
    entry.references = 1;
    entry.font = std::make_unique<CD3DFont2>(name, size, 0);
    if (FAILED(entry.font->createGlyphTexture(m_pDevice, atlasFor(*entry.font, name, size)))) {
        logDebug("CFontCache::getFont: no glyph atlas for %s %d\n", name, size);
    }
    entry.font->recordStateBlocks();
    return entry.font.get();
}

// A face and size that could not be rasterised is kept as an empty atlas: asking again fails alike.
const GlyphAtlas& CFontCache::atlasFor(const CD3DFont2& font, const char* name, int size) {
    for (const FontAtlasEntry& entry : m_Atlases) {
        if (entry.size == size && sysCompareNoCase(entry.name.c_str(), name) == 0) {
            return *entry.atlas;
        }
    }
    FontAtlasEntry& entry = m_Atlases.emplace_back();
    entry.name = name;
    entry.size = size;
    // Held by pointer, so the returned reference survives when m_Atlases grows and moves its
    // entries.
    entry.atlas = std::make_unique<GlyphAtlas>();
    font.rasteriseAtlas(m_pDevice, entry.atlas.get());
    return *entry.atlas;
}

int CFontCache::releaseFont(CD3DFont2* font) {
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                              [font](const FontCacheEntry& entry) { return entry.font.get() == font; });
    // A pointer the cache does not hold changes nothing. After two getFont calls for one font, the
    // first release leaves 1 reference and the second reaches 0 and erases the entry, which
    // deletes the font.
    if (found != m_Entries.end() && --found->references <= 0) {
        m_Entries.erase(found);
    }
    return count();
}

int CFontCache::references(const CD3DFont2* font) const {
    for (const FontCacheEntry& entry : m_Entries) {
        if (entry.font.get() == font) {
            return entry.references;
        }
    }
    return 0;
}

void CFontCache::invalidateAll() {
    for (FontCacheEntry& entry : m_Entries) {
        entry.font->invalidateDeviceObjects();
    }
}

void CFontCache::restoreAll() {
    for (FontCacheEntry& entry : m_Entries) {
        entry.font->restoreDeviceObjects();
    }
}
