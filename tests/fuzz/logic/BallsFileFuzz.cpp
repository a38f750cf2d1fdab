// Feeds arbitrary bytes to the sector grid as its balls file: every ball kept lies in the sector whose
// map holds it, with a radius, an id and a type, and the zone maps hold only zone balls.

#include "logic/BallManager.h"
#include "tests/fuzz/logic/FuzzEntry.h"

#include <cmath>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEntry entry(data, size);
    auto grid = std::make_unique<BallManager>(nullptr, nullptr);
    grid->LoadBalls(entry.File());
    for (int row = 0; row < BallManager::kGridSize; ++row) {
        for (int column = 0; column < BallManager::kGridSize; ++column) {
            for (const Ball* ball : grid->Balls(column, row)) {
                int x = -1;
                int z = -1;
                if (!BallManager::SectorOf(ball->m_vPos.x, x) || !BallManager::SectorOf(ball->m_vPos.z, z) ||
                    x != column || z != row || !(ball->m_fRadius > 0.0f) || !std::isfinite(ball->m_fRadius) ||
                    ball->m_iId < 1 || ball->m_iType < 1) {
                    __builtin_trap();
                }
            }
            for (const Ball* ball : grid->Influence(column, row)) {
                if (ball->m_iType != BallManager::kInfluenceStart &&
                    ball->m_iType != BallManager::kInfluenceEnd) {
                    __builtin_trap();
                }
            }
        }
    }
    for (const Ball* ball : grid->CoreZones()) {
        if (ball->m_iType != BallManager::kCoreZone) {
            __builtin_trap();
        }
    }
    return 0;
}
