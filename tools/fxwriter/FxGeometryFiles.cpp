/*
 * Describes emitter files whose particles are generated geometry. A builder starts from
 * fxTypedFile with a type number and a texture, then overrides base fields, so whatever it doesn't
 * assign keeps the value set there. Some builders start from another one instead: the bolt's rings
 * from the flat rings, its sparks from the streak, and a change to either source carries over to
 * the bolt.
 */
#include "tools/fxwriter/FxGeometryFiles.h"

#include "tools/fxwriter/FxTypeFiles.h"

namespace {

// Lightning and the rope: additive bands of world-space vertices that fade with their life.
void bandBase(FxBasePart& b) {
    b.depthWriteWhenBlending = 0;
    b.particlesPerEmission = 0;
    b.orientationFlags = 0;
    b.drawShape = 4;
    b.worldSpaceVertices = 1;
    // With both factors at one the source is added to the frame, so black texels leave it
    // unchanged.
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    b.alphaMode = 1;
    b.colourMode = 1;
}

} // namespace

FxFileDesc fxLightningFile() {
    FxFileDesc file = fxTypedFile(12, "blysk_a_wica_01.tga");
    bandBase(file.base);
    return file;
}

FxFileDesc fxRopeFile(float relaxFactor) {
    FxFileDesc file = fxTypedFile(23, "bluk.tga");
    bandBase(file.base);
    // The type part is this one float; fxLightningFile sets none.
    file.typePart = FxTypePart().f32(relaxFactor).bytes();
    return file;
}

FxFileDesc fxFlatRingsFile(int32_t lift) {
    FxFileDesc file = fxTypedFile(18, "biale_koleczko_numer_9.tga");
    FxBasePart& b = file.base;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    b.sizeMode = 1;
    b.alphaMode = 1;
    b.colourMode = 1;
    b.particlesPerEmission = 0;
    b.particleSize = 140.0f;
    b.particleLifetime = 2.5f;
    b.orientationFlags = 0x108;
    b.depthWriteWhenBlending = 0;
    file.typePart = FxTypePart().i32(lift).bytes();
    return file;
}

FxFileDesc fxBoltRingsFile() {
    // Keeps the additive blending, the modes and the default lift of the flat rings, and brings
    // the size down from 140 to 10.
    FxFileDesc file = fxFlatRingsFile();
    FxBasePart& b = file.base;
    setVector(b.velocity, 1.0f, 1.0f, 0.0f);
    b.particleSize = 10.0f;
    b.orientationFlags = 0x4;
    b.wind = 0;
    return file;
}

FxFileDesc fxBoltSparksFile() {
    // The streak's blending, motion and default burst count stay; its lifetime drops from 10 to 2
    // and its alpha mode changes from 3 to 1.
    FxFileDesc file = fxStreakFile();
    FxBasePart& b = file.base;
    b.textureName = "kroplica_03.tga";
    b.particleSize = 10.0f;
    b.particleLifetime = 2.0f;
    b.alphaMode = 1;
    b.colourMode = 1;
    b.wind = 0;
    return file;
}

FxFileDesc fxBoltFile() {
    FxFileDesc file = fxTypedFile(17, "bielizna.tga");
    file.base.particlesPerEmission = 0;
    file.base.wind = 0;
    // The children are stored in this order, rings before sparks.
    file.children = {fxBoltRingsFile(), fxBoltSparksFile()};
    return file;
}

FxRingMeshSettings fxRingSectorSettings() {
    FxRingMeshSettings sector;
    sector.columns = 10;
    sector.rows = 5;
    sector.sectorMode = 1;
    // This is pi/3, a sixth of the full circle that the struct has by default. The u step and
    // height also keep their defaults, 0.1 and 5.
    sector.arc = 1.0471976f;
    sector.wave = 0.1f;
    return sector;
}

FxFileDesc fxRingMeshFile(const FxRingMeshSettings& settings) {
    // Any non-zero mode chooses the sector's type and texture, but the type part below stores the
    // mode as it was given.
    const bool sector = settings.sectorMode != 0;
    FxFileDesc file =
        fxTypedFile(sector ? 20 : 19, sector ? "biale_koleczko_numer_9.tga" : "blysk_a_wica_01.tga");
    FxBasePart& b = file.base;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    b.particlesPerEmission = 0;
    b.depthWriteWhenBlending = 0;
    b.sizeMode = 1;
    b.particleSize = 140.0f;
    b.alphaMode = 1;
    b.colourMode = 1;
    b.particleLifetime = 2.5f;
    b.orientationFlags = 0x200;
    b.drawShape = 4;
    // Seven four-byte values, 28 bytes: three integers, then four floats. The bytes carry no field
    // names, so the order is the format.
    file.typePart = FxTypePart()
                        .i32(settings.columns)
                        .i32(settings.rows)
                        .i32(settings.sectorMode)
                        .f32(settings.arc)
                        .f32(settings.wave)
                        .f32(settings.uStep)
                        .f32(settings.height)
                        .bytes();
    return file;
}

FxFileDesc fxTrailFile(float storedValue) {
    FxFileDesc file = fxTypedFile(21, "bielizna.tga");
    FxBasePart& b = file.base;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    b.particlesPerEmission = 0;
    b.aging = 0;
    b.depthWriteWhenBlending = 0;
    b.worldSpaceVertices = 1;
    b.drawShape = 4;
    b.sortable = 0;
    // The caller's value goes into the type part unchanged; nothing in the base depends on it.
    file.typePart = FxTypePart().f32(storedValue).bytes();
    return file;
}
