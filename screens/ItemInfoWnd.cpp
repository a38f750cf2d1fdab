/*
 * Shows one thing's title, statistics and description in a window built of three text parts and
 * two lines. The setters fill the parts, and formatItemStats also shifts the description box when
 * the statistics need more room; clear undoes both. Showing, fading, depth, collecting and drawing
 * are passed on to the parts by hand, so a new part has to be added to each of those methods.
 */
#include "screens/ItemInfoWnd.h"

#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kTitleFontSize = -11;
constexpr int kInfoFontSize = -9;
constexpr float kInfoPartsNearer = 0.01f;
// The line under the title, 35 below the window's top, 4 in from each side; the line between the
// halves 4 left of the description box.
constexpr float kTitleLineTop = 35.0f;
constexpr float kLineInset = 4.0f;
// The statistics' left edge and the room kept between their widest line and the line between the halves.
constexpr float kStatsLeft = 4.0f;
constexpr float kStatsClearance = 4.0f;
constexpr float kDescriptionTop = 39.0f;

struct QualityStep {
    // Exclusive lower bound. The tables must run downwards, because the first step that the rating
    // exceeds decides.
    int32_t above;
    const char* name;
};

// From the best word down; a rating above a step's number takes its word.
constexpr QualityStep kWeaponQuality[] = {{100, "SUP."}, {80, "EXC."}, {60, "GOOD"},
                                          {40, "AVG."},  {20, "POOR"}, {0, "BAD"}};
constexpr QualityStep kArmourQuality[] = {{500, "SUP."}, {250, "EXC."}, {120, "GOOD"},
                                          {60, "AVG."},  {20, "POOR"},  {0, "BAD"}};

} // namespace

const char* itemQualityName(int32_t value, int kind) {
    if (kind != 0 && kind != 1) {
        return "N/A";
    }
    // A weapon rating of 81 is above 80 and gives "EXC."; 80 itself falls through to "GOOD".
    // Ratings of 0 and below exceed no step and end as "N/A".
    for (const QualityStep& step : kind == 0 ? kWeaponQuality : kArmourQuality) {
        if (value > step.above) {
            return step.name;
        }
    }
    return "N/A";
}

// With f = (width - 12) / 2: the title across the top, the statistics in the left half, the
// description box in the right half.
CItemInfoWnd::CItemInfoWnd(const char* name, int x, int y, int width, int height, CinWnd* parent,
                           CUIModule* owner, IDirect3DDevice8* device)
    : CinWnd(name, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
             static_cast<float>(height), parent, owner) {
    SetDevice(device);
    // Whole-number division. A width of 212 gives 100: the description box starts at 212 - 100 -
    // 29 = 83 and, 125 wide, ends at 208, 4 short of the right edge.
    const int half = (width - 12) / 2;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const auto f = static_cast<float>(half);
    const FRect title{6.0f, 17.0f, w, 29.0f};
    m_pTitle =
        std::make_unique<CStaticText>("Title", &title, device, "Arial", kTitleFontSize, 0, this, nullptr);
    const FRect stats{kStatsLeft, kDescriptionTop, f + 4.0f, h + 31.0f};
    m_pStats =
        std::make_unique<CStaticText>("Stats", &stats, device, "Arial", kInfoFontSize, 0, this, nullptr);
    // Kept as the leftmost place of the box; PlaceDescription returns to it when the statistics
    // are narrow.
    m_fDescriptionLeft = w - f - 29.0f;
    m_pDescription = new CEditBox("DescriptionTextBox", m_fDescriptionLeft, kDescriptionTop, f + 25.0f,
                                  h - 47.0f, this, 0, nullptr);
    m_pDescription->SetDevice(device);
    m_pDescription->SetFont("Arial", kInfoFontSize);
    m_pDescription->SetEditable(false);
    // The box is handed over as a child, while title and statistics are held by this window's own
    // smart pointers.
    AddChild(m_pDescription);
    // Only after all three parts exist, since this class's SetDepth passes the depth on to each of
    // them.
    SetDepth((parent ? parent->GetDepth() : m_fDepth) - kInfoPartsNearer);
    m_pDescription->SetFontFlags(CEditBox::kDefaultFontFlags);
}

CItemInfoWnd::~CItemInfoWnd() = default;

void CItemInfoWnd::setTitle(const char* text) {
    std::string title = text ? text : "";
    // Cut so that the newline still fits: a title at or over the limit ends up exactly kTitleLimit
    // characters long. Null counts as an empty title.
    if (title.size() >= static_cast<size_t>(kTitleLimit)) {
        title.resize(kTitleLimit - 1);
        title += '\n';
    }
    m_pTitle->SetText(title.c_str(), g_dwPanelTextColor);
}

void CItemInfoWnd::setDescription(const char* text) {
    m_pDescription->SetText(text);
}

void CItemInfoWnd::formatItemStats(int32_t weapon, int32_t armour, int32_t weight, int32_t durability) {
    // The longest text, with two numbers of 11 characters, stays below 70 characters.
    char text[128];
    std::snprintf(text, sizeof(text), "%s: %s\n%s: %s\n%s: %d\n%s: %d\n", "WEAPON",
                  itemQualityName(weapon, 0), "ARMOR", itemQualityName(armour, 1), "WEIGHT", weight,
                  "DURABILITY", durability);
    m_pStats->SetText(text, g_dwPanelTextColor);
    float width = 0.0f;
    float height = 0.0f;
    // Measured after the text is set, since the width of the new lines decides where the box goes.
    m_pStats->GetTextExtent(&width, &height);
    // Statistics 90 wide need 4 + 90 + 4 + 4 = 102, so a box whose usual left is 83 moves to 102;
    // 70 wide needs 82 and the box stays at 83. Starting from the usual left lets it move back
    // after a wide text.
    PlaceDescription(
        std::max(m_fDescriptionLeft, std::ceil(kStatsLeft + width + kStatsClearance + kLineInset)));
}

void CItemInfoWnd::clear() {
    m_pTitle->SetText("", g_dwPanelTextColor);
    m_pDescription->SetText(nullptr);
    m_pStats->SetText("", g_dwPanelTextColor);
    PlaceDescription(m_fDescriptionLeft);
}

void CItemInfoWnd::PlaceDescription(float left) {
    FRect box;
    m_pDescription->GetRect(box);
    // Skips the refit when nothing moves. The exact comparison suffices, as it only saves work.
    if (left == box.left) {
        return;
    }
    // The right edge is passed on unchanged, so moving the left edge makes the box narrower and
    // its text has to be fitted again.
    m_pDescription->SetRect(left, box.top, box.right, box.bottom, 3);
    m_pDescription->FitToRect();
}

void CItemInfoWnd::scrollUp(int lines) {
    m_pDescription->ScrollUp(lines);
}

void CItemInfoWnd::scrollDown(int lines) {
    m_pDescription->ScrollDown(lines);
}

void CItemInfoWnd::Show(bool show, bool fade, DWORD time) {
    // The base goes first because it settles m_bFading and m_dwFadeStart. The parts then get that
    // same start time, so they fade in step with the window.
    CinWnd::Show(show, fade, time);
    const DWORD start = m_bFading ? m_dwFadeStart : time;
    m_pStats->Show(show, fade, start);
    m_pDescription->Show(show, fade, start);
    m_pTitle->Show(show, fade, start);
}

void CItemInfoWnd::SetFadeDelay(int milliseconds) {
    CinWnd::SetFadeDelay(milliseconds);
    m_pStats->SetFadeDelay(milliseconds);
    m_pDescription->SetFadeDelay(milliseconds);
    m_pTitle->SetFadeDelay(milliseconds);
}

void CItemInfoWnd::SetDepth(float depth) {
    CinWnd::SetDepth(depth);
    m_pStats->SetDepth(depth);
    m_pDescription->SetDepth(depth);
    m_pTitle->SetDepth(depth);
}

// Mouse input goes to the description box alone, here and in the four button handlers below, and
// its answer is returned as the window's own.
bool CItemInfoWnd::OnMouseMove(const FPoint& point) {
    return m_pDescription->OnMouseMove(point);
}

bool CItemInfoWnd::OnLButtonDown(const FPoint& point) {
    return m_pDescription->OnLButtonDown(point);
}

bool CItemInfoWnd::OnLButtonUp(const FPoint& point) {
    return m_pDescription->OnLButtonUp(point);
}

bool CItemInfoWnd::OnRButtonDown(const FPoint& point) {
    return m_pDescription->OnRButtonDown(point);
}

bool CItemInfoWnd::OnRButtonUp(const FPoint& point) {
    return m_pDescription->OnRButtonUp(point);
}

void CItemInfoWnd::CollectVisible(WindowList* list) {
    // A window that is fading still has to be drawn, even if it no longer counts as visible.
    if (!m_bVisible && !m_bFading) {
        return;
    }
    // The parts and children get no list, so only this window is entered; Draw renders the parts
    // itself, and they would otherwise be drawn twice.
    CinWnd::CollectVisible(nullptr);
    if (list) {
        list->Append(this);
    }
    m_pStats->CollectVisible(nullptr);
    m_pDescription->CollectVisible(nullptr);
    m_pTitle->CollectVisible(nullptr);
}

void CItemInfoWnd::Draw() {
    m_pStats->Render();
    m_pDescription->Render();
    m_pTitle->Render();
    // Last, because the lines set the texture factor for themselves after the parts have changed
    // it.
    DrawLines();
}

void CItemInfoWnd::DrawLines() {
    FRect s;
    GetScreenRect(s);
    FRect b;
    // Read at each draw, so the upright line follows the box when PlaceDescription moves it.
    m_pDescription->GetScreenRect(b);
    const D3DCOLOR color = WithFadeAlpha(g_dwPanelLineColor);
    // A little nearer than the parts, which share the window's depth.
    const float z = m_fDepth - kInfoPartsNearer;
    const float below = s.top + kTitleLineTop;
    const UIVertex lines[2][2] = {
        {{s.left + kLineInset, below, z, color, 0.0f, 0.0f},
         {s.right - kLineInset, below, z, color, 0.0f, 0.0f}},
        {{b.left - kLineInset, below, z, color, 0.0f, 0.0f},
         {b.left - kLineInset, b.bottom, z, color, 0.0f, 0.0f}},
    };
    // The parts' own fades have set the texture factor back to white.
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwFadeColor);
    BeginUntextured(D3DFILL_WIREFRAME);
    for (const auto& line : lines) {
        // One line for each call, made of the two vertices of its row.
        m_pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(UIVertex));
    }
}
