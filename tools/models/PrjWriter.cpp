/*
 * Encodes a PrjFile into bytes: a fixed header, the mesh block, then the animations, the point
 * bodies and the effects, each kind back to back. encodePrjFile runs the steps in that order.
 * Where a section starts is known only once the data before it is written, so the header goes out
 * with zero offsets that are patched as each section begins. The places of single records are
 * gathered in a PrjLayout for callers that ask for it.
 */
#include "tools/models/PrjWriter.h"

#include "tools/common/ByteSink.h"

namespace {

constexpr uint8_t kPrjMagic[4] = {'p', 'r', 'j', 0x0B};
constexpr int32_t kAnimationV2Tag = 100;
constexpr int32_t kBodyV2Tag = 11;
// The name fields of animation records run from the name's offset to the sound-event offset.
constexpr size_t kAnimationNameField = 781;

// Offsets of the header fields that point at later data.
constexpr size_t kMeshOffsetField = 4;
// These offsets are the sums of the field sizes in writeHeader, so a field changed there moves
// them: 4 + 4 + 18 + 1 + 4 = 31 for the bodies.
constexpr size_t kBodyOffsetField = 31;
constexpr size_t kAnimationOffsetField = 297;
constexpr size_t kEffectOffsetField = 319;

void writeHeader(ByteSink& out, const PrjFile& file) {
    for (uint8_t b : kPrjMagic) {
        out.u8(b);
    }
    out.i32(0); // mesh block offset, patched
    out.zeros(18);
    out.u8(file.bodiesPresent ? 1 : 0);
    out.i32(static_cast<int32_t>(file.bodies.size()));
    out.i32(0); // first point body, patched
    out.zeros(1);
    out.text(file.skeleton, 256);
    out.u8(file.animationsPresent ? 1 : 0);
    out.i32(static_cast<int32_t>(file.animations.size()));
    out.i32(0); // first animation, patched
    out.i32(file.blendLength);
    out.zeros(9);
    out.u8(file.effectsPresent ? 1 : 0);
    out.i32(static_cast<int32_t>(file.effects.size()));
    out.i32(0); // first effect, patched
}

void writeMeshBlock(ByteSink& out, const PrjFile& file) {
    out.u8(file.hasMesh ? 1 : 0);
    out.text(file.meshName, 256);
    out.f32(file.nearDistance);
    out.f32(file.farDistance);
    out.i32(file.lodValue);
    for (uint8_t flag : file.lodFlags) {
        out.u8(flag);
    }
}

// The record, then its sound events, then (version 2) its effect events.
void writeAnimation(ByteSink& out, const PrjAnimation& a) {
    // Any version but 2 takes the short form, which has no fields for effect events, so a.effects
    // is left out there.
    const bool second = a.version == 2;
    if (second) {
        out.i32(kAnimationV2Tag);
        out.zeros(2);
    } else {
        out.u16(1); // never 100 together with the project value's low bytes
    }
    out.i32(a.projectValue);
    out.i32(a.firstFrame);
    out.i32(a.lastFrame);
    out.i32(a.id);
    out.text(a.file, kAnimationNameField);
    // In a version 2 record starting at 1000 these fields lie at 1000 + 22 + 781 = 1803, the
    // sounds at 1819 and, after two sounds of 260 bytes, the effect events at 2339.
    const size_t soundFields = out.size();
    out.i32(0);
    out.i32(static_cast<int32_t>(a.sounds.size()));
    if (second) {
        out.i32(static_cast<int32_t>(a.effects.size()));
        out.i32(0);
    }
    out.patchI32(soundFields, static_cast<int32_t>(out.size()));
    for (const PrjSoundEvent& s : a.sounds) {
        out.text(s.name, 256);
        out.i32(s.frame);
    }
    if (second) {
        // The effect offset is the last of the four fields, 12 bytes on from the first.
        out.patchI32(soundFields + 12, static_cast<int32_t>(out.size()));
        for (const PrjEffectEvent& e : a.effects) {
            out.i32(0);
            out.i32(e.frame);
            out.i32(e.value);
        }
    }
}

// The record, then its points, ids and link indices.
void writeBody(ByteSink& out, const PrjPointBody& b) {
    const bool second = b.version == 2;
    out.i32(second ? kBodyV2Tag : 0);
    out.text(b.name, 32);
    out.i32(b.boneIndex);
    out.f32(b.threshold);
    out.i32(b.kind);
    out.i32(b.valueA);
    out.i32(b.valueB);
    for (uint8_t c : b.colour) {
        out.u8(c);
    }
    out.i32(static_cast<int32_t>(b.points.size()));
    const size_t pointsField = out.size();
    out.i32(0);
    out.i32(b.valueC);
    out.i32(b.valueD);
    if (second) {
        out.i32(b.flag);
    }
    out.zeros(4);
    out.i32(static_cast<int32_t>(b.ids.size()));
    out.zeros(4);
    out.i32(static_cast<int32_t>(b.links.size()));
    // Only the points have their offset stored; the ids and links follow them directly and have
    // just their counts, so the three loops must keep this order.
    out.patchI32(pointsField, static_cast<int32_t>(out.size()));
    for (const auto& p : b.points) {
        for (float v : p) {
            out.f32(v);
        }
    }
    for (int32_t id : b.ids) {
        out.i32(id);
    }
    for (int32_t link : b.links) {
        out.i32(link);
    }
}

void writeEffect(ByteSink& out, const PrjEffect& e) {
    out.text(e.name, 256);
    out.i32(e.boneId);
    out.i32(e.kind);
    out.text(e.file, 256);
    // Kind 2 carries a counted list of segments in place of the position and rotation that every
    // other kind has, so it returns before those are written.
    if (e.kind == 2) {
        out.i32(static_cast<int32_t>(e.segments.size()));
        for (const auto& segment : e.segments) {
            for (float v : segment) {
                out.f32(v);
            }
        }
        return;
    }
    for (float v : e.position) {
        out.f32(v);
    }
    for (float v : e.rotation) {
        out.f32(v);
    }
}

} // namespace

std::vector<uint8_t> encodePrjFile(const PrjFile& file, PrjLayout* layout) {
    PrjLayout at;
    ByteSink out;
    writeHeader(out, file);
    at.meshBlock = out.size();
    out.patchI32(kMeshOffsetField, static_cast<int32_t>(at.meshBlock));
    writeMeshBlock(out, file);
    // Animations are written before the bodies, although the header has the bodies' fields first.
    // An empty list still gets an offset: without animations, this one equals that of the bodies.
    out.patchI32(kAnimationOffsetField, static_cast<int32_t>(out.size()));
    for (const PrjAnimation& a : file.animations) {
        at.animations.push_back(out.size());
        writeAnimation(out, a);
    }
    out.patchI32(kBodyOffsetField, static_cast<int32_t>(out.size()));
    for (const PrjPointBody& b : file.bodies) {
        at.bodies.push_back(out.size());
        writeBody(out, b);
    }
    out.patchI32(kEffectOffsetField, static_cast<int32_t>(out.size()));
    for (const PrjEffect& e : file.effects) {
        at.effects.push_back(out.size());
        writeEffect(out, e);
    }
    at.end = out.size();
    if (layout != nullptr) {
        *layout = at;
    }
    return out.take();
}
