#include "tools/uiview/Gallery.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/TextureManager.h"
#include "platform/sys/SysClock.h"
#include "tools/demogen/DemoImages.h"
#include "tools/images/DdsWriter.h"
#include "tools/uilayout/MenuWriter.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/ScrollBar.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"
#include "ui/UIModule.h"
#include "ui/UIModuleBases.h"

#include <cstdio>

#include <cstring>
#include <utility>

namespace {

CArchiveFile g_GalleryArchive;

// The tiled picture: 768 x 512 in 256 x 256 pieces, each piece its own colour with a dark border, so
// that the seams between the tiles show where the pieces meet.
constexpr int kBigWidth = 768;
constexpr int kBigHeight = 512;
// The collision colour of the round button, as the picture compares it ((B << 16) | (G << 8) | R).
constexpr int kRoundColor = 0x00FF00;

D3DCOLOR bigTexel(int x, int y) {
    static const D3DCOLOR pieces[] = {0xFFC05030, 0xFF30A050, 0xFF3060C0, 0xFFC0A030, 0xFF9040B0, 0xFF40B0B0};
    if (x % 256 < 8 || y % 256 < 8) {
        return 0xFF202020;
    }
    const D3DCOLOR base = pieces[(y / 256) * 3 + x / 256];
    return ((x / 32 + y / 32) % 2) ? base : (base & 0xFEFEFEFE) >> 1 | 0xFF000000;
}

// The tiled picture as a DXT1 DDS file.
std::vector<uint8_t> bigPictureDds() {
    std::vector<uint32_t> argb;
    argb.reserve(static_cast<size_t>(kBigWidth) * kBigHeight);
    for (int y = 0; y < kBigHeight; ++y) {
        for (int x = 0; x < kBigWidth; ++x) {
            argb.push_back(bigTexel(x, y));
        }
    }
    return makeDds(kBigWidth, kBigHeight, "DXT1", encodeDxt1(argb, kBigWidth, kBigHeight));
}

D3DCOLOR panelTexel(int x, int y) {
    if (x < 3 || y < 3 || x > 124 || y > 124) {
        return 0xFFE0D090;
    }
    return 0xFF304030 + static_cast<D3DCOLOR>((y / 8) << 8);
}

D3DCOLOR insetTexel(int x, int y) {
    return ((x / 16 + y / 16) % 2) ? 0xFF8090C0 : 0xFF405080;
}

D3DCOLOR badgeTexel(int x, int y) {
    const int dx = x - 16;
    const int dy = y - 16;
    return dx * dx + dy * dy < 200 ? 0xFFF0C040 : 0x00000000;
}

// A button face: a bevelled box, lighter at the top, in the state's colour.
template <D3DCOLOR kColor> D3DCOLOR faceTexel(int x, int y) {
    if (x == 0 || y == 0 || x == 31 || y == 15) {
        return 0xFF101010;
    }
    return y < 4 ? (kColor | 0xFF404040) : kColor;
}

D3DCOLOR clearTexel(int, int) {
    return 0x00000000;
}

D3DCOLOR roundTexel(int x, int y) {
    const int dx = x - 24;
    const int dy = y - 24;
    const int d = dx * dx + dy * dy;
    return d < 400 ? (d < 300 ? 0xFFD08020 : 0xFF603010) : 0x00000000;
}

// The round button's collision picture: a disc of the collision colour at half the resolution of the
// button's parent, stored bottom row first (24 bits).
std::vector<uint8_t> roundMaskTga() {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = 24;
    out[14] = 24;
    out[16] = 24;
    for (int row = 23; row >= 0; --row) {
        for (int x = 0; x < 24; ++x) {
            const int dx = x - 12;
            const int dy = row - 12;
            const bool inside = dx * dx + dy * dy < 100;
            out.insert(out.end(), {0, static_cast<uint8_t>(inside ? 0xFF : 0), 0});
        }
    }
    return out;
}

// A left-to-right gradient with a light stripe every 16 texels, for the bar that fills and empties.
D3DCOLOR gradientTexel(int x, int y) {
    if (x % 16 == 0 || y == 0 || y == 7) {
        return 0xFFE0E0A0;
    }
    return 0xFF000000 | static_cast<D3DCOLOR>((255 - x) << 16 | (x / 2) << 8 | x);
}

// The chat window's border pieces: a bronze edge with a darker rim; the background black at half alpha.
D3DCOLOR chatBorderTexel(int x, int y) {
    return (x == 0 || y == 0 || x == 15 || y == 15) ? 0xFF402810
                                                    : 0xFF9A6A30 + static_cast<D3DCOLOR>((x + y) % 4);
}

D3DCOLOR chatCornerTexel(int x, int y) {
    return (x + y) % 8 < 2 ? 0xFFE0B060 : chatBorderTexel(x, y);
}

D3DCOLOR chatBackgroundTexel(int, int) {
    return 0x80000000;
}

// The right corner's collision picture: the chat window at half resolution, its top 32 rows all of
// the collision colour, so the whole corner piece grips.
std::vector<uint8_t> chatCornerTga() {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = 0;
    out[13] = 1;
    out[14] = 16;
    out[16] = 24;
    for (int i = 0; i < 256 * 16; ++i) {
        out.insert(out.end(), {0, 0xFF, 0});
    }
    return out;
}

// The chat lines the gallery adds, one a second in a turning style.
const char* const kChatLines[] = {
    "Welcome to the gallery's chat window.",
    "Drag the right corner to resize it; drag with the right button to scroll.",
    "Long lines wrap at the last blank before the width and continue at the wrap indent, like this one does.",
    "Windows-1252 letters: \xe5 \xe9 \xfc \x91quoted\x92",
    "The wolf hits you for 12 damage.",
};

// The gallery's computer screen: the tooltip of the window under the pointer in a status line.
class GalleryComputer : public CComputerModuleBase {
public:
    explicit GalleryComputer(CStaticText* status) : m_pStatus(status) {}
    void SetTooltip(const char* text, CinWnd*) override {
        const std::string shown = text && *text ? std::string("Tooltip: ") + text : std::string();
        m_pStatus->SetText(shown.c_str(), g_dwPanelTextColor);
    }

private:
    CStaticText* m_pStatus;
};

// Keeps the four bars at the slider's position while it is dragged.
class SliderModule : public CUIModule {
public:
    explicit SliderModule(std::array<CProgressBar*, 4>* bars) : m_pBars(bars) {}
    bool OnValueChanged(CinWnd* widget) override {
        const int position = static_cast<CProgressBar*>(widget)->GetPosition();
        for (CProgressBar* bar : *m_pBars) {
            if (bar) {
                bar->SetPosition(position);
            }
        }
        return true;
    }

private:
    std::array<CProgressBar*, 4>* m_pBars;
};

// Eight by eight texels of distinct colours: magnified, point filtering keeps hard steps, smooth
// filtering blends them.
D3DCOLOR smallTexel(int x, int y) {
    return 0xFF000000 | static_cast<D3DCOLOR>((x * 36) << 16 | (y * 36) << 8 | ((x + y) % 2) * 200);
}

} // namespace

IDirect3DTexture8* Gallery::picture(UINT width, UINT height, const std::function<D3DCOLOR(int, int)>& texel) {
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(m_pDevice->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) {
            row[x] = texel(static_cast<int>(x), static_cast<int>(y));
        }
    }
    texture->UnlockRect(0);
    m_Pictures.push_back(texture);
    return texture;
}

CinWnd* Gallery::window(CUI& ui, CinWnd* parent, const char* name, float x, float y, float width,
                        float height, float depth) {
    auto* created = new CinWnd(name, x, y, width, height, parent, nullptr);
    created->SetDevice(m_pDevice);
    created->SetDepth(depth);
    created->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    if (parent) {
        parent->AddChild(created);
    } else {
        ui.AddWindow(created);
    }
    return created;
}

bool Gallery::build(CUI& ui, IDirect3DDevice8* device, const std::string& archivePath) {
    m_pDevice = device;
    const std::pair<const char*, std::vector<uint8_t>> entries[] = {
        {"Textures\\gallery_big.dds", bigPictureDds()},
        {"Textures\\gallery_round.tga", roundMaskTga()},
        {"Textures\\gallery_chatcorner.tga", chatCornerTga()},
        {"Textures\\dummy.tga", encodeTga(dummyIconPicture())},
        {"ui\\medic.uim", uilayout::demoMenuFile()},
    };
    CArchiveFile writer;
    bool written = writer.Create(archivePath.c_str(), 0);
    for (const auto& [name, data] : entries) {
        written = written && writer.Append(name, data.data(), static_cast<uint32_t>(data.size())) >= 0;
    }
    if (!written || !writer.Finish() ||
        g_GalleryArchive.Open(archivePath.c_str()) != static_cast<int>(std::size(entries))) {
        return false;
    }
    g_pGameArchive = &g_GalleryArchive;
    buildPictures(ui);
    buildWidgets(ui);
    buildChat(ui);
    return true;
}

void Gallery::buildPictures(CUI& ui) {
    // A textured panel with nested children.
    CinWnd* panel = window(ui, nullptr, "panel", 10, 10, 200, 150, 0.9f);
    panel->SetStateTexture(picture(128, 128, panelTexel), 0);
    CinWnd* inset = window(ui, panel, "inset", 14, 30, 112, 84, 0.8f);
    inset->SetStateTexture(picture(64, 64, insetTexel), 0);
    CinWnd* badge = window(ui, inset, "badge", 64, 40, 32, 32, 0.7f);
    badge->SetStateTexture(picture(32, 32, badgeTexel), 0);
    window(ui, panel, "plain", 136, 30, 50, 40, 0.8f)->SetColor(0xFFB04040);

    // Fades in and out on Space, a 250 ms fade.
    m_pFading = window(ui, nullptr, "fading", 220, 10, 140, 100, 0.9f);
    m_pFading->SetStateTexture(picture(64, 64, insetTexel), 0);

    // The same small picture magnified: point filtering, then smooth.
    IDirect3DTexture8* small = picture(8, 8, smallTexel);
    window(ui, nullptr, "point", 370, 10, 96, 96, 0.9f)->SetStateTexture(small, 0);
    CinWnd* smooth = window(ui, nullptr, "smooth", 476, 10, 96, 96, 0.9f);
    smooth->SetStateTexture(small, 0);
    smooth->SetSmooth(true);

    // 300 x 160 pixels of a 768 x 512 picture: in 256-pixel tiles on a device limited to 256.
    CinWnd* wide = window(ui, nullptr, "wide", 10, 430, 300, 160, 0.9f);
    wide->SetTextureSize(kBigWidth, kBigHeight, 0);
    wide->SetPixelTexCoords(FRect{0, 0, 300, 160}, 0);
    wide->SetStateTexCoords(FRect{0, 0, 300.0f / kBigWidth, 160.0f / kBigHeight}, 0);
    wide->LoadStateTexture("gallery_big.dds", 0);
}

void Gallery::buildWidgets(CUI& ui) {
    // Plain windows in the panel colour behind the widgets, recoloured with each scheme.
    window(ui, nullptr, "backdrop", 4, 168, 792, 258, 0.95f)->SetColor(g_dwPanelColor);
    window(ui, nullptr, "schemebackdrop", 615, 435, 180, 60, 0.95f)->SetColor(g_dwPanelColor);
    auto* frame = new CFrame("widgets", 10, 180, 780, 240, m_pDevice, "Arial", -9, 0, nullptr, nullptr);
    frame->SetTitle("Widgets");
    frame->SetDepth(0.9f);
    ui.AddWindow(frame);
    m_pWidgetFrame = frame;
    const auto add = [&](CinWnd* widget, CinWnd* parent = nullptr) {
        widget->SetDevice(m_pDevice);
        widget->SetDepth(0.8f);
        (parent ? parent : frame)->AddChild(widget);
        return widget;
    };

    // Textured push and toggle buttons (states 0, 1, 2 in their own pictures).
    auto* push = static_cast<CButton*>(add(new CButton("push", 20, 30, 96, 32, frame, nullptr)));
    auto* toggle = static_cast<CButton*>(add(new CButton("toggle", 130, 30, 96, 32, frame, nullptr)));
    toggle->SetMode(CButton::kToggleButton);
    D3DCOLOR (*faces[3])(int, int) = {faceTexel<0xFF305080>, faceTexel<0xFF208040>, faceTexel<0xFF804020>};
    push->SetTooltip("A push button");
    toggle->SetTooltip("A toggle button: it stays down");
    for (CButton* button : {push, toggle}) {
        for (int state = 0; state < 3; ++state) {
            button->SetStateTexCoords(FRect{0, 0, 1, 1}, state);
            button->SetStateTexture(picture(32, 16, faces[state]), state);
        }
    }
    // A round button: only the disc of its collision picture presses it.
    CinWnd* roundBase = add(new CinWnd("roundbase", 240, 22, 48, 48, frame, nullptr));
    roundBase->SetStateTexture(picture(4, 4, clearTexel), 0);
    roundBase->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    auto* round =
        static_cast<CButton*>(add(new CButton("round", 0, 0, 48, 48, roundBase, nullptr), roundBase));
    round->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    round->SetStateTexture(picture(48, 48, roundTexel), 0);
    round->SetDepth(0.7f);
    round->SetTooltip("A round button: only its disc presses it");
    TgaImage mask{};
    if (const uint8_t* handle =
            g_pTextureManager ? g_pTextureManager->addImageFromArchive("gallery_round.tga") : nullptr) {
        g_pTextureManager->getImage(handle, &mask);
        round->SetCollisionImage(mask, "gallery_round.tga", 0);
        round->SetCollisionColor(kRoundColor);
    }

    auto* label = new CStaticText("label", 310, 26, 220, 60, m_pDevice, "Arial", -11, 0, frame, nullptr);
    add(label)->SetDepth(0.8f);
    label->SetText("A label wraps its text inside its own width and takes the panel text colour.",
                   g_dwPanelTextColor);

    // Captioned text buttons and the two arrows.
    const struct {
        const char* caption;
        float x, width;
        int mode;
    } texts[] = {{"OK", 20, 70, CButton::kPushButton},
                 {"Cancel", 100, 70, CButton::kPushButton},
                 {"Toggle", 180, 70, CButton::kToggleButton},
                 {"Inactive", 260, 70, CTextButton::kInactive}};
    for (const auto& t : texts) {
        auto* text =
            new CTextButton("text", t.x, 100, t.width, 20, m_pDevice, "Arial", -11, 0, frame, nullptr);
        text->SetText(t.caption);
        text->SetMode(t.mode);
        add(text);
    }
    for (bool right : {false, true}) {
        auto* arrow = new CTextButton("arrow", right ? 360 : 340, 100, 14, 20, m_pDevice, "Arial", -11, 0,
                                      frame, nullptr);
        arrow->SetStyleFlags(true, right);
        add(arrow);
    }

    // A long list of labels with a scroll bar beside it: the list is longer than the bar.
    CinWnd* list = add(new CinWnd("list", 560, 26, 150, 180, frame, nullptr));
    list->SetColor(g_dwPanelLightColor);
    constexpr int kItems = 16;
    for (int i = 0; i < kItems; ++i) {
        char caption[32];
        std::snprintf(caption, sizeof caption, "List entry %d", i + 1);
        auto* item =
            new CStaticText("item", 6, 4 + 18.0f * i, 130, 16, m_pDevice, "Arial", -9, 0, list, nullptr);
        add(item, list)->SetDepth(0.7f);
        item->SetText(caption, g_dwPanelTextColor);
        // Entries below the list's bottom wait for the scroll bar to bring them up.
        item->Show(4 + 18 * (i + 1) <= 180, false, CinWnd::kNow);
    }
    const FRect barRect{716, 26, 728, 206};
    auto* bar = new CScrollBar("bar", &barRect, m_pDevice, frame, nullptr);
    add(bar);
    bar->SetRange(0, 4 + 18 * kItems);

    buildBarsAndSlides(ui, frame);
    buildArcWidgets(ui, frame);

    m_pSchemeLabel =
        new CStaticText("scheme", 620, 440, 170, 60, m_pDevice, "Arial", -11, 0, nullptr, nullptr);
    m_pSchemeLabel->SetDepth(0.8f);
    ui.AddWindow(m_pSchemeLabel);
    // The status line of the gallery's computer screen.
    window(ui, nullptr, "statusbackdrop", 615, 500, 180, 90, 0.95f)->SetColor(g_dwPanelColor);
    auto* status = new CStaticText("status", 620, 505, 170, 80, m_pDevice, "Arial", -11, 0, nullptr, nullptr);
    status->SetDepth(0.8f);
    ui.AddWindow(status);
    ui.SetModule(UIModuleKind::Computer, new GalleryComputer(status));
    showScheme();
}

void Gallery::buildBarsAndSlides(CUI& ui, CinWnd* frame) {
    // A slider and a bar in each of the four orientations, which follow it.
    m_pSliderModule = std::make_unique<SliderModule>(&m_OrientedBars);
    m_pSlider = new CProgressBar("slider", 20, 150, 220, 14, frame, m_pSliderModule.get());
    m_pSlider->SetSlider(true);
    m_pSlider->SetPosition(40);
    const struct {
        float x, y, width, height;
    } places[] = {{20, 186, 100, 10}, {140, 186, 100, 10}, {260, 136, 10, 70}, {284, 136, 10, 70}};
    for (int orientation = 0; orientation < 4; ++orientation) {
        const auto& p = places[orientation];
        auto* bar = new CProgressBar("bar", p.x, p.y, p.width, p.height, frame, nullptr);
        bar->SetOrientation(orientation);
        bar->SetPosition(m_pSlider->GetPosition());
        m_OrientedBars[static_cast<size_t>(orientation)] = bar;
    }
    // A textured bar that fills and empties, its picture uncovered rather than stretched.
    m_pFillingBar = new CProgressBar("filling", 320, 150, 200, 24, frame, nullptr);
    m_pFillingBar->SetStateTexture(picture(200, 8, gradientTexel), 0);
    m_pFillingBar->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    for (CinWnd* widget :
         {static_cast<CinWnd*>(m_pSlider), static_cast<CinWnd*>(m_pFillingBar),
          static_cast<CinWnd*>(m_OrientedBars[0]), static_cast<CinWnd*>(m_OrientedBars[1]),
          static_cast<CinWnd*>(m_OrientedBars[2]), static_cast<CinWnd*>(m_OrientedBars[3])}) {
        widget->SetDevice(m_pDevice);
        widget->SetDepth(0.8f);
        frame->AddChild(widget);
    }

    // A panel that slides up out of the screen and back (Tab), with a nested slide window.
    m_pSlidingPanel = new CSlideWindow("sliding", 590, 10, 200, 150, nullptr, nullptr);
    m_pSlidingPanel->SetDevice(m_pDevice);
    m_pSlidingPanel->SetDepth(0.85f);
    m_pSlidingPanel->SetStateTexture(picture(128, 128, panelTexel), 0);
    m_pSlidingPanel->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    m_pSlidingPanel->SetSecondPositionX(590);
    m_pSlidingPanel->SetSecondPositionY(-160);
    m_pSlidingPanel->SetTransitionTime(20.0f);
    ui.AddWindow(m_pSlidingPanel);
    buildList(m_pSlidingPanel);
    auto* nested = new CSlideWindow("nested", 60, 112, 40, 34, m_pSlidingPanel, nullptr);
    nested->SetDevice(m_pDevice);
    nested->SetDepth(0.8f);
    nested->SetStateTexture(picture(32, 32, badgeTexel), 0);
    nested->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    nested->SetSecondPositionX(120);
    nested->SetSecondPositionY(112);
    m_pSlidingPanel->AddChild(nested);
}

void Gallery::buildChat(CUI& ui) {
    // The chat root sits on the bottom edge; the chat window's top is negative, its bottom at most 17.
    CinWnd* root = window(ui, nullptr, "chatroot", 315, 583, 300, 17, 0.6f);
    root->SetStateTexture(picture(4, 4, clearTexel), 0);
    m_pChat = new CChatWindow("chat", 0, -130, 298, 147, root, 2, nullptr);
    m_pChat->SetDevice(m_pDevice);
    m_pChat->SetDepth(0.3f);
    IDirect3DTexture8* border = picture(16, 16, chatBorderTexel);
    IDirect3DTexture8* corner = picture(16, 16, chatCornerTexel);
    for (int i = CChatWindow::kLeftCorner; i <= CChatWindow::kRightStill; ++i) {
        CinWnd* piece = m_pChat->GetComponent(i);
        const bool isCorner = i == CChatWindow::kLeftCorner || i == CChatWindow::kRightCorner;
        piece->SetStateTexture(isCorner ? corner : border, 0);
        piece->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        piece->SetDepth(0.29f);
    }
    CinWnd* background = m_pChat->GetComponent(CChatWindow::kBackground);
    background->SetStateTexture(picture(4, 4, chatBackgroundTexel), 0);
    background->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    background->SetDepth(0.31f);
    CinWnd* rightCorner = m_pChat->GetComponent(CChatWindow::kRightCorner);
    rightCorner->SetTooltip("Com Display Size");
    TgaImage mask{};
    if (const uint8_t* handle =
            g_pTextureManager ? g_pTextureManager->addImageFromArchive("gallery_chatcorner.tga") : nullptr) {
        g_pTextureManager->getImage(handle, &mask);
        rightCorner->SetCollisionImage(mask, "gallery_chatcorner.tga", 0);
        rightCorner->SetCollisionColor(0x00FF00);
    }
    CTextBoxScrollBar* text = m_pChat->GetTextArea();
    text->SetDepth(0.305f);
    text->SetWrapIndent(12);
    static const D3DCOLOR colours[] = {0xFFE0E0E0, 0xFF60FF60, 0xFFFFD040, 0xFF60C0FF, 0xFFFF6060};
    for (int style = 0; style < 5; ++style) {
        TextBoxStyle entry{};
        text->GetStyle(style, &entry);
        entry.color = colours[style];
        text->SetStyle(style, &entry);
    }
    m_pChat->CinWnd::AddChild(text);
    root->AddChild(m_pChat);
    m_pChat->Layout();
    m_pChat->AddText("Welcome to VELKARI Reruva (the gallery)\n", 0, 0);
    buildEditBoxes(ui, m_pWidgetFrame, root);
}

Gallery::Gallery() = default;

Gallery::~Gallery() = default;

void Gallery::transitPanel() {
    if (m_pSlidingPanel) {
        m_pSlidingPanel->Transit();
    }
}

void Gallery::cascadePanel() {
    if (!m_pSlidingPanel) {
        return;
    }
    if (m_pSlidingPanel->IsShown()) {
        m_pSlidingPanel->RecursiveHide();
        return;
    }
    // The screen that asks for the show shows the panel again, as the screens do.
    m_pSlidingPanel->RecursiveShow();
    m_pSlidingPanel->Show(true, true, CinWnd::kNow);
}

void Gallery::moveSlider(int step) {
    if (m_pSlider) {
        m_pSlider->SetPosition(m_pSlider->GetPosition() + step);
        m_pSliderModule->OnValueChanged(m_pSlider);
    }
}

void Gallery::animate() {
    // One chat line a second, each in the next style.
    const DWORD second = timeGetTime() / 1000;
    if (m_pChat && second != m_dwLastChatSecond) {
        m_dwLastChatSecond = second;
        const int n = static_cast<int>(second % std::size(kChatLines));
        char name[32];
        std::snprintf(name, sizeof name, "Line %u: ", static_cast<unsigned>(second % 1000));
        m_pChat->AddText(name, 0, 0);
        m_pChat->AddText((std::string(kChatLines[n]) + "\n").c_str(), 1 + static_cast<int>(second % 4), 0);
    }
    followSlider();
    if (m_pFillingBar) {
        const int phase = static_cast<int>((timeGetTime() / 20) % 200);
        m_pFillingBar->SetPosition(phase < 100 ? phase : 200 - phase);
    }
}

void Gallery::showScheme() {
    char text[96];
    std::snprintf(text, sizeof text, "Panel colours: scheme %d of 9 (C: next)", m_iScheme + 1);
    m_pSchemeLabel->SetText(text, g_dwPanelTextColor);
}

namespace {

// As the video options recolour the screens: children first, untextured plain windows that are not
// black take the panel colour (the text fields' backs the light colour), labels and text fields the
// text colour (through CinWnd::SetColor).
void recolourWindows(CinWnd* window) {
    for (int i = 0; i < window->GetChildCount(); ++i) {
        recolourWindows(window->GetChild(i));
    }
    const bool untextured = window->GetType() == kWndPlain && !window->GetStateTexture(0);
    if (untextured && std::strcmp(window->GetName(), "field") == 0) {
        window->SetColor(g_dwPanelLightColor);
    } else if (untextured && window->GetColor() != 0xFF000000) {
        window->SetColor(g_dwPanelColor);
    } else if (window->GetType() == kWndEditBox) {
        // Its text takes the new text colour.
        window->SetColor(window->GetColor());
    } else if (window->GetType() == kWndStaticText) {
        window->SetColor(g_dwPanelTextColor);
    }
}

} // namespace

void Gallery::nextColorScheme(CUI& ui) {
    m_iScheme = (m_iScheme + 1) % kPanelColorSchemes;
    setPanelColors(m_iScheme);
    for (int i = 0; i < ui.GetWindowCount(); ++i) {
        recolourWindows(ui.GetWindow(i));
    }
    showScheme();
}

void Gallery::scrollChat(int pixels) {
    if (!m_pChat) {
        return;
    }
    if (pixels < 0) {
        m_pChat->GetTextArea()->ScrollBack(pixels);
    } else {
        m_pChat->GetTextArea()->ScrollForward(pixels);
    }
}

void Gallery::toggleFade() {
    if (m_pFading) {
        m_pFading->Show(!m_pFading->IsVisible(), true, CinWnd::kNow);
    }
}

void Gallery::release() {
    for (IDirect3DTexture8* texture : m_Pictures) {
        texture->Release();
    }
    m_Pictures.clear();
    g_pGameArchive = nullptr;
    g_GalleryArchive.Close();
}
