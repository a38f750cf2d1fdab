#pragma once
// Creature picking: the creature, or else the thing lying in the world, under the mouse pointer. Each
// candidate's box is projected with the wrapper's viewport, view and projection; the pointer must lie
// inside the projected box's screen rectangle, and among the hits the one nearest to the eye in the x-z
// plane wins. The candidates come from the player logic through hooks that client/ fills (without them
// nothing is picked).

#include "platform/d3dx/d3dx8.h"

// One candidate: the object it stands for (a creature's game model or a world thing, opaque here), its
// position and its box relative to that position. A creature's box (the posed skeleton's bounds) is
// turned about the y axis by its heading; a world thing's (its marker mesh's box) is not, and a thing
// without a marker mesh is a point grown by 0.1 on each axis.
struct PickCandidate {
    void* pObject = nullptr;
    D3DXVECTOR3 vPosition{0.0f, 0.0f, 0.0f};
    float fHeading = 0.0f;
    D3DXVECTOR3 vMin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 vMax{0.0f, 0.0f, 0.0f};
    bool bHasBox = true;
};

enum PickKind { kPickCreature = 0, kPickThing = 1 };

struct PickHooks {
    // The creatures of the player list: false for an index past the end; *alive false for the dead.
    bool (*creature)(int index, PickCandidate* out, bool* alive) = nullptr;
    // The world things: false for an index past the end.
    bool (*thing)(int index, PickCandidate* out) = nullptr;
};
void setPickHooks(const PickHooks& hooks);

// The world box of a candidate of the kind, each axis ordered.
void pickCandidateBox(const PickCandidate& candidate, int kind, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
// The screen pixel of a world point through the wrapper's viewport, view and projection; false when the
// projection gives no finite point.
bool pickScreenPoint(const D3DXVECTOR3& point, D3DXVECTOR3* screen);
// Tests one candidate against the pointer; a hit nearer to the eye (x and z) than *best becomes
// *picked and its squared distance the new *best. True on a hit that became the picked object.
bool testPickCandidate(const PickCandidate& candidate, void** picked, float* best, const D3DXVECTOR3& eye,
                       int x, int y, int kind);
// The living creatures inside the view volume first; only when none is hit, the world things. True
// when something is picked: *object is it and *isThing tells which pass; else *object is null.
bool pickCreature(const D3DXVECTOR3& eye, int x, int y, void** object, bool* isThing);
