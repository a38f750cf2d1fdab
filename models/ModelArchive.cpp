#include "models/ModelArchive.h"

namespace {

CArchiveFile* g_pModelArchive = nullptr;

} // namespace

void setModelArchive(CArchiveFile* archive) {
    g_pModelArchive = archive;
}

CArchiveFile* getModelArchive() {
    return g_pModelArchive;
}
