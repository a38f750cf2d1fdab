// The map display's windows: made on the computer panel and the main panel at start-up, updated once a
// frame, let go at shut-down.

#include "screens/ComputerModule.h"
#include "screens/MainPanelModule.h"
#include "screens/TacticMapModule.h"
#include "screens/WorldMapHud.h"

#include "engine/TextureManager.h"
#include "logic/Model.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"

#include <algorithm>

namespace {

// Depths in front of the computer panel's (greater: deeper).
constexpr float kCompassFrameDepth = 0.021f;
constexpr float kCompassBarDepth = 0.022f;
constexpr float kWorldBlankDepth = 0.023f;
constexpr float kWorldMapDepth = 0.024f;
// The world map and its blank strip: 50 into the computer panel, 256 wide.
constexpr float kWorldMapLeft = 50.0f;
constexpr float kWorldMapWidth = static_cast<float>(kMapTextureWidth);
// The tactic page lies in front of the main panel's plate, as the other pages do.
constexpr float kTacticPanelNearer = 0.02f;
// The tactic map lies just in front of its panel.
constexpr float kTacticMapNearer = 0.01f;
constexpr int kTacticFadeDelay = 250;
// Without a main panel the tactic page stands where the panel would put it.
constexpr float kDefaultPageDepth = 0.8f;

struct Placement {
    const char* name;
    FRect rect;
    float depth;
};

CinWnd* makeWindow(const Placement& place, CinWnd* parent, IDirect3DDevice8* device, CUIModule* owner) {
    auto* window = new CinWnd(place.name, &place.rect, parent, owner);
    window->SetDevice(device);
    window->SetDepth(place.depth);
    if (parent) {
        parent->AddChild(window);
    }
    return window;
}

// A picture of the texture manager as the window's state 0.
void setPicture(CinWnd* window, const char* name, const FRect& coords) {
    if (g_pTextureManager) {
        window->SetStateTexture(
            g_pTextureManager->getTexture(name, window->GetDevice(), -1, 1, D3DFMT_A4R4G4B4), 0);
    }
    window->SetStateTexCoords(coords, 0);
}

} // namespace

int CWorldMapHud::Create(CComputerModule* computer, CMainPanelModuleBase* mainPanel) {
    CSlideWindow* panel = computer ? computer->GetSlideWindow() : nullptr;
    if (panel) {
        MakeComputerWindows(panel, *computer);
    }
    LoadWorldMap(kWorldMapBase);
    // The tactic page, handed to the main panel there.
    MakeTacticMap(mainPanel);
    drawTacticMap(0.0f, 0.0f, true);
    return 1;
}

// The compass, the blank strip and the world map along the icon frame's line ("bottom"): the compass
// on it, the blank strip below it, the world map above it where the popups show. The map and the strip
// move left where the panel is too narrow for them, so that they stay within it (and on the screen).
void CWorldMapHud::MakeComputerWindows(CSlideWindow* panel, const CComputerModule& computer) {
    IDirect3DDevice8* device = panel->GetDevice();
    const float depth = panel->GetDepth();
    FRect frame;
    if (const CFrame* iconFrame = computer.GetIconFrame()) {
        iconFrame->GetRect(frame);
    }
    const float bottom = frame.top + frame.Height();
    FRect plate;
    panel->GetRect(plate);
    const float left = std::min(kWorldMapLeft, plate.Width() - kWorldMapWidth);
    const float right = left + kWorldMapWidth;
    m_pCompassFrame =
        makeWindow({"CompassFrame", {105, bottom - 5, 233, bottom + 27}, depth + kCompassFrameDepth}, panel,
                   device, nullptr);
    setPicture(m_pCompassFrame, "ui4_2.tga", FRect{0, 0, 1, 1});
    m_pWorldBlank = makeWindow({"WorldBlank", {left, bottom, right, bottom + 32}, depth + kWorldBlankDepth},
                               panel, device, nullptr);
    m_pWorldBlank->SetColor(g_dwPanelColor);
    m_pCompassBar = makeWindow({"CompassBar", {105, bottom - 5, 233, bottom + 27}, depth + kCompassBarDepth},
                               panel, device, nullptr);
    setPicture(m_pCompassBar, "ui4_1.tga", FRect{0, 0, 0.6785714f, 1});
    m_pCompassBar->SetTextureSize(256, 256, 0);
    const float top = bottom - static_cast<float>(kWorldMapRows);
    m_pWorldMap =
        makeWindow({"WorldMap", {left, top, right, bottom}, depth + kWorldMapDepth}, panel, device, nullptr);
    m_pWorldMapTexture = MakeMapTexture(device, kWorldMapRows, "WorldMap: %s\n");
    m_pWorldMap->SetStateTexture(m_pWorldMapTexture, 0);
    m_pWorldMap->SetStateTexCoords(FRect{0, 0, -1, 1}, 0);
    m_pWorldMap->SetTextureSize(256, 256, 0);
    for (CinWnd* window : {m_pCompassFrame, m_pCompassBar, m_pWorldMap}) {
        window->SetSmooth(true);
    }
    for (CinWnd* window : {m_pCompassFrame, m_pWorldBlank, m_pCompassBar}) {
        window->Show(false, false, CinWnd::kNow);
    }
}

// The tactic map's page: its panel window placed on the main panel's slide window (drawn from the UI
// manager's list), the map in it, the module handed to the main panel as its page 7.
void CWorldMapHud::MakeTacticMap(CMainPanelModuleBase* mainPanel) {
    CSlideWindow* slide = mainPanel ? mainPanel->GetSlideWindow() : nullptr;
    IDirect3DDevice8* device = g_pUI ? g_pUI->GetDevice() : nullptr;
    const float depth = (slide ? slide->GetDepth() : kDefaultPageDepth) - kTacticPanelNearer;
    m_pTacticMap = std::make_unique<CTacticMapModule>(*this);
    // Placed on the slide window without joining its children: drawn from the UI manager's list.
    const FRect rect{21, 103, 376, 370};
    auto* panel = new CinWnd("TacticMapPanelWnd", &rect, slide, m_pTacticMap.get());
    panel->SetDevice(device);
    panel->SetDepth(depth);
    panel->SetColor(g_dwPanelColor);
    if (g_pUI) {
        g_pUI->AddWindow(panel);
    }
    m_pTacticMapWnd = makeWindow({"TacticMap", {-5, 0, 375, 385}, depth - kTacticMapNearer}, panel, device,
                                 m_pTacticMap.get());
    m_pTacticMapTexture = MakeMapTexture(device, kTacticMapRows, "Tactic map: %s\n");
    m_pTacticMapWnd->SetStateTexture(m_pTacticMapTexture, 0);
    m_pTacticMapWnd->SetStateTexCoords(FRect{0, 0, -1, 1}, 0);
    m_pTacticMapWnd->SetTextureSize(256, 256, 0);
    m_pTacticMapWnd->SetSmooth(true);
    m_pTacticMapWnd->Show(false, false, CinWnd::kNow);
    m_pTacticMap->SetWindows(panel, m_pTacticMapWnd);
    panel->Show(false, false, CinWnd::kNow);
    // The main panel takes the page (page 7, which no tab opens) and hides it.
    if (auto* pages = dynamic_cast<CMainPanelModule*>(mainPanel)) {
        pages->SetTacticMapModule(m_pTacticMap.get(), panel);
    }
    panel->SetFadeDelay(kTacticFadeDelay);
}

// Through the UI manager each time: the computer screen may be replaced while the display lives.
CEditBox* CWorldMapHud::FreeTooltipBox() {
    const CComputerModule* computer = computerScreen();
    return computer && !computer->GetTooltipWindow() ? computer->GetTooltipBox() : nullptr;
}

void CWorldMapHud::Update() {
    if (!g_pPlayer) {
        return;
    }
    const float x = g_pPlayer->m_vPos.x;
    const float z = g_pPlayer->m_vPos.z;
    UpdateCompass(g_pPlayer->m_fHeading, false);
    drawWorldMap(x, z, false);
    if (CEditBox* tooltip = FreeTooltipBox()) {
        tooltip->SetText(UpdateStatusLine());
    }
    drawTacticMap(x, z, false);
}
