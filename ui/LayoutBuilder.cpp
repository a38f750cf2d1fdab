/*
 * Turns a tree of parsed layout records into live windows. Window picks a builder by record type;
 * the builder makes the widget, applies its own settings and usually joins it to the parent.
 * Window then applies the settings shared by all types and builds the children. Nested parts, such
 * as page buttons and chat components, take the same path from inside their parent's builder, so
 * they are complete before the parent gets its shared settings. While a list view builds its page
 * buttons, m_pPageButtonsOf tells the button builder not to join them to the list.
 */
#include "ui/LayoutBuilder.h"

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/LayoutRecord.h"
#include "ui/LayoutText.h"
#include "ui/Led.h"
#include "ui/ListView.h"
#include "ui/MenuTree.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <charconv>

namespace {

// The client version the chat's first line names.
constexpr double kLayoutClientVersion = 1.22;
// Colours the text button and the menu's inner window get from their readers.
constexpr D3DCOLOR kLayoutTextButtonColor = 0xFF141B12;
constexpr D3DCOLOR kLayoutTextButtonNormal = 0xFF5F8055;
constexpr D3DCOLOR kLayoutTextButtonPressed = 0xFF324129;
constexpr D3DCOLOR kLayoutMenuInnerColor = 0xFF8BD0E4;

// The record's font size held within the bound.
int layoutFontSize(const LayoutRecord& record, int32_t size) {
    // A size within the bound passes unchanged, zero included. Beyond it the sign is kept: if the
    // bound were 100, -250 would become -100.
    if (size >= -kLayoutFontSizeBound && size <= kLayoutFontSizeBound) {
        return size;
    }
    const int held = size < 0 ? -kLayoutFontSizeBound : kLayoutFontSizeBound;
    logDebug("Layout: window %s has the font size %d, held at %d\n", record.name.c_str(), size, held);
    return held;
}

// The size must not be zero; layoutTexCoords tests each axis before it calls. Both values are
// converted first, because an integer division would give 0 for a part smaller than the whole.
float layoutRatio(int32_t value, int32_t size) {
    return static_cast<float>(value) / static_cast<float>(size);
}

FRect layoutPixelRect(const LayoutPixels& pixels) {
    return FRect{static_cast<float>(pixels.left), static_cast<float>(pixels.top),
                 static_cast<float>(pixels.right), static_cast<float>(pixels.bottom)};
}

// The state-0 texture of the common record.
void applyCommonTexture(CinWnd* window, const LayoutRecord& record) {
    // The coordinates are set even when the record has no texture; they then cover the whole 0 to
    // 1 range.
    window->SetStateTexCoords(layoutTexCoords(record.picture), 0);
    if (record.picture.hasTexture) {
        window->LoadStateTexture(record.picture.textureName.c_str(), 0);
    }
}

// The collision picture of the record: the image of the texture manager, or only its name when it
// cannot be had; then the collision colour.
void applyCollision(CinWnd* window, const LayoutRecord& record) {
    if (!record.hasCollision) {
        return;
    }
    const char* name = record.collisionName.c_str();
    TgaImage image{};
    // A missing texture manager, a null handle and a failed getImage all end in the same fallback,
    // so the window learns the collision name in each case.
    const uint8_t* handle = g_pTextureManager ? g_pTextureManager->addImageFromArchive(name) : nullptr;
    if (handle && g_pTextureManager->getImage(handle, &image)) {
        window->SetCollisionImage(image, name, 0);
    } else {
        window->DeclareCollision(name);
    }
    window->SetCollisionColor(static_cast<int>(record.collisionColor));
}

// The record's rectangle as the widgets' constructors take it.
struct LayoutBox {
    float x, y, w, h;
};

LayoutBox layoutBox(const LayoutRecord& record) {
    return LayoutBox{static_cast<float>(record.left), static_cast<float>(record.top),
                     static_cast<float>(record.width), static_cast<float>(record.height)};
}

// std::to_chars ignores the locale, so the decimal point stays a point under any user setting. It
// writes no terminator, hence the byte kept back for one; the number itself takes 4 of the 16
// bytes.
std::string layoutWelcomeLine() {
    char number[16] = {};
    const auto result =
        std::to_chars(number, number + sizeof(number) - 1, kLayoutClientVersion, std::chars_format::fixed, 2);
    *result.ptr = '\0';
    return std::string("Welcome to VELKARI Reruva v") + number + "\n";
}

} // namespace

// Turns pixel edges into fractions of the picture's size: left 32 and right 64 in a picture 128
// wide give 0.25 and 0.5. The axes are independent, so a zero width leaves 0 to 1 across while the
// height is still divided.
FRect layoutTexCoords(const LayoutPicture& picture) {
    if (!picture.hasTexture) {
        return FRect{0.0f, 0.0f, 1.0f, 1.0f};
    }
    FRect coords{0.0f, 0.0f, 1.0f, 1.0f};
    const LayoutPixels& pixels = picture.pixels;
    if (picture.width != 0) {
        coords.left = layoutRatio(pixels.left, picture.width);
        coords.right = layoutRatio(pixels.right, picture.width);
    }
    if (picture.height != 0) {
        coords.top = layoutRatio(pixels.top, picture.height);
        coords.bottom = layoutRatio(pixels.bottom, picture.height);
    }
    return coords;
}

// Builds one window and, by recursion, everything below it. Null means that the record's type
// yields no window; its children are then not visited.
CinWnd* LayoutBuilder::Window(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    CinWnd* window = TypeBlock(parent, owner, record);
    if (!window) {
        return nullptr;
    }
    // Cursors and LEDs take their pictures from the record's list of states, not from the common
    // picture, so they are given zeros for its size and pixel rectangle.
    const bool ownStates = record.type == kWndCursor || record.type == kWndLed;
    const LayoutPicture& picture = record.picture;
    window->SetTextureSize(ownStates ? 0.0f : static_cast<float>(picture.width),
                           ownStates ? 0.0f : static_cast<float>(picture.height), 0);
    window->SetPixelTexCoords(ownStates ? FRect{} : layoutPixelRect(picture.pixels), 0);
    window->SetColor(record.color);
    window->SetActionId(record.actionId);
    window->SetDevice(m_pDevice);
    window->SetDepth(record.depth);
    // Children join their parent inside their own builders, so the pointer returned here serves
    // only the checks below.
    for (const auto& childRecord : record.children) {
        CinWnd* child = Window(window, owner, *childRecord);
        // A child record that yields no window ends the loop: the siblings after it are not built,
        // while those before it stay.
        if (!child) {
            break;
        }
        if (window->GetType() == kWndChat) {
            // A chat window keeps no children of a layout.
            logDebug("Layout: chat window %s cannot hold the child %s: deleted\n", window->GetName(),
                     child->GetName());
            delete child;
        }
    }
    return window;
}

CinWnd* LayoutBuilder::TypeBlock(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    switch (record.type) {
    case kWndPlain:
        return Plain(parent, owner, record);
    case kWndButton:
        return Button(parent, owner, record);
    case kWndListView:
        return ListView(parent, owner, record);
    case kWndProgressBar:
        return ProgressBar(parent, owner, record);
    case kWndStaticText:
        return StaticText(parent, owner, record);
    case kWndArcProgressBar:
        return ArcProgressBar(parent, owner, record);
    case kWndChat:
        return ChatWindow(parent, owner, record);
    case kWndEditBox:
        return EditBox(parent, owner, record);
    case kWndTextBox:
        return TextBox(parent, owner, record);
    // Both types carry a list of picture states; the shared builder looks at the type again to
    // choose the class.
    case kWndCursor:
    case kWndLed:
        return PictureStates(parent, owner, record);
    case kWndSlide:
        return SlideWindow(parent, owner, record);
    case kWndArcSlide:
        return ArcSlideWindow(parent, owner, record);
    case kWndMenuTree:
        return MenuTree(parent, owner, record);
    case kWndFrame:
        return Frame(parent, owner, record);
    case kWndTextButton:
        return TextButton(parent, owner, record);
    default:
        // Type 2 (its block was read), type 5 and unknown types yield no window.
        return nullptr;
    }
}

// Nested parts are built without an owner module. An index past the end gives null, the same
// answer as a record whose type yields no window, so callers need only one test for an absent
// part.
CinWnd* LayoutBuilder::NestedWindow(CinWnd* parent, const LayoutRecord& record, size_t index) {
    return index < record.nested.size() ? Window(parent, nullptr, *record.nested[index]) : nullptr;
}

CinWnd* LayoutBuilder::Plain(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* window = new CinWnd(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    // Window sets the device again later; setting it here means the window already has one when
    // its textures are loaded.
    window->SetDevice(m_pDevice);
    applyCommonTexture(window, record);
    applyCollision(window, record);
    // A root window has no parent to join, so the caller must take charge of the returned pointer.
    if (parent) {
        parent->AddChild(window);
    }
    return window;
}

// Fills the states above 0 for both kinds of button: buttonStates[0] goes to state 1 and
// buttonStates[1] to state 2. State 0 takes its texture from the common picture, and its pixel
// size follows later in Window. The window passed in must be a CButton, because the cast at the
// end does not check.
void LayoutBuilder::ButtonStates(CinWnd* button, const LayoutRecord& record) {
    for (int i = 0; i < 2; ++i) {
        const LayoutPicture& state = record.buttonStates[i];
        button->SetTextureSize(static_cast<float>(state.width), static_cast<float>(state.height), i + 1);
        button->SetPixelTexCoords(layoutPixelRect(state.pixels), i + 1);
    }
    applyCommonTexture(button, record);
    for (int i = 0; i < 2; ++i) {
        const LayoutPicture& state = record.buttonStates[i];
        button->SetStateTexCoords(layoutTexCoords(state), i + 1);
        if (state.hasTexture) {
            button->LoadStateTexture(state.textureName.c_str(), i + 1);
        }
        button->SetStateValue(i + 1, state.value);
    }
    applyCollision(button, record);
    static_cast<CButton*>(button)->SetMode(record.buttonMode);
}

CinWnd* LayoutBuilder::Button(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* button = new CButton(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    button->SetDevice(m_pDevice);
    ButtonStates(button, record);
    // A list view holds its page buttons itself; any other button under it is a child like the rest.
    if (parent && parent != m_pPageButtonsOf) {
        parent->AddChild(button);
    }
    return button;
}

CinWnd* LayoutBuilder::TextButton(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    // The font named here is a starting value; SetFont below replaces it with the record's.
    auto* button =
        new CTextButton(record.name.c_str(), b.x, b.y, b.w, b.h, m_pDevice, "Arial", 7, 0, parent, owner);
    button->SetDevice(m_pDevice);
    ButtonStates(button, record);
    // A word that begins with '~' stands for an empty text. Testing the first character needs no
    // length check, since an empty std::string yields its terminator there.
    button->SetText(layoutTextFromWord(record.text[0] == '~' ? std::string() : record.text).c_str());
    button->SetFont(layoutTextFromWord(record.fontName).c_str(), layoutFontSize(record, record.fontSize));
    button->SetColor(kLayoutTextButtonColor);
    button->SetNormalBackgroundColor(kLayoutTextButtonNormal);
    button->SetPressedBackgroundColor(kLayoutTextButtonPressed);
    if (parent) {
        parent->AddChild(button);
    }
    return button;
}

CinWnd* LayoutBuilder::ListView(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* list = new CListView(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    list->SetDevice(m_pDevice);
    applyCommonTexture(list, record);
    list->SetElementSize(static_cast<float>(record.elementWidth), static_cast<float>(record.elementHeight));
    list->SetElementSpace(static_cast<float>(record.elementSpace));
    // The order of the nested records is fixed: 0 is the next button, 1 the previous button and 2
    // the selection window.
    for (size_t i = 0; i < 2; ++i) {
        // While the mark names this list, a button whose parent is the list skips AddChild;
        // buttons deeper down have another parent and join it as usual. The former value is put
        // back rather than null, because this list may itself be built inside a page button of
        // another list, which still needs its mark.
        CinWnd* const outer = m_pPageButtonsOf;
        m_pPageButtonsOf = list;
        CinWnd* window = NestedWindow(list, record, i);
        m_pPageButtonsOf = outer;
        // The cast of a null window is null too, so an absent record just leaves the list without
        // that button. Only a window of another class reaches the delete.
        auto* button = dynamic_cast<CButton*>(window);
        if (window && !button) {
            logDebug("Layout: page button %s of list view %s is no button: deleted\n", window->GetName(),
                     list->GetName());
            delete window;
        }
        if (i == 0) {
            list->SetNextButton(button);
        } else {
            list->SetPrevButton(button);
        }
    }
    if (record.hasSelection) {
        // The page button mark no longer names this list here, so even a button used as the
        // selection window goes through AddChild.
        list->SetSelectionWnd(NestedWindow(list, record, 2));
    }
    if (parent) {
        parent->AddChild(list);
    }
    return list;
}

CinWnd* LayoutBuilder::ProgressBar(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* bar = new CProgressBar(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    bar->SetDevice(m_pDevice);
    applyCommonTexture(bar, record);
    if (parent) {
        parent->AddChild(bar);
    }
    // The range goes in first, so the bar has the record's limits by the time the position
    // arrives.
    bar->SetRange(record.start, record.end);
    bar->SetPosition(record.position);
    bar->SetOrientation(record.orientation);
    bar->SetShowArrow(record.showArrow);
    return bar;
}

CinWnd* LayoutBuilder::StaticText(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* label = new CStaticText(record.name.c_str(), b.x, b.y, b.w, b.h, m_pDevice,
                                  layoutTextFromWord(record.fontName).c_str(),
                                  layoutFontSize(record, record.fontSize), 0, parent, owner);
    label->SetDevice(m_pDevice);
    applyCommonTexture(label, record);
    label->SetTextColor(record.fontColor);
    // A record without text leaves the label as it was constructed, whereas a word beginning with
    // '~' sets an empty text.
    if (record.hasText) {
        const std::string text = record.text[0] == '~' ? std::string() : layoutTextFromWord(record.text);
        label->SetText(text.c_str(), g_dwPanelTextColor);
    }
    if (parent) {
        parent->AddChild(label);
    }
    return label;
}

CinWnd* LayoutBuilder::ArcProgressBar(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* gauge = new CArcProgressBar(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    gauge->SetDevice(m_pDevice);
    applyCommonTexture(gauge, record);
    if (parent) {
        parent->AddChild(gauge);
    }
    gauge->setStart(record.start);
    gauge->setEnd(record.end);
    gauge->setPosition(record.position, record.end);
    gauge->setStartAngle(record.startAngle);
    gauge->setEndAngle(record.endAngle);
    gauge->setStatsBinding(record.showStats != 0, record.statsId);
    gauge->SetDevice(m_pDevice);
    return gauge;
}

CinWnd* LayoutBuilder::ChatWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* chat = new CChatWindow(record.name.c_str(), b.x, b.y, b.w, b.h, parent, 2, owner);
    chat->SetDevice(m_pDevice);
    const int count = static_cast<int>(record.nested.size());
    for (int i = 0; i < count; ++i) {
        // A component's place in the nested list is its slot number, and a record that yields no
        // window puts null in its slot.
        chat->SetComponent(i, NestedWindow(chat, record, static_cast<size_t>(i)));
    }
    // The slots must be filled before these two calls, which are told how many of them the record
    // accounted for.
    chat->AdoptComponents(count);
    chat->CreateComponents(count);
    chat->SetSizeLimits(record.minWidth, record.minHeight, record.maxWidth, record.maxHeight);
    if (parent) {
        parent->AddChild(chat);
    }
    // Window gave each nested component the action id of its own record, so the ids are
    // overwritten only after the components are built. The loop covers all slots, not just those
    // from the record, and passes over the empty ones.
    for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
        if (CinWnd* component = chat->GetComponent(i)) {
            component->SetActionId(kLayoutNoActionId);
        }
    }
    return chat;
}

CinWnd* LayoutBuilder::EditBox(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* box = new CEditBox(record.name.c_str(), b.x, b.y, b.w, b.h, parent, 0, owner);
    box->SetDevice(m_pDevice);
    box->SetPassword(record.password != 0);
    box->SetMaxLength(record.maxLength);
    box->SetSender(record.sender != 0);
    box->setShowHints(record.showHints != 0);
    box->SetFont(layoutTextFromWord(record.fontName).c_str(), layoutFontSize(record, record.fontSize));
    if (record.antialias != 0) {
        // The flag is added to those already present, so the box's other font flags are kept.
        box->SetFontFlags(box->GetFontFlags() | CEditBox::kAntialiasFontFlag);
    }
    box->SetCursorCycleTime(record.cursorCycle);
    // Edit boxes have their own decoder for the word, and no '~' is tested for here as it is for
    // labels and text buttons. The text goes in after the length limit, password mode and font are
    // set.
    box->SetText(layoutEditTextFromWord(record.text).c_str());
    if (parent) {
        parent->AddChild(box);
    }
    return box;
}

CinWnd* LayoutBuilder::TextBox(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    // This constructor takes edges instead of a size: left 10 and width 200 give a right edge of
    // 210.
    const FRect rect{static_cast<float>(record.left), static_cast<float>(record.top),
                     static_cast<float>(record.left + record.width),
                     static_cast<float>(record.top + record.height)};
    auto* box = new CTextBoxScrollBar(record.name.c_str(), &rect, m_pDevice, parent, owner);
    box->SetDevice(m_pDevice);
    box->SetWrapIndent(record.wrapIndent);
    for (const auto& [index, word] : record.styles) {
        // The size and the face are altered in a copy, so the record keeps what was read.
        TextBoxStyle style = word;
        style.size = layoutFontSize(record, style.size);
        // The face's "_" are blanks (within the first 30 characters).
        for (size_t i = 0; i < 30 && style.fontFace[i]; ++i) {
            // A face stored as "My_Face" becomes "My Face"; the loop above stops early at the
            // terminator.
            if (style.fontFace[i] == '_') {
                style.fontFace[i] = ' ';
            }
        }
        box->SetStyle(index, &style);
    }
    if (parent) {
        parent->AddChild(box);
        // A text box built as a chat component has the chat window as its parent, which is how it
        // is recognised here. The styles and the wrap indent are already set when the welcome line
        // is added.
        if (parent->GetType() == kWndChat) {
            box->AddText(layoutWelcomeLine().c_str(), 0, 0);
        }
    }
    return box;
}

CinWnd* LayoutBuilder::PictureStates(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    // An LED is handled as a kind of cursor, so one set of steps fills the states of both.
    CCursor* cursor = record.type == kWndLed
                          ? new CLed(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner)
                          : new CCursor(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    cursor->SetDevice(m_pDevice);
    for (size_t i = 0; i < record.states.size(); ++i) {
        const LayoutPicture& state = record.states[i];
        const int index = static_cast<int>(i);
        // SetStateName takes no index, so the state has to be made the current one before it can
        // be named. The other calls in this loop name their state themselves.
        cursor->SetTextureState(index);
        cursor->SetStateName(state.stateName.c_str());
        if (state.hasTexture) {
            cursor->LoadStateTexture(state.textureName.c_str(), index);
        }
        cursor->SetStatePixels(index, static_cast<float>(state.width), static_cast<float>(state.height),
                               layoutPixelRect(state.pixels));
        cursor->SetStateTexCoords(layoutTexCoords(state), index);
    }
    // The loop leaves the last state current, so the window is put back to its first picture.
    cursor->SetTextureState(0);
    cursor->SetDevice(m_pDevice);
    if (parent) {
        parent->AddChild(cursor);
    }
    return cursor;
}

CinWnd* LayoutBuilder::SlideWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* slide = new CSlideWindow(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    slide->SetDevice(m_pDevice);
    applyCommonTexture(slide, record);
    applyCollision(slide, record);
    slide->SetSecondPositionX(record.secondX);
    slide->SetSecondPositionY(record.secondY);
    slide->SetTransitionTime(record.transitionTime);
    // The shown flag is set after the second position and the transition time, so the window has
    // both when its state is chosen.
    slide->SetShown(record.shown != 0);
    if (parent) {
        parent->AddChild(slide);
    }
    return slide;
}

CinWnd* LayoutBuilder::ArcSlideWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* swing = new CArcSlideWindow(record.name.c_str(), b.x, b.y, b.w, b.h, parent, owner);
    swing->SetDevice(m_pDevice);
    applyCommonTexture(swing, record);
    applyCollision(swing, record);
    swing->SetRotationPoint(record.rotationX, record.rotationY);
    // Angle 1 and the current angle take the first value, angle 2 the second.
    swing->SwapAngles();
    // Only angle 1 is written directly, so the second value goes in while the two are swapped.
    // With record angles 0 and 90, angle 1 takes 90, the swap moves that to angle 2, and angle 1
    // then takes 0. Writing the first value last also leaves the current angle on it.
    swing->SetAngle1(record.angle2);
    swing->SwapAngles();
    swing->SetAngle1(record.angle1);
    if (parent) {
        parent->AddChild(swing);
    }
    return swing;
}

CinWnd* LayoutBuilder::MenuTree(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* tree = new CMenuTree(record.menuFile.c_str(), record.name.c_str(), b.x, b.y, b.w, b.h, m_pDevice,
                               parent, owner);
    tree->SetDevice(m_pDevice);
    tree->SetExpandMarker(nullptr);
    CinWnd* inner = NestedWindow(tree, record, 0);
    if (inner) {
        // Window has already given the inner window the action id and colour of its record, so
        // both are replaced here, after the build.
        inner->SetActionId(kLayoutNoActionId);
        inner->SetColor(kLayoutMenuInnerColor);
    }
    tree->SetExpandMarker(inner);
    // The inner window is no child of the tree.
    while (tree->GetChildCount() > 0) {
        // The inner window's builder joined it to the tree, which would treat it as an ordinary
        // child. Each detach shortens the list, so taking index 0 until none is left empties it.
        // The record's regular children are added by Window only after this builder returns and
        // are therefore not affected.
        tree->DetachChild(tree->GetChild(0));
    }
    if (parent) {
        parent->AddChild(tree);
    }
    return tree;
}

CinWnd* LayoutBuilder::Frame(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    const LayoutBox b = layoutBox(record);
    auto* frame =
        new CFrame(record.name.c_str(), b.x, b.y, b.w, b.h, m_pDevice, "Arial", 7, 0, parent, owner);
    frame->SetDevice(m_pDevice);
    // The word NONE means that no title is set: the frame keeps what its constructor gave it.
    // Other words are decoded first.
    if (record.text != "NONE") {
        frame->SetTitle(layoutTextFromWord(record.text).c_str());
    }
    frame->SetFont(layoutTextFromWord(record.fontName).c_str(), layoutFontSize(record, record.fontSize));
    if (parent) {
        parent->AddChild(frame);
    }
    return frame;
}
