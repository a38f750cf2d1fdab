/*
 * Reads live widgets back into a tree of layout records, the reverse of building them. The
 * constructor numbers the windows once, so the list has to be complete by then; File turns the
 * table's pointers into those numbers and then asks Record for each top-level window. Record fills
 * the common values, then the block that belongs to the type, then goes down into the children,
 * while windows that a widget holds in its block pass through Nested and come back to Record with
 * numbering off. The first thing that cannot be written leaves its message in m_Error, and false
 * or null travels up through all the callers.
 */
#include "ui/LayoutExtractor.h"

#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutText.h"
#include "ui/ListView.h"
#include "ui/MenuTree.h"
#include "ui/ProgressBar.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"

#include <cmath>

namespace {

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A bare cast
// would cut 2.9999 down to 2 and lose a pixel on coordinates that come out of float arithmetic.
int32_t layoutInt(float value) {
    return static_cast<int32_t>(std::lround(value));
}

// Each edge is rounded by itself, so the distance between two edges can differ from the rounded
// distance: 0.4 and 1.6 become 0 and 2, although 1.2 rounds to 1.
LayoutPixels layoutPixels(const FRect& rect) {
    return LayoutPixels{layoutInt(rect.left), layoutInt(rect.top), layoutInt(rect.right),
                        layoutInt(rect.bottom)};
}

// The types that keep their pictures in a list of states and have no common picture. It has to
// agree with the same test in LayoutWordReader::Common, or every value after the colour would be
// read from the wrong place.
bool hasOwnStates(int type) {
    return type == kWndCursor || type == kWndLed;
}

// The types whose collision picture is carried over. For the others a collision name on the window
// is ignored and the record keeps its default.
bool readsCollision(int type) {
    return type == kWndPlain || type == kWndButton || type == kWndSlide || type == kWndArcSlide ||
           type == kWndTextButton;
}

// A font name's word: blanks become "_"; "Arial" for none.
std::string layoutFontWord(const std::string& name) {
    // A blank would split the name and shift every value after it, so "Courier New" is written as
    // "Courier_New". An empty name would leave its key without a value, with the same effect,
    // hence the default.
    std::string word = name.empty() ? std::string("Arial") : name;
    for (char& c : word) {
        if (c == ' ') {
            c = '_';
        }
    }
    return word;
}

// The record that yields no window, for a nested slot that is empty.
std::unique_ptr<LayoutRecord> layoutEmptySlot() {
    // The parser accepts this type without reading a block for it, so the slot stays readable and
    // the nested records after it keep their positions.
    auto record = std::make_unique<LayoutRecord>();
    record->name = "~none";
    record->type = kWndItemIcon;
    return record;
}

} // namespace

// Keeps a reference to the list, which must outlive the extractor. Numbers run from 0 in
// pre-order: for A with child B, then "~C", then D, the ids are A 0, B 1 and D 2. A window without
// an action id still uses up a number here; Common only leaves that number out of its record.
LayoutExtractor::LayoutExtractor(const PtrArray<CinWnd>& windows) : m_Windows(windows) {
    int id = 0;
    for (CinWnd* window : layoutTranslatedWindows(windows)) {
        m_Ids[window] = id++;
    }
}

// Returns false in every case so that callers can report and leave in one statement. The message
// is not cleared at the start of a new run, so it means something only after a false or null
// result.
bool LayoutExtractor::Fail(const CinWnd* window, const std::string& what) {
    m_Error = std::string("window ") + (window ? window->GetName() : "?") + ": " + what;
    return false;
}

// The output is written only on success; `what` merely names the value in the message.
bool LayoutExtractor::Word(const CinWnd* window, const char* what, const std::string& name,
                           std::string* word) {
    if (!layoutNameIsWord(name)) {
        return Fail(window, std::string("the ") + what + " \"" + name + "\" is not one word");
    }
    *word = name;
    return true;
}

// Resets the output first, then fills it as it goes, so after a failure it can hold part of the
// table or of the windows and is not to be used.
bool LayoutExtractor::File(int componentType, CinWnd* const* table, int entries, LayoutFile* out) {
    *out = LayoutFile{};
    out->version = kLayoutVersion;
    out->componentType = componentType;
    for (int i = 0; i < entries; ++i) {
        // A null table counts as one whose slots are all empty. Empty slots are written as -1 to
        // keep the later ones at their index: window 4, nothing, window 0 gives 4, -1, 0.
        const CinWnd* window = table ? table[i] : nullptr;
        if (!window) {
            out->table.push_back(-1);
            continue;
        }
        const auto found = m_Ids.find(window);
        // An entry is matched to a window by action id when the file is read. Common writes no id
        // for a window that has none, so an entry with its number would find nothing; the file is
        // refused instead.
        if (found == m_Ids.end() || window->HasNoActionId()) {
            return Fail(window, "a table entry names a window that takes no part in the translation");
        }
        out->table.push_back(found->second);
    }
    // Unlike children, top-level windows are written even when their name begins with "~". They
    // have no number in m_Ids, so they and their subtrees get no action id.
    for (CinWnd* window : m_Windows) {
        std::unique_ptr<LayoutRecord> record = Record(window, true);
        if (!record) {
            return false;
        }
        out->windows.push_back(std::move(record));
    }
    return true;
}

// Common has to run first because it checks and stores the type by which Block chooses its cast.
// The `numbered` flag is handed down unchanged, so a whole subtree under a nested record stays
// without ids. On failure the partly filled record is discarded.
std::unique_ptr<LayoutRecord> LayoutExtractor::Record(const CinWnd* window, bool numbered) {
    auto record = std::make_unique<LayoutRecord>();
    if (!Common(window, numbered, *record) || !Block(window, *record)) {
        return nullptr;
    }
    for (int i = 0; i < window->GetChildCount(); ++i) {
        const CinWnd* child = window->GetChild(i);
        // Leaves out the same children as the numbering does, so no record is written for a window
        // that was passed over there.
        if (!child || child->GetName()[0] == '~') {
            continue;
        }
        std::unique_ptr<LayoutRecord> childRecord = Record(child, numbered);
        if (!childRecord) {
            return nullptr;
        }
        record->children.push_back(std::move(childRecord));
    }
    return record;
}

// Covers what all types share. The placement, the insert-after name and the mouse and action lists
// are not read from the window and keep the record's defaults.
bool LayoutExtractor::Common(const CinWnd* window, bool numbered, LayoutRecord& record) {
    record.type = window->GetType();
    // Block casts the window by this type, so anything outside the known range ends here.
    // kWndItemIcon is refused as well, since layoutEmptySlot uses it to stand for a window that is
    // not there.
    if (record.type < kWndPlain || record.type > kWndTextButton || record.type == kWndButtonToggle3 ||
        record.type == kWndItemIcon) {
        return Fail(window, "a window of type " + std::to_string(record.type) + " cannot be written");
    }
    if (!Word(window, "name", window->GetName(), &record.name)) {
        return false;
    }
    FRect rect;
    window->GetRect(rect);
    record.left = layoutInt(rect.left);
    record.top = layoutInt(rect.top);
    // The size is rounded from the exact difference, not taken from rounded edges: with left 10.4
    // and right 20.6 the width is 10.2, written as 10, where the rounded edges 10 and 21 would
    // give 11.
    record.width = layoutInt(rect.right - rect.left);
    record.height = layoutInt(rect.bottom - rect.top);
    record.depth = window->GetDepth();
    record.color = window->GetColor();
    // Cursor and LED pictures are written by StatesBlock instead.
    if (!hasOwnStates(record.type)) {
        LayoutPicture& picture = record.picture;
        const std::string texture = window->GetStateTextureName(0);
        picture.hasTexture = !texture.empty();
        // The file has words for a texture's name and size only when there is a texture, while the
        // pixel rectangle follows in both cases.
        if (picture.hasTexture) {
            if (!Word(window, "texture name", texture, &picture.textureName)) {
                return false;
            }
            float width = 0.0f;
            float height = 0.0f;
            window->GetTextureSize(&width, &height, 0);
            picture.width = layoutInt(width);
            picture.height = layoutInt(height);
        }
        picture.pixels = layoutPixels(window->GetPixelTexCoords(0));
    }
    const std::string collision = window->GetCollisionName();
    if (readsCollision(record.type) && !collision.empty()) {
        record.hasCollision = true;
        if (!Word(window, "collision picture", collision, &record.collisionName)) {
            return false;
        }
        record.collisionColor = static_cast<uint32_t>(window->GetCollisionColor());
    }
    const CinWnd* parent = window->GetParent();
    // A list view holds its page buttons itself and its records get no ids, so a window whose
    // parent is a list view is left without one even when numbering is on.
    const bool pageButton = parent && parent->GetType() == kWndListView;
    const auto found = m_Ids.find(window);
    if (numbered && !pageButton && !window->HasNoActionId() && found != m_Ids.end()) {
        record.actionId = found->second;
    }
    return true;
}

// State 0 is the common picture, so entry i of the record holds the window's state i + 1. The
// pixel rectangle and the value are taken even for a state without a texture, because the file has
// them either way.
bool LayoutExtractor::ButtonBlock(const CinWnd* window, LayoutRecord& record) {
    record.buttonMode = static_cast<const CButton*>(window)->GetMode();
    for (int i = 0; i < 2; ++i) {
        LayoutPicture& state = record.buttonStates[i];
        const std::string texture = window->GetStateTextureName(i + 1);
        state.hasTexture = !texture.empty();
        if (state.hasTexture) {
            if (!Word(window, "texture name", texture, &state.textureName)) {
                return false;
            }
            float width = 0.0f;
            float height = 0.0f;
            window->GetTextureSize(&width, &height, i + 1);
            state.width = layoutInt(width);
            state.height = layoutInt(height);
        }
        state.pixels = layoutPixels(window->GetPixelTexCoords(i + 1));
        state.value = window->GetStateValue(i + 1);
    }
    return true;
}

// A frame's title or a text button's caption with its font.
bool LayoutExtractor::Caption(const CinWnd* window, LayoutRecord& record) {
    // The buffers start as zeros and the getters are told one byte less than the size, so the last
    // byte remains a terminator for a text that fills them.
    char text[CinWnd::kTextureNameSize] = {};
    char font[CinWnd::kTextureNameSize] = {};
    // Block calls this for frames and text buttons only; whatever is not a frame is therefore cast
    // to a text button without a further test.
    if (const auto* frame = dynamic_cast<const CFrame*>(window)) {
        frame->GetTitle(text, sizeof(text) - 1);
        frame->GetFontName(font, sizeof(font) - 1);
        record.fontSize = frame->GetFontSize();
        // An empty title would leave no word in the file, so "NONE" stands for it. A title that
        // really reads "NONE" could not be told from an empty one and is refused.
        if (text[0] == '\0') {
            record.text = "NONE";
        } else if (std::string(text) == "NONE" || !layoutWordFromText(text, &record.text)) {
            return Fail(window, std::string("the title \"") + text + "\" cannot be written");
        }
    } else {
        const auto* button = static_cast<const CTextButton*>(window);
        button->GetText(text, sizeof(text) - 1);
        button->GetFontName(font, sizeof(font) - 1);
        record.fontSize = button->GetFontSize();
        if (!layoutWordFromText(text, &record.text)) {
            return Fail(window, std::string("the caption \"") + text + "\" cannot be written");
        }
    }
    record.fontName = layoutFontWord(font);
    return true;
}

// Writes all style slots with their index, not just those in use. GetStyle fills a local copy, so
// changing blanks to "_" below leaves the text box itself untouched.
bool LayoutExtractor::TextBoxBlock(const CinWnd* window, LayoutRecord& record) {
    const auto* box = static_cast<const CTextBoxScrollBar*>(window);
    record.wrapIndent = box->GetWrapIndent();
    for (int i = 0; i < CTextBoxScrollBar::kStyleCount; ++i) {
        TextBoxStyle style{};
        box->GetStyle(i, &style);
        for (char* text : {style.name, style.fontFace}) {
            for (char* c = text; *c; ++c) {
                if (*c == ' ') {
                    *c = '_';
                }
            }
            if (!layoutNameIsWord(text)) {
                return Fail(window,
                            "style " + std::to_string(i) + " has a name or face that is not one word");
            }
        }
        record.styles.emplace_back(i, style);
    }
    return true;
}

// Serves cursors and LEDs alike and writes every state, in order, so that a state's place in the
// list is its index. The rectangle is fetched before the texture test because it is written
// without a texture too.
bool LayoutExtractor::StatesBlock(const CinWnd* window, LayoutRecord& record) {
    const auto* cursor = static_cast<const CCursor*>(window);
    for (int i = 0; i < CCursor::kCursorStates; ++i) {
        LayoutPicture state;
        if (!Word(window, "state name", cursor->GetStateNameAt(i), &state.stateName)) {
            return false;
        }
        const std::string texture = cursor->GetStateTextureName(i);
        float width = 0.0f;
        float height = 0.0f;
        FRect pixels;
        cursor->GetStatePixels(i, &width, &height, &pixels);
        state.hasTexture = !texture.empty();
        if (state.hasTexture) {
            if (!Word(window, "texture name", texture, &state.textureName)) {
                return false;
            }
            state.width = layoutInt(width);
            state.height = layoutInt(height);
        }
        state.pixels = layoutPixels(pixels);
        record.states.push_back(std::move(state));
    }
    return true;
}

// A missing window still takes a place, since nested records are told apart by position alone: a
// list view without a next button gives the empty slot, then the previous button.
bool LayoutExtractor::Nested(const CinWnd* window, LayoutRecord& record) {
    if (!window) {
        record.nested.push_back(layoutEmptySlot());
        return true;
    }
    std::unique_ptr<LayoutRecord> nested = Record(window, false);
    if (!nested) {
        return false;
    }
    record.nested.push_back(std::move(nested));
    return true;
}

// The casts below rely on the type that Common has stored from GetType. Types without a block of
// their own, such as plain windows, fall through to the default and succeed.
bool LayoutExtractor::Block(const CinWnd* window, LayoutRecord& record) {
    switch (record.type) {
    case kWndButton:
        return ButtonBlock(window, record);
    case kWndTextButton:
        return ButtonBlock(window, record) && Caption(window, record);
    case kWndFrame:
        return Caption(window, record);
    case kWndListView: {
        const auto* list = static_cast<const CListView*>(window);
        float width = 0.0f;
        float height = 0.0f;
        list->GetElementSize(&width, &height);
        record.elementWidth = layoutInt(width);
        record.elementHeight = layoutInt(height);
        record.elementSpace = layoutInt(list->GetElementSpace());
        record.hasSelection = list->GetSelectionWnd() != nullptr;
        // The order is fixed: next button, previous button, selection. The buttons take their
        // places even when missing, but the selection is written only when hasSelection announces
        // it, because the parser reads a third record only then.
        return Nested(list->GetNextButton(), record) && Nested(list->GetPrevButton(), record) &&
               (!record.hasSelection || Nested(list->GetSelectionWnd(), record));
    }
    case kWndProgressBar: {
        const auto* bar = static_cast<const CProgressBar*>(window);
        record.start = bar->GetStart();
        record.end = bar->GetEnd();
        record.position = bar->GetPosition();
        record.orientation = bar->GetOrientation();
        record.showArrow = bar->GetShowArrow();
        return true;
    }
    case kWndStaticText: {
        const auto* label = static_cast<const CStaticText*>(window);
        record.fontName = layoutFontWord(label->GetFontName() ? label->GetFontName() : "");
        record.fontSize = label->GetFontSize();
        record.fontColor = label->GetColor();
        // A null text and a text that is present are kept apart by this flag; without it the file
        // has no text key at all.
        record.hasText = label->GetText() != nullptr;
        if (record.hasText && !layoutWordFromText(label->GetText(), &record.text)) {
            return Fail(window, std::string("the text \"") + label->GetText() + "\" cannot be written");
        }
        return true;
    }
    case kWndArcProgressBar: {
        const auto* gauge = static_cast<const CArcProgressBar*>(window);
        record.start = gauge->getStart();
        record.end = gauge->getEnd();
        record.position = gauge->getPosition();
        record.startAngle = gauge->getStartAngle();
        record.endAngle = gauge->getEndAngle();
        record.showStats = gauge->getShowStats() ? 1 : 0;
        record.statsId = gauge->getStatsId();
        return true;
    }
    case kWndChat: {
        const auto* chat = static_cast<const CChatWindow*>(window);
        chat->GetSizeLimits(&record.minWidth, &record.minHeight, &record.maxWidth, &record.maxHeight);
        // The count is constant and missing components become empty slots, so nested record i is
        // component i.
        record.components = CChatWindow::kComponentCount;
        for (int i = 0; i < CChatWindow::kComponentCount; ++i) {
            if (!Nested(chat->GetComponent(i), record)) {
                return false;
            }
        }
        return true;
    }
    case kWndEditBox: {
        const auto* box = static_cast<const CEditBox*>(window);
        record.showHints = box->GetShowHints() ? 1 : 0;
        record.antialias = (box->GetFontFlags() & CEditBox::kAntialiasFontFlag) != 0 ? 1 : 0;
        record.password = box->IsPassword() ? 1 : 0;
        record.maxLength = box->GetMaxLength();
        record.sender = box->IsSender() ? 1 : 0;
        char font[CinWnd::kTextureNameSize] = {};
        box->GetFont(font, &record.fontSize, sizeof(font));
        record.fontName = layoutFontWord(font);
        record.cursorCycle = box->GetCursorCycleTime();
        // Edit texts have their own conversion, and the parser reads them with their own length
        // limit, kLayoutEditTextSize.
        if (!layoutWordFromEditText(box->Text(), &record.text)) {
            return Fail(window, std::string("the edit text \"") + box->Text() + "\" cannot be written");
        }
        return true;
    }
    case kWndTextBox:
        return TextBoxBlock(window, record);
    case kWndCursor:
    case kWndLed:
        return StatesBlock(window, record);
    case kWndSlide: {
        const auto* slide = static_cast<const CSlideWindow*>(window);
        record.shown = slide->IsShown() ? 1 : 0;
        record.secondX = slide->GetTargetX();
        record.secondY = slide->GetTargetY();
        record.transitionTime = slide->GetTransitionTime();
        return true;
    }
    case kWndArcSlide: {
        const auto* swing = static_cast<const CArcSlideWindow*>(window);
        record.angle1 = swing->GetAngle1();
        record.angle2 = swing->GetAngle2();
        swing->GetRotationPoint(&record.rotationX, &record.rotationY);
        return true;
    }
    case kWndMenuTree: {
        const auto* tree = static_cast<const CMenuTree*>(window);
        if (!Word(window, "menu file name", tree->GetFileName(), &record.menuFile)) {
            return false;
        }
        // Written even without a marker, as an empty slot, because the parser reads one nested
        // record after the menu file in every case.
        return Nested(tree->GetExpandMarker(), record);
    }
    default:
        return true;
    }
}
