/*
 * Makes a page's value texts and description box inside the frames bound from a window table,
 * keeps each value on one line and answers presses on the texts. BindWindows has to run first,
 * because the making methods find their parents through GetFrame. MakeTexts then fills m_Texts
 * with one entry per table row, and that row number is what SetValue takes later. OnPress searches
 * the same entries to find the description code of the pressed text.
 */
#include "screens/StatsPageModule.h"

#include "screens/ScreenBinding.h"
#include "ui/DescriptionTexts.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr const char* kTextFont = "Arial";
constexpr int kTextFontSize = -9;
constexpr float kTextHeight = 15.0f;
constexpr float kInset = 10.0f;
// Has to match the separator in the pages' format strings, or withoutSlashBlanks finds nothing to
// shorten.
constexpr const char* kSpacedSlash = " / ";
// A text widened for its line keeps this far from its frame's right edge.
constexpr float kFrameClearance = 3.0f;

struct TextPlacement {
    float x;
    float width;
};

// In a frame 200 wide, the left half runs from 10 to 100 and the right half starts at 100.5, so
// two texts on one line do not overlap.
TextPlacement placeInFrame(CStatsPageModule::Column column, float frameWidth) {
    const float half = frameWidth / 2.0f;
    switch (column) {
    case CStatsPageModule::kLeftHalf:
        return {kInset, half - kInset};
    case CStatsPageModule::kRightHalf:
        return {half + 0.5f, half - kInset};
    case CStatsPageModule::kLevelColumn:
        return {half + 10.5f, half - kInset};
    case CStatsPageModule::kWholeRow:
    default:
        return {kInset, frameWidth - 2.0f * kInset};
    }
}

// The widest a text may grow for its line: a left-half row no further than its half, where the right
// half's rows begin; any other row up to near its frame's right edge.
float roomInFrame(CStatsPageModule::Column column, const TextPlacement& place, float frameWidth) {
    if (column == CStatsPageModule::kLeftHalf) {
        return place.width;
    }
    // A right-half row in a frame 200 wide starts at 100.5 and may grow from 90 to 96.5. A level
    // row starts at 110.5, where only 86.5 would be left, so the maximum keeps its placed width of
    // 90.
    return std::max(place.width, frameWidth - place.x - kFrameClearance);
}

// The answer depends on the rectangle the label has at the time, so SetValue sets the width before
// it asks.
bool fitsOneLine(const CStaticText& label, const std::string& text) {
    return label.FirstLine(text.c_str()) == text;
}

// The text with the blanks around each " / " taken out.
std::string withoutSlashBlanks(const std::string& text) {
    const std::string_view spaced = kSpacedSlash;
    std::string compact;
    // Each pass copies the piece before a separator and resumes behind it; the last piece has no
    // separator and ends the loop. "12.50 / 30.00" becomes "12.50/30.00", and a text without the
    // separator comes back unchanged.
    for (size_t from = 0; from < text.size();) {
        const size_t at = text.find(spaced, from);
        compact.append(text, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) {
            break;
        }
        compact += '/';
        from = at + spaced.size();
    }
    return compact;
}

} // namespace

std::string formatStatText(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut to 255 characters and still terminated, so the buffer can be returned
    // as a string.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

int truncatedStat(float value) {
    // NaN compares false with both limits below, so without this test it would reach the cast.
    if (std::isnan(value)) {
        return 0;
    }
    // The largest int rounds up to 2147483648 as a float, which an int cannot hold. Comparing with
    // >= catches that value too, before a cast whose result would be undefined.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

void CStatsPageModule::BindWindows(CinWnd* const* table, int frames, const char* module) {
    m_pRootWnd = bindSlot<CinWnd>(table, 0, kWndPlain, module);
    if (m_pRootWnd) {
        m_pRootWnd->SetColor(g_dwPanelColor);
    }
    // Sized before the loop, so frame i keeps index i although it comes from table slot i + 1;
    // slot 0 is the root.
    m_Frames.assign(static_cast<size_t>(frames), nullptr);
    for (int i = 0; i < frames; ++i) {
        m_Frames[static_cast<size_t>(i)] = bindSlot<CFrame>(table, i + 1, kWndFrame, module);
    }
}

// Null stands both for an index out of range and for a frame that was not bound, so callers need a
// single test.
CFrame* CStatsPageModule::GetFrame(int index) const {
    return index >= 0 && index < static_cast<int>(m_Frames.size()) ? m_Frames[static_cast<size_t>(index)]
                                                                   : nullptr;
}

CEditBox* CStatsPageModule::MakeDescriptionBox(int frame, const char* name) {
    CFrame* parent = GetFrame(frame);
    if (!parent) {
        return nullptr;
    }
    FRect rect;
    parent->GetRect(rect);
    auto* box =
        new CEditBox(name, kInset, kInset, rect.Width() - kInset, rect.Height() - kInset, parent, 0, this);
    // The root may be missing from the table, in which case the frame supplies the device.
    box->SetDevice(m_pRootWnd ? m_pRootWnd->GetDevice() : parent->GetDevice());
    box->SetFont(kTextFont, kTextFontSize);
    box->SetEditable(false);
    box->SetDepth(parent->GetDepth());
    parent->AddChild(box);
    return box;
}

void CStatsPageModule::MakeTexts(const TextRow* rows, int count) {
    // Every row gets an empty entry first. A row whose frame is missing keeps its place with a
    // null text, so the rows after it do not shift.
    m_Texts.assign(static_cast<size_t>(count), ValueText{});
    for (int row = 0; row < count; ++row) {
        const TextRow& entry = rows[row];
        CFrame* frame = GetFrame(entry.frame);
        if (!frame) {
            continue;
        }
        FRect rect;
        frame->GetRect(rect);
        const TextPlacement place = placeInFrame(entry.column, rect.Width());
        auto* text = new CStaticText(entry.name, place.x, entry.y, place.width, kTextHeight,
                                     frame->GetDevice(), kTextFont, kTextFontSize, 0, frame, this);
        text->SetDepth(frame->GetDepth());
        text->SetText(entry.initial, g_dwPanelTextColor);
        frame->AddChild(text);
        // The placed width is stored because SetValue may widen the label, after which its
        // rectangle no longer tells the original width.
        m_Texts[static_cast<size_t>(row)] = {text, entry.code, place.width,
                                             roomInFrame(entry.column, place, rect.Width())};
    }
}

void CStatsPageModule::HideRoot() {
    if (m_pRootWnd) {
        m_pRootWnd->SetFadeDelay(kFadeDelay);
        m_pRootWnd->Show(false, false, CinWnd::kNow);
    }
}

// As it is, when it fits the row at its width; else without the blanks around " / "; else that at the
// room the frame leaves right of the row; else cut to what that holds.
void CStatsPageModule::SetValue(int row, const char* text) {
    if (row < 0 || row >= static_cast<int>(m_Texts.size()) || !m_Texts[static_cast<size_t>(row)].text ||
        !text) {
        return;
    }
    const ValueText& value = m_Texts[static_cast<size_t>(row)];
    CStaticText* label = value.text;
    FRect place;
    label->GetRect(place);
    // An earlier, longer value may have left the label widened, so each call starts again from the
    // placed width.
    label->SetRect(place.left, place.top, value.width, place.Height(), 2);
    std::string line = text;
    if (!fitsOneLine(*label, line)) {
        line = withoutSlashBlanks(line);
    }
    if (!fitsOneLine(*label, line)) {
        label->SetRect(place.left, place.top, value.room, place.Height(), 2);
        // Receives the text already without its slash blanks. If that fits the wider label it
        // stays whole, otherwise only its first line is kept.
        line = label->FirstLine(line.c_str());
    }
    label->SetText(line.c_str(), g_dwPanelTextColor);
}

CStaticText* CStatsPageModule::FindText(const char* name) const {
    for (const ValueText& value : m_Texts) {
        if (value.text && name && std::strcmp(value.text->GetName(), name) == 0) {
            return value.text;
        }
    }
    return nullptr;
}

void CStatsPageModule::OnPress(CinWnd* widget) {
    for (const ValueText& value : m_Texts) {
        // Rows without a text hold null, so a null widget would match them if it were not ruled
        // out here.
        if (!widget || value.text != widget) {
            continue;
        }
        if (!m_pDescription) {
            return;
        }
        // Emptied before the lookup, so a text without a code, or with a code that has no
        // description, does not leave the previous explanation standing.
        m_pDescription->SetText("");
        m_pDescription->MarkChanged();
        std::string description;
        if (value.code && findStatDescription(value.code, &description)) {
            m_pDescription->SetText(description.c_str());
        }
        return;
    }
}

void CStatsPageModule::Show(bool show) {
    m_bVisible = show;
    if (m_pRootWnd) {
        m_pRootWnd->Show(show, true, CinWnd::kNow);
    }
}
