// Layout records as a version-9 layout file: each line is a key text, one blank and the value(s);
// hexadecimal colours with eight upper-case digits, floats with six decimals, lines ending in CR LF.

#include "ui/InWnd.h"
#include "ui/LayoutRecord.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

// The mouse "_PROCESS" keys of the move and the left and right buttons, and the keys of the value that
// follows a non-zero one (the middle button's has none).
constexpr const char* kMouseProcessKeys[3] = {
    "INWND_MOUSEMOVE_PROCESS=", "INWND_MSG_MOUSELCLICKDOWN_PROCESS=", "INWND_MSG_MOUSERCLICKDOWN_PROCESS="};
// Matched by index with the keys above: Common uses one loop index for both arrays, so their order
// must stay the same.
constexpr const char* kMouseProcessValueKeys[3] = {
    "INWND_MOUSEMOVE_PROCESS_VALUE=", "INWND_MSG_MOUSELCLICKDOWN_PROCESS_VALUE=",
    "INWND_MSG_MOUSERCLICKDOWN_PROCESS_VALUE="};

// Appends the file's lines to one string. Record writes a window depth first: Common's lines, then
// Block's lines for its type with the nested records in their place among them, then the children.
// Reading goes by position, so a line moved or left out shifts what is read after it. Names and
// texts must already be file words; nothing is converted or checked here.
class LayoutTextWriter {
public:
    std::string& Text() { return m_Text; }

    // The implicit this is argument 1, so the attribute names the format as 2 and its values from
    // 3. A line over 2047 characters is cut before its CR LF is added; the largest word field,
    // 1024 bytes with its terminator, fits with its key.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[2048];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        m_Text += line;
        m_Text += "\r\n";
    }
    void Empty() { m_Text += "\r\n"; }

    void Record(const LayoutRecord& record, const std::string& parent);

private:
    void Common(const LayoutRecord& record, const std::string& parent);
    void Pixels(const char* key, const LayoutPixels& pixels) {
        Line("%s %d %d %d %d", key, pixels.left, pixels.top, pixels.right, pixels.bottom);
    }
    void ButtonState(const LayoutPicture& state, int number);
    void ButtonBlock(const LayoutRecord& record);
    void Block(const LayoutRecord& record);
    void TextBoxBlock(const LayoutRecord& record);
    void StatesBlock(const LayoutRecord& record);
    // The record's nested records, its parent's name given.
    void Nested(const LayoutRecord& record, size_t index) {
        // An index past the end writes nothing, so Block can ask for a fixed position without
        // testing the count.
        if (index < record.nested.size()) {
            Record(*record.nested[index], record.name);
        }
    }

    std::string m_Text;
    // The last window number given. It runs through the whole file and counts nested records too:
    // if the first window is a list view with two page buttons and one child, it gets 1, the
    // buttons 2 and 3, the child 4.
    int m_iNumber = 0;
};

// Several values decide which lines follow them: insertAfter, hasTexture, hasCollision, each mouse
// process and actionId. What a record holds behind a switched-off value is not written.
void LayoutTextWriter::Common(const LayoutRecord& record, const std::string& parent) {
    Line("[INWNDPARAMS::WINDOW_NUMBER %d]", ++m_iNumber);
    Line("INWND_NAME= %s", record.name.c_str());
    Line("INWND_TYPE= %d", record.type);
    Line("INWND_RECT= %d %d %d %d", record.left, record.top, record.width, record.height);
    Line("INWND_PLACEMENT= %d", record.placement);
    Line("INWND_ISINSERTAFTER= %d", record.insertAfter);
    if (record.insertAfter != 0) {
        Line("INWND_INSERTAFTERNAME= %s", record.insertAfterName.c_str());
    }
    Line("INWND_DEPTH= %f", static_cast<double>(record.depth));
    Line("INWND_COLOR= %08X", record.color);
    // These two types have no common texture lines; StatesBlock writes their pictures instead.
    if (record.type != kWndCursor && record.type != kWndLed) {
        const LayoutPicture& picture = record.picture;
        Line("INWND_HASTEXTURE= %d", picture.hasTexture ? 1 : 0);
        if (picture.hasTexture) {
            Line("INWND_TEXTURENAME= %s", picture.textureName.c_str());
            Line("INWND_TEXTURESIZE= %d %d", picture.width, picture.height);
        } else {
            // Without a texture the key stands alone and the size line is left out, but the pixel
            // coordinates still follow.
            Line("INWND_TEXTURENAME=");
        }
        Pixels("INWND_TXT_COORDS=", picture.pixels);
    }
    Line("INWND_HASCOLLISION_TXT= %d", record.hasCollision ? 1 : 0);
    if (record.hasCollision) {
        Line("INWND_COLLISIONTEXTURENAME= %s", record.collisionName.c_str());
        Line("INWND_COLLISIONCOLOR= %08X", record.collisionColor);
    }
    Line("INWND_HASPARENT= %d", parent.empty() ? 0 : 1);
    if (parent.empty()) {
        Line("INWND_PARENTNAME=");
    } else {
        Line("INWND_PARENTNAME= %s", parent.c_str());
    }
    // Counts only the children that Record writes after the block; nested records are not
    // included.
    Line("INWND_CHILDCOUNT= %zu", record.children.size());
    for (int i = 0; i < 3; ++i) {
        Line("%s %d", kMouseProcessKeys[i], record.mouseProcesses[i]);
        if (record.mouseProcesses[i] != 0) {
            Line("%s %d", kMouseProcessValueKeys[i], record.mouseProcessValues[i]);
        }
    }
    Line("INWND_MSG_MOUSEMCLICKDOWN_PROCESS= %d", record.middleProcess);
    Line("MSG2_WINDOW_ID= %d", record.actionId);
    // With the id -3 the action lines are left out, even if the record holds actions. Otherwise
    // each action takes five lines, its ints keyed from 1 to 4.
    if (record.actionId != kLayoutNoActionId) {
        Line("MSG2_WINDOW_ACTIONS= %zu", record.actions.size());
        for (const LayoutAction& action : record.actions) {
            for (int i = 0; i < 4; ++i) {
                Line("MSG2_ACTION_VALUE_%d= %d", i + 1, action.values[i]);
            }
            Line("MSG2_ACTION_TIME= %f", static_cast<double>(action.value));
        }
    }
}

void LayoutTextWriter::ButtonState(const LayoutPicture& state, int number) {
    Line("INBUTTON_HASTEXTURE_STATE%d= %d", number, state.hasTexture ? 1 : 0);
    if (state.hasTexture) {
        Line("INBUTTON_TEXTURENAME_STATE%d= %s", number, state.textureName.c_str());
        // Without a texture the two states differ: state 1 keeps a bare name key, state 2 has no
        // name line at all.
        Line("INWND_TEXTURESIZE_STATE%d= %d %d", number, state.width, state.height);
    } else if (number == 1) {
        Line("INBUTTON_TEXTURENAME_STATE1=");
    }
    Line("INBUTTON_TXTCOORDS_STATE%d= %d %d %d %d", number, state.pixels.left, state.pixels.top,
         state.pixels.right, state.pixels.bottom);
    Line("INBUTTON_RENDERCHANNEL_STATE%d= %d", number, state.value);
}

void LayoutTextWriter::ButtonBlock(const LayoutRecord& record) {
    Line("INBUTTON_TYPE= %d", record.buttonMode);
    ButtonState(record.buttonStates[0], 1);
    ButtonState(record.buttonStates[1], 2);
}

void LayoutTextWriter::TextBoxBlock(const LayoutRecord& record) {
    Line("TEXTBOX_WRAP_INDENT= %d", record.wrapIndent);
    Line("TEXTBOX_STYLES= %zu", record.styles.size());
    for (const auto& [index, style] : record.styles) {
        Line("STYLE_INDEX= %d", index);
        Line("STYLE_NAME= %s", style.name);
        Line("STYLE_FONT= %s", style.fontFace);
        Line("STYLE_SIZE= %d", style.size);
        // Decimal, unlike the other colours: 0xFF000000 is written as 4278190080. The cast makes
        // the argument match PRIu32.
        Line("STYLE_COLOR= %" PRIu32, static_cast<uint32_t>(style.color));
        Line("STYLE_FLAGS= %d", style.flags);
    }
}

void LayoutTextWriter::StatesBlock(const LayoutRecord& record) {
    // The prefix changes only the texture flag, state name and texture name keys. The count, size
    // and coordinate keys, and the bare name key of a state without a texture, are the same for
    // both types.
    const char* prefix = record.type == kWndLed ? "LED" : "CURSOR";
    Line("CURSOR_STATES= %zu", record.states.size());
    for (const LayoutPicture& state : record.states) {
        Line("%s_HASTEXTURE= %d", prefix, state.hasTexture ? 1 : 0);
        Line("%s_STATE_NAME= %s", prefix, state.stateName.c_str());
        if (state.hasTexture) {
            Line("%s_TEXTURENAME= %s", prefix, state.textureName.c_str());
            Line("INWND_TEXTURESIZE= %d %d", state.width, state.height);
        } else {
            Line("INWND_TEXTURENAME=");
        }
        Pixels("INWND_TXT_COORDS=", state.pixels);
    }
}

void LayoutTextWriter::Block(const LayoutRecord& record) {
    switch (record.type) {
    case kWndButton:
    case kWndButtonToggle3:
        ButtonBlock(record);
        break;
    case kWndListView:
        Line("INLISTVIEW_ELEMENTSIZEX= %d", record.elementWidth);
        Line("INLISTVIEW_ELEMENTSIZEY= %d", record.elementHeight);
        Line("INLISTVIEW_ELEMENTSPACE= %d", record.elementSpace);
        // Nested records go by position: 0 and 1 are the page buttons, written before the
        // selection flag, and 2 is the selection window, written only when the flag is set.
        Nested(record, 0);
        Nested(record, 1);
        Line("INLISTVIEW_ISSELECTIONWND= %d", record.hasSelection ? 1 : 0);
        if (record.hasSelection) {
            Nested(record, 2);
        }
        break;
    case kWndProgressBar:
        Line("PROGRESSBAR_START= %d", record.start);
        Line("PROGRESSBAR_END= %d", record.end);
        Line("PROGRESSBAR_POSITION= %d", record.position);
        Line("PROGRESSBAR_ORIENTATION= %d", record.orientation);
        Line("PROGRESSBAR_SHOW_ARROW= %d", record.showArrow);
        break;
    case kWndStaticText:
        Line("EDIT_FONTNAME= %s", record.fontName.c_str());
        Line("EDIT_FONTSIZE= %d", record.fontSize);
        Line("EDIT_FONTCOLOR= %08X", record.fontColor);
        Line("EDIT_SHOWSTATS= %d", record.labelShowStats);
        Line("EDIT_STATSID= %d", record.labelStatsId);
        Line("EDIT_SHOWTEXT= %d", record.hasText ? 1 : 0);
        if (record.hasText) {
            Line("EDIT_TEXT= %s", record.text.c_str());
        }
        break;
    case kWndArcProgressBar:
        Line("ARC_PROGRESSBAR_START= %d", record.start);
        Line("ARC_PROGRESSBAR_END= %d", record.end);
        Line("ARC_PROGRESSBAR_POSITION= %d", record.position);
        Line("ARC_PROGRESSBAR_DEG_START= %d", record.startAngle);
        Line("ARC_PROGRESSBAR_DEG_END= %d", record.endAngle);
        Line("ARC_PROGRESSBAR_SHOWSTATS= %d", record.showStats);
        Line("ARC_PROGRESSBAR_STATSID= %d", record.statsId);
        break;
    case kWndChat:
        // The count comes from the records held, not from record.components, so it agrees with the
        // number written below.
        Line("CHAT_COMPONENTS= %zu", record.nested.size());
        Line("CHAT_MIN_WIDTH= %d", record.minWidth);
        Line("CHAT_MIN_HEIGHT= %d", record.minHeight);
        Line("CHAT_MAX_WIDTH= %d", record.maxWidth);
        Line("CHAT_MAX_HEIGHT= %d", record.maxHeight);
        for (size_t i = 0; i < record.nested.size(); ++i) {
            Nested(record, i);
        }
        break;
    case kWndEditBox:
        Line("EDITBOX_SHOW_HINTS= %d", record.showHints);
        Line("EDITBOX_ANIALIASING= %d", record.antialias);
        Line("EDITBOX_PASSWORD= %d", record.password);
        Line("EDITBOX_MAX_LEN= %d", record.maxLength);
        Line("EDITBOX_SENDER= %d", record.sender);
        Line("EDITBOX_FONTNAME= %s", record.fontName.c_str());
        Line("EDITBOX_FONTSIZE= %d", record.fontSize);
        Line("EDITBOX_CURSOR_CYCLE_TIME= %f", static_cast<double>(record.cursorCycle));
        // The text must already be in its word form, as layoutWordFromEditText gives it: line
        // feeds as the byte 1, an empty text as "~".
        Line("EDITBOX_TEXT= %s", record.text.c_str());
        break;
    case kWndTextBox:
        TextBoxBlock(record);
        break;
    case kWndCursor:
    case kWndLed:
        StatesBlock(record);
        break;
    case kWndSlide:
        Line("SLIDE_WINDOWS_IS_STATE_1_VISIBLE= %d", record.shown);
        Line("SLIDE_WINDOW_2ND_POS_X= %d", record.secondX);
        Line("SLIDE_WINDOW_2ND_POS_Y= %d", record.secondY);
        Line("SLIDE_WINDOW_TRANSITION_TIME= %f", static_cast<double>(record.transitionTime));
        break;
    case kWndArcSlide:
        Line("ARC_SLD_WND_ANGLE1= %f", static_cast<double>(record.angle1));
        Line("ARC_SLD_WND_ANGLE2= %f", static_cast<double>(record.angle2));
        Line("ARC_SLD_WND_ROTATION_POINT_X= %f", static_cast<double>(record.rotationX));
        Line("ARC_SLD_WND_ROTATION_POINT_Y= %f", static_cast<double>(record.rotationY));
        Line("ARC_SLD_WND_MAX_TIM= %f", static_cast<double>(record.maxTime));
        break;
    case kWndMenuTree:
        Line("MENU2_FILE_NAME= %s", record.menuFile.c_str());
        Nested(record, 0);
        break;
    case kWndFrame:
    case kWndTextButton:
        // A text button carries a button's lines and a frame's title lines, the button block
        // first.
        if (record.type == kWndTextButton) {
            ButtonBlock(record);
        }
        Line("FRAME_TITLE= %s", record.text.c_str());
        Line("FRAME_FONT_NAME= %s", record.fontName.c_str());
        Line("FRAME_FONT_SIZE= %d", record.fontSize);
        break;
    default:
        break;
    }
}

// Recurses in two ways: through Block and Nested for the records inside the block, then through
// the loop for the children. Both pass this record's name as the parent name.
void LayoutTextWriter::Record(const LayoutRecord& record, const std::string& parent) {
    Common(record, parent);
    Block(record);
    for (const auto& child : record.children) {
        Record(*child, record.name);
    }
}

} // namespace

// Writes the header, the translation table and the top-level windows. The version is the constant,
// not layout.version, and the counts are taken from the vectors, so they agree with the entries
// written. The stopped and ranOut flags are not written: a layout whose reading ended early gives
// a file of just the records it holds.
std::string writeLayoutRecords(const LayoutFile& layout) {
    LayoutTextWriter writer;
    writer.Line("VERSION= %d", kLayoutVersion);
    writer.Empty();
    writer.Line("UI_COMPONENTTYPE= %d", layout.componentType);
    writer.Line("TRANSLATION_TABLE:COMPONENTS= %zu", layout.table.size());
    for (size_t i = 0; i < layout.table.size(); ++i) {
        writer.Line("TRANS_TABLE_COMP_%zu= %d", i, layout.table[i]);
    }
    writer.Line("INWND_CONT= %zu", layout.windows.size());
    writer.Empty();
    for (const auto& window : layout.windows) {
        // The empty parent name marks a top-level window, for which Common writes INWND_HASPARENT=
        // 0. The empty line comes after the window's whole tree, not after each record in it.
        writer.Record(*window, std::string());
        writer.Empty();
    }
    // Text returns a reference to a member, so without the move the whole file text would be
    // copied; the writer is not used again.
    return std::move(writer.Text());
}
