// The autopilot's report lines and text probe on the UI manager of the null back end: the state, the
// shown top-level windows, the sounds started since the last report (by entry name, each item's new
// plays only) and the music playing with its track; a shown window holding a text.

#include "client/AutopilotProbes.h"

#include "UITestDevice.h"

#include "sound/BackgroundMusic.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "ui/StaticText.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

class AutopilotReportTest : public UITest {
protected:
    void TearDown() override {
        for (CSoundItem* item : items) {
            g_SoundManager.removeSound(item, true);
        }
        g_pBgMusic = nullptr;
        UITest::TearDown();
    }

    CSoundItem* sound(const char* path) {
        CSoundItem* item = g_SoundManager.addSoundFile(path, 0, 0, DS3DALG_DEFAULT);
        items.push_back(item);
        return item;
    }

    std::vector<CSoundItem*> items;
};

TEST_F(AutopilotReportTest, EachLineTellsWhatIsTrueNow) {
    AutopilotReport report;
    ui->m_iState = kStateGame;
    ui->m_iSubState = kSubStateRunning;
    auto* shown = new CinWnd("MainPanel", 0, 400, 800, 200, nullptr, nullptr);
    ui->AddWindow(shown);
    auto* hidden = new CinWnd("TradeOfferView", 0, 0, 100, 100, nullptr, nullptr);
    ui->AddWindow(hidden);
    hidden->Show(false, false, CinWnd::kNow);
    ui->AddWindow(new CinWnd("Away", 900, 0, 100, 100, nullptr, nullptr));
    ui->AddWindow(new CinWnd("Chat", 0, 300, 300, 100, nullptr, nullptr));
    CSoundItem* hit = sound("sounds\\hit.wav");
    CSoundItem* swing = sound("sounds\\swing.wav");
    hit->m_iPlayCount = 2;
    BackgroundMusic music;
    music.m_iMusicType = MUSIC_TYPE_BATTLE;
    music.m_Battle.m_iCount = 2;
    music.m_Battle.m_iCurrent = 1;
    std::strcpy(music.m_Battle.m_Tracks[1].m_szName, "Velkari_battle_2.mp3");
    g_pBgMusic = &music;
    EXPECT_EQ(report.lines(), (std::vector<std::string>{
                                  "autopilot: report state: 5, sub-state: 2",
                                  "autopilot: report windows: \"MainPanel\" \"Chat\"",
                                  "autopilot: report sounds: \"sounds\\hit.wav\" x2",
                                  "autopilot: report music: battle \"Velkari_battle_2.mp3\"",
                              }));
    // Since then: one more hit and two swings; an item that names its archive entry is told by it.
    hit->m_iPlayCount = 3;
    swing->m_iPlayCount = 2;
    CSoundItem* step = sound("17");
    step->m_sSource = "wolf\\step.wav";
    step->m_iPlayCount = 1;
    music.m_iMusicType = MUSIC_TYPE_AMBIENT;
    std::vector<std::string> lines = report.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "autopilot: report sounds: \"sounds\\hit.wav\" x1, \"sounds\\swing.wav\" x2, "
                        "\"wolf\\step.wav\" x1");
    EXPECT_EQ(lines[3], "autopilot: report music: ambient none");
    // Nothing started since; no music, no UI shown.
    g_pBgMusic = nullptr;
    shown->Show(false, false, CinWnd::kNow);
    lines = report.lines();
    EXPECT_EQ(lines[1], "autopilot: report windows: \"Chat\"");
    EXPECT_EQ(lines[2], "autopilot: report sounds: none");
    EXPECT_EQ(lines[3], "autopilot: report music: none");
}

TEST_F(AutopilotReportTest, WithoutTheUIStateAndWindowsSayNone) {
    g_pUI = nullptr;
    AutopilotReport report;
    const std::vector<std::string> lines = report.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "autopilot: report state: -1, sub-state: -1");
    EXPECT_EQ(lines[1], "autopilot: report windows: none");
    EXPECT_FALSE(shownWindowHoldsText("Anything", "text"));
}

// Any shown window of the name counts, in order; a hidden one does not.
TEST_F(AutopilotReportTest, TheTextIsLookedForInEveryShownWindowOfTheName) {
    for (const char* text : {"first offer", "second offer", "hidden offer"}) {
        auto* label = new CStaticText("Offer", 0, 0, 200, 20, device, "Arial", -11, 0, nullptr, nullptr);
        label->SetText(text, 0xFFFFFFFF);
        ui->AddWindow(label);
        if (std::strcmp(text, "hidden offer") == 0) {
            label->Show(false, false, CinWnd::kNow);
        }
    }
    EXPECT_TRUE(shownWindowHoldsText("Offer", "first"));
    EXPECT_TRUE(shownWindowHoldsText("Offer", "second offer"));
    EXPECT_FALSE(shownWindowHoldsText("Offer", "hidden"));
    EXPECT_FALSE(shownWindowHoldsText("Other", "first"));
}

} // namespace
