/*
 * Checks how a render map counts, queues, loads and releases its textures, and how the procedural
 * water textures borrow plasma images. A table of scripted step sequences drives one parameterised
 * test, which checks each step's result and then compares the queue, its read position, and every
 * texture's loaded flag, reference count and queued flag. The fixture tests after it open a map
 * and follow water textures and plasma references through loading, release and closing, or make
 * opening fail. They alter the generated map data before opening, because the map takes its
 * textures and liquid records from it then. The last test calls the pixel conversion directly,
 * without a map.
 */
#include "emf_tools/EMFTools.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"

#include <gmock/gmock.h>

#include <vector>

using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

enum class Op { Request, Free, LoadNext, LoadAll };

// One call on the map with its expected outcome. The two load operations ignore the index, since
// the queue decides which texture they take.
struct Step {
    Op op;
    int index; // texture index of Request and Free
    int result;
    const char* log; // a line the step writes, or null for none expected
};

// A sequence starts from a freshly opened map, and the last three vectors describe the state after
// its final step. The queue is the whole list, including entries already read but not yet dropped.
// Textures beyond the end of the loaded and refs vectors are expected to be unloaded with no
// references. breakSand comes last with a default, so that most cases can leave it out.
struct CacheCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> queue;   // afterwards
    std::vector<bool> loaded; // per texture
    std::vector<int> refs;    // per texture
    bool breakSand = false;   // the sand texture's entry is not an image
};

Step request(int index, int result = EMF_OK) {
    return {Op::Request, index, result, nullptr};
}
// The expected result is fixed at 0 because the test takes no result from a release; only the log
// and the final state can show what it did.
Step release(int index, const char* log = nullptr) {
    return {Op::Free, index, 0, log};
}
Step loadNext(int result = EMF_OK, const char* log = nullptr) {
    return {Op::LoadNext, 0, result, log};
}
Step loadAll(const char* log = nullptr) {
    return {Op::LoadAll, 0, EMF_OK, log};
}

constexpr const char* kWasQueued = ":: info :: this texture was in texture cache - will not be created !\n";

// Only a reference that raises the count from 0 queues a texture. Loading moves a read position
// along the queue and leaves the entries in place until the end is reached. So after requests 0,
// 1, 2 and one load the list is still 0, 1, 2, with only texture 0 loaded. After requests 0, 1,
// one load and the release of 1, nothing is left beyond the read position, so the whole list is
// cleared, including the 0 already read. A failed load keeps its reference, so a further request
// only raises the count to 2; the texture must drop to 0 before it can be queued again.
const CacheCase kCases[] = {
    {"two requests queue once and load once",
     {request(0), request(0), loadNext()},
     {},
     {true, false, false, false},
     {2, 0, 0, 0}},
    {"the last reference releases",
     {request(0), request(0), loadNext(), release(0), release(0)},
     {},
     {false, false, false, false},
     {0, 0, 0, 0}},
    {"one load per call, the queue empties at its end",
     {request(0), request(1), request(2), loadNext()},
     {0, 1, 2},
     {true, false, false, false},
     {1, 1, 1, 0}},
    {"the queue is emptied once read to its end",
     {request(0), request(1), loadNext(), loadNext(), loadNext()},
     {},
     {true, true, false, false},
     {1, 1, 0, 0}},
    {"released while queued: out of the queue, never loaded",
     {request(0), request(1), release(0, kWasQueued), loadNext(), loadNext()},
     {},
     {false, true, false, false},
     {0, 1, 0, 0}},
    {"the last queued texture released empties the queue",
     {request(0), request(1), loadNext(), release(1, kWasQueued)},
     {},
     {true, false, false, false},
     {1, 0, 0, 0}},
    {"load all takes every queued texture",
     {request(2), request(0), request(3), loadAll()},
     {},
     {true, false, true, true},
     {1, 0, 1, 1}},
    {"an empty queue loads nothing", {loadNext(), loadAll()}, {}, {false, false, false, false}, {0, 0, 0, 0}},
    {"a bad index is refused",
     {request(9, EMFERR_VALUE_OUT_OF_RANGE), request(-1, EMFERR_VALUE_OUT_OF_RANGE),
      release(9, "texture index invalid (9 of 9) in FreeNthTexture !\n")},
     {},
     {false, false, false, false},
     {0, 0, 0, 0}},
    {"a failed load stays unloaded and unqueued",
     {request(2), loadNext(EMFERR_EXT_TEXTURE_NOT_LOADED, "failed to load 2-th texture !\n"), request(2)},
     {},
     {false, false, false, false},
     {0, 0, 2, 0},
     true},
    {"a failed texture is queued again by its next first reference",
     {request(2), loadNext(EMFERR_EXT_TEXTURE_NOT_LOADED), release(2), request(2)},
     {2},
     {false, false, false, false},
     {0, 0, 1, 0},
     true},
    {"load all logs a failed load and goes on",
     {request(2), request(1),
      loadAll("failed to load 2-th texture from archive during loading all cached "
              "textures !\n")},
     {},
     {false, true, false, false},
     {0, 1, 1, 0},
     true},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CacheCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CacheCase& c, std::ostream* out) {
    *out << c.name;
}

// The parameter interface is mixed in here so that the plain fixture stays usable by the TEST_F
// tests below.
class TextureCache : public EMFRenderMapTest, public testing::WithParamInterface<CacheCase> {};

TEST_P(TextureCache, FollowsTheSequence) {
    const CacheCase& c = GetParam();
    m_Files = emfGenerateMap(2, 2, 2);
    // The entry must be replaced before the map is opened. Opening still succeeds with these
    // bytes; the failure shows only when texture 2 is loaded.
    if (c.breakSand) {
        m_Files.textures[2].second = std::vector<uint8_t>(64, 0x5A);
    }
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    for (size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        SCOPED_TRACE(testing::Message() << "step " << s);
        // Stays 0 for a release, which matches the result that release() puts in its step.
        int result = 0;
        switch (step.op) {
        case Op::Request:
            result = Logged([&] { return m_Map.RequestTexture(step.index); });
            break;
        case Op::Free:
            // The release is wrapped in a lambda returning 0 because Logged hands back the value
            // of the call it runs.
            Logged([&] {
                m_Map.FreeNthTexture(step.index);
                return 0;
            });
            break;
        case Op::LoadNext:
            result = Logged([&] { return m_Map.LoadNextCachedTexture(); });
            break;
        case Op::LoadAll:
            result = Logged([&] { return m_Map.LoadAllCachedTextures(); });
            break;
        }
        EXPECT_EQ(result, step.result);
        // With a null log the output is not compared. The case that queues a failed texture again
        // relies on this: its failing load is checked by result code alone.
        if (step.log) {
            EXPECT_THAT(m_Log, HasSubstr(step.log));
        }
    }
    EXPECT_THAT(m_Map.TextureQueue(), ElementsAreArray(c.queue));
    // An emptied queue must also rewind its read position. If it stayed at 1, the next texture
    // queued would sit at index 0 and count as already read.
    if (c.queue.empty()) {
        EXPECT_EQ(m_Map.QueueReadPosition(), 0);
    }
    for (int t = 0; t < m_Map.TextureCount(); ++t) {
        SCOPED_TRACE(testing::Message() << "texture " << t);
        CEMFRenderTexture* texture = m_Map.RenderTexture(t);
        // Textures past the table are never used.
        const size_t listed = static_cast<size_t>(t);
        // The size test comes first so that textures beyond the case's four listed values are
        // expected unloaded instead of being read past the vector's end.
        EXPECT_EQ(texture->IsLoaded(), listed < c.loaded.size() && c.loaded[listed]);
        EXPECT_EQ(texture->m_nRefs, listed < c.refs.size() ? c.refs[listed] : 0);
        // Queued: waiting at or after the read position.
        bool queued =
            std::find(c.queue.begin() + m_Map.QueueReadPosition(), c.queue.end(), t) != c.queue.end();
        // The flag must follow the unread part of the queue, not mere presence in the list. After
        // requests 0, 1, 2 and one load, texture 0 is still listed but lies before the read
        // position, so its flag must be clear while 1 and 2 keep theirs.
        EXPECT_EQ(texture->IsQueued(), queued);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so two case names must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Sequences, TextureCache, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CacheCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // The cast is needed because std::isalnum is undefined for
                                 // negative values other than EOF, which a plain char can hold.
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

TEST_F(EMFRenderMapTest, OpensWithWaterTexturesFromTheLiquidsConfig) {
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    for (int t : {0, 1, 2, 4, 5}) {
        EXPECT_FALSE(m_Map.RenderTexture(t)->IsWater()) << t;
        EXPECT_EQ(m_Map.RenderTexture(t)->m_pProcWater, nullptr) << t;
    }
    CEMFRenderTexture* water = m_Map.RenderTexture(3);
    ASSERT_TRUE(water->IsWater());
    // The water object exists as soon as the map is open, before any request; its texture and
    // plasma image come only with the load.
    ASSERT_NE(water->m_pProcWater, nullptr);
    EXPECT_EQ(water->m_Water.nPlasma, 0u);
    EXPECT_FLOAT_EQ(water->m_matScroll._11, 1.0f);
    EXPECT_FLOAT_EQ(water->m_matScroll._31, 0.0f);
}

TEST_F(EMFRenderMapTest, WaterLoadsWithItsPlasmaAndGivesItBack) {
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    ASSERT_EQ(m_Map.RequestTexture(3), EMF_OK);
    ASSERT_EQ(Logged([&] { return m_Map.LoadNextCachedTexture(); }), EMF_OK) << m_Log;
    CEMFRenderTexture* water = m_Map.RenderTexture(3);
    ASSERT_TRUE(water->IsLoaded());
    // A loaded water texture draws from the surface owned by its water object, so both pointers
    // must be the same.
    EXPECT_EQ(water->m_pTexture, water->m_pProcWater->Texture());
    EXPECT_EQ(water->m_pProcWater->Size(), 128);
    EXPECT_EQ(m_Map.PlasmaReferences(0), 1);
    const EMFLiquidRecord& record = m_Files.liquids[0];
    // Only the wave speed is scaled on its way from the config record, by 5; the four values below
    // are passed on unchanged.
    EXPECT_FLOAT_EQ(water->m_pProcWater->m_fWaveSpeed, record.fWaveSpeed * 5.0f);
    EXPECT_FLOAT_EQ(water->m_pProcWater->m_fAmplitude, record.fRippleAmplitude);
    EXPECT_FLOAT_EQ(water->m_pProcWater->m_fAlphaDepth, record.fAlphaDepth);
    EXPECT_FLOAT_EQ(water->m_pProcWater->m_fBrightnessDepth, record.fBrightnessDepth);
    EXPECT_FLOAT_EQ(water->m_pProcWater->m_fFrequency, record.fRippleFrequency);
    Logged([&] {
        m_Map.FreeNthTexture(3);
        return 0;
    });
    EXPECT_THAT(m_Log, HasSubstr(":: info :: releasing water 3 !\n"));
    EXPECT_FALSE(water->IsLoaded());
    EXPECT_EQ(water->m_pProcWater->Size(), 0);
    EXPECT_EQ(m_Map.PlasmaReferences(0), 0);
    // A water texture that never loaded holds no plasma image and gives none back.
    ASSERT_EQ(m_Map.RequestTexture(3), EMF_OK);
    // This release comes while the texture is still queued, so no plasma reference was taken.
    // Giving one back anyway would log the unallocated plasma message.
    Logged([&] {
        m_Map.FreeNthTexture(3);
        return 0;
    });
    EXPECT_THAT(m_Log, testing::Not(HasSubstr("unallocated plasma")));
}

TEST_F(EMFRenderMapTest, ClosingFreesTheWaterObjects) {
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    ASSERT_EQ(m_Map.RequestTexture(3), EMF_OK);
    ASSERT_EQ(m_Map.LoadNextCachedTexture(), EMF_OK);
    Logged([&] { return m_Map.Close(); });
    EXPECT_THAT(m_Log, HasSubstr(":destructor: procedural water\n"));
    EXPECT_EQ(m_Map.TextureCount(), 0);
}

TEST_F(EMFRenderMapTest, WithoutADeviceTheMapDoesNotOpen) {
    ReleaseDevice();
    EXPECT_EQ(Open(), EMFERR_EXT_RENDERING_DEVICE_NOT_SET);
    EXPECT_THAT(m_Log, HasSubstr("failed to open map in virtual code !\n"));
}

TEST_F(EMFRenderMapTest, WithoutALiquidsConfigTheMapDoesNotOpen) {
    m_Files = emfGenerateMap(2, 2, 2);
    ASSERT_TRUE(emfWriteMap(m_Base, m_Files));
    char liquids[512];
    emfMakePath(liquids, sizeof liquids, m_Base.c_str(), nullptr, nullptr, nullptr, ".gl");
    // Overwrites the liquids archive after the map has been written, leaving a readable archive
    // that has its plasma image but no config entry. The map is then opened directly from the base
    // path.
    ASSERT_TRUE(writeEntries(liquids, {{"plasma0", m_Files.plasmaImages[0]}}));
    EXPECT_EQ(Logged([&] { return m_Map.Open(m_Base.c_str()); }), EMFERR_FILE_NOT_FOUND);
    EXPECT_THAT(m_Log, HasSubstr("config file not found in liquids archive !\n"));
}

TEST_F(EMFRenderMapTest, ASecondRecordForOneTextureReplacesTheFirst) {
    m_Files = emfGenerateMap(2, 2, 2);
    // The copy keeps the texture index of the first record, which makes it a duplicate. The later
    // record wins, and the repetition is logged without failing the open.
    EMFLiquidRecord second = m_Files.liquids[0];
    second.fWaveSpeed = 3.0f;
    m_Files.liquids.push_back(second);
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    EXPECT_THAT(m_Log, HasSubstr("liquids config names texture 3 again"));
    EXPECT_FLOAT_EQ(m_Map.RenderTexture(3)->m_Water.fWaveSpeed, 3.0f);
}

TEST_F(EMFRenderMapTest, PlasmaImagesAreSharedByReference) {
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    uint8_t* first = m_Map.LoadPlasmaTexture(0);
    ASSERT_NE(first, nullptr);
    // The bytes are copied before the second load because both calls return the same pointer;
    // comparing through it afterwards could not reveal a buffer that had been rewritten.
    std::vector<uint8_t> bytes(first, first + 128 * 128);
    uint8_t* second = m_Map.LoadPlasmaTexture(0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(std::vector<uint8_t>(second, second + 128 * 128), bytes);
    EXPECT_EQ(m_Map.PlasmaReferences(0), 2);
    m_Map.FreePlasmaTexture(0);
    EXPECT_EQ(m_Map.PlasmaReferences(0), 1);
    m_Map.FreePlasmaTexture(0);
    EXPECT_EQ(m_Map.PlasmaReferences(0), 0);
    Logged([&] {
        // The count is already 0 here, so this extra release must be reported.
        m_Map.FreePlasmaTexture(0);
        return 0;
    });
    EXPECT_THAT(m_Log, HasSubstr("trying to free unallocated plasma image 0 !\n"));
    EXPECT_EQ(Logged([&] { return m_Map.LoadPlasmaTexture(1); }), nullptr);
    EXPECT_THAT(m_Log, HasSubstr("plasma_index is out of range: 1 of 1 !\n"));
}

TEST_F(EMFRenderMapTest, PlasmaIsTheGreyOfTheScaledPicture) {
    m_Files = emfGenerateMap(2, 2, 2);
    // A single colour keeps its value when the 16 x 16 picture is scaled up to 128 x 128, so one
    // expected grey holds for every pixel sampled.
    m_Files.plasmaImages[0] = emfEncodeTga(16, 16, 0xFF306090);
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    uint8_t* grey = m_Map.LoadPlasmaTexture(0);
    ASSERT_NE(grey, nullptr);
    // (0x90 + 0x60 + 0x30 + X) / 4 with every byte of the 32-bit pixel counted.
    for (int i = 0; i < 128 * 128; i += 1111) {
        // The sum is 144 + 96 + 48 + 255 = 543, which gives 135 after integer division. Leaving
        // out the top byte would give 72 with the same divisor.
        EXPECT_EQ(grey[i], (0x90 + 0x60 + 0x30 + 0xFF) / 4) << i;
    }
    m_Map.FreePlasmaTexture(0);
}

TEST(PlasmaConversion, AveragesByFormat) {
    struct Case {
        D3DFORMAT format;
        std::vector<uint8_t> pixel;
        uint8_t grey;
    };
    // Channels are averaged at their stored width, without widening to 8 bits, and the division
    // rounds down: 10 + 20 + 30 + 41 = 101 gives 25. Unused X bits count like alpha, so both 4-bit
    // formats give 6. The 16-bit pixels are listed low byte first.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {10, 20, 30, 41}, 25},
        {D3DFMT_X8R8G8B8, {200, 100, 50, 255}, 151},
        // R5G6B5 0x7BEF: red 15, green 31, blue 15 -> 61 / 3.
        {D3DFMT_R5G6B5, {0xEF, 0x7B}, 20},
        // A4R4G4B4 0xF731: 15 + 7 + 3 + 1 = 26 -> 6.
        {D3DFMT_A4R4G4B4, {0x31, 0xF7}, 6},
        {D3DFMT_X4R4G4B4, {0x31, 0xF7}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const int size = 3;
        // Rows padded by 8 bytes of a different value: the padding must not be read as pixels.
        const int pitch = size * static_cast<int>(c.pixel.size()) + 8;
        std::vector<uint8_t> bits(static_cast<size_t>(pitch) * size, 0xEE);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                std::copy(c.pixel.begin(), c.pixel.end(), bits.begin() + y * pitch + x * c.pixel.size());
            }
        }
        // The fill value 0x77 is 119, which no case expects, so a pixel left unwritten would show.
        std::vector<uint8_t> grey(size * size, 0x77);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(CEMFRenderMap::ConvertPlasma(bits.data(), pitch, c.format, size, grey.data()));
        // A pitch that differs from the packed row size is reported once per image, not per row,
        // and the conversion still succeeds. Here the pitch is 20 or 14 bytes against packed rows
        // of 12 or 6.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid pitch !\n");
        EXPECT_THAT(grey, testing::Each(c.grey));
    }
    std::vector<uint8_t> grey(4, 0x77);
    std::vector<uint8_t> bits(16, 1);
    // An unsupported format must be refused before anything is written, so the output keeps its
    // fill value.
    EXPECT_FALSE(CEMFRenderMap::ConvertPlasma(bits.data(), 4, D3DFMT_DXT1, 2, grey.data()));
    EXPECT_THAT(grey, testing::Each(0x77));
}

} // namespace
