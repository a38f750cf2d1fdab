#pragma once
// CStatsPageModule: what the two statistics pages of the main panel share (the base statistics and the
// protection statistics). A page is a layout root in the panel colour with titled frames; it makes its
// value texts in code, each in one frame at a place its table gives, and a read-only description box.
// Pressing a value text empties the box and, for a text with a description code ("#STR"), shows the
// statistic's explanation from "ui\statsdescription.txt". The statistics switch shows one page at a
// time and updates both.

#include "ui/UIModule.h"

#include <string>
#include <vector>

class CEditBox;
class CFrame;
class CStaticText;

class CStatsPageModule : public CUIModule {
public:
    static constexpr int kFadeDelay = 250;

    // Where a value text lies in its frame of width W: the whole row (10, W - 20), the left half (10,
    // W/2 - 10), the right half (W/2 + 0.5, W/2 - 10) or the right half of the level (W/2 + 10.5,
    // W/2 - 10).
    enum Column { kWholeRow, kLeftHalf, kRightHalf, kLevelColumn };
    struct TextRow {
        int frame; // the frame's index among the page's frames
        const char* name;
        Column column;
        float y;
        const char* initial;
        const char* code; // null: pressing the text only empties the description
    };

    // A press on one of the value texts.
    void OnPress(CinWnd* widget) override;
    void OnClick(CinWnd*) override {}
    // Stores the flag; the root fades in or out.
    void Show(bool show) override;

    CEditBox* GetDescriptionBox() const { return m_pDescription; }
    // The value text of that name, or null.
    CStaticText* FindText(const char* name) const;
    CFrame* GetFrame(int index) const;

protected:
    // The root (slot 0, a plain window) in the panel colour and the frames (the next slots, frames)
    // taken from the table; a missing one is logged once with the module's name.
    void BindWindows(CinWnd* const* table, int frames, const char* module);
    // A read-only box 10 in from the frame's top left corner, as wide and high as the frame less 10, at
    // the frame's depth; null without the frame.
    CEditBox* MakeDescriptionBox(int frame, const char* name);
    // The texts of the table, in its order; a text of a missing frame is not made.
    void MakeTexts(const TextRow* rows, int count);
    // The root hidden at once, fading 250 ms.
    void HideRoot();
    // The text of the table's row, in the panel text colour (nothing for a text not made), on the row's
    // one line, which a longer text would wrap over the row below: a value and maximum too broad for it
    // lose the blanks around their "/" and may take the room up to near the frame's right edge, a
    // left-half row only its half (the right half's row stands beside it); what is still too broad (a
    // long name and title, a huge value) is cut to what the line holds.
    void SetValue(int row, const char* text);
    void SetDescriptionBox(CEditBox* box) { m_pDescription = box; }

private:
    struct ValueText {
        CStaticText* text = nullptr;
        const char* code = nullptr;
        float width = 0.0f; // as placed by its column
        float room = 0.0f;  // the widest it may grow for a line: its half, or to near the frame's edge
    };

    std::vector<CFrame*> m_Frames;
    std::vector<ValueText> m_Texts;
    CEditBox* m_pDescription = nullptr;
};

// printf into a string (at most 255 characters); the values are numbers and texts passed as arguments.
std::string formatStatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A float truncated towards zero to an int, held within the int's range (NaN gives 0).
int truncatedStat(float value);
