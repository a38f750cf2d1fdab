#include "ui/TextBoxScrollBar.h"

#include "ui/PanelColors.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float kThumbPixelCentre = 0.5f;
// The usable width of a row leaves room for the scroll bar.
constexpr float kScrollBarMargin = 30.0f;
constexpr float kScrollBarWidth = 10.0f;
constexpr float kScrollBarInset = 20.0f;
constexpr float kDragSpeedFactor = 0.1f;
constexpr D3DCOLOR kTextTileWhite = 0xFFFFFFFF;

// True when the line holds any character after position `from` of piece `piece`.
bool moreContent(const TextLine& line, size_t piece, size_t from) {
    if (from < line.pieces[piece].text.size()) {
        return true;
    }
    for (size_t next = piece + 1; next < line.pieces.size(); ++next) {
        if (!line.pieces[next].text.empty()) {
            return true;
        }
    }
    return false;
}

} // namespace

CTextBoxScrollBar::CTextBoxScrollBar(const char* name, const FRect* rect, IDirect3DDevice8* device,
                                     CinWnd* parent, CUIModule* owner)
    : CinWnd(name, rect, parent, owner) {
    const float width = m_Rect.Width();
    const float height = m_Rect.Height();
    const FRect bar{width - kScrollBarInset, 0.0f, width - kScrollBarInset + kScrollBarWidth, height};
    m_pScrollBar = std::make_unique<CScrollBar>("UITextBoxScrollBar", &bar, device, this, nullptr);
    m_pScrollBar->SetRange(0, static_cast<int>(height));
    m_pDevice = device;
    CTextBoxScrollBar::Reset();
}

CTextBoxScrollBar::~CTextBoxScrollBar() {
    Clear();
    m_Tiles.Release();
    m_pScrollBar.reset();
}

void CTextBoxScrollBar::Reset() {
    m_iType = kWndTextBox;
    m_bRightDragAllowed = true;
    for (int i = 0; i < kStyleCount; ++i) {
        TextBoxStyle& style = m_Styles[i];
        style = TextBoxStyle{};
        std::snprintf(style.name, sizeof(style.name), "Styl %d", i);
        std::snprintf(style.fontFace, sizeof(style.fontFace), "%s", "Arial");
        style.size = -9;
        style.color = g_dwPanelTextColor;
    }
    m_bTracking = true;
    m_bAllFits = true;
    m_iScrollOffset = 0;
    m_Glyphs = GlyphPicture{};
    m_bContentMeasured = false;
    m_Tiles.Release();
    ForgetLayout();
}

void CTextBoxScrollBar::DeleteLines() {
    TextLine* line = m_pNewestLine;
    while (line) {
        TextLine* older = line->older;
        delete line;
        line = older;
    }
    m_pNewestLine = m_pOldestLine = m_pNewestVisibleLine = m_pTopLine = nullptr;
    m_iLineCount = 0;
    m_iContentHeight = 0;
    m_bContentMeasured = false;
}

void CTextBoxScrollBar::Clear() {
    DeleteLines();
    ForgetLayout();
    m_CurrentPieces.clear();
    m_bTracking = true;
    m_iScrollOffset = 0;
}

void CTextBoxScrollBar::SetWrapIndent(int indent) {
    m_iWrapIndent = indent;
    ForgetLayout();
}

void CTextBoxScrollBar::SetStyle(int index, const TextBoxStyle* style) {
    if (index >= 0 && index < kStyleCount && style) {
        m_Styles[index] = *style;
        m_Styles[index].name[sizeof(m_Styles[index].name) - 1] = '\0';
        m_Styles[index].fontFace[sizeof(m_Styles[index].fontFace) - 1] = '\0';
        ForgetLayout();
    }
}

void CTextBoxScrollBar::GetStyle(int index, TextBoxStyle* style) const {
    if (index >= 0 && index < kStyleCount && style) {
        *style = m_Styles[index];
    }
}

void CTextBoxScrollBar::SetDevice(IDirect3DDevice8* device) {
    CinWnd::SetDevice(device);
    m_pScrollBar->SetDevice(device);
}

void CTextBoxScrollBar::Show(bool show, bool fade, DWORD time) {
    CinWnd::Show(show, fade, time);
    if (m_bScrollBarShown) {
        m_pScrollBar->Show(show, fade, time);
    }
}

void CTextBoxScrollBar::SetFadeDelay(int milliseconds) {
    CinWnd::SetFadeDelay(milliseconds);
    if (m_bScrollBarShown) {
        m_pScrollBar->SetFadeDelay(milliseconds);
    }
}

void CTextBoxScrollBar::SetDepth(float depth) {
    CinWnd::SetDepth(depth);
    m_pScrollBar->SetDepth(depth);
}

void CTextBoxScrollBar::SetRect(float a, float b, float c, float d, int mode) {
    CinWnd::SetRect(a, b, c, d, mode);
    if (m_bScrollBarShown) {
        m_pScrollBar->SetRect(m_Rect.right - kScrollBarInset, kScrollBarInset, kScrollBarWidth,
                              m_Rect.Height() - kScrollBarInset, 2);
        UpdateScrollBar();
    }
}

// ---------------------------------------------------------------------------------------------
// Adding text

int CTextBoxScrollBar::AddText(const char* text, int style, int value) {
    TextPiece piece;
    piece.text = text ? text : "";
    piece.style = style;
    piece.value = value;
    const bool completes = !piece.text.empty() && piece.text.back() == '\n';
    m_CurrentPieces.push_back(std::move(piece));
    if (!completes) {
        return 1;
    }
    auto* line = new TextLine;
    line->pieces = std::move(m_CurrentPieces);
    m_CurrentPieces.clear();
    line->older = m_pNewestLine;
    if (m_pNewestLine) {
        m_pNewestLine->newer = line;
    } else {
        m_pOldestLine = line;
    }
    m_pNewestLine = line;
    ++m_iLineCount;
    // Measured first: the first line builds the glyph picture, which the kept height depends on.
    const int height = MeasureLine(*line);
    if (ContentHeightCurrent()) {
        m_iContentHeight += height;
    }
    if (!m_pNewestVisibleLine || m_bTracking) {
        m_pNewestVisibleLine = line;
    }
    while (m_iLineCount > kMaxLines) {
        DropOldestLine();
    }
    Layout();
    if (m_bScrollBarShown) {
        UpdateScrollBar();
    }
    return 1;
}

// The Part's range puts the thumb at the top while the newest line shows; the thumb is put at the
// newest line instead and the last position taken from it, so the first drag does not jump.
void CTextBoxScrollBar::UpdateScrollBar() {
    const int content = GetContentHeight();
    FRect bar;
    m_pScrollBar->GetRect(bar);
    const int upper = content > 0 ? content : static_cast<int>(bar.Height());
    m_pScrollBar->SetRange(0, upper);
    m_pScrollBar->SetPosition(upper);
    m_iLastScrollPosition = m_pScrollBar->GetPosition();
}

// ---------------------------------------------------------------------------------------------
// Measuring and writing lines

void CTextBoxScrollBar::PrepareGlyphs() {
    if (!m_Glyphs.IsBuilt()) {
        m_Glyphs.Build(m_Styles[0].fontFace, m_Styles[0].size);
        // Heights measured with another picture (before a reset) no longer hold.
        for (TextLine* line = m_pNewestLine; line; line = line->older) {
            line->height = -1;
        }
        m_bContentMeasured = false;
    }
    m_Tiles.Create(m_pDevice);
}

int CTextBoxScrollBar::GetLineHeight() {
    PrepareGlyphs();
    return m_Glyphs.LineHeight();
}

int CTextBoxScrollBar::UsableWidth() const {
    return static_cast<int>(m_Rect.Width() - kScrollBarMargin);
}

int CTextBoxScrollBar::MeasureLine(TextLine& line) {
    PrepareGlyphs();
    const int width = UsableWidth();
    if (line.height < 0 || line.measuredWidth != width || line.measuredIndent != m_iWrapIndent) {
        line.height = WalkLine(line, 0, false);
        line.measuredWidth = width;
        line.measuredIndent = m_iWrapIndent;
    }
    return line.height;
}

bool CTextBoxScrollBar::ContentHeightCurrent() const {
    return m_bContentMeasured && m_iContentWidth == UsableWidth() && m_iContentIndent == m_iWrapIndent;
}

int CTextBoxScrollBar::GetContentHeight() {
    if (!ContentHeightCurrent()) {
        m_iContentHeight = 0;
        for (TextLine* line = m_pNewestLine; line; line = line->older) {
            m_iContentHeight += MeasureLine(*line);
        }
        m_iContentWidth = UsableWidth();
        m_iContentIndent = m_iWrapIndent;
        m_bContentMeasured = true;
    }
    return m_iContentHeight;
}

// A view that reaches the oldest line (everything fits, or that line crosses the top edge) moves on by
// the line's height, so the box stays full with the oldest kept line at its top; it always leaves the
// line itself. A view further on keeps its lines.
void CTextBoxScrollBar::DropOldestLine() {
    TextLine* oldest = m_pOldestLine;
    const int height = MeasureLine(*oldest);
    if (!m_bTracking) {
        LayoutPass(false);
        if (m_bAllFits || m_pTopLine == oldest) {
            m_iScrollOffset += height;
            while (m_pNewestVisibleLine == oldest || (m_iScrollOffset > 0 && m_pNewestVisibleLine->newer)) {
                m_pNewestVisibleLine = m_pNewestVisibleLine->newer;
                m_iScrollOffset -= MeasureLine(*m_pNewestVisibleLine);
            }
        }
    }
    if (m_pTopLine == oldest) {
        m_pTopLine = nullptr;
    }
    if (ContentHeightCurrent()) {
        m_iContentHeight -= height;
    }
    m_pOldestLine = oldest->newer;
    m_pOldestLine->older = nullptr;
    --m_iLineCount;
    delete oldest;
}

WORD CTextBoxScrollBar::StyleTexel(int style) const {
    // A style outside the table draws as style 0.
    const D3DCOLOR colour = m_Styles[style >= 0 && style < kStyleCount ? style : 0].color;
    return static_cast<WORD>(((colour >> 12) & 0xF00) | ((colour >> 8) & 0xF0) | ((colour >> 4) & 0xF));
}

// Rows are laid out piece by piece: characters are taken while the row's width stays below the usable
// width; a full row breaks after its last blank, or inside the word when it has none; a line feed
// ends the row. Continuation rows start at the wrap indent. Only rows that lie wholly below the box's
// top edge are written: a row crossing it would show cut in half under whatever borders the box.
int CTextBoxScrollBar::WalkLine(const TextLine& line, int top, bool write, std::vector<TextRow>* rows) {
    const int lineHeight = m_Glyphs.LineHeight();
    const int width = UsableWidth();
    const auto boxTop = static_cast<int>(m_Rect.Height());
    int rowCount = 1;
    int x = 0;
    int y = top;
    int h = 0;
    if (rows) {
        rows->assign(1, TextRow{});
    }
    const auto beginRow = [&] {
        ++rowCount;
        y -= lineHeight;
        x = m_iWrapIndent;
        h = 0;
        if (rows) {
            rows->push_back(TextRow{x, {}});
        }
    };
    for (size_t p = 0; p < line.pieces.size(); ++p) {
        const std::string& text = line.pieces[p].text;
        const WORD colour = write ? StyleTexel(line.pieces[p].style) : 0;
        size_t start = 0;
        while (start < text.size()) {
            const int rowWidthBefore = h;
            size_t stop = start;
            while (stop < text.size() && text[stop] != '\n' && h < width) {
                h += m_Glyphs.Advance(static_cast<uint8_t>(text[stop]));
                ++stop;
            }
            size_t end = stop;
            size_t next = stop;
            bool newRow = false;
            if (h >= width) {
                newRow = true;
                // The last blank of the scanned characters ends the row, and stays on it.
                size_t blank = stop;
                while (blank > start && text[blank - 1] != ' ') {
                    --blank;
                }
                if (blank == start + 1 && rowWidthBefore > 0) {
                    // The break falls on the piece's first character: the piece starts a new row.
                    beginRow();
                    continue;
                }
                end = blank > start ? blank : stop;
                if (end == start) {
                    // A row too narrow for one character still takes one, so the walk moves on.
                    ++end;
                }
                next = end;
                // A line feed right after the break ends this same row.
                if (text[end - 1] != '\n' && next < text.size() && text[next] == '\n') {
                    ++next;
                }
            } else if (stop < text.size()) {
                newRow = true;
                next = stop + 1;
            }
            for (size_t i = start; i < end; ++i) {
                const auto character = static_cast<uint8_t>(text[i]);
                if (character < GlyphPicture::kFirstChar) {
                    continue;
                }
                if (write && y <= boxTop) {
                    WriteGlyph(character, x, y, colour);
                }
                if (rows) {
                    rows->back().text += static_cast<char>(character);
                }
                x += m_Glyphs.Advance(character);
            }
            start = next;
            if (newRow && moreContent(line, p, start)) {
                beginRow();
            }
        }
    }
    return rowCount * lineHeight;
}

std::vector<TextRow> CTextBoxScrollBar::WrapLine(const TextLine& line) {
    PrepareGlyphs();
    std::vector<TextRow> rows;
    WalkLine(line, 0, false, &rows);
    return rows;
}

// The glyph's rows from y - 1 down to y - line height, clipped to the text area and split at the
// tiles' edges; each pixel the style colour with the coverage's top four bits as alpha.
void CTextBoxScrollBar::WriteGlyph(uint8_t character, int x, int y, WORD colour) {
    const GlyphRect& rect = m_Glyphs.Rect(character);
    const int rows = std::min(rect.Height(), m_Glyphs.LineHeight());
    const int left = std::max(x, 0);
    const int right = std::min(x + rect.Width(), TextTileGrid::kWidth);
    for (int gy = 0; gy < rows; ++gy) {
        const int up = y - 1 - gy;
        if (up < 0 || up >= TextTileGrid::kHeight || left >= right) {
            continue;
        }
        const int tileRow = up / TextTileGrid::kTileSize;
        const int textureRow = TextTileGrid::kTileSize - 1 - up % TextTileGrid::kTileSize;
        for (int column = left; column < right;) {
            const int tileColumn = column / TextTileGrid::kTileSize;
            const int segmentEnd = std::min(right, (tileColumn + 1) * TextTileGrid::kTileSize);
            WORD* texels = m_Tiles.Row(tileColumn, tileRow, textureRow);
            for (; texels && column < segmentEnd; ++column) {
                const uint8_t coverage = m_Glyphs.Coverage(rect.left + column - x, rect.top + gy);
                texels[column % TextTileGrid::kTileSize] =
                    static_cast<WORD>(((coverage >> 4) << 12) | colour);
            }
            column = segmentEnd;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Layout and scrolling

void CTextBoxScrollBar::LayoutPass(bool write) {
    if (!m_pNewestVisibleLine) {
        return;
    }
    PrepareGlyphs();
    const float boxHeight = m_Rect.Height();
    int a = m_iScrollOffset;
    m_pTopLine = nullptr;
    m_bAllFits = true;
    for (TextLine* line = m_pNewestVisibleLine; line; line = line->older) {
        a += MeasureLine(*line);
        if (write) {
            WalkLine(*line, a, true);
        }
        if (static_cast<float>(a) > boxHeight) {
            m_pTopLine = line;
            m_bAllFits = false;
            break;
        }
    }
    if (write) {
        m_bLayoutKept = m_Tiles.EndLayout();
        m_LaidOut = CurrentLayoutKey();
    }
}

void CTextBoxScrollBar::Layout() {
    LayoutPass(true);
}

CTextBoxScrollBar::LayoutKey CTextBoxScrollBar::CurrentLayoutKey() const {
    return {m_pNewestVisibleLine, m_iScrollOffset, m_Rect.Width(), m_Rect.Height()};
}

bool CTextBoxScrollBar::IsLayoutCurrent() const {
    return m_bLayoutKept && m_LaidOut == CurrentLayoutKey();
}

void CTextBoxScrollBar::ScrollBackStep(int amount) {
    if (m_bAllFits || !m_pNewestVisibleLine) {
        return;
    }
    m_bTracking = false;
    m_iScrollOffset += std::min(amount, GetLineHeight());
    while (m_pNewestVisibleLine->older && MeasureLine(*m_pNewestVisibleLine) < -m_iScrollOffset) {
        m_iScrollOffset += MeasureLine(*m_pNewestVisibleLine);
        m_pNewestVisibleLine = m_pNewestVisibleLine->older;
    }
    // Whether older lines still lie beyond the top, for the next step.
    LayoutPass(false);
}

void CTextBoxScrollBar::ScrollForwardStep(int amount) {
    if (!m_pNewestVisibleLine || m_bTracking) {
        return;
    }
    m_iScrollOffset += std::min(amount, GetLineHeight());
    while (m_iScrollOffset > 0 && m_pNewestVisibleLine->newer) {
        m_pNewestVisibleLine = m_pNewestVisibleLine->newer;
        m_iScrollOffset -= MeasureLine(*m_pNewestVisibleLine);
    }
    if (m_pNewestVisibleLine == m_pNewestLine && m_iScrollOffset > 0) {
        // Tracking again with the newest line on the bottom edge, not lifted above it.
        m_bTracking = true;
        m_iScrollOffset = 0;
    }
}

void CTextBoxScrollBar::ScrollBack(int amount) {
    ScrollBackStep(amount);
    Layout();
}

void CTextBoxScrollBar::ScrollForward(int amount) {
    ScrollForwardStep(amount);
    Layout();
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool CTextBoxScrollBar::OnMouseMove(const FPoint& point) {
    if (m_bInteractive && m_bScrollBarShown && m_pScrollBar->OnMouseMove(point)) {
        const int position = m_pScrollBar->GetPosition();
        if (GetLineHeight() != 0 && position != m_iLastScrollPosition) {
            for (int step = m_iLastScrollPosition; step < position; ++step) {
                ScrollForwardStep(1);
            }
            for (int step = m_iLastScrollPosition; step > position; --step) {
                ScrollBackStep(-1);
            }
            m_iLastScrollPosition = position;
            Layout();
        }
        return true;
    }
    if (m_bDragging) {
        m_fDragSpeed = (point.y - static_cast<float>(m_iDragStartY)) * kDragSpeedFactor;
        return true;
    }
    return HitTest(point);
}

bool CTextBoxScrollBar::OnLButtonDown(const FPoint& point) {
    return m_bInteractive && m_pScrollBar->OnLButtonDown(point);
}

bool CTextBoxScrollBar::OnLButtonUp(const FPoint& point) {
    return m_bInteractive && m_pScrollBar->OnLButtonUp(point);
}

bool CTextBoxScrollBar::OnRButtonDown(const FPoint& point) {
    if (!m_bRightDragAllowed || !HitTest(point)) {
        return false;
    }
    m_bDragging = true;
    m_iDragStartY = static_cast<int32_t>(point.y);
    m_fDragSpeed = 0.0f;
    return true;
}

bool CTextBoxScrollBar::OnRButtonUp(const FPoint&) {
    m_bDragging = false;
    m_fDragSpeed = 0.0f;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CTextBoxScrollBar::Draw() {
    if (!m_pNewestLine || !m_pDevice) {
        return;
    }
    if (m_bInteractive) {
        const int speed = static_cast<int>(m_fDragSpeed);
        if (speed < 0) {
            ScrollBackStep(speed);
        } else if (speed > 0) {
            ScrollForwardStep(speed);
        }
        if (!IsLayoutCurrent()) {
            Layout();
        }
    }
    FRect screen;
    GetScreenRect(screen);
    // The styles give the glyphs their colours: the tiles are drawn in white with the fade alpha. The
    // window's own colour (the panel text colour of every colour scheme, all of them dark) would darken
    // every style towards black.
    const D3DCOLOR diffuse = WithFadeAlpha(kTextTileWhite);
    const float tile = static_cast<float>(TextTileGrid::kTileSize);
    float remainingHeight = screen.Height();
    for (int row = 0; row < TextTileGrid::kRows && remainingHeight > 0.0f; ++row) {
        const float rowHeight = std::min(tile, remainingHeight);
        const float bottom = screen.bottom - tile * static_cast<float>(row) - kThumbPixelCentre;
        float remainingWidth = screen.Width();
        for (int column = 0; column < TextTileGrid::kColumns && remainingWidth > 0.0f; ++column) {
            const float columnWidth = std::min(tile, remainingWidth);
            remainingWidth -= columnWidth;
            // A tile without text is all transparent: it is not drawn.
            IDirect3DTexture8* texture = m_Tiles.Texture(column, row);
            if (!texture || !m_Tiles.HasText(column, row)) {
                continue;
            }
            const float left = screen.left + tile * static_cast<float>(column) - kThumbPixelCentre;
            UIVertex quad[4];
            setQuadVertices(quad, FRect{left, bottom - rowHeight, left + columnWidth, bottom}, m_fDepth,
                            diffuse);
            setQuadTexCoords(quad, FRect{0.0f, 1.0f - rowHeight / tile, columnWidth / tile, 1.0f});
            DrawQuad(quad, texture);
        }
        remainingHeight -= rowHeight;
    }
    if (m_bScrollBarShown) {
        m_pScrollBar->CollectVisible(nullptr);
        m_pScrollBar->Draw();
    }
}
