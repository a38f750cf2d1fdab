/*
 * Reads known-character entries from a server message and adds them to the given names; with null
 * names the reader still moves past them.
 */
#include "net/Introductions.h"

#include "logic/RecordReader.h"
#include "net/CharacterNames.h"

namespace {

constexpr int32_t kListEnd = 1;

} // namespace

void CIntroductions::ReadKnownList(CharacterNames* names, RecordReader& reader, int32_t* last) {
    int read = 0;
    // The end of the message ends the list as an id of 1 does.
    while (!reader.Failed() && reader.Remaining() > 0) {
        // The id is tested on a copy, so that an ordinary entry is still read whole.
        RecordReader peek = reader;
        if (peek.I32() == kListEnd) {
            reader.Skip(sizeof(int32_t));
            break;
        }
        NameRecord entry;
        if (!readNameRecord(reader, entry)) {
            break;
        }
        if (names) {
            names->Add(entry.id, entry.name, entry.title);
        }
        *last = entry.id;
        ++read;
    }
    // Ten entries leave the tenth id in last, three leave 1.
    if (read < kChunkEntries) {
        *last = kListEnd;
    }
}

void CIntroductions::ReadIntroductions(CharacterNames* names, RecordReader& reader) {
    NameRecord entry;
    if (readNameRecord(reader, entry) && names) {
        names->Add(entry.id, entry.name, entry.title);
    }
}
