#pragma once
// CWorldMapHud (g_WorldMapHud): the navigation aids on the computer screen. A compass strip that turns
// smoothly toward the player's heading while the pointer is over the world, a world map of 256 x 128
// texels about the player (hidden while a popup holds its place), a tactic map of 256 x 256 texels on
// its own page of the main panel, both sampled from a 2048 x 2048 byte world image read from the
// archive's ".am" tiles, and a status line (time, frames per second, position) in the computer
// screen's tooltip box while no widget is hovered.
//
// The game model switches the compass (feature 1) and the world map (feature 2) through reference
// counts (EnableFeature); a count never goes below 0. The UI pass updates it once per frame through
// g_pWorldMapHud. Start-up makes its windows last of the screens (Create); shut-down drops them
// (Release) before the UI manager goes, after which the object touches nothing.

#include "screens/WorldMapDraw.h"
#include "ui/UIModuleBases.h"

#include <memory>
#include <string>
#include <vector>

class CComputerModule;
class CEditBox;
class CSlideWindow;
class CMainPanelModuleBase;
class CTacticMapModule;

class CWorldMapHud : public CWorldMapHudBase {
public:
    static constexpr int kCompassFeature = 1;
    static constexpr int kWorldMapFeature = 2;
    static constexpr int kTacticMapFeature = 3;
    static constexpr int kStatusSize = 1024;
    static constexpr const char* kWorldMapBase = "am_map\\world1";

    CWorldMapHud();
    ~CWorldMapHud() override;
    CWorldMapHud(const CWorldMapHud&) = delete;
    CWorldMapHud& operator=(const CWorldMapHud&) = delete;

    // The windows on the computer panel, the world image, the tactic map's page handed to the main
    // panel; the tactic map drawn once. Returns 1.
    int Create(CComputerModule* computer, CMainPanelModuleBase* mainPanel);
    // The windows, the made textures, the image and the tactic map's module are let go; the windows
    // themselves belong to the UI manager, which deletes them.
    void Release();

    // A new world image, open ground (kOpenGround) where no tile is, with every tile of the base name that
    // the game archive holds
    // ("%s%.2i%.2i.am", tile column and row); a tile that is not 16,384 bytes is skipped with a log line.
    // Then the world map drawn at (0, 0). Returns 1.
    int LoadWorldMap(const char* baseName);
    // Once a frame: the compass, the world map, the status line (while no widget is hovered) and the
    // tactic map, at the player's place.
    void Update() override;
    // The compass strip toward the heading (radians); `reset` starts it from north-south at rest.
    void UpdateCompass(float heading, bool reset);
    // Feature 1 the compass, 2 the world map, 3 the tactic map: a count up (on) or down (off, not below
    // 0); the feature is allowed while its count is not 0. Other features: nothing.
    void EnableFeature(int feature, int on);
    bool IsFeatureAllowed(int feature) const;
    // The world map (and the blank strip under it) on or off, shown or hidden with or without a fade;
    // the windows show only while the computer panel rests up (PanelRestsUp).
    void ShowWorldMap(bool show, bool fade);
    // Without fading: the world map by its flag (hidden, with the blank strip, while the computer panel
    // is not up), the compass by its flag and the pointer's hover over the world.
    void RefreshMapWindows() override;
    // The maps at (x, z); `force`: at the player's place, refilled even in the same cell.
    void drawWorldMap(float x, float z, bool force);
    void drawTacticMap(float x, float z, bool force);
    // The status line from the flags (empty with all off).
    const char* UpdateStatusLine();
    // The computer screen's module slots 7 and 8: the world map's zoom changed and the map redrawn.
    void ChangeWorldMapZoom(float change);
    // Each switches its part when its feature is allowed (nothing in the client calls them).
    void ToggleCompass();
    void ToggleWorldMap();
    void ToggleTacticMap();

    void SetTacticMapOn(bool on) { m_bTacticMapOn = on; }
    bool IsCompassOn() const { return m_bCompassOn; }
    bool IsWorldMapOn() const { return m_bWorldMapOn; }
    bool IsTacticMapOn() const { return m_bTacticMapOn; }
    void SetStatusFlags(bool time, bool framesPerSecond, bool position);
    float GetWorldMapZoom() const { return m_fWorldMapZoom; }
    void SetWorldMapZoom(float zoom) { m_fWorldMapZoom = zoom; }
    const CompassMotion& GetCompass() const { return m_Compass; }
    // The world image (null before LoadWorldMap).
    const uint8_t* GetImage() const { return m_Image.empty() ? nullptr : m_Image.data(); }
    CinWnd* GetWindow(const char* name) const;
    CTacticMapModule* GetTacticMapModule() const { return m_pTacticMap.get(); }
    IDirect3DTexture8* GetWorldMapTexture() const { return m_pWorldMapTexture; }
    IDirect3DTexture8* GetTacticMapTexture() const { return m_pTacticMapTexture; }

private:
    void MakeComputerWindows(CSlideWindow* panel, const CComputerModule& computer);
    void MakeTacticMap(CMainPanelModuleBase* mainPanel);
    // The made texture, or null with "WorldMap: %s\n" (or the tactic map's line) logged.
    static IDirect3DTexture8* MakeMapTexture(IDirect3DDevice8* device, int rows, const char* logFormat);
    // Locks the texture and fills it; false when it cannot be locked.
    static bool LockTexels(IDirect3DTexture8* texture, MapTexels* texels);
    static bool EntersCell(float c, float d, bool force, float* cell);
    void FillTacticCreatures(const MapTexels& texels, const MapPlace& place, float inverse) const;
    bool InGame() const;
    // The computer panel that holds the map rests at its first position, on the screen (true without one).
    bool PanelRestsUp() const;
    // The computer screen's tooltip box while no widget holds it (the pointer over the world), else null.
    static CEditBox* FreeTooltipBox();
    // The player's place; false without a player.
    static bool PlayerPlace(float* x, float* z);

    bool m_bCompassOn = false;
    bool m_bWorldMapOn = false;
    bool m_bTacticMapOn = false;
    CinWnd* m_pCompassFrame = nullptr;
    CinWnd* m_pCompassBar = nullptr;
    CinWnd* m_pWorldMap = nullptr;
    CinWnd* m_pWorldBlank = nullptr;
    CinWnd* m_pTacticMapWnd = nullptr;
    std::unique_ptr<CTacticMapModule> m_pTacticMap;
    IDirect3DTexture8* m_pWorldMapTexture = nullptr;
    IDirect3DTexture8* m_pTacticMapTexture = nullptr;
    std::vector<uint8_t> m_Image;
    bool m_bShowTime = false;
    bool m_bShowFramesPerSecond = false;
    bool m_bShowPosition = false;
    float m_fWorldMapZoom = 1.0f;
    float m_fTacticMapZoom = 0.0f;
    bool m_abAllowed[3] = {};
    int32_t m_aiCounts[3] = {};
    CompassMotion m_Compass;
    DWORD m_dwCompassTime = 0;
    float m_afWorldCell[2] = {};
    float m_afTacticCell[2] = {};
    char m_szStatus[kStatusSize] = {};
};

extern CWorldMapHud g_WorldMapHud;

// Shut-down: g_pWorldMapHud cleared and the HUD's windows, textures, image and tactic map let go, before
// the UI manager is deleted.
void releaseWorldMapHud();
