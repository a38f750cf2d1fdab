#pragma once
// PlantsMeshes: which static models stand for each plant kind, from "plantsmeshes.txt" of the game
// archive (a section "KIND_1" to "KIND_11" per kind, ended by a line beginning with "END_KIND"; one line
// per mesh variant: entry name, view distance (100 when missing), ground-alignment flag (1 when
// missing)), and the drawing of the plants that CPlants lists as visible, mesh by mesh, each fading out
// over the last fifth of its view distance.

#include "platform/d3dx/d3dx8.h"
#include "world/Plants.h"

#include <memory>
#include <string>
#include <vector>

class CStaticObject;

struct PlantMesh {
    PlantMesh();
    ~PlantMesh();
    // Made on first sight; owned.
    std::unique_ptr<CStaticObject> model;
    int entryIndex = -1;
    // A variant whose entry is missing from the archive keeps its place and is never drawn.
    bool present = false;
    char entryName[256] = {};
    std::vector<D3DXMATRIX> instances;
    std::vector<float> distances;
    float viewDistance = 100.0f;
};

struct PlantKind {
    int kindIndex = 0;
    std::vector<std::unique_ptr<PlantMesh>> meshes;
};

class PlantsMeshes {
public:
    static constexpr int kKindSections = 11;
    static constexpr int kMostVariants = 15;

    PlantsMeshes();
    virtual ~PlantsMeshes();

    // Reads the list from the game archive and fills the kind tables of g_pPlants; "Failed to open file
    // %s\n" and nothing drawn when it is missing. False then.
    bool Load();
    // The same from the list's text.
    void Parse(const std::string& text);
    // Draws the visible plants of g_pPlants.
    void Render();
    // Every variant's view distance in g_pPlants becomes factor x its own; the sectors grow again.
    void SetDensity(float factor);
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();

    // By kind number: a kind without a section has no meshes.
    const std::vector<std::unique_ptr<PlantKind>>& GetKinds() const { return m_Kinds; }

private:
    void ReadSection(const std::string& text, size_t at, PlantKind& kind);
    void Collect(PlantRecord* const* plants, int count);
    void DrawMesh(int kind, int variant, PlantMesh& mesh);

    char m_szFileName[256] = "plantsmeshes.txt";
    std::vector<std::unique_ptr<PlantKind>> m_Kinds;
};

extern PlantsMeshes* g_pPlantsMeshes;
