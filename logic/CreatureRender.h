#pragma once
// The draw of a client creature (MobClient and PlayerClient share it): the animation handed to the
// mesh, the world matrix with the ground tilt, the preset's textures or the composite body, the
// animation advanced with the creature's sound owner, the held items on their bones with their
// effects, the bone effects, the injuries, the draw, the compound effects' matrix and the shadow.

#include "platform/d3dx/d3dx8.h"

class Model;

enum class CreatureKind { kMob, kPlayer };

// Rotation about the vertical axis by the heading, the tilt onto the ground, the translation to the
// position.
D3DXMATRIX creatureWorldMatrix(const Model& model);
// The tilt of tilt mode 1 (onto the ground normal over the end of the step's animation) or 2 (onto the
// ground normal); false (no tilt) in mode 0, without an animation length in mode 1, or when the tilted
// up vector is the vertical.
bool creatureTilt(const Model& model, D3DXMATRIX& tilt);

void renderCreature(Model& model, float elapsed, CreatureKind kind);
// The attachment pass: every held item with a mesh drawn on its own with its bone's matrix; a mob's only
// in combat mode.
void renderHeldItems(Model& model, CreatureKind kind);
