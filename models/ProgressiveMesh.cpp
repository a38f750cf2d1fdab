/*
 * Orders the vertices of a mesh by repeatedly merging the cheapest one into a neighbour. reset
 * turns bind positions and faces into linked working vertices and triangles, gives each vertex a
 * cost and a target, and fills a min-heap with them. Each pop hands out the highest number still
 * free, records the target and rewires the faces around it. Once no vertex is left, targets,
 * positions, influences and kept faces are rewritten in the new numbering. Vertex and face mapping
 * then need only the collapse map and the kept faces, so mapKeptFace requires a finished reset.
 */
#include "models/ProgressiveMesh.h"

#include <algorithm>
#include <cmath>

namespace {

// The cost of an empty heap slot: the float nearest 1e13.
constexpr float kEmptySlotCost = 9999999827968.0f;
// Edge costs are never negative, so a vertex without neighbours is popped before those that have
// one.
constexpr float kNoNeighbourCost = -0.01f;
// The search for a target starts here, so an edge costing this much or more is not chosen. It also
// caps vertex costs well below kEmptySlotCost, which keeps live vertices ahead of empty heap
// slots.
constexpr float kNoTargetCost = 1000000.0f;

int cornerOf(const CollapseTriangle& t, const CollapseVertex* v) {
    for (int i = 0; i < 3; ++i) {
        if (t.apVertex[i] == v) {
            return i;
        }
    }
    return -1;
}

bool hasVertex(const CollapseTriangle& t, const CollapseVertex* v) {
    return cornerOf(t, v) >= 0;
}

// The texture (or, with second, the injury) coordinate offset a triangle stores at a vertex.
int32_t offsetAt(const CollapseTriangle& t, const CollapseVertex* v, bool second) {
    // The corner is used unchecked as an array index, so the triangle must hold v; callers pass
    // faces taken from the vertex's own list or filtered with hasVertex.
    const int corner = cornerOf(t, v);
    return second ? t.Face.aiInjuryCoord[corner] : t.Face.aiTexCoord[corner];
}

template <typename T> void addUnique(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) {
        list.push_back(item);
    }
}

template <typename T> void removeItem(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

// Removes the entry at index in constant time: the last entry moves into its place.
template <typename T> void removeFromOwningList(std::vector<std::unique_ptr<T>>& list, int index) {
    // The index comes by value because the object that stores it is destroyed here. Removing entry
    // 1 of 4 moves entry 3 into slot 1 and must update its iListIndex, or its own later removal
    // would hit the wrong slot.
    const size_t i = static_cast<size_t>(index);
    if (i + 1 != list.size()) {
        list[i] = std::move(list.back());
        list[i]->iListIndex = index;
    }
    list.pop_back();
}

} // namespace

ProgressiveMesh::ProgressiveMesh() = default;

ProgressiveMesh::~ProgressiveMesh() {
    discardBuild();
}

// Only edgeCollapseCost reads the switches, so a change shows after the next reset.
void ProgressiveMesh::setSwitches(const uint8_t switches[kSwitchCount]) {
    std::copy(switches, switches + kSwitchCount, m_abSwitches);
}

void ProgressiveMesh::getSwitches(uint8_t switches[kSwitchCount]) const {
    std::copy(m_abSwitches, m_abSwitches + kSwitchCount, switches);
}

// The saved positions and influences and their flags stay, because reset needs them to undo an
// earlier renumbering.
void ProgressiveMesh::discardBuild() {
    m_CollapseMap.clear();
    m_Permutation.clear();
    m_Heap.clear();
    m_TriangleOfFace.clear();
    m_Triangles.clear();
    m_Vertices.clear();
    m_KeptFaces.clear();
    m_LevelSnapshots[0].clear();
    m_LevelSnapshots[1].clear();
}

// ---- building ----

void ProgressiveMesh::reset() {
    discardBuild();
    // renumber reorders BindPositions while Faces keeps the original numbering, so a second build
    // must start from the saved order.
    if (m_bPositionsSaved == 0) {
        m_SavedPositions = Skinning.BindPositions;
        m_bPositionsSaved = 1;
    } else {
        Skinning.BindPositions = m_SavedPositions;
    }
    createVertices();
    createTriangles();
    // Costs depend on complete face and neighbour lists, so this waits until all triangles are
    // linked.
    for (auto& vertex : m_Vertices) {
        computeCostAtVertex(vertex.get());
        heapPush(vertex.get());
    }
    const size_t n = m_Vertices.size();
    m_Permutation.assign(n, 0);
    m_CollapseMap.assign(n, 0);
    if (m_bDiscreteLevels != 0) {
        // Nothing has collapsed yet and the count equals the full vertex count, so snapshot 0
        // holds the unified offsets of all faces.
        collapseDownTo(GetVertexCount());
        takeSnapshot(0);
        collapseDownTo(m_iMinimumVertexCount);
        takeSnapshot(1);
    }
    // Collapsing goes on below the minimum because each vertex needs a number and a map entry.
    collapseDownTo(0);
    // The entries still hold original ids. With target id 7 and m_Permutation[7] equal to 2, the
    // entry becomes 2; the -1 of a vertex without a target becomes 0.
    for (int32_t& target : m_CollapseMap) {
        target = target < 0 ? 0 : m_Permutation[static_cast<size_t>(target)];
    }
    renumber();
    m_TriangleOfFace.clear();
    m_Heap.clear();
}

void ProgressiveMesh::createVertices() {
    const int n = GetVertexCount();
    m_Vertices.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto vertex = std::make_unique<CollapseVertex>();
        vertex->vPosition = Skinning.BindPositions[static_cast<size_t>(i)];
        vertex->iId = i;
        vertex->iListIndex = i;
        m_Vertices.push_back(std::move(vertex));
    }
}

void ProgressiveMesh::createTriangles() {
    m_TriangleOfFace.assign(Faces.size(), nullptr);
    m_KeptFaces.reserve(Faces.size());
    for (size_t k = 0; k < Faces.size(); ++k) {
        // Works on a copy, so Faces keeps its offsets for the next build. An offset of 12 becomes
        // vertex 4, as a vertex takes three floats.
        MeshFace face = Faces[k];
        for (int i = 0; i < 3; ++i) {
            face.aiVertex[i] /= 3;
            if (face.bInjuryMapped == 0) {
                // One common value for unmapped faces keeps them from looking like a second seam
                // among themselves.
                face.aiInjuryCoord[i] = 0;
            }
        }
        CollapseTriangle* triangle = addTriangle(face, static_cast<int>(k));
        if (!TexCoords.empty()) {
            unifyTexCoords(*triangle);
        }
        m_TriangleOfFace[k] = triangle;
        // Copied after the offsets are unified but before any collapse, so later edits to the
        // working triangle do not reach the kept face.
        m_KeptFaces.push_back(triangle->Face);
    }
}

// A corner whose texture coordinates equal those an earlier triangle stores at the same vertex under
// another offset takes that offset, so that equal coordinates do not count as a seam.
void ProgressiveMesh::unifyTexCoords(CollapseTriangle& triangle) const {
    for (int corner = 0; corner < 3; ++corner) {
        int32_t& offset = triangle.Face.aiTexCoord[corner];
        // The triangle was just appended to this list, so meeting it means all earlier faces have
        // been seen. If an earlier face stores offset 6 and this one 40 with equal coordinates, 40
        // becomes 6.
        for (const CollapseTriangle* earlier : triangle.apVertex[corner]->Faces) {
            if (earlier == &triangle) {
                break;
            }
            const int32_t other = earlier->Face.aiTexCoord[cornerOf(*earlier, triangle.apVertex[corner])];
            if (other != offset && TexCoord(other) == TexCoord(offset)) {
                offset = other;
                break;
            }
        }
    }
}

// Links the triangle and its vertices in both directions. addUnique copes with a face that names a
// vertex twice, and a vertex never becomes its own neighbour. The returned pointer survives growth
// of m_Triangles, since the list moves only the owning pointers.
CollapseTriangle* ProgressiveMesh::addTriangle(const MeshFace& face, int faceIndex) {
    auto owned = std::make_unique<CollapseTriangle>();
    CollapseTriangle* t = owned.get();
    t->Face = face;
    t->iFaceIndex = faceIndex;
    t->iListIndex = static_cast<int32_t>(m_Triangles.size());
    for (int i = 0; i < 3; ++i) {
        t->apVertex[i] = m_Vertices[static_cast<size_t>(face.aiVertex[i])].get();
    }
    computeNormal(*t);
    for (int i = 0; i < 3; ++i) {
        addUnique(t->apVertex[i]->Faces, t);
        for (int j = 0; j < 3; ++j) {
            if (t->apVertex[i] != t->apVertex[j]) {
                addUnique(t->apVertex[i]->Neighbours, t->apVertex[j]);
            }
        }
    }
    m_Triangles.push_back(std::move(owned));
    return t;
}

void ProgressiveMesh::computeNormal(CollapseTriangle& t) {
    const D3DXVECTOR3& a = t.apVertex[0]->vPosition;
    const D3DXVECTOR3& b = t.apVertex[1]->vPosition;
    const D3DXVECTOR3& c = t.apVertex[2]->vPosition;
    // The corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1).
    const D3DXVECTOR3 e1 = b - a;
    const D3DXVECTOR3 e2 = c - b;
    D3DXVECTOR3 n;
    D3DXVec3Cross(&n, &e1, &e2);
    D3DXVec3Normalize(&t.vNormal, &n);
}

// Drops the neighbour link to other when no face of vertex holds other any more.
void ProgressiveMesh::removeIfNonNeighbour(CollapseVertex* vertex, CollapseVertex* other) {
    if (std::find(vertex->Neighbours.begin(), vertex->Neighbours.end(), other) == vertex->Neighbours.end()) {
        return;
    }
    // Two faces can share an edge, so losing one of them does not yet end the link.
    for (const CollapseTriangle* face : vertex->Faces) {
        if (hasVertex(*face, other)) {
            return;
        }
    }
    removeItem(vertex->Neighbours, other);
}

void ProgressiveMesh::deleteTriangle(CollapseTriangle* t) {
    // The triangle leaves the face lists first; otherwise removeIfNonNeighbour would still find it
    // and keep stale links.
    for (CollapseVertex* v : t->apVertex) {
        removeItem(v->Faces, t);
    }
    for (int i = 0; i < 3; ++i) {
        CollapseVertex* a = t->apVertex[i];
        CollapseVertex* b = t->apVertex[(i + 1) % 3];
        if (a != b) {
            removeIfNonNeighbour(a, b);
            removeIfNonNeighbour(b, a);
        }
    }
    // The null tells takeSnapshot that the face is gone. It must be set before the next call
    // destroys t.
    m_TriangleOfFace[static_cast<size_t>(t->iFaceIndex)] = nullptr;
    removeFromOwningList(m_Triangles, t->iListIndex);
}

// Moves one corner of a face from one vertex to another. The face must not already hold the new
// vertex, which collapse ensures by deleting the sides first. Links that lost their last face are
// dropped before the new corners are linked, and the normal is taken again because the shape
// changed.
void ProgressiveMesh::replaceVertex(CollapseTriangle* t, CollapseVertex* from, CollapseVertex* to) {
    for (CollapseVertex*& v : t->apVertex) {
        if (v == from) {
            v = to;
        }
    }
    removeItem(from->Faces, t);
    addUnique(to->Faces, t);
    for (CollapseVertex* v : t->apVertex) {
        removeIfNonNeighbour(from, v);
        removeIfNonNeighbour(v, from);
    }
    for (CollapseVertex* a : t->apVertex) {
        for (CollapseVertex* b : t->apVertex) {
            if (a != b) {
                addUnique(a->Neighbours, b);
            }
        }
    }
    computeNormal(*t);
}

void ProgressiveMesh::deleteVertex(CollapseVertex* vertex) {
    // Neighbour lists hold plain pointers, so they must forget the vertex before it is destroyed.
    // By then it is already out of the heap.
    for (CollapseVertex* neighbour : vertex->Neighbours) {
        removeItem(neighbour->Neighbours, vertex);
    }
    removeFromOwningList(m_Vertices, vertex->iListIndex);
}

// ---- costs ----

bool ProgressiveMesh::isBorder(const CollapseVertex* u) const {
    for (const CollapseVertex* n : u->Neighbours) {
        int shared = 0;
        for (const CollapseTriangle* f : u->Faces) {
            shared += hasVertex(*f, n) ? 1 : 0;
        }
        // An edge held by just one face lies on an open rim, and one such edge makes u a border
        // vertex.
        if (shared == 1) {
            return true;
        }
    }
    return false;
}

// Prices moving u onto v as squared edge length times the sharpest bend the move would flatten.
// Each face of u is compared with its best matching side, and the worst face decides. With a
// squared length of 4, a flat surroundings costs 4 x 0.001 = 0.004, and a face at right angles to
// its best side raises that to 4 x 0.501 = 2.004.
float ProgressiveMesh::edgeCollapseCost(const CollapseVertex* u, const CollapseVertex* v) const {
    const D3DXVECTOR3 edge = v->vPosition - u->vPosition;
    const float length = m_abSwitches[kEdgeLength] != 0 ? D3DXVec3Dot(&edge, &edge) : 1.0f;
    std::vector<const CollapseTriangle*> sides;
    for (const CollapseTriangle* f : u->Faces) {
        if (hasVertex(*f, v)) {
            sides.push_back(f);
        }
    }
    float curvature = 0.001f;
    if (m_abSwitches[kCurvature] != 0) {
        for (const CollapseTriangle* f : u->Faces) {
            // A face for which the body slot filter leaves no side keeps 1.0, so it counts as a
            // full bend.
            float least = 1.0f;
            for (const CollapseTriangle* s : sides) {
                if (m_abSwitches[kSideFilter] != 0 && s->Face.iBodySlot != f->Face.iBodySlot) {
                    continue;
                }
                least = std::min(least, (1.002f - D3DXVec3Dot(&f->vNormal, &s->vNormal)) / 2.0f);
            }
            curvature = std::max(curvature, least);
        }
    }
    const bool border = isBorder(u);
    // A rim vertex moving along an edge with two faces would leave the rim and change the outline,
    // so it pays the full term.
    if (border && sides.size() > 1) {
        curvature = 1.0f;
    }
    if ((m_abSwitches[kSeam] != 0 && isSeam(u, sides, false)) ||
        (m_abSwitches[kSecondSeam] != 0 && isSeam(u, sides, true))) {
        curvature = 1.0f;
    }
    // The border factor replaces the curvature term, so rim vertices tend to go late even on flat
    // ground.
    return border && m_abSwitches[kBorder] != 0 ? length * 9999.9f : length * curvature;
}

// Some face of u stores at u a (second) texture coordinate offset that no side stores at u.
bool ProgressiveMesh::isSeam(const CollapseVertex* u, const std::vector<const CollapseTriangle*>& sides,
                             bool second) {
    for (const CollapseTriangle* f : u->Faces) {
        const int32_t offset = offsetAt(*f, u, second);
        // An offset that no side has at u finds no replacement in collapse, so that face would
        // keep the coordinate of the old position.
        const bool shared = std::any_of(sides.begin(), sides.end(), [&](const CollapseTriangle* s) {
            return offsetAt(*s, u, second) == offset;
        });
        if (!shared) {
            return true;
        }
    }
    return false;
}

void ProgressiveMesh::computeCostAtVertex(CollapseVertex* u) const {
    u->pCollapse = nullptr;
    if (u->Neighbours.empty()) {
        u->fCost = kNoNeighbourCost;
        return;
    }
    u->fCost = kNoTargetCost;
    for (CollapseVertex* n : u->Neighbours) {
        const float cost = edgeCollapseCost(u, n);
        // The strict comparison keeps the first neighbour on ties, and leaves pCollapse null when
        // no edge is below the starting cost.
        if (cost < u->fCost) {
            u->fCost = cost;
            u->pCollapse = n;
        }
    }
}

// ---- collapsing ----

void ProgressiveMesh::collapse(CollapseVertex* u, CollapseVertex* v) {
    if (v == nullptr) {
        // A vertex without a target goes with whatever faces still hold it.
        while (!u->Faces.empty()) {
            deleteTriangle(u->Faces.back());
        }
        deleteVertex(u);
        return;
    }
    // Copied because the steps below empty u's own list and then destroy u.
    const std::vector<CollapseVertex*> remembered = u->Neighbours;
    std::vector<CollapseTriangle*> sides;
    for (CollapseTriangle* f : u->Faces) {
        if (hasVertex(*f, v)) {
            sides.push_back(f);
        }
    }
    // Faces that stay take, at u, the coordinates a side has at v where the side shares their offset at u.
    for (CollapseTriangle* f : u->Faces) {
        if (hasVertex(*f, v)) {
            continue;
        }
        const int corner = cornerOf(*f, u);
        for (const bool second : {false, true}) {
            int32_t& offset = second ? f->Face.aiInjuryCoord[corner] : f->Face.aiTexCoord[corner];
            // If a side stores 6 at u and 14 at v, a staying face with 6 at u now takes 14. This
            // has to happen before the sides are deleted, and a face that matches no side keeps
            // its offset.
            for (const CollapseTriangle* s : sides) {
                if (offsetAt(*s, u, second) == offset) {
                    offset = offsetAt(*s, v, second);
                    break;
                }
            }
        }
    }
    // Moving u onto v would give these faces two equal corners, so they go instead of being
    // rewired.
    for (CollapseTriangle* s : sides) {
        deleteTriangle(s);
    }
    while (!u->Faces.empty()) {
        replaceVertex(u->Faces.back(), u, v);
    }
    deleteVertex(u);
    // Only faces that held u have changed, so only its former neighbours need new costs and
    // targets. Each is sorted before the next cost changes, which leaves one entry at a time out
    // of place. A cost can rise or fall, hence both directions.
    for (CollapseVertex* n : remembered) {
        computeCostAtVertex(n);
        if (n->iHeapIndex >= 0) {
            heapSortUp(n->iHeapIndex);
            heapSortDown(n->iHeapIndex);
        }
    }
}

void ProgressiveMesh::collapseNext() {
    CollapseVertex* m = heapPop();
    const int32_t remaining = static_cast<int32_t>(m_Vertices.size());
    // Numbers are given from the top: of 5 vertices the first popped becomes 4, the next 3. Target
    // and number are stored before collapse destroys m.
    m_Permutation[static_cast<size_t>(m->iId)] = remaining - 1;
    // The target's original id is stored because its new number is known only once it is popped
    // itself.
    m_CollapseMap[static_cast<size_t>(remaining - 1)] = m->pCollapse != nullptr ? m->pCollapse->iId : -1;
    collapse(m, m->pCollapse);
}

void ProgressiveMesh::collapseDownTo(int count) {
    while (static_cast<int>(m_Vertices.size()) > std::max(count, 0)) {
        collapseNext();
    }
}

void ProgressiveMesh::takeSnapshot(int level) {
    std::vector<int32_t>& snapshot = m_LevelSnapshots[level];
    snapshot.assign(m_TriangleOfFace.size() * 3, 0);
    for (size_t k = 0; k < m_TriangleOfFace.size(); ++k) {
        // Reads the working triangles, not the kept faces, so offsets changed by collapses are
        // included.
        if (const CollapseTriangle* t = m_TriangleOfFace[k]) {
            std::copy(t->Face.aiTexCoord, t->Face.aiTexCoord + 3,
                      snapshot.begin() + static_cast<long>(k * 3));
        }
    }
}

// Positions, influence offsets and kept faces move to the new numbering.
void ProgressiveMesh::renumber() {
    if (m_bSkinSaved == 0) {
        m_SavedInfluences = Skinning.influenceLists();
        m_bSkinSaved = 1;
    } else {
        Skinning.editInfluenceLists() = m_SavedInfluences;
    }
    const int n = GetVertexCount();
    for (int i = 0; i < n; ++i) {
        // Reading from the saved copy matters, since moving positions within one array would
        // overwrite some not yet moved.
        Skinning.BindPositions[static_cast<size_t>(m_Permutation[static_cast<size_t>(i)])] =
            m_SavedPositions[static_cast<size_t>(i)];
    }
    std::fill(Skinning.SkinnedFlags.begin(), Skinning.SkinnedFlags.end(), uint8_t{0});
    for (InfluenceList& list : Skinning.editInfluenceLists()) {
        for (SkinInfluence& influence : list.Entries) {
            const int32_t vertex = influence.iFloatOffset / 3;
            // The offset itself is tested for its sign because -1 / 3 gives 0. Offset 9 is vertex
            // 3; if that is now vertex 5, the offset becomes 15. Offsets beyond the vertices stay
            // as they are.
            if (influence.iFloatOffset >= 0 && vertex < n) {
                influence.iFloatOffset = 3 * m_Permutation[static_cast<size_t>(vertex)];
            }
        }
    }
    for (MeshFace& face : m_KeptFaces) {
        for (int32_t& vertex : face.aiVertex) {
            vertex = m_Permutation[static_cast<size_t>(vertex)];
        }
    }
    m_KeptFaces.shrink_to_fit();
}

// ---- levels ----

int ProgressiveMesh::mapVertex(int vertex, int levelCount) const {
    if (levelCount <= 0) {
        return 0;
    }
    if (m_CollapseMap.empty()) {
        return vertex < levelCount ? vertex : 0;
    }
    // Every map entry lies below its own index, so the walk ends.
    while (vertex >= levelCount) {
        if (vertex < 0 || vertex >= static_cast<int>(m_CollapseMap.size())) {
            return 0;
        }
        // With the map {0, 0, 1, 1, 2} and a level of 2, vertex 4 goes to 2 and then to 1, where
        // the walk stops.
        vertex = m_CollapseMap[static_cast<size_t>(vertex)];
    }
    return vertex;
}

int ProgressiveMesh::levelVertexCount(float factor) const {
    const int n = GetVertexCount();
    // With 100 vertices, a minimum of 20 and a factor of 0.33, this gives 20 + floor(26.4) = 46.
    // The factor is not clamped.
    return m_iMinimumVertexCount +
           static_cast<int>(std::floor(static_cast<float>(n - m_iMinimumVertexCount) * factor));
}

bool ProgressiveMesh::mapKeptFace(int face, int levelCount, int32_t corners[3]) const {
    const MeshFace& kept = m_KeptFaces[static_cast<size_t>(face)];
    for (int i = 0; i < 3; ++i) {
        // All three corners are written even when the result is false.
        corners[i] = mapVertex(kept.aiVertex[i], levelCount);
    }
    return corners[0] != corners[1] && corners[1] != corners[2] && corners[0] != corners[2];
}

// ---- heap ----

float ProgressiveMesh::heapCost(int index) const {
    const CollapseVertex* v = m_Heap[static_cast<size_t>(index)];
    return v != nullptr ? v->fCost : kEmptySlotCost;
}

void ProgressiveMesh::heapSwap(int a, int b) {
    std::swap(m_Heap[static_cast<size_t>(a)], m_Heap[static_cast<size_t>(b)]);
    // Each vertex knows its slot so that collapse can re-sort it directly; empty slots have
    // nothing to update.
    for (const int i : {a, b}) {
        if (CollapseVertex* v = m_Heap[static_cast<size_t>(i)]) {
            v->iHeapIndex = i;
        }
    }
}

void ProgressiveMesh::heapSortUp(int index) {
    while (index > 0) {
        const int parent = (index - 1) / 2;
        if (!(heapCost(index) < heapCost(parent))) {
            return;
        }
        heapSwap(index, parent);
        index = parent;
    }
}

// Moves toward the smaller child, the left one on ties.
void ProgressiveMesh::heapSortDown(int index) {
    // The heap never shrinks during a build, so this size includes empty slots, which lose each
    // comparison with a live vertex.
    const int size = static_cast<int>(m_Heap.size());
    for (;;) {
        const int left = 2 * index + 1;
        if (left >= size) {
            return;
        }
        const int right = left + 1;
        const int child = right < size && heapCost(right) < heapCost(left) ? right : left;
        if (!(heapCost(child) < heapCost(index))) {
            return;
        }
        heapSwap(index, child);
        index = child;
    }
}

void ProgressiveMesh::heapPush(CollapseVertex* vertex) {
    m_Heap.push_back(vertex);
    // Set before sorting, because heapSwap updates the index only if the vertex moves.
    vertex->iHeapIndex = static_cast<int>(m_Heap.size()) - 1;
    heapSortUp(vertex->iHeapIndex);
}

// Takes the root and leaves an empty slot there, which sinks.
CollapseVertex* ProgressiveMesh::heapPop() {
    // The heap must not be empty. With costs 1, 3, 2 the root 1 is taken, 2 moves up and the empty
    // slot ends in the third place.
    CollapseVertex* root = m_Heap.front();
    root->iHeapIndex = -1;
    m_Heap.front() = nullptr;
    heapSortDown(0);
    return root;
}
