/*
 * Sets up and clears a creature's shadow record and picks a shadow size from the mesh name.
 */
#include "engine/shadows/ModelShadow.h"

#include <cstring>

int g_iShadowQuality = 2;

namespace {
constexpr float kDefaultShadowSize = 2.0f;
} // namespace

void initModelShadow(ModelShadow& shadow) {
    // Overwrites the buffer pointer without a Release, so a record that holds a buffer must go
    // through releaseModelShadow first.
    shadow = ModelShadow{};
    shadow.fSize = kDefaultShadowSize;
}

void releaseModelShadow(ModelShadow& shadow) {
    if (shadow.pVertexBuffer != nullptr) {
        shadow.pVertexBuffer->Release();
        shadow.pVertexBuffer = nullptr;
    }
    shadow.iFaceCount = 0;
    shadow.vGroundPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Size 0 makes renderProjectiveShadow skip the record until a size is set again.
    shadow.fSize = 0.0f;
}

float shadowScaleForMesh(const char* meshName) {
    if (meshName == nullptr) {
        return kDefaultShadowSize;
    }
    if (std::strstr(meshName, "vuduvovo") != nullptr) {
        return 3.0f;
    }
    return std::strstr(meshName, "thull") != nullptr ? 4.0f : kDefaultShadowSize;
}
