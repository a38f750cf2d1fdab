/*
 * Holds an optional archive pointer that overrides g_pGameArchive, which is read afresh at each
 * call.
 */
#include "models/ModelArchive.h"

#include "engine/EngineGlobals.h"

namespace {

CArchiveFile* g_pModelArchive = nullptr;

} // namespace

void setModelArchive(CArchiveFile* archive) {
    g_pModelArchive = archive;
}

CArchiveFile* getModelArchive() {
    return g_pModelArchive ? g_pModelArchive : g_pGameArchive;
}
