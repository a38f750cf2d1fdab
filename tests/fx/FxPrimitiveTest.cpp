// Effect primitives on the null device: buffers and their draws, rebuilding, the ring strip, the ring
// pair's fades, the sprite quad's cells, the glow sphere's band and the ring-pair emitter; effect
// meshes, their copies and the mesh drawn at an emitter.

#include "FxTestSupport.h"
#include "engine/GameDirectory.h"
#include "fx/FxEmitter29.h"
#include "fx/FxGlowSphereEmitter.h"
#include "fx/FxMesh.h"
#include "fx/FxRing.h"
#include "fx/FxSpriteQuad.h"
#include "tools/fxwriter/FxMeshFiles.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace {

// Builds effect primitives, meshes and emitters, draws them, then checks what reached the null
// back end. Each recorded draw keeps the render states, transforms and textures in force at that
// moment, and its handle leads to the vertices through uploaded(). Tests that draw more than once
// call clearLog between steps, so that draws() returns the latest step alone. Fades and bands run
// on a clock the tests advance by hand, which makes their factors exact. One scene stays open from
// SetUp to TearDown, so a test that has to leave it must open it again.
class FxPrimitiveTest : public FxManagerTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the scene is opened on the device it provides.
        FxManagerTest::SetUp();
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        // Mirrors SetUp in reverse: the scene ends while the base fixture still holds the device.
        device->EndScene();
        FxManagerTest::TearDown();
    }

    // Filters the log by kind, so state changes and other calls do not count. The vector holds
    // pointers into the log, which is why a test can keep a reference to an entry after the vector
    // itself is gone, but should ask again after clearLog.
    const std::vector<const D3D8NullCall*> draws() const {
        return backend()->callsOf(D3D8NullCall::Kind::Draw);
    }

    // The vertices the back end holds for a buffer.
    std::vector<FxVertex> uploaded(D3D8Handle buffer) const {
        const std::vector<BYTE>* bytes = backend()->bufferData(buffer);
        // A handle the back end does not know gives an empty vector instead of a failure, so
        // callers check the size before they index. The division turns bytes into vertices: a
        // quad's 96 bytes at 24 each give 4.
        std::vector<FxVertex> vertices(bytes != nullptr ? bytes->size() / sizeof(FxVertex) : 0);
        if (!vertices.empty()) {
            std::memcpy(vertices.data(), bytes->data(), vertices.size() * sizeof(FxVertex));
        }
        return vertices;
    }

    // The game archive with the unit sphere, a shard and the textures the types name.
    void useMeshArchive() {
        // The two VTF files differ in their texture: the shard carries a name, the sphere gets
        // nullptr and so relies on the one its emitter names. The sphere's 6 and 8 are tied to the
        // 96 triangles (2 x 6 x 8) expected by the glow sphere tests; change them together.
        const std::string shardTexture = "shard.tga";
        useArchive({{"FXResource\\msh\\geosphere.vtf", encodeVtf(fxSphereShape(6, 8), nullptr)},
                    {"FXResource\\msh\\shard.vtf", encodeVtf(fxShardShape(0), &shardTexture)},
                    {"Textures\\star.tga", makeTga(2, 2, 0xFFFFFFFF)},
                    {"Textures\\shard.tga", makeTga(2, 2, 0xFF808080)},
                    {"Textures\\bielizna.tga", makeTga(2, 2, 0xFFFFFFFF)}});
    }
};

// Packs the primitive's buffer description.
D3DVERTEXBUFFER_DESC describe(const FxPrimitive& primitive) {
    // Dereferences the vertex buffer without a check, so call it only after create has succeeded.
    D3DVERTEXBUFFER_DESC desc{};
    primitive.m_pVertexBuffer->GetDesc(&desc);
    return desc;
}

} // namespace

// A strip or fan needs two vertices more than it has primitives, a list three for each: 10
// primitives make 12, 12 and 30 vertices. At 24 bytes a vertex the list's buffer is 720 bytes
// long.
TEST_F(FxPrimitiveTest, VertexCountsFollowThePrimitiveType) {
    struct Case {
        D3DPRIMITIVETYPE type;
        int count;
        int vertices;
    };
    for (const Case& c : {Case{D3DPT_TRIANGLESTRIP, 10, 12}, Case{D3DPT_TRIANGLELIST, 10, 30},
                          Case{D3DPT_TRIANGLEFAN, 10, 12}}) {
        FxPrimitive primitive(device);
        ASSERT_EQ(primitive.create(c.count, c.type), D3D_OK);
        EXPECT_EQ(primitive.m_iVertexCount, c.vertices);
        EXPECT_EQ(primitive.m_iByteSize, 24 * c.vertices);
        const D3DVERTEXBUFFER_DESC desc = describe(primitive);
        EXPECT_EQ(desc.Size, static_cast<UINT>(24 * c.vertices));
        EXPECT_EQ(desc.Usage, 0x108u);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.FVF, 0x142u);
    }
    // A count of zero must fail without leaving a buffer behind, and draw on such a primitive has
    // to return without issuing a call.
    FxPrimitive empty(device);
    EXPECT_NE(empty.create(0, D3DPT_TRIANGLELIST), D3D_OK);
    EXPECT_EQ(empty.m_pVertexBuffer, nullptr);
    empty.draw();
    EXPECT_TRUE(draws().empty());
}

TEST_F(FxPrimitiveTest, DrawSetsItsStatesAndDrawsFromItsBuffer) {
    FxPrimitive primitive(device);
    ASSERT_EQ(primitive.create(2, D3DPT_TRIANGLESTRIP), D3D_OK);
    primitive.m_dwCullMode = D3DCULL_CCW;
    primitive.m_bDepthWrite = 0;
    primitive.m_iSourceBlend = D3DBLEND_ONE;
    primitive.m_iDestinationBlend = D3DBLEND_ONE;
    // The offset is added to the matrix's own translation, so the draw should see x = 10 + 1 = 11
    // and z = 0 + 3 = 3.
    D3DXMatrixTranslation(&primitive.m_matWorld, 10.0f, 0.0f, 0.0f);
    primitive.m_vTranslationOffset = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    backend()->clearLog();
    primitive.draw();
    ASSERT_EQ(draws().size(), 1u);
    const D3D8NullCall& draw = *draws()[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_FALSE(draw.fromUserMemory);
    EXPECT_EQ(draw.stride, 24u);
    EXPECT_EQ(draw.fvf, 0x142u);
    // This is the state captured with the draw. It has to be read from the record because draw
    // puts some states back before it returns, as the queries on the device below show.
    const D3D8DrawState& s = draw.state;
    EXPECT_EQ(s.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(s.renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(s.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(s.renderStates[D3DRS_COLORVERTEX], 0u);
    EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.stageStates[0][D3DTSS_MIPFILTER], static_cast<DWORD>(D3DTEXF_NONE));
    EXPECT_EQ(s.stageStates[0][D3DTSS_MAGFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(s.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(s.stageStates[0][D3DTSS_ALPHAARG2], static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_FLOAT_EQ(s.transforms[D3DTS_WORLD].m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(s.transforms[D3DTS_WORLD].m[3][2], 3.0f);
    // Once draw has returned, vertex colours are on again and culling is off, although the draw
    // itself ran with 0 and D3DCULL_CCW. Code that draws next can count on these two values.
    DWORD value = 0;
    device->GetRenderState(D3DRS_COLORVERTEX, &value);
    EXPECT_EQ(value, 1u);
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_NONE));

    // Keeping the device's world and its blend states; wireframe.
    D3DXMATRIX current;
    D3DXMatrixTranslation(&current, 0.0f, 7.0f, 0.0f);
    // The height of 7 tells the sources apart: the primitive's own matrix and offset would give 0
    // + 2 = 2, and the offset added to the device's world would give 9. Blending is switched off
    // on the device first, so finding it still off proves that m_bNoBlend left it alone.
    device->SetTransform(D3DTS_WORLD, &current);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    primitive.m_bKeepWorld = 1;
    primitive.m_bNoBlend = 1;
    primitive.m_bWireframe = 1;
    backend()->clearLog();
    primitive.draw();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_FLOAT_EQ(draws()[0]->state.transforms[D3DTS_WORLD].m[3][1], 7.0f);
    EXPECT_EQ(draws()[0]->state.renderStates[D3DRS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(draws()[0]->state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_WIREFRAME));
}

TEST_F(FxPrimitiveTest, RebuildKeepsTheVerticesInANewBuffer) {
    FxPrimitive primitive(device);
    ASSERT_EQ(primitive.create(1, D3DPT_TRIANGLELIST), D3D_OK);
    FxVertex* vertices = primitive.lock();
    ASSERT_NE(vertices, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Each vertex gets its own y (0, 2, 4) and colour, so a lost or swapped vertex shows up
        // after the rebuild.
        vertices[i] = FxVertex{static_cast<float>(i), 2.0f * i, 3.0f, 0xFF000000u + i, 0.5f, 0.25f};
    }
    primitive.unlock();
    IDirect3DVertexBuffer8* before = primitive.m_pVertexBuffer;
    // The extra reference keeps the old buffer alive through the rebuild. Without it the new
    // buffer could be allocated at the freed address, and the comparison of pointers would prove
    // nothing.
    before->AddRef();
    primitive.rebuild();
    EXPECT_NE(primitive.m_pVertexBuffer, before);
    before->Release();
    // Write-only buffers still read back through the stand-in's copy.
    const FxVertex* after = primitive.lock();
    ASSERT_NE(after, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(after[i].y, 2.0f * i);
        EXPECT_EQ(after[i].colour, 0xFF000000u + i);
    }
    primitive.unlock();
    // Type and count must survive as well, since draw depends on them as much as on the vertices.
    EXPECT_EQ(primitive.m_Type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(primitive.m_iPrimitiveCount, 1);
}

TEST_F(FxPrimitiveTest, RingStripAlternatesInnerAndOuterVertices) {
    FxRing ring(device);
    ring.m_dwColor = 0x123456;
    ring.m_dwEdgeAlpha = 0x40;
    // Four segments need five pairs of vertices, 2 x (4 + 1) = 10, because the last pair repeats
    // the first position to close the ring.
    ring.build(D3DXVECTOR3(1.0f, 0.0f, 2.0f), D3DXVECTOR3(3.0f, 0.5f, 4.0f), 4);
    ASSERT_EQ(ring.m_iVertexCount, 10);
    const FxVertex* v = ring.lock();
    ASSERT_NE(v, nullptr);
    // A full turn over four segments: 2 pi / 4 = pi / 2.
    const float step = std::numbers::pi_v<float> / 2.0f;
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        // Integer division gives both vertices of a pair the same angle: k = 2 and 3 lie at pi /
        // 2, k = 8 and 9 at 2 pi, back at the start.
        const float a = step * static_cast<float>(k / 2);
        const bool inner = k % 2 == 1;
        EXPECT_NEAR(v[k].x, (inner ? 1.0f : 3.0f) * std::sin(a), 1e-5f);
        EXPECT_FLOAT_EQ(v[k].y, inner ? 0.0f : 0.5f);
        EXPECT_NEAR(v[k].z, (inner ? 2.0f : 4.0f) * std::cos(a), 1e-5f);
        // The inner edge carries the ring's colour as it stands, alpha 0 included. The outer edge
        // is black and takes its alpha from m_dwEdgeAlpha, 0x40 moved to the top byte.
        EXPECT_EQ(v[k].colour, inner ? 0x123456u : 0x40000000u);
        EXPECT_FLOAT_EQ(v[k].u, 1.0f);
        EXPECT_FLOAT_EQ(v[k].v, (k / 2) % 2 == 0 ? 1.0f : 0.0f);
    }
    ring.unlock();
    ring.m_fFadeFactor = 0.5f;
    ring.applyFade();
    v = ring.lock();
    // Half of 0x12, 0x34 and 0x56 is 0x09, 0x1A and 0x2B, and the faded inner vertex gets full
    // alpha. The outer vertex keeps the colour it was built with.
    EXPECT_EQ(v[1].colour, 0xFF091A2Bu);
    EXPECT_EQ(v[0].colour, 0x40000000u);
    ring.unlock();
}

TEST_F(FxPrimitiveTest, RingPairFadesInDrawsBackToBackAndFadesOutFromFull) {
    FxRingPair pair(device);
    // Fifteen segments give 2 x (15 + 1) = 32 vertices a ring, the number checked for each draw
    // below.
    pair.build(D3DXVECTOR3(1.0f, 0.0f, 1.0f), D3DXVECTOR3(2.0f, 1.0f, 2.0f), 15);
    // The colour is set after build, so it can only reach the vertices through the fade that
    // rewrites them.
    pair.m_dwColor = 0xFFC08040;
    pair.m_fDuration = 1.0f;
    pair.setFading(true);
    clock.advance(500);
    // update returns 1 while the pair is still to be drawn and 0 once its fade-out is over. Here
    // 500 ms of a 1 second fade give both rings a factor of 0.5.
    ASSERT_EQ(pair.update(), 1);
    EXPECT_FLOAT_EQ(pair.m_First.m_fFadeFactor, 0.5f);
    EXPECT_FLOAT_EQ(pair.m_Second.m_fFadeFactor, 0.5f);
    backend()->clearLog();
    pair.draw();
    ASSERT_EQ(draws().size(), 2u);
    // The second ring first (culled clockwise), then the first; 32-vertex strips added one to one.
    EXPECT_EQ(draws()[0]->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(draws()[1]->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    for (const D3D8NullCall* draw : draws()) {
        EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw->vertexCount, 32u);
        EXPECT_EQ(draw->state.renderStates[D3DRS_ZWRITEENABLE], 0u);
        EXPECT_EQ(draw->state.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(draw->state.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    }
    // The second ring is drawn first, so the first ring's buffer belongs to entry 1. At a factor
    // of 0.5 its inner colour C0, 80, 40 becomes 60, 40, 20.
    const std::vector<FxVertex> first = uploaded(draws()[1]->handle);
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first[1].colour, 0xFF604020u);
    EXPECT_EQ(first[0].colour, 0x00000000u);
    // The second ring's outer edge is 0.1 lower.
    EXPECT_FLOAT_EQ(uploaded(draws()[0]->handle)[0].y, 0.9f);

    // Stopped in the middle of the fade-in it fades out from full strength.
    pair.setFading(false);
    // No time has passed since the switch, yet the factor jumps from 0.5 to 1: a fade-out does not
    // continue from the level the fade-in had reached. After 250 ms it is 0.75, and 751 ms more
    // make 1001, just past the 1000 ms duration.
    ASSERT_EQ(pair.update(), 1);
    EXPECT_FLOAT_EQ(pair.m_First.m_fFadeFactor, 1.0f);
    clock.advance(250);
    ASSERT_EQ(pair.update(), 1);
    EXPECT_FLOAT_EQ(pair.m_First.m_fFadeFactor, 0.75f);
    clock.advance(751);
    EXPECT_EQ(pair.update(), 0);
    // Faded in, the pair stays at full strength.
    pair.setFading(true);
    // Five times the duration must still give a factor of 1, so the fade-in has to be capped.
    clock.advance(5000);
    EXPECT_EQ(pair.update(), 1);
    EXPECT_FLOAT_EQ(pair.m_First.m_fFadeFactor, 1.0f);
}

TEST_F(FxPrimitiveTest, RingPairTurnsItsAxisOntoTheDirection) {
    FxRingPair pair(device);
    pair.setPosition(D3DXVECTOR3(5.0f, 6.0f, 7.0f));
    struct Case {
        D3DXVECTOR3 direction;
        D3DXVECTOR3 axis;
    };
    // The cases include the awkward directions. (0, 0, 3) must be normalised; straight up and
    // straight down are parallel to the Y axis, so a cross product with it is zero and gives no
    // axis to turn about; the zero vector leaves the axis pointing up.
    for (const Case& c : {Case{{1, 0, 0}, {1, 0, 0}}, Case{{0, 0, 3}, {0, 0, 1}}, Case{{0, 2, 0}, {0, 1, 0}},
                          Case{{0, -1, 0}, {0, -1, 0}}, Case{{0, 0, 0}, {0, 1, 0}}}) {
        pair.orient(c.direction);
        D3DXVECTOR3 y(0.0f, 1.0f, 0.0f), turned;
        D3DXMATRIX rotation = pair.m_matRotation;
        // D3DXVec3TransformCoord applies the translation too, so the copy's last row is cleared to
        // compare the direction alone. The pair's own matrix keeps its position, checked below.
        rotation._41 = rotation._42 = rotation._43 = 0.0f;
        D3DXVec3TransformCoord(&turned, &y, &rotation);
        EXPECT_NEAR(turned.x, c.axis.x, 1e-5f);
        EXPECT_NEAR(turned.y, c.axis.y, 1e-5f);
        EXPECT_NEAR(turned.z, c.axis.z, 1e-5f);
        EXPECT_FLOAT_EQ(pair.m_matRotation._41, 5.0f);
        EXPECT_FLOAT_EQ(pair.m_matRotation._43, 7.0f);
    }
}

TEST_F(FxPrimitiveTest, SpriteQuadShowsEachCellForItsTimeFadingInAndOut) {
    FxSpriteQuad quad(device, D3DXVECTOR3(1.0f, 2.0f, 3.0f), D3DXVECTOR3(0.5f, 0.5f, 0.0f),
                      D3DXVECTOR3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(quad.m_vTranslationOffset, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    struct Step {
        DWORD at;
        float u0, v0;
        DWORD alpha;
    };
    // Cells (col + 1, row + 1) first; alpha 255 sin^2 of the part of the 500 ms gone.
    const Step steps[] = {{0, 0.5f, 0.5f, 0},     {250, 0.5f, 0.5f, 255}, {600, 1.0f, 0.5f, 88},
                          {1100, 0.5f, 1.0f, 88}, {1600, 1.0f, 1.0f, 88}, {2000, 0.5f, 0.5f, 0}};
    DWORD now = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        // The clock moves by differences, so the steps must stay in ascending order; an earlier
        // time would wrap round in the unsigned subtraction.
        clock.advance(step.at - now);
        now = step.at;
        backend()->clearLog();
        quad.draw();
        ASSERT_EQ(draws().size(), 1u);
        const std::vector<FxVertex> v = uploaded(draws()[0]->handle);
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].u, step.u0);
        EXPECT_FLOAT_EQ(v[0].v, step.v0);
        // Vertex 3 is the opposite corner of the cell, half the texture less in both directions.
        EXPECT_FLOAT_EQ(v[3].u, step.u0 - 0.5f);
        EXPECT_FLOAT_EQ(v[3].v, step.v0 - 0.5f);
        EXPECT_EQ(v[0].colour >> 24, step.alpha);
        EXPECT_EQ(v[0].colour & 0xFFFFFF, 0xFFFFFFu);
    }
    // The log still holds the draw of the last step. The corners lie 0.5 to each side of the
    // centre (0, 2, 0), so y runs from 1.5 to 2.5; the position (1, 2, 3) is not in the vertices
    // but in the translation offset.
    const std::vector<FxVertex> v = uploaded(draws()[0]->handle);
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[1].x, 0.5f);
    EXPECT_FLOAT_EQ(v[2].y, 1.5f);
    EXPECT_FLOAT_EQ(v[3].y, 2.5f);
}

TEST_F(FxPrimitiveTest, GlowSphereRegistersAtStartAndStopsItselfAfterItsBand) {
    useMeshArchive();
    FxGlowSphereEmitter* sphere = manager->CreateGlowSphereEmitter();
    // A new sphere emitter has neither a place in the manager's lists nor a device; both come with
    // Start, so its defaults can be changed before that.
    EXPECT_FALSE(sphere->m_bRegistered);
    EXPECT_EQ(sphere->m_pDevice, nullptr);
    EXPECT_STREQ(sphere->m_szTextureName, "star.tga");
    EXPECT_EQ(sphere->m_dwColor, 0x0018324Au);
    ASSERT_NE(sphere->Start(), 0);
    EXPECT_TRUE(active(sphere));
    ASSERT_NE(sphere->m_pSphere, nullptr);
    EXPECT_NE(sphere->m_pSphere->m_pTexture, nullptr);
    sphere->setPosition(1.0f, 2.0f, 3.0f);
    manager->Render();
    // Two passes a frame, culled each way, moved to the emitter.
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0]->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(draws()[1]->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(draws()[0]->type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws()[0]->primitiveCount, 96u);
    EXPECT_EQ(draws()[0]->state.renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_FLOAT_EQ(draws()[0]->state.transforms[D3DTS_WORLD].m[3][2], 3.0f);
    EXPECT_NE(draws()[0]->state.textures[0].texture, 0u);
    // At d = 0 the band (sin(pi (s - pi/4))^4) has not reached the top: the top vertex is white.
    const std::vector<FxVertex> v = uploaded(draws()[0]->handle);
    for (const FxVertex& vertex : v) {
        if (vertex.y > 1.98f) {
            EXPECT_EQ(vertex.colour & 0xFFFFFF, 0xFFFFFFu);
        }
        // The vertices below zero have no horizontal radius, so they are the bottom point of the
        // sphere. There the emitter's own colour shows instead of white.
        if (vertex.y < 0.0f) {
            EXPECT_EQ(vertex.colour & 0xFFFFFF, 0x18324Au);
            EXPECT_NEAR(std::sqrt(vertex.x * vertex.x + vertex.z * vertex.z), 0.0f, 1e-4f);
        }
    }
    // d = elapsed x 0.1 x 0.01 passes pi/2 after 1571 ms.
    clock.advance(1570);
    backend()->clearLog();
    manager->Render();
    EXPECT_EQ(draws().size(), 2u);
    EXPECT_TRUE(sphere->m_bStarted);
    clock.advance(2);
    backend()->clearLog();
    manager->Render();
    EXPECT_TRUE(draws().empty());
    EXPECT_FALSE(sphere->m_bStarted);
    EXPECT_TRUE(inactive(sphere));
    // Started again, the band begins anew.
    sphere->Start();
    backend()->clearLog();
    manager->Render();
    EXPECT_EQ(draws().size(), 2u);
    EXPECT_FLOAT_EQ(sphere->BandHeight(), 0.0f);
}

TEST_F(FxPrimitiveTest, RingPairEmitterFadesInAndStopsAfterItsFadeOut) {
    FxEmitter29* rings = manager->CreateEmitter29();
    EXPECT_FALSE(rings->m_bRegistered);
    EXPECT_FLOAT_EQ(rings->m_fSizeGrowth, 15.0f);
    rings->m_fRangeMinimum = 1.0f;
    rings->m_fRangeMaximum = 3.0f;
    rings->m_fParticleSize = 2.0f;
    rings->m_dwColor = 0xFF8080FF;
    // This is the length of the pair's fade in seconds: 250 ms of 0.5 s give the factor 0.5
    // checked below.
    rings->m_fTimeStep = 0.5f;
    rings->SetVelocity(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(rings->Start(), 0);
    ASSERT_NE(rings->m_pPair, nullptr);
    EXPECT_EQ(rings->m_pPair->m_First.m_iVertexCount, 32);
    clock.advance(250);
    manager->Render();
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_FLOAT_EQ(rings->m_pPair->m_First.m_fFadeFactor, 0.5f);
    // The rings' axis lies along the velocity.
    const D3DMATRIX& world = draws()[0]->state.transforms[D3DTS_WORLD];
    // With row vectors, row 1 of the world matrix is where the Y axis ends up, here +x like the
    // velocity.
    EXPECT_NEAR(world.m[1][0], 1.0f, 1e-5f);
    rings->Restart();
    EXPECT_TRUE(rings->m_bStarted);
    // stop only begins the fade-out: the emitter stays started and goes on drawing until the 500
    // ms are over. At 499 ms it still draws; at 501 Render frees the pair, clears m_bStarted and
    // makes the emitter inactive.
    rings->stop();
    EXPECT_TRUE(rings->m_bStarted);
    clock.advance(499);
    backend()->clearLog();
    manager->Render();
    EXPECT_EQ(draws().size(), 2u);
    clock.advance(2);
    backend()->clearLog();
    manager->Render();
    EXPECT_TRUE(draws().empty());
    EXPECT_FALSE(rings->m_bStarted);
    EXPECT_EQ(rings->m_pPair, nullptr);
    EXPECT_TRUE(inactive(rings));
}

TEST_F(FxPrimitiveTest, GlowSphereStillDrawsAfterADeviceReset) {
    useMeshArchive();
    FxGlowSphereEmitter* sphere = manager->CreateGlowSphereEmitter();
    sphere->Start();
    manager->Render();
    ASSERT_EQ(draws().size(), 2u);
    D3DPRESENT_PARAMETERS pp = testPresentParams(800, 600, D3DFMT_X8R8G8B8);
    // The scene the fixture opened is closed for the reset and opened again afterwards, both for
    // the next Render and for the EndScene in TearDown.
    device->EndScene();
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    clock.advance(100);
    backend()->clearLog();
    manager->Render();
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0]->primitiveCount, 96u);
    // The handle comes from the new draw, so the check holds whether the buffer survived the reset
    // or was made again.
    EXPECT_FALSE(uploaded(draws()[0]->handle).empty());
}

TEST_F(FxPrimitiveTest, MeshesBuildFromTheImportersAndCopy) {
    useMeshArchive();
    FxMesh shard(device);
    ASSERT_EQ(shard.LoadFromArchive("FXResource\\msh\\shard.vtf"), 1);
    // The mesh is stored without indices, so 4 triangles take 4 x 3 = 12 vertices.
    EXPECT_EQ(shard.m_iTriangleCount, 4);
    EXPECT_EQ(shard.m_iVertexCount, 12);
    EXPECT_STREQ(g_szFxImportedTextureName, "shard.tga");
    ASSERT_TRUE(shard.HasGeometry());
    // Its own texture coordinates (v flipped), colour white.
    const FxVertex* v = shard.m_pPrimitive->lock();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    shard.m_pPrimitive->unlock();
    // The importer leaves the texture's name in a global, and loading the texture is a separate
    // step for the caller. Without a device or a name SetTexture returns 0.
    EXPECT_EQ(shard.SetTexture(device, g_szFxImportedTextureName), 1);
    EXPECT_NE(shard.m_pTexture, nullptr);
    EXPECT_EQ(shard.SetTexture(nullptr, "shard.tga"), 0);
    EXPECT_EQ(shard.SetTexture(device, ""), 0);
    // Only VTF names come from the archive.
    FxMesh other(device);
    EXPECT_EQ(other.LoadFromArchive("FXResource\\msh\\shard.ase"), 0);
    EXPECT_FALSE(other.HasGeometry());

    // The copy loads the texture by name and holds a primitive of its own with the same vertices.
    FxMesh copy(device);
    copy.CopyFrom(shard, device);
    // The pointer equals the source's, but the copy is marked as an owner because it loaded the
    // texture itself. The borrowed copy further down has the same pointer with the mark at 0.
    EXPECT_EQ(copy.m_pTexture, shard.m_pTexture);
    EXPECT_EQ(copy.m_bOwnsTexture, 1);
    ASSERT_TRUE(copy.HasGeometry());
    EXPECT_NE(copy.m_pPrimitive, shard.m_pPrimitive);
    EXPECT_EQ(copy.m_iTriangleCount, 4);
    // The two meshes have separate buffers, so both can be locked at once and compared byte for
    // byte, 12 x 24 = 288 bytes.
    const FxVertex* a = shard.m_pPrimitive->lock();
    const FxVertex* b = copy.m_pPrimitive->lock();
    EXPECT_EQ(std::memcmp(a, b, 12 * sizeof(FxVertex)), 0);
    shard.m_pPrimitive->unlock();
    copy.m_pPrimitive->unlock();
    // Without a texture name the copy borrows the texture.
    shard.m_szTextureName[0] = 0;
    FxMesh borrowed(device);
    borrowed.CopyFrom(shard, device);
    EXPECT_EQ(borrowed.m_pTexture, shard.m_pTexture);
    EXPECT_EQ(borrowed.m_bOwnsTexture, 0);
}

TEST_F(FxPrimitiveTest, TextMeshesTakeTextureCoordinatesFromTheirDirections) {
    g_szGameDir[0] = 0;
    const std::string directory = scratch.path("game");
    std::filesystem::create_directories(directory + "/fxresource/msh");
    // Loading from the mesh directory starts at this global, so the path needs its closing slash.
    // It is cleared at the end because it would otherwise carry over into later tests.
    std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", directory.c_str());
    manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
    FxMeshShape shape;
    // One vertex is changed and pushed three times, giving (1, 0, 0), (0, 0, 1) and (0, -1, 0) in
    // the file's axes. Loading makes the file's z the height, so the last two become (0, 1, 0) and
    // (0, 0, -1).
    FxMeshFileVertex p;
    p.x = 1.0f;
    shape.vertices.push_back(p);
    p.x = 0.0f;
    p.z = 1.0f;
    shape.vertices.push_back(p);
    p.z = 0.0f;
    p.y = -1.0f;
    shape.vertices.push_back(p);
    shape.indices = {0, 1, 2};
    writeBytes(directory + "/fxresource/msh/tri.ase", textBytes(aseText(shape)));
    FxMesh mesh(device);
    ASSERT_EQ(mesh.LoadFromMeshDirectory("tri.ase"), 1);
    const FxVertex* v = mesh.m_pPrimitive->lock();
    ASSERT_NE(v, nullptr);
    // (1, 0, 0) -> u 1, v 0.5; (0, 1, 0) (file z up) -> u 0.5, v 1; (0, 0, -1) -> u 0.5, v 0.5.
    EXPECT_FLOAT_EQ(v[0].u, 1.0f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    EXPECT_FLOAT_EQ(v[1].v, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
    mesh.m_pPrimitive->unlock();
    // Names from effect files stay in the mesh directory.
    FxMesh outside(device);
    const std::string log =
        capturedLog([&] { EXPECT_EQ(outside.LoadFromMeshDirectory("..\\..\\tri.ase"), 0); });
    EXPECT_NE(log.find("leaves the mesh directory"), std::string::npos);
    g_szGameDir[0] = 0;
}

TEST_F(FxPrimitiveTest, AnEmitterDrawsItsMeshTurnedByItsLastMove) {
    useMeshArchive();
    FxTestEmitter* emitter = newEmitter();
    const std::string log = capturedLog([&] { emitter->SetMeshFromFile("none.vtf"); });
    EXPECT_NE(log.find("SetMeshFromFile : mesh(none.vtf) loadFailed!!!\n"), std::string::npos);
    emitter->SetMeshFromFile("shard.vtf");
    EXPECT_STREQ(emitter->m_szMeshName, "shard.vtf");
    ASSERT_NE(emitter->m_pMesh, nullptr);
    ASSERT_TRUE(emitter->m_pMesh->HasGeometry());
    // The primitive does the drawing, so it needs the mesh's texture as well.
    EXPECT_EQ(emitter->m_pMesh->m_pPrimitive->m_pTexture, emitter->m_pMesh->m_pTexture);
    EXPECT_NE(emitter->m_pMesh->m_pTexture, nullptr);
    // With no particles the mesh is the only thing drawn, which makes the count of one draw
    // meaningful.
    emitter->m_iParticlesPerEmission = 0;
    emitter->Start();
    // Two positions are needed: the turn comes from the difference between the last two, old minus
    // new, here (0 - 2, 0, 0).
    emitter->setPosition(0.0f, 0.0f, 0.0f);
    emitter->setPosition(2.0f, 0.0f, 0.0f);
    manager->Render();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0]->primitiveCount, 4u);
    // Moved along +x: m = (-2, 0, 0), turned about m x Y = (0, 0, -2) by pi/2; at the emitter.
    const D3DMATRIX& world = draws()[0]->state.transforms[D3DTS_WORLD];
    D3DXMATRIX expected;
    const D3DXVECTOR3 axis(0.0f, 0.0f, -2.0f);
    D3DXMatrixRotationAxis(&expected, &axis, std::numbers::pi_v<float> / 2.0f);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(world.m[r][c], expected.m[r][c], 1e-5f);
        }
    }
    EXPECT_FLOAT_EQ(world.m[3][0], 2.0f);
    // A still emitter is not turned; without the draw-mesh flag the mesh is not drawn.
    emitter->setPosition(2.0f, 0.0f, 0.0f);
    backend()->clearLog();
    manager->Render();
    EXPECT_FLOAT_EQ(draws()[0]->state.transforms[D3DTS_WORLD].m[0][0], 1.0f);
    emitter->m_bDrawMesh = 0;
    backend()->clearLog();
    manager->Render();
    EXPECT_TRUE(draws().empty());

    // A copy of the emitter has a copy of the mesh; the mesh frame rebuilds the buffer.
    FxTestEmitter* copy = newEmitter();
    // The clone must not share the mesh pointer, so that each emitter can replace or free its own
    // mesh.
    copy->clone(emitter);
    ASSERT_NE(copy->m_pMesh, nullptr);
    EXPECT_NE(copy->m_pMesh, emitter->m_pMesh);
    EXPECT_TRUE(copy->m_pMesh->HasGeometry());
    IDirect3DVertexBuffer8* before = emitter->m_pMesh->m_pPrimitive->m_pVertexBuffer;
    // Held for the same reason as in the rebuild test: the old address must not be reused before
    // the comparison.
    before->AddRef();
    manager->AdvanceMeshFrame();
    EXPECT_EQ(emitter->m_iMeshFrame, 0);
    EXPECT_NE(emitter->m_pMesh->m_pPrimitive->m_pVertexBuffer, before);
    before->Release();
    EXPECT_TRUE(emitter->m_pMesh->HasGeometry());
}

TEST_F(FxPrimitiveTest, MeshCompanionsGiveLoadedEmittersTheirMesh) {
    useMeshArchive();
    const std::string shardTexture = "shard.tga";
    const FxFileDesc flare = fxFlareFile();
    useArchive({{"FXResource\\msh\\shard.vtf", encodeVtf(fxShardShape(1), &shardTexture)},
                {"Textures\\shard.tga", makeTga(2, 2, 0xFF808080)},
                {"FXPresets\\flare.pep", encodeFxFile(flare)},
                {"FXPresets\\flare.pep._m_", fxCompanionText("shard.vtf")}});
    // The caller names only the effect file. The mesh comes from the companion, whose name is the
    // effect's with ._m_ added and whose text names the mesh file.
    FxEmitter* emitter = manager->LoadEmitterFromArchive("FXPresets\\flare.pep", nullptr);
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->m_pMesh, nullptr);
    EXPECT_TRUE(emitter->m_pMesh->HasGeometry());
    EXPECT_STREQ(emitter->m_szMeshName, "shard.vtf");
    // From disk the companion lies beside the file and still names an archive mesh.
    const std::string path = scratch.path("flare.pep");
    writeBytes(path, encodeFxFile(flare));
    // Only the effect and its companion are written to disk, so the mesh can come from nowhere but
    // the archive.
    writeBytes(fxMeshCompanionName(path), fxCompanionText("shard.vtf", "\n"));
    FxEmitter* loose = manager->loadEmitterFile(path.c_str());
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(loose->m_pMesh, nullptr);
    EXPECT_TRUE(loose->m_pMesh->HasGeometry());
}
