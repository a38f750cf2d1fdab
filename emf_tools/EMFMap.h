#pragma once
// The terrain map base: opens the map's three archives ("x.gm", "x.gt", "x.gl" beside one base path),
// reads the ".main." header and the texture names, and keeps in memory only the segments in a square
// around the viewer, loading them when they enter it and unloading them a few streaming passes after
// they have left it. The render map and the game map derive from it through the virtual operations.

#include "emf_tools/EMFFormat.h"
#include "engine/ArchiveFile.h"

#include <memory>
#include <vector>

class CEMFSegment;
class CEMFTexture;

class CEMFMap {
public:
    CEMFMap();
    // Frees what is still loaded; the owner calls Close first so that the derived clean-up runs.
    virtual ~CEMFMap();
    CEMFMap(const CEMFMap&) = delete;
    CEMFMap& operator=(const CEMFMap&) = delete;

    virtual std::unique_ptr<CEMFSegment> CreateSegment();
    virtual std::unique_ptr<CEMFTexture> CreateTexture();
    virtual int OnOpen() { return 0; }
    virtual int OnClose() { return 0; }

    // Opens the archives at the base path with the extensions ".gm", ".gt" and ".gl", reads the header
    // and names, makes the segment table and the texture objects, then OnOpen. A map that is open is
    // closed first. A failure leaves what was opened so far for Close.
    int Open(const char* basePath);
    // OnClose, frees segments, textures and names, closes the liquids, textures and map archives. 0.
    int Close();

    // Stores the viewer position and streams when the segment under it changed.
    int SetPosition(const EMFVec3& position);
    // Streams around the stored position; EMFERR_VALUE_OUT_OF_RANGE before the first position.
    int Restream();
    // Loads segment n from map archive entry n + 1 (the loaded one when it is in memory already).
    CEMFSegment* LoadSegment(int index);
    // Unloads and deletes a segment, nulls the caller's pointer and takes it off the table and list.
    int UnloadSegment(CEMFSegment*& segment);
    // Loads (or refreshes the age of) every segment in the square of view distance + 25 around p.
    int StreamAround(const EMFVec3& position);
    // Takes one from every loaded segment's age and unloads those that reach 0. Returns 0.
    int AgeSegments();

    // Segment index under a position, column and row clamped to the map; -1 when no map is open.
    int SegmentIndexAt(const EMFVec3& position) const;
    // Column and row under (x, z), each clamped to the map.
    void SegmentRange(float x, float z, int& column, int& row) const;
    // The 128-byte name of a texture, or null (logged) without names or for a bad index.
    const char* TextureName(int index) const;

    int SegmentCount() const { return static_cast<int>(m_SegmentTable.size()); }

    EMFVec3 m_vPosition;
    EMFMapHeader m_Header{};
    std::vector<char> m_TextureNames; // texture count x 128 bytes
    CArchiveFile m_MapArchive;
    CArchiveFile m_TexturesArchive;
    CArchiveFile m_LiquidsArchive;
    std::vector<CEMFSegment*> m_LoadedSegments; // in load order; the map owns them
    int m_nLoadedGrowth = 100;                  // added to the list's room when it is full, then doubled
    std::vector<CEMFSegment*> m_SegmentTable;   // by segment index, null where not loaded
    std::vector<std::unique_ptr<CEMFTexture>> m_Textures;
    int m_iLastSegment = -1;
    int m_nKeepCount = 3;
    float m_fViewDistance = 100.0f;
    float m_fInvSegmentSize = 0.0f;
    // Streaming passes run so far (the collision grid retries a failed load once per pass).
    int m_nStreamPasses = 0;

private:
    int OpenArchives(const char* basePath);
    int ReadMainEntry();
    int CheckHeader() const;
    int CreateTextures();
    void AppendLoaded(CEMFSegment* segment);
    void FreeSegments();

    bool m_bOpened = false; // Open ran since the last Close
};
