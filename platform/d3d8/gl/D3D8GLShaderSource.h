#pragma once
// GLSL 3.30 text of the generated fixed-function programs. Constants reach them as two vec4 arrays
// (uV for the vertex stage, uF for the fragment stage) laid out as below.

#include "platform/d3d8/gl/D3D8GLShaderKey.h"

#include <string>

namespace d3d8gl {

// Vertex constants.
constexpr int kWorldViewProjection = 0; // 4 columns
constexpr int kWorldView = 4;           // 4 columns
constexpr int kNormalMatrix = 8;        // 3 columns
constexpr int kViewport = 11;           // 2 / width, 2 / height, x, y
constexpr int kDepth = 12;              // min z, max z - min z, z-bias, point size
constexpr int kVertexFog = 13;          // start, end, density
constexpr int kMaterial = 14;           // diffuse, ambient, specular, emissive
constexpr int kMaterialPower = 18;
constexpr int kAmbient = 19;
constexpr int kLights = 20;   // kLightSize each
constexpr int kLightSize = 7; // diffuse, specular, ambient, position + range,
                              // direction + falloff, attenuation 0-2, spot cosines
constexpr int kTextureMatrices = kLights + kLightSize * D3D8_MAX_ACTIVE_LIGHTS; // 4 columns each
constexpr int kVertexConstants = kTextureMatrices + 4 * D3D8_MAX_TEXTURE_STAGES;

// Fragment constants.
constexpr int kTextureFactor = 0;
constexpr int kFogColor = 1;
constexpr int kAlphaFog = 2; // alpha reference (0 to 256), fog start, end, density
constexpr int kFragmentConstants = 3;

// Vertex attribute locations.
constexpr int kPositionAttribute = 0;
constexpr int kNormalAttribute = 1;
constexpr int kDiffuseAttribute = 2;
constexpr int kSpecularAttribute = 3;
constexpr int kPointSizeAttribute = 4;
constexpr int kTexCoordAttribute = 5; // one per coordinate set

std::string vertexSource(const D3D8GLShaderKey& key);
std::string fragmentSource(const D3D8GLShaderKey& key);

} // namespace d3d8gl
