// Particle drawing on the null device: colour, alpha and size from the life that remains and the
// screen fade, the world transform from the orientation flags, and the calls every particle makes.

#include "FxTestSupport.h"
#include "engine/Frame.h"
#include "fx/FxShapes.h"

#include <cmath>
#include <numbers>

namespace {

// Each test gets a fresh emitter inside an open scene. A test adds a particle, sets modes on the
// emitter and the global g_DeathFade, then calls drawParticles or the manager's Render. The
// results are read back from the FxQuad vertices, the device's world transform or the null
// backend's call log.
class FxDrawTest : public FxManagerTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first, because newEmitter and the scene calls below depend on
        // what it prepares.
        FxManagerTest::SetUp();
        emitter = newEmitter();
        emitter->Start();
        // With nothing emitted per emission, the particles a test adds by hand are the only ones
        // it has to count.
        emitter->m_iParticlesPerEmission = 0;
        emitter->m_bSweep = 1;
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }
    void TearDown() override {
        device->EndScene();
        // g_DeathFade is global and the fade tests leave it at their last case's value, so it goes
        // back to full brightness here. Otherwise the next test would start with a dimmed fade.
        g_DeathFade.brightness = 1.0f;
        FxManagerTest::TearDown();
    }

    // A particle of lifetime 2 with the given life (t = life / 2), colour 0xFF_C8_64_32, size 10.
    FxParticle* particle(float life) {
        // Colour and size are written to the emitter on every call, so a test that wants other
        // values must set them after calling this. The position becomes the translation of the
        // world matrix, which is why later checks expect _41 to be 1 and _43 to be 3.
        auto* p = new FxParticle;
        p->m_fLifetime = 2.0f;
        p->m_fLife = life;
        p->m_vPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        emitter->m_dwColor = 0xFFC86432;
        emitter->m_fParticleSize = 10.0f;
        return emitter->AddParticle(p);
    }

    // Reads the matrix that the last draw left on the device, so it must be called after
    // drawParticles and before anything else sets the world transform.
    D3DXMATRIX worldTransform() {
        D3DXMATRIX world;
        device->GetTransform(D3DTS_WORLD, reinterpret_cast<D3DMATRIX*>(&world));
        return world;
    }

    FxTestEmitter* emitter = nullptr;
};

// One row of a fade table: f goes into g_DeathFade.brightness and expected is a single 8-bit
// channel, not a whole colour.
struct FadeCase {
    int mode;
    float f;
    float life; // t = life / 2
    DWORD expected;
};

// Results are truncated: mode 1 at half life gives 255 * 0.5 = 127.5, stored as 127. Mode 3 rises
// and falls over t * f, so f 0.5 at full life sits on the peak with 255. Mode 5 fits the fourth
// power of t, 255 / 16 = 15 at half life, with f applied afterwards. In mode 6 a particle at life
// 0 is 0 at full brightness but 127 at f 0.5. Modes 0 and 4 depend on f alone.
const FadeCase kAlpha[] = {
    {1, 1.0f, 0.0f, 0},   {1, 1.0f, 1.0f, 127}, {1, 1.0f, 2.0f, 255}, {1, 0.5f, 1.0f, 63},
    {1, 0.5f, 2.0f, 127}, {2, 1.0f, 0.0f, 255}, {2, 1.0f, 1.0f, 127}, {2, 1.0f, 2.0f, 0},
    {2, 0.5f, 0.0f, 127}, {3, 1.0f, 0.0f, 0},   {3, 1.0f, 1.0f, 255}, {3, 1.0f, 2.0f, 0},
    {3, 0.5f, 2.0f, 255}, {3, 0.5f, 1.0f, 127}, {5, 1.0f, 1.0f, 15},  {5, 1.0f, 2.0f, 255},
    {5, 0.5f, 2.0f, 127}, {6, 1.0f, 0.0f, 0},   {6, 1.0f, 1.0f, 255}, {6, 0.5f, 0.0f, 127},
    {0, 1.0f, 0.0f, 255}, {0, 0.5f, 1.0f, 127}, {4, 1.0f, 0.0f, 255}, {4, 0.5f, 2.0f, 127},
};

// The red channel of colour 200.
const FadeCase kColour[] = {
    {1, 1.0f, 1.0f, 100}, {1, 0.5f, 2.0f, 100}, {1, 1.0f, 0.0f, 0},   {2, 1.0f, 0.0f, 200},
    {2, 1.0f, 2.0f, 0},   {2, 0.5f, 1.0f, 50},  {3, 1.0f, 1.0f, 200}, {3, 0.5f, 1.0f, 100},
    {3, 1.0f, 0.0f, 0},   {6, 1.0f, 0.0f, 0},   {6, 0.5f, 0.0f, 100}, {6, 1.0f, 1.0f, 200},
    {0, 0.5f, 0.0f, 100}, {4, 0.5f, 1.0f, 100}, {5, 1.0f, 2.0f, 200},
};

// Half sizes are in world units: size 10 gives 1.0 before the mode changes it.
struct SizeCase {
    int mode;
    float f;
    float life;
    float halfSize; // of size 10, growth 2
};

// Mode 1 runs the other way from the alpha table: 0 at full life and 1 at life 0. Mode 4 grows
// from 1 at full life to 3 at life 0, the growth of 2 coming on top. Mode 0 keeps its size at f
// 0.5, so the fade does not shrink it.
const SizeCase kSize[] = {
    {1, 1.0f, 0.0f, 1.0f}, {1, 1.0f, 2.0f, 0.0f}, {2, 1.0f, 1.0f, 0.5f}, {3, 1.0f, 1.0f, 1.0f},
    {3, 1.0f, 0.0f, 0.0f}, {4, 1.0f, 0.0f, 3.0f}, {4, 1.0f, 2.0f, 1.0f}, {6, 1.0f, 0.0f, 0.0f},
    {6, 0.5f, 0.0f, 0.5f}, {6, 1.0f, 1.0f, 1.0f}, {0, 0.5f, 0.0f, 1.0f},
};

} // namespace

// Each case draws a new particle and reads the alpha from the top byte of the first vertex. The
// colour mode is left alone, so only the alpha mode, life and fade vary.
TEST_F(FxDrawTest, AlphaByModeLifeAndFade) {
    for (const FadeCase& c : kAlpha) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " F " << c.f << " life " << c.life);
        emitter->m_iAlphaMode = c.mode;
        g_DeathFade.brightness = c.f;
        ASSERT_EQ(emitter->drawParticles(particle(c.life)), 1);
        EXPECT_EQ(FxQuad()[0].colour >> 24, c.expected);
    }
}

TEST_F(FxDrawTest, ColourByModeLifeAndFade) {
    for (const FadeCase& c : kColour) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " F " << c.f << " life " << c.life);
        emitter->m_iColorMode = c.mode;
        g_DeathFade.brightness = c.f;
        emitter->drawParticles(particle(c.life));
        // The last vertex is read here, where the alpha test reads the first, so the two tests
        // look at opposite ends of the quad.
        const D3DCOLOR colour = FxQuad()[3].colour;
        EXPECT_EQ((colour >> 16) & 0xFF, c.expected);
        // Green 100 and blue 50 scale by the same factor.
        EXPECT_EQ((colour >> 8) & 0xFF, c.expected / 2);
        // Integer division matches the truncation in the drawing: for an expected red of 50, blue
        // is 50 * 0.25 = 12.5, stored as 12, and 50 / 4 is also 12.
        EXPECT_EQ(colour & 0xFF, c.expected / 4);
    }
}

TEST_F(FxDrawTest, SizeByModeLifeAndFade) {
    emitter->m_fSizeGrowth = 2.0f;
    for (const SizeCase& c : kSize) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " F " << c.f << " life " << c.life);
        emitter->m_iSizeMode = c.mode;
        g_DeathFade.brightness = c.f;
        emitter->drawParticles(particle(c.life));
        const FxVertex* quad = FxQuad();
        // Vertices 1 and 2 are diagonal corners, (+h, +h) and (-h, -h), so these four values fix
        // the square's extent and its centring on the particle.
        EXPECT_FLOAT_EQ(quad[1].x, c.halfSize);
        EXPECT_FLOAT_EQ(quad[1].y, c.halfSize);
        EXPECT_FLOAT_EQ(quad[2].x, -c.halfSize);
        EXPECT_FLOAT_EQ(quad[2].y, -c.halfSize);
    }
}

// The width factor is a half width in tenths, 2 giving -0.2 to 0.2, while the height is twice its
// factor in tenths, 18 giving 3.6. The quad stands on y 0 instead of being centred, and the
// emitter's size of 10 plays no part.
TEST_F(FxDrawTest, TheStandingQuadTakesTheSizeFactorsNotTheSize) {
    emitter->m_iDrawShape = FX_SHAPE_STANDING_QUAD;
    emitter->m_fWidthFactor = 2.0f;
    emitter->m_fHeightFactor = 18.0f;
    emitter->drawParticles(particle(1.0f));
    const FxVertex* quad = FxQuad();
    EXPECT_FLOAT_EQ(quad[0].x, -0.2f);
    EXPECT_FLOAT_EQ(quad[0].y, 3.6f);
    EXPECT_FLOAT_EQ(quad[1].x, 0.2f);
    EXPECT_FLOAT_EQ(quad[3].y, 0.0f);
}

// Every turn adds another particle to the same emitter, so the count of one draw also shows that
// drawParticles handles just the particle it is given.
TEST_F(FxDrawTest, ShapesMakeOneDrawFromMemory) {
    struct ShapeCase {
        int shape;
        D3DPRIMITIVETYPE type;
        UINT primitives;
    };
    const ShapeCase shapes[] = {{FX_SHAPE_SQUARE, D3DPT_TRIANGLESTRIP, 2},
                                {FX_SHAPE_STANDING_QUAD, D3DPT_TRIANGLESTRIP, 2},
                                {FX_SHAPE_POINT, D3DPT_POINTLIST, 1}};
    useArchive({{"Textures\\spark.tga", makeTga(2, 2, 0xFFFFFFFF)}});
    emitter->setTexture("spark.tga");
    ASSERT_NE(emitter->m_pTexture, nullptr);
    emitter->m_iSourceBlend = D3DBLEND_ONE;
    emitter->m_iDestinationBlend = D3DBLEND_ONE;
    emitter->m_bDepthWriteWhenBlending = 0;
    for (const ShapeCase& c : shapes) {
        SCOPED_TRACE(c.shape);
        emitter->m_iDrawShape = c.shape;
        backend()->clearLog();
        emitter->drawParticles(particle(1.0f));
        const auto draws = backend()->callsOf(D3D8NullCall::Kind::Draw);
        ASSERT_EQ(draws.size(), 1u);
        const D3D8NullCall& draw = *draws[0];
        EXPECT_EQ(draw.type, c.type);
        EXPECT_EQ(draw.primitiveCount, c.primitives);
        // 0x142 is position, diffuse colour and one texture coordinate set: 12 + 4 + 8 bytes,
        // which is the stride of 24.
        EXPECT_EQ(draw.fvf, 0x142u);
        EXPECT_EQ(draw.stride, 24u);
        EXPECT_TRUE(draw.fromUserMemory);
        EXPECT_EQ(draw.state.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(draw.state.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
        EXPECT_EQ(draw.state.renderStates[D3DRS_ALPHABLENDENABLE], 1u);
        EXPECT_EQ(draw.state.renderStates[D3DRS_ZWRITEENABLE], 0u);
        EXPECT_NE(draw.state.textures[0].texture, 0u);
        EXPECT_EQ(draw.state.transforms[D3DTS_WORLD]._41, 1.0f);
        EXPECT_EQ(draw.state.transforms[D3DTS_WORLD]._43, 3.0f);
    }
    // Without blending, depth is written.
    emitter->m_bAlphaBlending = 0;
    backend()->clearLog();
    emitter->drawParticles(particle(1.0f));
    // m_bDepthWriteWhenBlending is still 0 from above, so this shows that the flag counts only
    // while blending is on.
    EXPECT_EQ(backend()->callsOf(D3D8NullCall::Kind::Draw)[0]->state.renderStates[D3DRS_ZWRITEENABLE], 1u);
}

// The return value does not say whether anything was drawn. A null particle or a null device gives
// 0, while a disabled emitter or an unknown shape gives 1 with no draw. The log is checked once at
// the end and covers all four calls.
TEST_F(FxDrawTest, NothingWithoutParticleOrDeviceOrWhileDisabled) {
    backend()->clearLog();
    EXPECT_EQ(emitter->drawParticles(nullptr), 0);
    FxParticle* p = particle(1.0f);
    emitter->m_bEnabled = 0;
    EXPECT_EQ(emitter->drawParticles(p), 1);
    emitter->m_bEnabled = 1;
    emitter->m_iDrawShape = 7;
    EXPECT_EQ(emitter->drawParticles(p), 1);
    emitter->m_pDevice = nullptr;
    EXPECT_EQ(emitter->drawParticles(p), 0);
    // The device is put back so that the fixture's teardown meets the emitter as it was set up.
    emitter->m_pDevice = device;
    EXPECT_TRUE(backend()->callsOf(D3D8NullCall::Kind::Draw).empty());
}

TEST_F(FxDrawTest, ShapeFourLeavesTheDrawingToTheType) {
    struct Drawing : FxTestEmitter {
        using FxTestEmitter::FxTestEmitter;
        void DrawExtra(IDirect3DDevice8*, FxParticle*, float size, float width, float height,
                       D3DCOLOR colour) override {
            drawn = {size, width, height, static_cast<float>(colour >> 24)};
        }
        std::vector<float> drawn;
    };
    auto* drawing = new Drawing(manager.get());
    manager->RegisterEmitter(drawing);
    drawing->Start();
    drawing->m_iDrawShape = FX_SHAPE_TYPE;
    drawing->m_fWidthFactor = 5.0f;
    drawing->m_fHeightFactor = 20.0f;
    auto* p = new FxParticle;
    p->m_fLife = p->m_fLifetime = 1.0f;
    drawing->AddParticle(p);
    drawing->drawParticles(p);
    EXPECT_EQ(drawing->drawn, (std::vector<float>{0.5f, 0.5f, 2.0f, 255.0f}));
}

namespace {

D3DXMATRIX rx(float a) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationX(&m, a);
}
D3DXMATRIX ry(float a) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationY(&m, a);
}
D3DXMATRIX rz(float a) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationZ(&m, a);
}
// Direct3D multiplies row vectors from the left, so the product applies a first and b second. The
// expected products below read in the order in which the turns happen.
D3DXMATRIX mul(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    D3DXMATRIX m;
    return *D3DXMatrixMultiply(&m, &a, &b);
}
// Overwrites the translation row instead of multiplying by a translation, so the rotations turn
// the particle about its own position and never move it. The matrix is taken by value, leaving the
// caller's copy unchanged.
D3DXMATRIX placed(D3DXMATRIX m, const D3DXVECTOR3& at) {
    m._41 = at.x;
    m._42 = at.y;
    m._43 = at.z;
    return m;
}

// The tolerance allows for rounding when the same angles are combined along different routes, and
// a failure names its row and column.
void expectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], 1e-5f) << row << "," << column;
        }
    }
}

} // namespace

// Each flag combination is compared with a product built by hand. Bits 0x700 switch on the three
// rolls and 0x100 alone keeps only the roll about z.
TEST_F(FxDrawTest, OrientationFlagsAgainstTheirMatrixProducts) {
    const D3DXVECTOR3 at(3.0f, 1.0f, 4.0f);
    const D3DXVECTOR3 v(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 roll(0.3f, 0.5f, 0.7f);
    const D3DXMATRIX facing = mul(rx(0.2f), ry(-0.4f));
    auto draw = [&](DWORD flags) {
        emitter->m_dwOrientationFlags = flags;
        // The facing is set directly because drawParticles uses it as it stands; Render is what
        // computes it from the camera, and it is not called here.
        emitter->m_matFacing = facing;
        FxParticle* p = particle(1.0f);
        p->m_vPosition = at;
        p->m_vVelocity = v;
        p->m_vRotation = roll;
        emitter->drawParticles(p);
        return worldTransform();
    };
    const D3DXMATRIX rolls = mul(mul(mul(rx(roll.x), ry(roll.y)), rz(roll.z)), facing);

    {
        SCOPED_TRACE("eye and velocity");
        const D3DXVECTOR3 d = at - eye;
        // This product has no rolls although 0x700 is set: with 0x2 the direction from the eye and
        // the velocity decide the turn.
        const D3DXMATRIX q = mul(facing, ry(std::atan(d.x / d.z)));
        expectMatrix(draw(0x2 | 0x700),
                     placed(mul(mul(q, rx(std::atan(v.z / v.y))), rz(-std::atan(v.x / v.y))), at));
    }
    {
        SCOPED_TRACE("velocity");
        // r is the horizontal speed, the square root of 10 here. The pitch of atan(2 / r), about
        // 32 degrees, and the yaw of atan(1 / 3), about 18 degrees, together turn the +z axis onto
        // the velocity (1, 2, 3).
        const float r = std::sqrt(v.x * v.x + v.z * v.z);
        expectMatrix(draw(0x4 | 0x700),
                     placed(mul(mul(rolls, rx(-std::atan(v.y / r))), ry(std::atan(v.x / v.z))), at));
    }
    {
        SCOPED_TRACE("lying");
        expectMatrix(draw(0x8 | 0x700), placed(mul(rolls, rx(std::numbers::pi_v<float> / 2.0f)), at));
    }
    {
        SCOPED_TRACE("rolls only");
        expectMatrix(draw(0x700), placed(rolls, at));
        expectMatrix(draw(0x100), placed(mul(rz(roll.z), facing), at));
        expectMatrix(draw(0x0), placed(facing, at));
    }
}

TEST_F(FxDrawTest, WorldSpaceVerticesTheManagersWorldAndTheParticlesOwnMatrix) {
    // The orientation flags are cleared so that no turn is involved, and the identity then shows
    // that the particle's position is left out of the matrix too.
    emitter->m_dwOrientationFlags = 0;
    emitter->m_bWorldSpaceVertices = 1;
    FxParticle* p = particle(1.0f);
    emitter->drawParticles(p);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    expectMatrix(worldTransform(), identity);

    D3DXMATRIX world, own, expected;
    D3DXMatrixTranslation(&world, 10.0f, 0.0f, 0.0f);
    D3DXMatrixScaling(&own, 2.0f, 2.0f, 2.0f);
    manager->m_pWorldMatrix = &world;
    // m_bWorldSpaceVertices is still set, so this also shows that a kept matrix wins over the
    // identity. The order matters: scaling before moving leaves the translation at 10, while the
    // reverse would make it 20.
    p->m_bKeepMatrix = 1;
    p->m_matTransform = own;
    emitter->drawParticles(p);
    expected = mul(own, world);
    expectMatrix(worldTransform(), expected);
    // world lives on this test's stack, so the manager must not keep its address once the test
    // returns.
    manager->m_pWorldMatrix = nullptr;
}

TEST_F(FxDrawTest, RenderSetsThePassStatesAndDrawsSortedThenUnsorted) {
    useArchive(
        {{"Textures\\a.tga", makeTga(2, 2, 0xFFFFFFFF)}, {"Textures\\b.tga", makeTga(2, 2, 0xFF000000)}});
    emitter->setTexture("a.tga");
    FxTestEmitter* unsorted = newEmitter();
    unsorted->Start();
    unsorted->m_bSortable = 0;
    unsorted->m_bSweep = 1;
    unsorted->setTexture("b.tga");
    unsorted->m_iParticlesPerEmission = 0;
    // The unsorted particle is made before the two sorted ones, so the draw order checked below
    // cannot simply come from the order of creation.
    unsorted->EmitParticle();
    particle(1.0f);
    particle(1.0f);
    backend()->clearLog();
    EXPECT_EQ(manager->Render(), 1);
    const auto draws = backend()->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 3u);
    const D3D8DrawState& state = draws[0]->state;
    EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(state.renderStates[D3DRS_FOGENABLE], 0u);
    EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(state.renderStates[D3DRS_COLORVERTEX], 0u);
    EXPECT_EQ(state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(state.stageStates[0][D3DTSS_MINFILTER], static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(state.stageStates[0][D3DTSS_MIPFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(state.stageStates[0][D3DTSS_ALPHAARG1], static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(state.stageStates[0][D3DTSS_ALPHAARG2], static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(state.stageStates[0][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_WRAP));
    expectMatrix(*reinterpret_cast<const D3DXMATRIX*>(&state.transforms[D3DTS_VIEW]), view);
    // Sorted (texture a) first, then unsorted (texture b).
    EXPECT_EQ(draws[0]->state.textures[0], draws[1]->state.textures[0]);
    EXPECT_NE(draws[1]->state.textures[0], draws[2]->state.textures[0]);

    IDirect3DDevice8* none = nullptr;
    // The manager holds a pointer to the device pointer, so a null device is simulated by aiming
    // it at a local null. It has to be aimed back before that local goes out of scope.
    manager->m_ppDevice = &none;
    EXPECT_EQ(manager->Render(), 0);
    manager->m_ppDevice = &device;
}

TEST_F(FxDrawTest, RenderFacesCameraFacingEmitters) {
    // Looking along +x from the origin: yaw atan(10 / 0) = pi/2, no pitch.
    eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Changing eye and lookAt is enough, as Render works out the facing anew from their current
    // values on each call. The emitter has no particles, so the facing does not depend on anything
    // being drawn.
    lookAt = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    emitter->m_dwOrientationFlags = FX_ORIENT_FACE_CAMERA;
    manager->Render();
    expectMatrix(emitter->m_matFacing, mul(rx(0.0f), ry(std::numbers::pi_v<float> / 2.0f)));
    // Looking along +z and up at 45 degrees: yaw 0 - pi, pitch pi/4.
    lookAt = D3DXVECTOR3(0.0f, 10.0f, 10.0f);
    manager->Render();
    expectMatrix(emitter->m_matFacing,
                 mul(rx(std::numbers::pi_v<float> / 4.0f), ry(-std::numbers::pi_v<float>)));
    // Straight down: no yaw instead of 0 / 0.
    lookAt = D3DXVECTOR3(0.0f, -10.0f, 0.0f);
    manager->Render();
    expectMatrix(emitter->m_matFacing, mul(rx(-std::numbers::pi_v<float> / 2.0f), ry(0.0f)));
    // Without the flag, the facing is reset to the identity.
    emitter->m_dwOrientationFlags = 0;
    // The previous step left a pitched facing behind, so the identity can only come from an actual
    // reset.
    manager->Render();
    D3DXMATRIX identity;
    expectMatrix(emitter->m_matFacing, *D3DXMatrixIdentity(&identity));
}

// With m_bOwnRender set, the manager draws from the bound vertex buffer by the live count alone;
// no particle is added here. Three particles of two triangles each need 18 vertices of 24 bytes
// and give 6 primitives.
TEST_F(FxDrawTest, OwnRenderDrawsTheLiveParticlesAsAList) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(18 * 24, 0, FX_VERTEX_FVF, D3DPOOL_MANAGED, &buffer), D3D_OK);
    device->SetStreamSource(0, buffer, 24);
    emitter->m_bOwnRender = 1;
    emitter->m_iLiveParticles = 3;
    backend()->clearLog();
    manager->Render();
    const auto draws = backend()->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0]->primitiveCount, 6u);
    EXPECT_FALSE(draws[0]->fromUserMemory);
    EXPECT_EQ(draws[0]->state.stageStates[0][D3DTSS_MIPFILTER], static_cast<DWORD>(D3DTEXF_NONE));
    // The count was set by hand with no particles behind it, so it returns to 0 before teardown.
    emitter->m_iLiveParticles = 0;
    // Unbinding the stream first keeps the device from still referring to the buffer when the test
    // releases it.
    device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
}
