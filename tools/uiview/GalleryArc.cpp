// The gallery's round and turning widgets: three arc gauges that follow the slider, a panel that
// swings in from the right edge (W), a LED that flashes (L) and a menu tree read from the gallery
// archive's "ui\medic.uim", written from the demo's menu outline.

#include "tools/uiview/Gallery.h"

#include "engine/FrameTimer.h"
#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Led.h"
#include "ui/MenuTree.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/UI.h"

namespace {

// A ring picture for the gauges: the colour turns from red over yellow to green with the angle.
D3DCOLOR gaugeTexel(int x, int y) {
    const int dx = x - 32;
    const int dy = y - 32;
    const int d = dx * dx + dy * dy;
    if (d > 31 * 31 || d < 14 * 14) {
        return d > 31 * 31 ? 0xFF202020 : 0xFF101010;
    }
    return 0xFF000000 | static_cast<D3DCOLOR>((255 - x * 4) << 16 | (x * 4) << 8 | 0x30);
}

D3DCOLOR swingTexel(int x, int y) {
    if (x < 3 || y < 3 || x > 60 || y > 60) {
        return 0xFFD0A050;
    }
    return 0xFF203850 + static_cast<D3DCOLOR>((x / 8 + y / 8) % 2 * 0x101010);
}

D3DCOLOR ledTexel(int x, int y) {
    const int dx = x - 8;
    const int dy = y - 8;
    return dx * dx + dy * dy < 49 ? 0xFF40FF40 : 0x00000000;
}

} // namespace

void Gallery::buildArcWidgets(CUI& ui, CinWnd* frame) {
    g_FrameTimer.Start();
    IDirect3DTexture8* ring = picture(64, 64, gaugeTexel);
    // Three gauges in the frame: the default sweep, a half circle over the top, a full turn.
    const struct {
        float x;
        int startAngle, endAngle;
        const char* tooltip;
    } gauges[] = {{330, 200, 70, "An arc gauge: 200 to 70 degrees"},
                  {390, 180, 0, "An arc gauge: a half circle"},
                  {450, 90, 450, "An arc gauge: a full turn"}};
    for (size_t i = 0; i < std::size(gauges); ++i) {
        auto* gauge = new CArcProgressBar("gauge", gauges[i].x, 184, 48, 48, frame, nullptr);
        gauge->SetDevice(m_pDevice);
        gauge->SetDepth(0.8f);
        gauge->SetStateTexture(ring, 0);
        gauge->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        gauge->setStartAngle(gauges[i].startAngle);
        gauge->setEndAngle(gauges[i].endAngle);
        gauge->SetTooltip(gauges[i].tooltip);
        frame->AddChild(gauge);
        m_Gauges[i] = gauge;
    }
    m_pLed = new CLed("led", 510, 200, 16, 16, frame, nullptr);
    m_pLed->SetDevice(m_pDevice);
    m_pLed->SetDepth(0.8f);
    m_pLed->SetStateTexture(picture(16, 16, ledTexel), 0);
    m_pLed->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    frame->AddChild(m_pLed);

    // Beyond the right edge at rest; turned by 90 degrees about its top-left corner it hangs into the
    // screen, with a badge on it.
    m_pSwingingPanel = new CArcSlideWindow("swinging", 800, 300, 180, 120, nullptr, nullptr);
    m_pSwingingPanel->SetDevice(m_pDevice);
    m_pSwingingPanel->SetDepth(0.5f);
    m_pSwingingPanel->SetStateTexture(picture(64, 64, swingTexel), 0);
    m_pSwingingPanel->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    m_pSwingingPanel->SetRotationPoint(0, 0);
    m_pSwingingPanel->SwapAngles();
    m_pSwingingPanel->SetAngle1(90);
    m_pSwingingPanel->SwapAngles();
    m_pSwingingPanel->SetAngle1(0);
    ui.AddWindow(m_pSwingingPanel);
    CinWnd* badge = window(ui, m_pSwingingPanel, "swingbadge", 20, 20, 64, 64, 0.45f);
    badge->SetStateTexture(ring, 0);
    badge->Show(false, false, CinWnd::kNow);

    // Click a line to select it, again to open or close it; drag with the right button to scroll.
    window(ui, nullptr, "treebackdrop", 220, 110, 350, 56, 0.9f)->SetColor(g_dwPanelLightColor);
    auto* tree = new CMenuTree("ui\\medic.uim", "tree", 220, 110, 350, 56, m_pDevice, nullptr, nullptr);
    tree->SetDepth(0.85f);
    ui.AddWindow(tree);
}

void Gallery::followSlider() {
    g_FrameTimer.Tick();
    if (!m_pSlider) {
        return;
    }
    for (CArcProgressBar* gauge : m_Gauges) {
        if (gauge) {
            gauge->SetValue(m_pSlider->GetPosition(), 100);
        }
    }
}

void Gallery::swingPanel() {
    if (m_pSwingingPanel) {
        m_pSwingingPanel->Transit();
    }
}

void Gallery::flashLed() {
    if (m_pLed) {
        m_pLed->Flash();
    }
}
