/*
 * Keeps one shared table of readers, null until set.
 */
#include "net/PartyRecords.h"

namespace {

PartyRecordReaders g_readers;

} // namespace

void setPartyRecordReaders(const PartyRecordReaders& readers) {
    // Null entries overwrite earlier readers too.
    g_readers = readers;
}

const PartyRecordReaders& partyRecordReaders() {
    return g_readers;
}
