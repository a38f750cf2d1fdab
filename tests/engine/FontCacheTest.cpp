// The font cache: fonts shared by face name and size with reference counts, and the release and
// restore of their texts across an emulated device loss.

#include "engine/FontCache.h"
#include "EngineTestDevice.h"
#include "platform/d3d8/D3D8NullBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class FontCacheTest : public EngineDeviceTest {
protected:
    D3D8NullBackend& backend() { return static_cast<D3D8NullBackend&>(device->backend()); }

    std::vector<FontVertex> slotVertices(CD3DFont2* font, int slot) {
        // Clearing the log first means that the draw calls found below come from this one text.
        backend().clearLog();
        device->BeginScene();
        EXPECT_TRUE(font->drawText(0, 0, 0, slot, 0));
        device->EndScene();
        std::vector<FontVertex> vertices;
        auto draws = backend().callsOf(D3D8NullCall::Kind::Draw);
        if (draws.size() == 1) {
            // The whole vertex buffer is copied, with any unused tail, so the result may hold more
            // vertices than the text needs. Anything other than exactly one draw gives an empty
            // vector.
            const std::vector<BYTE>* data = backend().bufferData(draws[0]->handle);
            vertices.resize(data->size() / sizeof(FontVertex));
            std::memcpy(vertices.data(), data->data(), vertices.size() * sizeof(FontVertex));
        }
        return vertices;
    }
};

TEST_F(FontCacheTest, SharesOneFontPerFaceAndSizeUntilTheLastRelease) {
    CFontCache cache(device);
    CD3DFont2* arial = cache.getFont("Arial", 12);
    ASSERT_NE(arial, nullptr);
    EXPECT_NE(arial->atlas(), nullptr);
    EXPECT_NE(arial->savedStateBlock(), 0u);
    EXPECT_NE(arial->drawStateBlock(), 0u);
    EXPECT_EQ(cache.getFont("Arial", 12), arial);
    EXPECT_EQ(cache.references(arial), 2);
    // The face name is matched without regard to case, so this is a third reference and not a new
    // font.
    EXPECT_EQ(cache.getFont("ARIAL", 12), arial);
    EXPECT_EQ(cache.references(arial), 3);
    CD3DFont2* larger = cache.getFont("Arial", 13);
    EXPECT_NE(larger, arial);
    CD3DFont2* tahoma = cache.getFont("Tahoma", 12);
    EXPECT_NE(tahoma, arial);
    EXPECT_EQ(cache.count(), 3);

    // releaseFont() returns how many fonts the cache still holds, not the references left. Arial
    // goes from three references to one here while the count stays 3; the next release removes it
    // and gives 2.
    EXPECT_EQ(cache.releaseFont(arial), 3);
    EXPECT_EQ(cache.releaseFont(arial), 3);
    EXPECT_EQ(cache.references(arial), 1);
    EXPECT_EQ(cache.releaseFont(arial), 2);
    EXPECT_EQ(cache.references(arial), 0);
    // The entries after the removed one moved up and are still found.
    EXPECT_EQ(cache.getFont("tahoma", 12), tahoma);
    EXPECT_EQ(cache.releaseFont(tahoma), 2);
    // The same face and size are not enough: a font the cache did not hand out is ignored and the
    // count stays.
    CD3DFont2 stranger("Arial", 12, 0);
    EXPECT_EQ(cache.releaseFont(&stranger), 2);
    EXPECT_EQ(cache.releaseFont(nullptr), 2);
    // The cache's destructor deletes what is still held; the fixture checks that nothing of the
    // device is left alive.
}

std::vector<WORD> fontAtlasTexels(CD3DFont2* font) {
    std::vector<WORD> texels;
    D3DLOCKED_RECT locked{};
    if (!font->atlas() || FAILED(font->atlas()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        return texels;
    }
    for (UINT row = 0; row < font->atlasSize(); ++row) {
        // Rows are Pitch bytes apart, which may be more than the texels take, so they are copied
        // one by one.
        const auto* line =
            reinterpret_cast<const WORD*>(static_cast<const BYTE*>(locked.pBits) + row * locked.Pitch);
        texels.insert(texels.end(), line, line + font->atlasSize());
    }
    font->atlas()->UnlockRect(0);
    return texels;
}

TEST_F(FontCacheTest, EachFaceAndSizeIsRasterisedOnceAndDrawsAsAFontOfItsOwn) {
    CFontCache cache(device);
    CD3DFont2* first = cache.getFont("Arial", 7);
    ASSERT_NE(first, nullptr);
    const std::vector<WORD> texels = fontAtlasTexels(first);
    ASSERT_FALSE(texels.empty());
    // The font is gone after its last release, but its rasterised atlas is kept, which is why the
    // counts are 0 and 1.
    EXPECT_EQ(cache.releaseFont(first), 0);
    EXPECT_EQ(cache.atlasCount(), 1);

    // The size asked for again after its last release takes the kept atlas.
    CD3DFont2* again = cache.getFont("ARIAL", 7);
    EXPECT_EQ(cache.atlasCount(), 1);
    EXPECT_NE(again->savedStateBlock(), 0u);
    // A font made without the cache is the yardstick: texels, metrics and glyph records of the
    // cached one must equal it exactly.
    CD3DFont2 own("Arial", 7, 0);
    ASSERT_EQ(own.createGlyphTexture(device), 0);
    EXPECT_EQ(fontAtlasTexels(again), fontAtlasTexels(&own));
    EXPECT_EQ(fontAtlasTexels(again), texels);
    EXPECT_EQ(again->atlasSize(), own.atlasSize());
    EXPECT_EQ(again->textScale(), own.textScale());
    for (int code = CD3DFont2::kFirstChar; code < 256; ++code) {
        const FontGlyph& kept = again->glyph(static_cast<uint8_t>(code));
        const FontGlyph& made = own.glyph(static_cast<uint8_t>(code));
        EXPECT_EQ(std::memcmp(&kept, &made, sizeof(FontGlyph)), 0) << code;
    }
    const int slot = again->addText("Kept glyphs", 200.0f, 20.0f, 0xFFFFFFFF, 0);
    const int ownSlot = own.addText("Kept glyphs", 200.0f, 20.0f, 0xFFFFFFFF, 0);
    EXPECT_EQ(again->getTextWidth(slot), own.getTextWidth(ownSlot));

    cache.getFont("Arial", 8);
    EXPECT_EQ(cache.atlasCount(), 2);
}

TEST_F(FontCacheTest, LongNamesAreSharedAndOddRequestsAreHandled) {
    CFontCache cache(device);
    const std::string longName = "A Face Name Much Longer Than Thirty-Four Characters";
    CD3DFont2* font = cache.getFont(longName.c_str(), 12);
    EXPECT_EQ(cache.getFont(longName.c_str(), 12), font);
    EXPECT_EQ(cache.count(), 1);
    // Names that differ only after 34 characters stay apart.
    EXPECT_NE(cache.getFont((longName + "2").c_str(), 12), font);
    // A null name gives null and adds nothing, while an empty name gives a font. With the two long
    // names that makes three.
    EXPECT_EQ(cache.getFont(nullptr, 12), nullptr);
    EXPECT_NE(cache.getFont("", 12), nullptr);
    EXPECT_EQ(cache.count(), 3);

    // Without a device the cache still hands out a font, but adding text fails with -1, and both
    // device-loss calls must cope with it.
    CFontCache deviceless(nullptr);
    CD3DFont2* orphan = deviceless.getFont("Arial", 12);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->addText("text", 100.0f, 10.0f, 0xFFFFFFFF, 0), -1);
    deviceless.invalidateAll();
    deviceless.restoreAll();
}

TEST_F(FontCacheTest, TextsSurviveADeviceLossWithTheirColour) {
    CFontCache cache(device);
    CD3DFont2* font = cache.getFont("Arial", 12);
    CD3DFont2* other = cache.getFont("Arial", 16);
    const int slot = font->addText("Hello there, how are you", 80.0f, 40.0f, 0xFFFFFFFF, 1);
    // This text is removed again to leave a free slot beside one in use, which the text added
    // during the loss can take.
    const int removed = font->addText("gone", 100.0f, 10.0f, 0xFFFFFFFF, 0);
    const int otherSlot = other->addText("Other", 100.0f, 10.0f, 0xFF123456, 0);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(font->removeText(removed));
    // The colour differs from the one given to addText(), so a restore from the original arguments
    // would be noticed.
    ASSERT_TRUE(font->setTextColor(slot, 0xFF00FF00));
    const std::vector<FontVertex> before = slotVertices(font, slot);
    const int lines = font->getLineCount(slot);
    EXPECT_GT(lines, 1);
    const size_t buffers = backend().liveBuffers();
    const DWORD oldSaved = font->savedStateBlock();
    const DWORD oldDraw = font->drawStateBlock();

    // The order matters: the texts are released while the device is lost, Reset() follows once
    // focus is back, and restoreAll() comes last because it creates resources on the working
    // device.
    device->emulateDeviceLoss();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    cache.invalidateAll();
    // Two texts are left, one in each font, and each gives up its vertex buffer.
    EXPECT_EQ(backend().liveBuffers(), buffers - 2);
    EXPECT_FALSE(font->drawText(0, 0, 0, slot, 0));
    EXPECT_EQ(font->getTextColor(slot), 0u);
    // A text added while the device is away does not take a slot that waits for its restore.
    const int added = font->addText("new", 100.0f, 10.0f, 0xFFFFFFFF, 0);
    EXPECT_EQ(added, removed);

    device->emulateFocusRegained();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Direct3D 8 refuses Reset() while default-pool resources are alive, so invalidateAll() must
    // have released them by now.
    EXPECT_EQ(device->losableCount(), 0u);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    cache.restoreAll();

    EXPECT_EQ(font->getTextColor(slot), 0xFF00FF00u);
    EXPECT_EQ(font->getLineCount(slot), lines);
    EXPECT_EQ(other->getTextColor(otherSlot), 0xFF123456u);
    // The text added during the loss is laid out after the restore like the older ones.
    EXPECT_EQ(font->getLineCount(added), 1);
    const std::vector<FontVertex> after = slotVertices(font, slot);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x) << i;
        EXPECT_EQ(after[i].y, before[i].y) << i;
        EXPECT_EQ(after[i].tu, before[i].tu) << i;
        EXPECT_EQ(after[i].tv, before[i].tv) << i;
        if (after[i].x != 0.0f) { // the unused tail of the buffer stays zero
            EXPECT_EQ(after[i].color, 0xFF00FF00u) << i;
        }
    }
    // Fresh state blocks replace the old ones, which are deleted.
    EXPECT_NE(font->savedStateBlock(), 0u);
    EXPECT_NE(font->drawStateBlock(), 0u);
    EXPECT_EQ(device->ApplyStateBlock(oldSaved), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->ApplyStateBlock(oldDraw), D3DERR_INVALIDCALL);
    // slotVertices() cleared the log before its draw, so entry 0 is the text drawn after the
    // restore; it must have a texture bound and blending on.
    const D3D8NullCall* draw = backend().callsOf(D3D8NullCall::Kind::Draw).at(0);
    EXPECT_NE(draw->state.textures[0].texture, 0u);
    EXPECT_EQ(draw->state.renderStates[D3DRS_ALPHABLENDENABLE], TRUE);
}

} // namespace
