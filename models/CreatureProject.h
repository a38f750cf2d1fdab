#pragma once
// Creature project files (.prj): one binary entry of the game archive that names a creature's mesh,
// skeleton and animations (with their sound and effect events), its point bodies and its bone effects.
// The reader checks every offset and count against the entry before it reads: a record outside the entry
// ends its section (the animations: the load fails; the point bodies or effects: that section fails and
// the load goes on), a negative count reads nothing, names are copied bounded (a name that fills its
// 256 bytes without ending skips its record) and link indices outside the records are ignored.

#include <cstdint>

class CCreatureObject;
class CMemFile;

constexpr uint32_t kCreatureProjectMagic = 0x0B6A7270; // "prj" and 0x0B (not checked by the reader)
constexpr int kCreatureProjectHeaderSize = 323;
constexpr int kCreatureProjectMeshBlockSize = 275;
// The flags of the sound items of animation sound events.
constexpr uint32_t kAnimationSoundFlags = 0x192;

// Reads the project entry named by the file name and extension of `name` from the game archive into the
// model and finishes it (buffers made, animation 0 playing at frame 0). False, with a log line, when the
// entry is missing, the animations or the mesh cannot be read.
bool loadCreatureProject(CCreatureObject* model, const char* name);
// The same over the entry's bytes; name (its file name) gives the creature directory and the mesh name.
bool readCreatureProject(CCreatureObject* model, CMemFile& file, const char* name);
