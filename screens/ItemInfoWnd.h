#pragma once
// CItemInfoWnd: the window that shows one thing: its title at the top, a short statistics block on the
// left (weapon and armour quality words, weight and durability) and a scrollable read-only description
// on the right, with a line under the title and one between the two halves. The item screens make one
// each and fill it when the player selects a thing. Only the window joins the draw list: it draws its
// parts itself and hands the mouse to the description box (its scroll bar).

#include "ui/InWnd.h"

#include <cstdint>
#include <memory>

class CEditBox;
class CStaticText;

// The quality word of a rating: kind 0 a weapon, 1 an armour rating; "N/A" for 0 or less and for any
// other kind.
const char* itemQualityName(int32_t value, int kind);

class CItemInfoWnd : public CinWnd {
public:
    // A title of this many characters or more keeps only the characters before it and ends its line.
    static constexpr int kTitleLimit = 256;

    CItemInfoWnd(const char* name, int x, int y, int width, int height, CinWnd* parent, CUIModule* owner,
                 IDirect3DDevice8* device);
    ~CItemInfoWnd() override;

    // The statistics, the description and the title, then the two lines in the panel line colour.
    void Draw() override;
    // The window, then its three parts with the same arguments (a fading window's own start time).
    void Show(bool show, bool fade, DWORD time) override;
    void SetFadeDelay(int milliseconds) override;
    void SetDepth(float depth) override;
    // The description box alone gets the mouse; its answer is the window's.
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    bool OnRButtonDown(const FPoint& point) override;
    bool OnRButtonUp(const FPoint& point) override;
    // The window joins the list while visible or fading; its parts make their quads.
    void CollectVisible(WindowList* list) override;

    // In the panel text colour; a text of kTitleLimit characters or more is cut and ends its line.
    void setTitle(const char* text);
    void setDescription(const char* text);
    // "WEAPON: <word>\nARMOR: <word>\nWEIGHT: <n>\nDURABILITY: <n>\n" in the panel text colour. The
    // description box (with the line left of it) moves right, its right edge kept, as far as the
    // statistics' widest line needs to keep clear of that line.
    void formatItemStats(int32_t weapon, int32_t armour, int32_t weight, int32_t durability);
    // Nothing shown but the two lines; the description box back at its place.
    void clear();
    void scrollUp(int lines);
    void scrollDown(int lines);

    CStaticText* GetTitle() const { return m_pTitle.get(); }
    CStaticText* GetStats() const { return m_pStats.get(); }
    CEditBox* GetDescriptionBox() const { return m_pDescription; }

private:
    void DrawLines();
    // The description box from `left` to its right edge.
    void PlaceDescription(float left);

    std::unique_ptr<CStaticText> m_pTitle;
    std::unique_ptr<CStaticText> m_pStats;
    // A child of the window, deleted with it.
    CEditBox* m_pDescription = nullptr;
    // The description box's left edge as made.
    float m_fDescriptionLeft = 0.0f;
};
