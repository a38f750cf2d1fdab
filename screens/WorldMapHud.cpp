// The map display's state: the world image and its tiles, the feature counts, the compass, the two maps'
// drawing and the status line.

#include "screens/WorldMapHud.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/FrameTimer.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/Model.h"
#include "net/PlayerLogic.h"
#include "platform/sys/SysClock.h"
#include "screens/TacticMapModule.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"
#include "world/Atmospherics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

CWorldMapHud g_WorldMapHud;

namespace {

// Sixteen tiles of 128 bytes make one side of the world image, 16 * 128 = 2048, and a full tile
// holds 128 * 128 = 16384 bytes.
constexpr int kTiles = 16;
constexpr int kTileSize = 128;
constexpr int kTileBytes = kTileSize * kTileSize;

// Appends formatted text within the status line's size.
template <typename... Args> void appendStatus(char* status, int size, const char* format, Args... args) {
    const size_t used = std::strlen(status);
    // Text is added only if at least one character fits besides the terminator. snprintf cuts
    // longer text to the room left and still ends it with a null, so later calls can measure the
    // line again.
    if (used + 1 < static_cast<size_t>(size)) {
        std::snprintf(status + used, static_cast<size_t>(size) - used, format, args...);
    }
}

} // namespace

// Both are defined here because the header only declares CTacticMapModule, and the unique_ptr
// needs the complete type to delete it. The destructor does not release the two raw texture
// pointers; Release does that.
CWorldMapHud::CWorldMapHud() = default;
CWorldMapHud::~CWorldMapHud() = default;

void releaseWorldMapHud() {
    // The shared pointer is cleared only if it refers to this object, and before the release, so
    // that nothing reaches a half-released display through it.
    if (g_pWorldMapHud == &g_WorldMapHud) {
        g_pWorldMapHud = nullptr;
    }
    g_WorldMapHud.Release();
}

void CWorldMapHud::Release() {
    // The windows let go of the textures before the references are dropped below, so that neither
    // keeps a pointer to a texture that may be gone. Null checks here and below make a second
    // Release harmless.
    for (CinWnd* window : {m_pWorldMap, m_pTacticMapWnd}) {
        if (window) {
            window->SetStateTexture(nullptr, 0);
        }
    }
    for (IDirect3DTexture8** texture : {&m_pWorldMapTexture, &m_pTacticMapTexture}) {
        if (*texture) {
            (*texture)->Release();
            *texture = nullptr;
        }
    }
    m_pCompassFrame = m_pCompassBar = m_pWorldMap = m_pWorldBlank = m_pTacticMapWnd = nullptr;
    m_pTacticMap.reset();
    // Swapping with an empty temporary gives the image's memory back, which clear() need not do.
    // GetImage returns null again afterwards.
    std::vector<uint8_t>().swap(m_Image);
    // The next start-up (a test's) begins as a fresh object does.
    m_bCompassOn = m_bWorldMapOn = m_bTacticMapOn = false;
    m_bShowTime = m_bShowFramesPerSecond = m_bShowPosition = false;
    m_fWorldMapZoom = 1.0f;
    m_fTacticMapZoom = 0.0f;
    std::fill(std::begin(m_abAllowed), std::end(m_abAllowed), false);
    std::fill(std::begin(m_aiCounts), std::end(m_aiCounts), 0);
    m_Compass = CompassMotion{};
    // Zero stands for no earlier update, so the next UpdateCompass counts no elapsed time.
    m_dwCompassTime = 0;
    std::fill(std::begin(m_afWorldCell), std::end(m_afWorldCell), 0.0f);
    std::fill(std::begin(m_afTacticCell), std::end(m_afTacticCell), 0.0f);
    m_szStatus[0] = '\0';
}

// ---------------------------------------------------------------------------------------------
// The world image

int CWorldMapHud::LoadWorldMap(const char* baseName) {
    // The area of a tile the archive lacks reads as open ground (drawn see-through), as the ground beyond
    // a map does in its own tiles.
    m_Image.assign(kWorldImageBytes, kOpenGround);
    // Without an archive the loop does not run and the whole image stays open ground.
    for (int column = 0; column < kTiles && g_pGameArchive; ++column) {
        for (int row = 0; row < kTiles; ++row) {
            char name[256];
            // Column and row are padded to two digits: base "am_map\world1", column 3 and row 12
            // give "am_map\world10312.am".
            std::snprintf(name, sizeof(name), "%s%.2i%.2i.am", baseName, column, row);
            CMemFile tile;
            if (!g_pGameArchive->LoadMemFile(tile, name)) {
                continue;
            }
            // The copy below reads exactly 128 rows of 128 bytes, so a shorter tile would be read
            // past its end.
            if (tile.GetSize() != kTileBytes || !tile.GetData()) {
                logDebug("WorldMap: tile %s holds %d bytes, not %d: skipped\n", name, tile.GetSize(),
                         kTileBytes);
                continue;
            }
            // A tile's rows are contiguous in the file but lie one image width apart in the image.
            // For column 3, row 12 and n = 5 the target starts at (12 * 128 + 5) * 2048 + 3 * 128
            // = 3156352.
            for (int n = 0; n < kTileSize; ++n) {
                std::memcpy(&m_Image[static_cast<size_t>(row * kTileSize + n) * kWorldImageSize +
                                     static_cast<size_t>(column * kTileSize)],
                            tile.GetData() + static_cast<ptrdiff_t>(n) * kTileSize, kTileSize);
            }
        }
    }
    drawWorldMap(0.0f, 0.0f, false);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Features and windows

void CWorldMapHud::EnableFeature(int feature, int on) {
    if (feature < kCompassFeature || feature > kTacticMapFeature) {
        return;
    }
    const int index = feature - 1;
    // Only the low byte of the argument decides: 1 counts up, while 0 and 256 both count down.
    const int change = (on & 0xFF) != 0 ? 1 : -1;
    // An "off" without an "on" before it leaves the feature off.
    m_aiCounts[index] = std::max(m_aiCounts[index] + change, 0);
    // Two "on" calls need two "off" calls before the feature is disallowed. The on flag is set
    // from the count at every call, so a switch made by one of the toggles lasts only until the
    // next call for that feature.
    m_abAllowed[index] = m_aiCounts[index] != 0;
    switch (feature) {
    case kCompassFeature:
        m_bCompassOn = m_abAllowed[index];
        break;
    case kWorldMapFeature:
        // The world map goes through ShowWorldMap because its windows must change along with the
        // flag. For the other two features setting the flag is enough here, since the updates read
        // it.
        ShowWorldMap(m_abAllowed[index], true);
        break;
    default:
        m_bTacticMapOn = m_abAllowed[index];
        break;
    }
}

bool CWorldMapHud::IsFeatureAllowed(int feature) const {
    // The range test comes first, so an unknown feature never indexes the array.
    return feature >= kCompassFeature && feature <= kTacticMapFeature && m_abAllowed[feature - 1];
}

// The map's place lies above the computer panel while the panel rests up: once the panel slides down the
// map would stand over the world, so it shows only while the panel rests there.
bool CWorldMapHud::PanelRestsUp() const {
    const auto* panel = m_pWorldMap ? dynamic_cast<const CSlideWindow*>(m_pWorldMap->GetParent()) : nullptr;
    return !panel || (!panel->IsMoving() && panel->IsInFirstPosition());
}

void CWorldMapHud::ShowWorldMap(bool show, bool fade) {
    // The flag keeps the wish even while the panel is away, so RefreshMapWindows can bring the map
    // back once the panel rests up again.
    m_bWorldMapOn = show;
    const bool shown = show && PanelRestsUp();
    for (CinWnd* window : {m_pWorldMap, m_pWorldBlank}) {
        if (window) {
            window->Show(shown, fade, CinWnd::kNow);
        }
    }
}

void CWorldMapHud::RefreshMapWindows() {
    const bool panelUp = PanelRestsUp();
    showAtOnce(m_pWorldMap, m_bWorldMapOn && panelUp);
    // The blank strip is only hidden here; showing it is left to ShowWorldMap.
    if (!panelUp) {
        showAtOnce(m_pWorldBlank, false);
    }
    const bool compass = m_bCompassOn && g_bWorldHover;
    showAtOnce(m_pCompassFrame, compass);
    showAtOnce(m_pCompassBar, compass);
}

void CWorldMapHud::ToggleCompass() {
    if (IsFeatureAllowed(kCompassFeature)) {
        m_bCompassOn = !m_bCompassOn;
    }
}

void CWorldMapHud::ToggleWorldMap() {
    if (IsFeatureAllowed(kWorldMapFeature)) {
        ShowWorldMap(!m_bWorldMapOn, true);
    }
}

void CWorldMapHud::ToggleTacticMap() {
    if (IsFeatureAllowed(kTacticMapFeature)) {
        m_bTacticMapOn = !m_bTacticMapOn;
    }
}

CinWnd* CWorldMapHud::GetWindow(const char* name) const {
    for (CinWnd* window : {m_pCompassFrame, m_pCompassBar, m_pWorldMap, m_pWorldBlank, m_pTacticMapWnd}) {
        if (window && std::strcmp(window->GetName(), name) == 0) {
            return window;
        }
    }
    // The tactic page's panel is held by its module, not by a member here, so it is looked up
    // separately.
    CinWnd* panel = m_pTacticMap ? m_pTacticMap->GetPanel() : nullptr;
    return panel && std::strcmp(panel->GetName(), name) == 0 ? panel : nullptr;
}

bool CWorldMapHud::InGame() const {
    return g_pUI && g_pUI->m_iState == kStateGame;
}

bool CWorldMapHud::PlayerPlace(float* x, float* z) {
    // Without a player the outputs stay untouched, so callers keep the values they passed in. Both
    // map drawings and the status line rely on this.
    if (!g_pPlayer) {
        return false;
    }
    *x = g_pPlayer->m_vPos.x;
    *z = g_pPlayer->m_vPos.z;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The compass

void CWorldMapHud::UpdateCompass(float heading, bool reset) {
    if (!m_bCompassOn) {
        fadeTo(m_pCompassBar, false);
        fadeTo(m_pCompassFrame, false);
        return;
    }
    // Hiding affects only the windows. The motion below goes on while the strip is hidden, so it
    // is already turned when it fades in.
    const bool shown = g_bWorldHover && InGame();
    fadeTo(m_pCompassBar, shown);
    fadeTo(m_pCompassFrame, shown);
    const DWORD now = timeGetTime();
    // The unsigned subtraction stays right when the millisecond timer wraps round to 0. The first
    // update and a reset count as no time passed; otherwise 16 ms become 0.016 s for the turn.
    const DWORD elapsed = m_dwCompassTime != 0 && !reset ? now - m_dwCompassTime : 0;
    m_dwCompassTime = now;
    if (reset) {
        m_Compass = CompassMotion{};
    }
    turnCompass(m_Compass, heading, static_cast<float>(elapsed) * 0.001f);
    if (m_pCompassBar) {
        // The bar window stays in place: turning slides a section of constant width along the
        // strip texture.
        const float left = compassStripLeft(m_Compass.heading);
        m_pCompassBar->SetStateTexCoords(FRect{left, 0.0f, left + kCompassStripWidth, 1.0f}, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The maps

IDirect3DTexture8* CWorldMapHud::MakeMapTexture(IDirect3DDevice8* device, int rows, const char* logFormat) {
    IDirect3DTexture8* texture = nullptr;
    // The managed pool lets Direct3D restore the texture after a device reset, so it need not be
    // made again. A missing device is reported as an invalid call, which gives the log line an
    // error text.
    const HRESULT result = device ? device->CreateTexture(kMapTextureWidth, static_cast<UINT>(rows), 1, 0,
                                                          D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture)
                                  : D3DERR_INVALIDCALL;
    if (FAILED(result) || !texture) {
        logDebug(logFormat, DXGetErrorString8(result));
        return nullptr;
    }
    return texture;
}

bool CWorldMapHud::LockTexels(IDirect3DTexture8* texture, MapTexels* texels) {
    D3DSURFACE_DESC desc{};
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc))) {
        return false;
    }
    // Texel size follows the format the texture really has: 4 bytes for the two 32-bit formats,
    // otherwise 2.
    texels->wide = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        return false;
    }
    // A row needs 256 * 2 = 512 or 256 * 4 = 1024 bytes. A smaller pitch would make the fill run
    // into the next row or past the end.
    const int rowBytes = kMapTextureWidth * (texels->wide ? 4 : 2);
    if (!locked.pBits || locked.Pitch < rowBytes) {
        // Callers unlock only after a true result, so this failure must undo the lock itself.
        texture->UnlockRect(0);
        return false;
    }
    texels->bits = static_cast<uint8_t*>(locked.pBits);
    texels->pitch = locked.Pitch;
    return true;
}

// Whether the map at (c, d) is filled again: in another cell than the last (which it remembers) or
// forced.
bool CWorldMapHud::EntersCell(float c, float d, bool force, float* cell) {
    // Truncation cuts toward zero: 12.3 and 12.9 both lie in cell 12, and -0.4 shares cell 0 with
    // 0.4. The results are whole numbers, so comparing them exactly is sound.
    const float now[2] = {std::trunc(c), std::trunc(d)};
    if (!force && now[0] == cell[0] && now[1] == cell[1]) {
        return false;
    }
    cell[0] = now[0];
    cell[1] = now[1];
    return true;
}

void CWorldMapHud::drawWorldMap(float x, float z, bool force) {
    if (!m_bWorldMapOn || !InGame()) {
        return;
    }
    if (force) {
        PlayerPlace(&x, &z);
    }
    const float c = x * kWorldMapScale;
    const float d = z * kWorldMapScale;
    // The texture coordinates are set at each draw from the unrounded position, while the costlier
    // refill below waits for a new cell or force.
    if (m_pWorldMap) {
        m_pWorldMap->SetStateTexCoords(worldMapTexCoords(c, d, m_fWorldMapZoom), 0);
    }
    MapTexels texels;
    if (!EntersCell(c, d, force, m_afWorldCell) || m_Image.empty() ||
        !LockTexels(m_pWorldMapTexture, &texels)) {
        return;
    }
    // A zoom below 1 counts as 1 here, which also rules out a division by zero; zoom 4 gives 0.25.
    // The place is centred with half of the 256 x 128 texels.
    const float inverse = 1.0f / std::max(m_fWorldMapZoom, 1.0f);
    const MapPlace place = placeMap(c, d, inverse, 128.0f, 64.0f);
    // The OR sets the alpha byte to full, so the marking colour is opaque whatever the panel's
    // text colour holds there.
    fillWorldMap(m_Image.data(), place, m_fWorldMapZoom, texels, g_dwPanelTextColor | 0xFF000000);
    m_pWorldMapTexture->UnlockRect(0);
}

void CWorldMapHud::drawTacticMap(float x, float z, bool force) {
    if (!m_bTacticMapOn || !InGame()) {
        return;
    }
    if (force) {
        PlayerPlace(&x, &z);
    }
    const float c = x * kWorldMapScale;
    const float f = z * kWorldMapScale;
    if (m_pTacticMapWnd) {
        // These coordinates are constant, so this map moves only when it is refilled. The vertical
        // one runs from 0 to -1, which with repeating addressing shows the rows from last to
        // first.
        m_pTacticMapWnd->SetStateTexCoords(FRect{0.0f, 0.0f, 1.0f, -1.0f}, 0);
    }
    MapTexels texels;
    if (!EntersCell(c, f, force, m_afTacticCell) || m_Image.empty() ||
        !LockTexels(m_pTacticMapTexture, &texels)) {
        return;
    }
    // The tactic zoom starts at 0, which is raised to 1 here, so the inverse is then 1.
    const float inverse = 1.0f / std::max(m_fTacticMapZoom, 1.0f);
    const MapPlace place = placeMap(c, f, inverse, 128.0f, 128.0f);
    fillTacticMap(m_Image.data(), place, m_fTacticMapZoom, texels, g_dwPanelTextColor | 0xFF000000);
    // The creatures are stamped after the fill, which would otherwise overwrite them, and before
    // the unlock, while the texels can still be written. Their marks therefore move only with a
    // refill.
    FillTacticCreatures(texels, place, inverse);
    m_pTacticMapTexture->UnlockRect(0);
}

void CWorldMapHud::FillTacticCreatures(const MapTexels& texels, const MapPlace& place, float inverse) const {
    if (!g_pPlayerLogic) {
        return;
    }
    Model* player = nullptr;
    PtrList<Model>* models = nullptr;
    g_pPlayerLogic->GetPlayers(&player, &models);
    // A null list skips the loop and null entries are passed over. Each position is converted with
    // the same place and inverse as the ground, so marks and ground line up.
    for (auto* node = models ? models->Head() : nullptr; node; node = node->next) {
        if (const Model* model = node->value) {
            stampCreature(texels, tacticMapIndex(model->m_vPos.x, model->m_vPos.z, place, inverse));
        }
    }
}

void CWorldMapHud::ChangeWorldMapZoom(float change) {
    m_fWorldMapZoom += change;
    // Force is needed because the player's cell has not changed, and it replaces the zeros with
    // the player's place.
    drawWorldMap(0.0f, 0.0f, true);
}

// ---------------------------------------------------------------------------------------------
// The status line

void CWorldMapHud::SetStatusFlags(bool time, bool framesPerSecond, bool position) {
    m_bShowTime = time;
    m_bShowFramesPerSecond = framesPerSecond;
    m_bShowPosition = position;
}

const char* CWorldMapHud::UpdateStatusLine() {
    // Emptying the line first lets each part append to what precedes it, for example "Time:
    // 07:05:09 FPS: 60 GPS: <12.5,-3.0>". The returned pointer is the member buffer, which the
    // next call overwrites.
    m_szStatus[0] = '\0';
    if (m_bShowTime) {
        int hour = 0;
        int minute = 0;
        int second = 0;
        g_Atmospherics.weather.clock.GetTime(&hour, &minute, &second);
        appendStatus(m_szStatus, kStatusSize, "Time: %.2d:%.2d:%.2d", hour, minute, second);
    }
    if (m_bShowFramesPerSecond) {
        appendStatus(m_szStatus, kStatusSize, " FPS: %i",
                     static_cast<int>(g_FrameTimer.GetFramesPerSecond()));
    }
    if (m_bShowPosition) {
        float x = 0.0f;
        float z = 0.0f;
        // Without a player the position reads as 0.0,0.0.
        PlayerPlace(&x, &z);
        appendStatus(m_szStatus, kStatusSize, " GPS: <%3.1f,%3.1f>", static_cast<double>(x),
                     static_cast<double>(z));
    }
    return m_szStatus;
}
