#pragma once
// A map opened as the game map on a null device without a call log, with every segment loaded: the
// ground that the world benchmarks query.

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFSettings.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "world/GameMap.h"

#include <cstdio>
#include <string>

class BenchWholeMap {
public:
    BenchWholeMap() : m_pDevice(createTestDevice(&m_pD3D)) {
        g_pEMFDevice = m_pDevice;
        g_pGameMap = &m_Map;
    }
    ~BenchWholeMap() {
        m_Map.Close();
        g_pGameMap = nullptr;
        g_pEMFDevice = nullptr;
        m_pDevice->Release();
        m_pD3D->Release();
    }
    BenchWholeMap(const BenchWholeMap&) = delete;
    BenchWholeMap& operator=(const BenchWholeMap&) = delete;

    // Opens the map at base and loads every segment; false, with a line, when it does not open.
    bool Open(const std::string& base) {
        if (m_Map.Open(base.c_str()) != EMF_OK) {
            std::printf("cannot open the map\n");
            return false;
        }
        for (int n = 0; n < m_Map.SegmentCount(); ++n) {
            m_Map.LoadSegment(n);
        }
        return true;
    }
    CGameMap& Map() { return m_Map; }

private:
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDevice;
    CGameMap m_Map;
};
