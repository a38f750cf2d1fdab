#pragma once
// What the projective shadows need of a creature: its posed box with the objects it carries, and its
// geometry drawn under the transforms and states in force. The models implement it over their
// creature object; the tests draw a few triangles of their own.

#include "platform/d3dx/d3dx8.h"

class ShadowCaster {
public:
    virtual ~ShadowCaster() = default;
    // The box of the posed creature with its attached objects, in the creature's own space.
    virtual void GetBoundsWithAttachments(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) = 0;
    // Draws the geometry without textures or state changes.
    virtual void RenderGeometry() = 0;
};
