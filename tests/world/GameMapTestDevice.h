#pragma once
// A game map on the null back end, opened from built or generated map files and published as the game
// map, with the debug output of each step captured.

#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "world/GameMap.h"
#include "world/GameSegment.h"

#include <gmock/gmock.h>

class GameMapTest : public EMFDeviceTest {
protected:
    void SetUp() override {
        EMFDeviceTest::SetUp();
        g_pGameMap = &m_Map;
    }
    void TearDown() override {
        m_Map.Close();
        g_pGameMap = nullptr;
        EMFDeviceTest::TearDown();
    }

    template <typename Call> auto Logged(Call call) {
        testing::internal::CaptureStderr();
        auto result = call();
        m_Log = testing::internal::GetCapturedStderr();
        return result;
    }

    int OpenFiles(const EMFMapFiles& files) {
        m_Files = files;
        EXPECT_TRUE(emfWriteMap(m_Base, m_Files));
        return Logged([&] { return m_Map.Open(m_Base.c_str()); });
    }

    // Every segment loaded.
    void LoadAll() {
        for (int n = 0; n < m_Map.SegmentCount(); ++n) {
            ASSERT_NE(Logged([&] { return m_Map.LoadSegment(n); }), nullptr) << m_Log;
        }
    }

    CMapBoxes& Grid() { return m_Map.m_MapBoxes; }

    MapScratchDir m_Dir;
    std::string m_Base = m_Dir.file("kgb.gm");
    EMFMapFiles m_Files;
    CGameMap m_Map;
    std::string m_Log;
};
