#pragma once
// CTextBoxScrollBar (window type 10): the multi-line text area of the chat window. Texts arrive as
// pieces in a style (a colour) with a value the caller attaches; the piece that ends in a line feed
// completes the line. Lines wrap at the box width, the newest sits at the bottom, and the player
// scrolls back with the scroll bar or by dragging with the right button. The box rasterises one
// font once into its own glyph picture and writes the visible glyphs into a grid of 16-bit tiles,
// which it draws as plain quads. Every byte of a text is drawn or skipped, none is interpreted.

#include "ui/GlyphPicture.h"
#include "ui/InWnd.h"
#include "ui/ScrollBar.h"
#include "ui/TextTileGrid.h"

#include <memory>
#include <string>
#include <vector>

struct TextBoxStyle {
    char name[40];
    char fontFace[32];
    int32_t size;
    D3DCOLOR color;
    int32_t flags;
};
static_assert(sizeof(TextBoxStyle) == 84);

struct TextPiece {
    std::string text;
    int style = 0;
    int value = 0;
};

// One completed line: its pieces in arrival order, linked to its older and newer neighbours.
struct TextLine {
    std::vector<TextPiece> pieces;
    TextLine* older = nullptr;
    TextLine* newer = nullptr;
    // The height last measured and the width and wrap indent it was measured for.
    int height = -1;
    int measuredWidth = 0;
    int measuredIndent = 0;
};

// One row of a wrapped line: where it starts and the characters written on it.
struct TextRow {
    int x = 0;
    std::string text;
};

class CTextBoxScrollBar : public CinWnd {
public:
    static constexpr int kStyleCount = 20;
    // The completed lines a box keeps; a new line beyond them drops the oldest. About sixty screens of
    // the tallest chat window (550 pixels of 12-pixel rows) to scroll back through, while a server that
    // floods the chat holds the box to about a megabyte, and a new width, which measures every kept line
    // again, costs at most a millisecond or so.
    static constexpr int kMaxLines = 3000;

    CTextBoxScrollBar(const char* name, const FRect* rect, IDirect3DDevice8* device, CinWnd* parent,
                      CUIModule* owner);
    ~CTextBoxScrollBar() override;

    // Type 10, right drag allowed, the 20 default styles, tracking, all fits, no offset.
    void Reset() override;
    // With lines: when interactive the drag scrolling and the layout of this frame (kept from the last
    // frame while the lines, the scrolling, the size, the indent and the styles are the same), then the
    // tiles from the bottom edge up, then the scroll bar when shown.
    void Draw() override;
    // The box and its scroll bar (a box made without a device gets it later, from its chat window).
    void SetDevice(IDirect3DDevice8* device) override;
    void Show(bool show, bool fade, DWORD time) override;
    void SetFadeDelay(int milliseconds) override;
    void SetDepth(float depth) override;
    // The scroll bar, when shown, goes to (rect right - 20, 20), 10 x (height - 20), its range to the
    // content height.
    void SetRect(float a, float b, float c, float d, int mode) override;
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    bool OnRButtonDown(const FPoint& point) override;
    bool OnRButtonUp(const FPoint& point) override;

    // Appends a piece; a text ending in a line feed completes the line, which is laid out. Beyond
    // kMaxLines lines the oldest goes.
    int AddText(const char* text, int style, int value);
    // Deletes every line and the pending pieces; tracking again. The tiles keep their pixels until
    // the next layout.
    void Clear();
    void SetWrapIndent(int indent);
    int GetWrapIndent() const { return m_iWrapIndent; }
    // Indexes outside 0..19 are ignored.
    void SetStyle(int index, const TextBoxStyle* style);
    void GetStyle(int index, TextBoxStyle* style) const;
    // Back by -amount pixels (amount negative), towards older lines; nothing while everything fits.
    void ScrollBack(int amount);
    // Forward by amount pixels (at most a line height), towards the newest line, which tracks again.
    void ScrollForward(int amount);
    // Writes the visible lines into the tiles, newest at the bottom.
    void Layout();
    // Whether the tiles hold the layout of the box as it is now.
    bool IsLayoutCurrent() const;

    void SetInteractive(bool interactive) { m_bInteractive = interactive; }
    bool IsInteractive() const { return m_bInteractive; }
    void SetScrollBarShown(bool shown) { m_bScrollBarShown = shown; }
    bool IsScrollBarShown() const { return m_bScrollBarShown; }
    void SetRightDragAllowed(bool allowed) { m_bRightDragAllowed = allowed; }
    bool IsRightDragAllowed() const { return m_bRightDragAllowed; }
    bool IsDragging() const { return m_bDragging; }
    float GetDragSpeed() const { return m_fDragSpeed; }
    bool IsTracking() const { return m_bTracking; }
    bool AllFits() const { return m_bAllFits; }
    int GetScrollOffset() const { return m_iScrollOffset; }
    CScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }

    const TextLine* GetNewestLine() const { return m_pNewestLine; }
    const TextLine* GetOldestLine() const { return m_pOldestLine; }
    const TextLine* GetNewestVisibleLine() const { return m_pNewestVisibleLine; }
    const TextLine* GetTopLine() const { return m_pTopLine; }
    int GetLineCount() const { return m_iLineCount; }
    const std::vector<TextPiece>& GetCurrentPieces() const { return m_CurrentPieces; }

    // The glyph picture (built at the first layout or measure) and the text tiles.
    const GlyphPicture& GetGlyphs() const { return m_Glyphs; }
    const TextTileGrid& GetTiles() const { return m_Tiles; }
    // The line height of the glyph picture, which is built first if needed.
    int GetLineHeight();
    // The height of a line as the layout wraps it.
    int MeasureLine(TextLine& line);
    // The rows of a line as the layout wraps it.
    std::vector<TextRow> WrapLine(const TextLine& line);
    // The sum of the heights of all lines: kept as lines come and go, measured again only for another
    // usable width, wrap indent or glyph picture.
    int GetContentHeight();

private:
    // What a layout depends on besides the lines themselves, which never change once complete (Clear,
    // the styles and the indent drop the tiles' layout instead).
    struct LayoutKey {
        const TextLine* newestVisible = nullptr;
        int32_t scrollOffset = 0;
        float width = 0.0f;
        float height = 0.0f;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey CurrentLayoutKey() const;
    void ForgetLayout() { m_bLayoutKept = false; }

    // Glyph picture from style 0, and the tiles once there is a device.
    void PrepareGlyphs();
    // Lays the line's rows out with the first row's top at `top` (y upward from the bottom edge),
    // writing the glyphs when asked and noting the rows when given a list; returns the height.
    int WalkLine(const TextLine& line, int top, bool write, std::vector<TextRow>* rows = nullptr);
    void WriteGlyph(uint8_t character, int x, int y, WORD colour);
    WORD StyleTexel(int style) const;
    // The walk of the layout: sets the top line and all fits, writing the tiles when asked.
    void LayoutPass(bool write);
    void ScrollBackStep(int amount);
    void ScrollForwardStep(int amount);
    // Range 0..content height and the thumb at the newest line.
    void UpdateScrollBar();
    int UsableWidth() const;
    void DeleteLines();
    // Whether the kept content height holds for the box as it is.
    bool ContentHeightCurrent() const;
    // Deletes the oldest line; a view that reaches it moves on.
    void DropOldestLine();

    int32_t m_iLastScrollPosition = 0;
    std::unique_ptr<CScrollBar> m_pScrollBar;
    bool m_bInteractive = true;
    bool m_bScrollBarShown = true;
    bool m_bRightDragAllowed = true;
    bool m_bDragging = false;
    int32_t m_iDragStartY = 0;
    float m_fDragSpeed = 0.0f;
    int32_t m_iScrollOffset = 0;
    bool m_bTracking = true;
    bool m_bAllFits = true;
    int32_t m_iWrapIndent = 0;
    std::vector<TextPiece> m_CurrentPieces;
    TextLine* m_pNewestVisibleLine = nullptr;
    TextLine* m_pTopLine = nullptr;
    TextLine* m_pOldestLine = nullptr;
    TextLine* m_pNewestLine = nullptr;
    int m_iLineCount = 0;
    // The sum of the lines' heights, when measured, and the usable width and indent it holds for.
    int m_iContentHeight = 0;
    bool m_bContentMeasured = false;
    int m_iContentWidth = 0;
    int m_iContentIndent = 0;
    TextBoxStyle m_Styles[kStyleCount] = {};
    GlyphPicture m_Glyphs;
    TextTileGrid m_Tiles;
    // The key of the layout the tiles hold whole, when m_bLayoutKept.
    LayoutKey m_LaidOut;
    bool m_bLayoutKept = false;
};
