#pragma once
// Writer of FX files (".pep") for tests, fixtures and the demo data, written from the file layout: the
// 280-byte base part (type id, sizes, position, ranges, velocity and acceleration with their damping,
// timing, drawing settings, flags, name and texture name), then the type part's bytes, then each child
// emitter's whole FX file in order. Defaults are those of a new emitter. Companion files name an
// emitter's mesh ("._m_") or sound ("._s_") on their first line.

#include <cstdint>
#include <string>
#include <vector>

struct FxBasePart {
    int32_t typeId = 0;
    float widthFactor = 1.0f;
    float heightFactor = 1.0f;
    float particleSize = 5.0f;
    float sizeGrowth = 0.0f;
    int32_t sizeMode = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int32_t sweep = 0;
    float rangeMaximum = 20.0f;
    float rangeMinimum = 1.0f;
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float velocityDamping[3] = {1.0f, 1.0f, 1.0f};
    float velocitySpread = 0.0f;
    float speed = 0.0f;
    float acceleration[3] = {0.0f, 0.0f, 0.0f};
    float accelerationDamping[3] = {1.0f, 1.0f, 1.0f};
    float accelerationSpread = 0.0f;
    float accelerationMagnitude = 0.0f;
    float timeStep = 0.1f;
    int32_t particlesPerEmission = 2;
    int32_t emissionInterval = 1;
    float particleLifetime = 5.0f;
    int32_t aging = 1;
    int32_t drawShape = 1;
    int32_t worldSpaceVertices = 0;
    uint32_t colour = 0xFFFFFFFF;
    int32_t colourMode = 0;
    int32_t alphaBlending = 1;
    int32_t sourceBlend = 3;
    int32_t destinationBlend = 4;
    int32_t alphaMode = 0;
    int32_t depthWriteWhenBlending = 1;
    int32_t reserved = 1;
    uint32_t orientationFlags = 1;
    int32_t enabled = 1;
    int32_t sortable = 1;
    int32_t move = 1;
    int32_t accelerate = 1;
    int32_t reserved2 = 1;
    int32_t wind = 1;
    // Stored zero-terminated in 40 bytes; longer names are cut to 39 characters.
    std::string name;
    std::string textureName = "bielizna.tga";
};

// Little-endian numbers of a type part.
class FxTypePart {
public:
    FxTypePart& i32(int32_t value);
    FxTypePart& f32(float value);
    // A zero-padded text field of size bytes, cut so that a terminator fits.
    FxTypePart& text(const std::string& value, size_t size);
    // The bytes of the text, without terminator.
    FxTypePart& raw(const std::string& value);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

struct FxFileDesc {
    FxBasePart base;
    std::vector<uint8_t> typePart;
    std::vector<FxFileDesc> children;
};

constexpr size_t kFxBasePartSize = 280;

// The three floats of a vector field.
void setVector(float (&target)[3], float x, float y, float z);
// A file of the type with its default texture, every other base value at its default.
FxFileDesc fxTypedFile(int32_t typeId, const char* texture);

std::vector<uint8_t> encodeFxBasePart(const FxBasePart& base);
std::vector<uint8_t> encodeFxFile(const FxFileDesc& file);
bool saveFxFile(const FxFileDesc& file, const std::string& path);

// The companion names of an FX file and a companion's text: the name, then a line end.
std::string fxMeshCompanionName(const std::string& fxPath);
std::string fxSoundCompanionName(const std::string& fxPath);
std::vector<uint8_t> fxCompanionText(const std::string& name, const std::string& lineEnd = "\r\n");
