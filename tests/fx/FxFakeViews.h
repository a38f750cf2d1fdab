/*
 * Answers the effect code's questions about a model and its creature from public fields that a
 * test fills in. FakeModel returns its own fields and passes on the creature it points to, and
 * FakeCreature then looks up bones by index or name and event frames by animation. Nothing is
 * cached, so a field changed between two calls shows in the next answer. Where a caller passes an
 * array, at most capacity entries are copied and the number copied is returned.
 */
#pragma once
// The effect tests' creatures: a model view with settable fields and an animated object of bones with
// parents and effect events.

#include "fx/FxGameHooks.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class FakeCreature : public FxCreatureView {
public:
    struct Bone {
        std::string name;
        D3DXVECTOR3 position;
        int parent; // -1: a root
    };

    int BoneCount() const override { return static_cast<int>(bones.size()); }
    bool BoneMatrix(int index, D3DXMATRIX& matrix) const override {
        if (index < 0 || index >= BoneCount()) {
            return false;
        }
        const D3DXVECTOR3& p = bones[static_cast<size_t>(index)].position;
        D3DXMatrixTranslation(&matrix, p.x, p.y, p.z);
        return true;
    }
    // Gives the matrix of the parent, not of the bone itself. For a root the parent is -1, which
    // BoneMatrix() refuses, so the result is false and the matrix stays untouched.
    bool AttachBoneMatrix(int index, D3DXMATRIX& matrix) const override {
        return index >= 0 && index < BoneCount() &&
               BoneMatrix(bones[static_cast<size_t>(index)].parent, matrix);
    }
    int FindBone(const char* name) const override {
        for (size_t i = 0; i < bones.size(); ++i) {
            if (bones[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    int EffectEventFrames(int32_t animation, int32_t* frames, int capacity) override {
        const auto found = events.find(animation);
        if (found == events.end()) {
            return 0;
        }
        // With five frames stored and a capacity of 3, the first three are copied and 3 is
        // returned; the caller is not told about the rest.
        const int n = std::min(capacity, static_cast<int>(found->second.size()));
        std::copy(found->second.begin(), found->second.begin() + n, frames);
        return n;
    }

    std::vector<Bone> bones;
    std::map<int32_t, std::vector<int32_t>> events;
};

class FakeModel : public FxModelView {
public:
    int32_t ModelId() const override { return id; }
    D3DXVECTOR3 ModelPosition() const override { return position; }
    int MarkerPoints(D3DXVECTOR3* points, int capacity) const override {
        const int n = std::min(capacity, static_cast<int>(markers.size()));
        std::copy(markers.begin(), markers.begin() + n, points);
        return n;
    }
    float ActionDelay() const override { return delay; }
    float ModelHeading() const override { return heading; }
    D3DXVECTOR3 FacingVector() const override { return facing; }
    int32_t CurrentTargetId() const override { return target; }
    int32_t CurrentAnimationId() const override { return animation; }
    FxCreatureView* Creature() const override { return creature; }

    int32_t id = 0;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    std::vector<D3DXVECTOR3> markers;
    float delay = 0.0f;
    float heading = 0.0f;
    D3DXVECTOR3 facing{0.0f, 0.0f, 1.0f};
    int32_t target = 0;
    int32_t animation = 0;
    // Not owned: the test keeps the creature alive as long as the model is asked for it.
    FxCreatureView* creature = nullptr;
};
