/*
 * Turns an FX description into file bytes. The small put helpers append little-endian values to a
 * growing vector, encodeFxBasePart uses them to lay out the fixed base part, and encodeFxFile adds
 * the type part as given and then calls itself for each child. No count or length is written
 * between these parts, so their order alone gives the layout.
 */
#include "tools/fxwriter/FxWriter.h"

#include <bit>
#include <cstdio>

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The cast keeps the low byte of each shift, so 0xFF770000 is stored as 00 00 77 FF
        // whatever the host's byte order.
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void putI32(std::vector<uint8_t>& out, int32_t value) {
    putU32(out, static_cast<uint32_t>(value));
}

void putF32(std::vector<uint8_t>& out, float value) {
    // Keeps the float's bit pattern instead of converting its value: 1.0f becomes 0x3F800000,
    // stored as 00 00 80 3F.
    putU32(out, std::bit_cast<uint32_t>(value));
}

void putVector(std::vector<uint8_t>& out, const float (&v)[3]) {
    for (float component : v) {
        putF32(out, component);
    }
}

void putName(std::vector<uint8_t>& out, const std::string& name) {
    for (size_t i = 0; i < 40; ++i) {
        // Index 39 is zero for every name, which guarantees the terminator; a 12-character name is
        // followed by 28 zeros.
        out.push_back(i < 39 && i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
}

} // namespace

FxTypePart& FxTypePart::i32(int32_t value) {
    putI32(m_bytes, value);
    return *this;
}

FxTypePart& FxTypePart::f32(float value) {
    putF32(m_bytes, value);
    return *this;
}

FxTypePart& FxTypePart::text(const std::string& value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        // Testing i + 1 keeps the last byte zero: a field of 255 bytes holds at most 254
        // characters. A size of 0 appends nothing.
        m_bytes.push_back(i + 1 < size && i < value.size() ? static_cast<uint8_t>(value[i]) : 0);
    }
    return *this;
}

FxTypePart& FxTypePart::raw(const std::string& value) {
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
}

// The order of the calls is the file layout: the numbers fill 200 bytes and the two names 80,
// which makes kFxBasePartSize. Moving or adding one shifts all that follows.
std::vector<uint8_t> encodeFxBasePart(const FxBasePart& b) {
    std::vector<uint8_t> out;
    putI32(out, b.typeId);
    putF32(out, b.widthFactor);
    putF32(out, b.heightFactor);
    putF32(out, b.particleSize);
    putF32(out, b.sizeGrowth);
    putI32(out, b.sizeMode);
    putVector(out, b.position);
    putI32(out, b.sweep);
    // The maximum goes before the minimum.
    putF32(out, b.rangeMaximum);
    putF32(out, b.rangeMinimum);
    putVector(out, b.velocity);
    putVector(out, b.velocityDamping);
    putF32(out, b.velocitySpread);
    putF32(out, b.speed);
    putVector(out, b.acceleration);
    putVector(out, b.accelerationDamping);
    putF32(out, b.accelerationSpread);
    putF32(out, b.accelerationMagnitude);
    putF32(out, b.timeStep);
    putI32(out, b.particlesPerEmission);
    putI32(out, b.emissionInterval);
    putF32(out, b.particleLifetime);
    putI32(out, b.aging);
    // The colour is cast because a braced list needs one element type; its bits survive, so
    // 0xFFFFFFFF passes through as -1 and is stored as FF FF FF FF.
    for (int32_t value :
         {b.drawShape, b.worldSpaceVertices, static_cast<int32_t>(b.colour), b.colourMode, b.alphaBlending,
          b.sourceBlend, b.destinationBlend, b.alphaMode, b.depthWriteWhenBlending, b.reserved}) {
        putI32(out, value);
    }
    putU32(out, b.orientationFlags);
    putI32(out, b.enabled);
    putI32(out, b.sortable);
    for (int32_t value : {b.move, b.accelerate, b.reserved2, b.wind}) {
        putI32(out, value);
    }
    putName(out, b.name);
    putName(out, b.textureName);
    return out;
}

std::vector<uint8_t> encodeFxFile(const FxFileDesc& file) {
    std::vector<uint8_t> out = encodeFxBasePart(file.base);
    out.insert(out.end(), file.typePart.begin(), file.typePart.end());
    // Depth first: a child's own children are written before its next sibling.
    for (const FxFileDesc& child : file.children) {
        const std::vector<uint8_t> bytes = encodeFxFile(child);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

bool saveFxFile(const FxFileDesc& file, const std::string& path) {
    const std::vector<uint8_t> bytes = encodeFxFile(file);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Closing can still fail while flushing buffered bytes, so its result counts too. It stands
    // first so that the file is closed even after a short write.
    return std::fclose(out) == 0 && written;
}

std::string fxMeshCompanionName(const std::string& fxPath) {
    return fxPath + "._m_";
}

std::string fxSoundCompanionName(const std::string& fxPath) {
    return fxPath + "._s_";
}

std::vector<uint8_t> fxCompanionText(const std::string& name, const std::string& lineEnd) {
    const std::string text = name + lineEnd;
    return std::vector<uint8_t>(text.begin(), text.end());
}

void setVector(float (&target)[3], float x, float y, float z) {
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

FxFileDesc fxTypedFile(int32_t typeId, const char* texture) {
    FxFileDesc file;
    file.base.typeId = typeId;
    file.base.textureName = texture;
    return file;
}
