// The graphics page's settings applied: the detail levels to their subsystems, the panel colour scheme
// to every window, the gamma ramp to the device, and "config.ini" written.

#include "engine/D3DWrapper.h"
#include "engine/shadows/ModelShadow.h"
#include "fx/FxManager.h"
#include "screens/OptionPageWindows.h"
#include "screens/VideoOptionsModule.h"
#include "screens/WidgetSteps.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"
#include "world/Atmospherics.h"
#include "world/EmfInterface.h"
#include "world/Plants.h"
#include "world/PlantsMeshes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRampSize = 256;
constexpr double kRampTop = 65535.0;
constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;

GfxOption& gfxOption(int record) {
    return g_aGfxOptions[record];
}

// The plants' density d (the level over its maximum): the density factor, the meshes' view distances at
// (d + 1) x 0.5, and the sectors grown again.
void applyPlantDensity(int level) {
    const int upper = gfxOption(GFX_OPTION_PROCEDURAL_LEVEL).upper;
    const float density = upper > 0 ? static_cast<float>(level) / static_cast<float>(upper) : 0.0f;
    if (g_pPlants) {
        g_pPlants->densityFactor = std::clamp(density, 0.0f, 1.0f);
    }
    if (g_pPlantsMeshes) {
        g_pPlantsMeshes->SetDensity((density + 1.0f) * 0.5f);
    }
    if (g_pPlants) {
        g_pPlants->FreeSectors();
    }
}

// Levels 1 and 2 give shadows of quality 1, levels 3 and 4 quality 2; the first card quirk allows none,
// the second at most quality 1 (unless the card flags are not asked).
int shadowQuality(int level, bool askCard) {
    if (level <= 0) {
        return 0;
    }
    const bool noShadows = askCard && g_bOld3dfxCard;
    if (level <= 2) {
        return noShadows ? 0 : 1;
    }
    if (noShadows) {
        return 0;
    }
    return askCard && g_bKyroCard ? 1 : 2;
}

// A plain window without a picture that is not opaque black takes the panel colour; static texts, edit
// boxes and text boxes take the text colour. The children first.
void recolour(CinWnd* window) {
    for (int i = 0; i < window->GetChildCount(); ++i) {
        recolour(window->GetChild(i));
    }
    switch (window->GetType()) {
    case kWndPlain:
        if (!window->GetStateTexture(0) && window->GetColor() != kOpaqueBlack) {
            window->SetColor(g_dwPanelColor);
        }
        break;
    case kWndStaticText:
    case kWndEditBox:
    case kWndTextBox:
        window->SetColor(g_dwPanelTextColor);
        break;
    default:
        break;
    }
}

} // namespace

void makeGammaRamp(int position, D3DGAMMARAMP* ramp) {
    const double x = (200.0 - position) * 0.005 * 2.0;
    const double exponent = x > 1.0 ? x * x : 0.9 * x + 0.1;
    for (int i = 0; i < kRampSize; ++i) {
        const double value = std::pow(static_cast<double>(i) / (kRampSize - 1), exponent) * kRampTop;
        const auto entry = static_cast<WORD>(std::min(value, kRampTop));
        ramp->red[i] = entry;
        ramp->green[i] = entry;
        ramp->blue[i] = entry;
    }
}

bool CVideoOptionsModule::SetGammaRamp(int position) {
    IDirect3DDevice8* device = m_pRootWnd ? m_pRootWnd->GetDevice() : nullptr;
    if (!m_bGammaRamp || !device) {
        return false;
    }
    D3DGAMMARAMP ramp{};
    makeGammaRamp(position, &ramp);
    device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &ramp);
    return true;
}

void CVideoOptionsModule::Apply(int record, int oldValue) {
    MarkValueButtons(record);
    if (record == kAllRecords) {
        ApplyAll();
    } else {
        const int value = gfxOption(record).current;
        if (value != oldValue) {
            ApplyRecord(record, value);
        }
    }
    ApplyGamma();
    writeConfigIni();
}

void CVideoOptionsModule::MarkValueButtons(int record) {
    for (int r = GFX_OPTION_FX_DETAILS; r <= GFX_OPTION_CREATURE_QUALITY; ++r) {
        if (record != kAllRecords && record != r) {
            continue;
        }
        for (int button = 0; button < kMostButtons; ++button) {
            setTextureState(m_apButtons[r][button], button == gfxOption(r).current ? 1 : 0);
        }
    }
}

void CVideoOptionsModule::ApplyRecord(int record, int value) {
    switch (record) {
    case GFX_OPTION_FX_DETAILS:
        g_FxManager.SetDetailLevel(value);
        break;
    case GFX_OPTION_PROCEDURAL_LEVEL:
        applyPlantDensity(value);
        break;
    case GFX_OPTION_WEATHER:
        atmApplyWeatherDetail(value);
        break;
    case GFX_OPTION_TERRAIN_DETAILS:
        emfApplyViewDistanceLevel(value);
        break;
    case GFX_OPTION_CREATURE_QUALITY:
        g_iShadowQuality = shadowQuality(value, true);
        break;
    case GFX_OPTION_PANEL_COLORS:
        SetColorScheme(value);
        break;
    default:
        // The display mode changes through the frame (g_iDeviceResetState).
        break;
    }
}

// Every setting without comparing; the shadow quality by level alone.
void CVideoOptionsModule::ApplyAll() {
    g_FxManager.SetDetailLevel(gfxOption(GFX_OPTION_FX_DETAILS).current);
    applyPlantDensity(gfxOption(GFX_OPTION_PROCEDURAL_LEVEL).current);
    atmApplyWeatherDetail(gfxOption(GFX_OPTION_WEATHER).current);
    emfApplyViewDistanceLevel(gfxOption(GFX_OPTION_TERRAIN_DETAILS).current);
    g_iShadowQuality = shadowQuality(gfxOption(GFX_OPTION_CREATURE_QUALITY).current, false);
    SetColorScheme(gfxOption(GFX_OPTION_PANEL_COLORS).current);
}

void CVideoOptionsModule::ShowGamma(int position) {
    if (m_pGammaSlider) {
        m_pGammaSlider->SetPosition(position);
    }
    setNumberText(m_pGammaText, position - kGammaMiddle);
}

// Without the full-screen gamma capability the slider (and its text) goes back to the middle; the
// setting keeps its value.
void CVideoOptionsModule::ApplyGamma() {
    const int position = gfxOption(GFX_OPTION_GAMMA).current + kGammaMiddle;
    ShowGamma(position);
    D3DCAPS8 caps{};
    IDirect3DDevice8* device = m_pRootWnd ? m_pRootWnd->GetDevice() : nullptr;
    m_bGammaRamp =
        device && SUCCEEDED(device->GetDeviceCaps(&caps)) && (caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) != 0;
    if (!SetGammaRamp(position)) {
        ShowGamma(kGammaMiddle);
    }
}

bool CVideoOptionsModule::OnValueChanged(CinWnd* widget) {
    if (!widget || widget != m_pGammaSlider) {
        return false;
    }
    int position = m_pGammaSlider->GetPosition();
    if (!SetGammaRamp(position)) {
        position = kGammaMiddle;
    }
    ShowGamma(position);
    gfxOption(GFX_OPTION_GAMMA).current = position - kGammaMiddle;
    return true;
}

void CVideoOptionsModule::SetColorScheme(int scheme) {
    setPanelColors(scheme);
    if (!g_pUI) {
        return;
    }
    for (int i = 0; i < g_pUI->GetWindowCount(); ++i) {
        recolour(g_pUI->GetWindow(i));
    }
}
