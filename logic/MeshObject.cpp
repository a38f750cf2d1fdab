/*
 * Keeps the installed factory as a plain pointer and never deletes it.
 */
#include "logic/MeshObject.h"

namespace {

MeshFactory* g_pMeshFactory = nullptr;

} // namespace

void setMeshFactory(MeshFactory* factory) {
    g_pMeshFactory = factory;
}

MeshFactory* meshFactory() {
    return g_pMeshFactory;
}
