/*
 * Describes emitter files of the particle types by taking fxTypedFile's defaults, overriding base
 * fields and, where the type needs it, packing a type part. Composite effects nest whole
 * descriptions as children: fire carries smoke, a drop its water and splashes, blood its drip, and
 * mesh particles the blood template they are given. Some builders reuse another's result, so a
 * change to the water file reaches smoke, fire and drops. Values copied from the base, such as
 * ranges and names, are read at that moment, so the base must be final by then.
 */
#include "tools/fxwriter/FxTypeFiles.h"

FxFileDesc fxWaterFile(int32_t blendKind) {
    FxFileDesc file = fxTypedFile(7, "water.bmp");
    FxBasePart& b = file.base;
    b.alphaMode = 3;
    b.colourMode = 3;
    b.particlesPerEmission = 0;
    b.emissionInterval = 0;
    b.sourceBlend = kFxBlendOne;
    // Source plus frame times one minus source: this brightens without passing full intensity, as
    // 0.5 over 0.5 gives 0.75.
    b.destinationBlend = kFxBlendInverseSourceColour;
    b.depthWriteWhenBlending = 0;
    b.orientationFlags = 0x101;
    b.rangeMaximum = 0.0f;
    b.rangeMinimum = 0.0f;
    file.typePart = FxTypePart().i32(blendKind).bytes();
    return file;
}

FxFileDesc fxSmokeFile() {
    // Smoke is still a type 7 file with the water texture; size and damping are all that differ
    // from a water file of blend kind 1.
    FxFileDesc file = fxWaterFile(1);
    file.base.particleSize = 20.0f;
    setVector(file.base.velocityDamping, 0.5f, 1.0f, 0.5f);
    return file;
}

FxFileDesc fxFireFile(const FxFireSettings& s) {
    FxFileDesc file = fxTypedFile(1, "fire_08.bmp");
    FxBasePart& b = file.base;
    b.particleSize = 15.0f;
    b.speed = 1.0f;
    b.timeStep = 0.6f;
    b.alphaMode = 3;
    b.depthWriteWhenBlending = 0;
    b.orientationFlags = 0x101;
    b.rangeMaximum = 0.0f;
    b.rangeMinimum = 0.0f;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendInverseSourceColour;
    // Eight four-byte values, 32 bytes: four integers, then the three offsets and the size factor
    // as floats. Their order is the layout.
    file.typePart = FxTypePart()
                        .i32(s.smokeOnDeath)
                        .i32(s.secondChildOn)
                        .i32(s.deathModulus)
                        .i32(s.smokePerDeath)
                        .f32(s.smokeOffset[0])
                        .f32(s.smokeOffset[1])
                        .f32(s.smokeOffset[2])
                        .f32(s.smokeSizeFactor)
                        .bytes();
    // The smoke is attached whatever smokeOnDeath says; that switch is just a stored value here.
    file.children.push_back(fxSmokeFile());
    return file;
}

FxFileDesc fxFlareFile(int32_t storedValue) {
    FxFileDesc file = fxTypedFile(2, "flare magico 128.bmp");
    FxBasePart& b = file.base;
    b.particlesPerEmission = 0;
    b.orientationFlags = 0x101;
    b.alphaMode = 1;
    b.depthWriteWhenBlending = 0;
    b.particleSize = 50.0f;
    // The caller's number is stored as given and has no effect on the base fields.
    file.typePart = FxTypePart().i32(storedValue).bytes();
    return file;
}

FxFileDesc fxSplashFile(uint32_t colour) {
    // Sets no type part of its own, and the colour is the one thing that varies between splashes.
    FxFileDesc file = fxTypedFile(10, "plumek_02.tga");
    FxBasePart& b = file.base;
    b.alphaMode = 1;
    b.sizeMode = 1;
    b.depthWriteWhenBlending = 0;
    b.wind = 0;
    b.sortable = 0;
    setVector(b.velocity, 0.0f, 0.5f, 0.0f);
    setVector(b.acceleration, 0.0f, -0.3f, 0.0f);
    b.particleSize = 0.5f;
    b.orientationFlags = 0x108;
    b.timeStep = 0.5f;
    b.colour = colour;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    b.particlesPerEmission = 0;
    return file;
}

FxFileDesc fxDropFile(const FxDropSettings& s) {
    FxFileDesc file = fxTypedFile(9, "kroplica_04_alfa_2.tga");
    FxBasePart& b = file.base;
    b.particleSize = 5.0f;
    b.particleLifetime = 5.0f;
    b.aging = 0;
    setVector(b.velocity, 0.0f, -20.0f, 0.0f);
    // Equals the length of the velocity vector, as in the snow file with 2; change the two
    // together to keep them matched.
    b.speed = 20.0f;
    b.depthWriteWhenBlending = 0;
    b.wind = 0;
    b.sortable = 0;
    b.orientationFlags = 0x2;
    b.widthFactor = 2.0f;
    b.heightFactor = 18.0f;
    b.particlesPerEmission = 7;
    setVector(b.accelerationDamping, 0.4f, 1.0f, 0.4f);
    b.colour = 0xFF777777;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendInverseSourceColour;
    b.drawShape = 2;
    // The two ranges are copied from the base as it stands here, so an override of them must come
    // before this line or the copies will disagree.
    file.typePart = FxTypePart()
                        .f32(b.rangeMaximum)
                        .f32(b.rangeMinimum)
                        .i32(s.splashPerHit)
                        .i32(s.splashModulus)
                        .i32(s.splashesOn)
                        .bytes();
    // Stored fifth, first, second, third, fourth: water, splash, splash, water, water.
    FxFileDesc fifth = fxWaterFile(1);
    fifth.base.colour = 0xFFFFFF;
    FxFileDesc third = fxWaterFile(1);
    third.base.colour = 0xEEFFFF;
    FxFileDesc fourth = fxWaterFile(1);
    fourth.base.colour = 0xEEFFEE;
    // The water children are identical but for their colour, so a mistaken order among them would
    // show only as a different tint.
    file.children = {fifth, fxSplashFile(0x558888), fxSplashFile(0xFFFFFF), third, fourth};
    return file;
}

FxFileDesc fxSnowFile() {
    FxFileDesc file = fxTypedFile(11, "krolewna_sniezynka_01_alfa.tga");
    FxBasePart& b = file.base;
    b.depthWriteWhenBlending = 0;
    setVector(b.velocity, 0.0f, -2.0f, 0.0f);
    b.speed = 2.0f;
    b.particleSize = 2.0f;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendInverseSourceColour;
    b.timeStep = 0.05f;
    return file;
}

// fxBoltSparksFile starts from this file, so changes to the motion, blending or draw shape here
// alter the bolt's sparks too.
FxFileDesc fxStreakFile(int32_t burstCount) {
    FxFileDesc file = fxTypedFile(15, "kroplica_04_alfa_2.tga");
    FxBasePart& b = file.base;
    b.widthFactor = 5.0f;
    b.heightFactor = 20.0f;
    b.particleSize = 1.0f;
    setVector(b.position, 0.0f, 1.0f, 0.0f);
    b.colour = 0x00FFFFFF;
    b.orientationFlags = 0x2;
    setVector(b.velocity, 0.0f, 10.0f, 10.0f);
    // Standard gravity in metres per second squared, pulling against the upward part of the
    // velocity.
    setVector(b.acceleration, 0.0f, -9.8f, 0.0f);
    b.particleLifetime = 10.0f;
    b.particlesPerEmission = 0;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendOne;
    b.drawShape = 4;
    b.worldSpaceVertices = 1;
    b.alphaMode = 3;
    b.depthWriteWhenBlending = 0;
    file.typePart = FxTypePart().i32(burstCount).bytes();
    return file;
}

FxFileDesc fxSpiralFile() {
    FxFileDesc file = fxTypedFile(25, "flare magico 128.bmp");
    FxBasePart& b = file.base;
    b.particlesPerEmission = 0;
    b.orientationFlags = 0x101;
    b.colourMode = 1;
    b.alphaMode = 3;
    b.sizeMode = 4;
    return file;
}

FxFileDesc fxShockwaveFile(const std::string& meshName) {
    FxFileDesc file = fxTypedFile(14, "pff.tga");
    FxBasePart& b = file.base;
    b.particlesPerEmission = 1;
    b.emissionInterval = 4;
    b.depthWriteWhenBlending = 0;
    b.drawShape = 4;
    b.alphaMode = 3;
    b.particleSize = 50.0f;
    b.particleLifetime = 10.0f;
    b.orientationFlags = 0x700;
    // The name fills a field of fixed size, so it has to fit within kFxShockwaveNameSize.
    file.typePart = FxTypePart().text(meshName, kFxShockwaveNameSize).bytes();
    return file;
}

namespace {

// Common ground for the blood and its drip. The drip overrides many of these fields afterwards, so
// a new value here reaches it only where fxDripFile doesn't set its own.
FxFileDesc bloodBase(uint32_t colour) {
    FxFileDesc file = fxTypedFile(16, "blah.tga");
    FxBasePart& b = file.base;
    b.particleSize = 0.5f;
    // Ordinary alpha blending: a source alpha of 0.25 gives a quarter source and three quarters
    // frame.
    b.sourceBlend = kFxBlendSourceAlpha;
    b.destinationBlend = kFxBlendInverseSourceAlpha;
    b.orientationFlags = 0x101;
    setVector(b.acceleration, 0.0f, -6.0f, 0.0f);
    b.velocitySpread = 0.2f;
    b.particlesPerEmission = 4;
    b.depthWriteWhenBlending = 0;
    b.colour = colour;
    return file;
}

std::vector<uint8_t> bloodPart(const FxBloodSettings& s) {
    // Four values, 16 bytes. The settings' colour isn't among them, since it is stored in the base
    // part.
    return FxTypePart().i32(s.spurtMode).i32(s.dripModulus).f32(s.dripSizeFactor).i32(s.reserved).bytes();
}

} // namespace

FxFileDesc fxDripFile(const std::string& parentName, uint32_t colour) {
    FxFileDesc file = bloodBase(colour);
    FxBasePart& b = file.base;
    b.name = "bleed4" + parentName;
    b.orientationFlags = 0x108;
    b.particleLifetime = 10.0f;
    // Cancels the fall of 6 that bloodBase sets; the zero spread below does the same for its
    // scatter.
    setVector(b.acceleration, 0.0f, 0.0f, 0.0f);
    b.velocitySpread = 0.0f;
    b.particlesPerEmission = 0;
    b.alphaMode = 5;
    b.sizeMode = 4;
    b.sizeGrowth = 20.0f;
    b.sourceBlend = kFxBlendOne;
    b.destinationBlend = kFxBlendInverseSourceColour;
    b.wind = 0;
    b.drawShape = 4;
    // Starts from the default settings, not the parent's, so a parent's drip modulus and size
    // factor don't carry over. The colour arrives as an argument and is already in the base.
    FxBloodSettings drip;
    drip.spurtMode = 0;
    file.typePart = bloodPart(drip);
    return file;
}

FxFileDesc fxBloodFile(const FxBloodSettings& settings, bool withDrip) {
    FxFileDesc file = bloodBase(settings.colour);
    file.typePart = bloodPart(settings);
    if (withDrip) {
        // The child's name is built from the parent's at this point, so renaming the returned file
        // later leaves the drip with the old name.
        file.children.push_back(fxDripFile(file.base.name, settings.colour));
    }
    return file;
}

FxFileDesc fxBloodTemplateFile() {
    // Uses the default settings and changes the parent's motion alone; a drip child, if there is
    // one, keeps its own.
    FxFileDesc file = fxBloodFile();
    setVector(file.base.velocity, 0.0f, 2.0f, 0.0f);
    setVector(file.base.acceleration, 0.0f, -2.0f, 0.0f);
    return file;
}

FxFileDesc fxMeshParticleFile(const std::vector<FxMeshSlot>& slots, const FxFileDesc& bloodTemplate,
                              const std::string& templateFileName) {
    FxFileDesc file = fxTypedFile(24, "bielizna.tga");
    FxBasePart& b = file.base;
    b.drawShape = 4;
    b.sortable = 0;
    b.alphaBlending = 0;
    b.orientationFlags = 0x700;
    setVector(b.velocity, 0.0f, 10.0f, 0.0f);
    b.timeStep = 0.05f;
    setVector(b.acceleration, 0.0f, -6.0f, 0.0f);
    b.velocitySpread = 0.5f;
    FxTypePart part;
    // The number of name pairs is fixed, so slots that aren't given are written with empty names
    // and those past the limit are left out. With one slot given, the pairs from index 1 on are
    // empty.
    for (int slot = 0; slot < kFxMeshSlots; ++slot) {
        const FxMeshSlot none;
        // Both choices are existing const objects, so this binds a reference without copying; none
        // must stay in scope while named is used.
        const FxMeshSlot& named =
            slot < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(slot)] : none;
        part.text(named.mesh, kFxMeshSlotNameSize).text(named.texture, kFxMeshSlotNameSize);
    }
    // The template appears twice: its file name here, after the slot names, and its whole contents
    // as the child below. The caller must keep the two in step.
    part.text(templateFileName, kFxMeshSlotNameSize);
    file.typePart = part.bytes();
    file.children.push_back(bloodTemplate);
    return file;
}

FxFileDesc fxGlowSphereFile() {
    // Has no type part or children of its own; the look comes entirely from base fields.
    FxFileDesc file = fxTypedFile(28, "star.tga");
    FxBasePart& b = file.base;
    b.sourceBlend = kFxBlendSourceAlpha;
    b.destinationBlend = kFxBlendInverseSourceAlpha;
    b.colour = 0x0018324A;
    b.particleSize = 0.1f;
    b.widthFactor = 0.8f;
    return file;
}

FxFileDesc fxRingPairFile() {
    FxFileDesc file = fxTypedFile(29, "bielizna.tga");
    // The one field that departs from what fxTypedFile gives for this type and texture.
    file.base.sizeGrowth = 15.0f;
    return file;
}
