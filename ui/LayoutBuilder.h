#pragma once
// Builds the widgets of layout records: for each window type the widget with the record's name and
// rectangle, the parent and the owner module, its block's settings in the type's order, the windows of
// the records nested in the block, then (as every record) the common values and the children.

#include "engine/PtrArray.h"
#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <vector>

class CinWnd;
class CUIModule;
struct FRect;
struct LayoutPicture;
struct LayoutRecord;

// The largest font size a layout's widgets get (points, or pixels when negative): a larger one is held
// at it with a log line, since every glyph of such a font would be rasterised and measured huge.
constexpr int kLayoutFontSizeBound = 128;

class LayoutBuilder {
public:
    explicit LayoutBuilder(IDirect3DDevice8* device) : m_pDevice(device) {}

    // The record's window and its children, or null for a record of type 2, 5 or an unknown type
    // (nothing of it is built then).
    CinWnd* Window(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);

private:
    CinWnd* TypeBlock(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* Plain(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* Button(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* TextButton(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* ListView(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* ProgressBar(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* StaticText(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* ArcProgressBar(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* ChatWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* EditBox(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* TextBox(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* PictureStates(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* SlideWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* ArcSlideWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* MenuTree(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    CinWnd* Frame(CinWnd* parent, CUIModule* owner, const LayoutRecord& record);
    // The button block's states 1 and 2 and the mode, on a button or text button.
    void ButtonStates(CinWnd* button, const LayoutRecord& record);
    // A nested record's window (no owner), or null.
    CinWnd* NestedWindow(CinWnd* parent, const LayoutRecord& record, size_t index);

    IDirect3DDevice8* m_pDevice;
    // The list view whose page buttons are being built: it holds them itself, not among its children.
    CinWnd* m_pPageButtonsOf = nullptr;
};

// The texture rectangle of a state: the pixel rectangle divided by the texture size (a pair becomes
// 0 and 1 when its size is 0); (0, 0, 1, 1) without a texture.
FRect layoutTexCoords(const LayoutPicture& picture);

// The windows that take part in the translation: pre-order over the child lists, a window whose name
// begins with "~" skipped with its subtree.
std::vector<CinWnd*> layoutTranslatedWindows(const PtrArray<CinWnd>& windows);
// The table of `size` slots: entry e names the window whose action id is e; negative entries, action
// ids outside the windows, second windows of one id and entries naming no window give none (logged).
std::vector<CinWnd*> translateLayoutTable(const PtrArray<CinWnd>& windows,
                                          const std::vector<int32_t>& entries, int size, const char* path);
