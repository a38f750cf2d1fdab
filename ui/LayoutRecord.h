#pragma once
// The words of a layout file (".ui") as records: the file frame, one record per window with its common
// values, its type block, the window records nested in the block and its child records. Texts are kept
// as the file's words (a "_" for each blank); the builder (CUI::ReadWindow) decodes them. The parser
// reads by position and never compares key words; the writer prints the same order with the key texts.

#include "ui/TextBoxScrollBar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMemFile;

// The only layout format version read and written.
constexpr int kLayoutVersion = 9;
// The component types of the screen modules and the size of each one's translation table.
constexpr int kLayoutComponentTypes = 18;
constexpr int kLayoutTableSizes[kLayoutComponentTypes] = {16, 26, 19, 7, 4,  13, 4, 2, 3,
                                                          11, 9,  4,  8, 10, 31, 5, 4, 17};
// Limits of the blocks.
constexpr int kLayoutChatComponents = 11;
constexpr int kLayoutPictureStates = 4;
constexpr int kLayoutStyles = 20;
// Limits of the reading: deeper nesting or more records end it.
constexpr int kLayoutMaxDepth = 64;
constexpr int kLayoutMaxRecords = 10000;
// Word fields, terminator included.
constexpr int kLayoutNameSize = 64;
constexpr int kLayoutWordSize = 256;
constexpr int kLayoutEditTextSize = 1024;
constexpr int kLayoutStyleNameSize = 40;
constexpr int kLayoutStyleFontSize = 32;
constexpr int kLayoutStateNameSize = 30;
// The action id of a window that takes part in no translation.
constexpr int kLayoutNoActionId = -3;

// The table size of a component type; 0 outside 0..17.
int layoutTableSize(int componentType);

// A pixel rectangle of a texture: left, top, right, bottom.
struct LayoutPixels {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One texture state: the common state 0, a button's states 1 and 2, or a picture state of types 11 and
// 15.
struct LayoutPicture {
    bool hasTexture = false;
    std::string textureName;
    int32_t width = 0;
    int32_t height = 0;
    LayoutPixels pixels;
    // A button state's value.
    int32_t value = 0;
    // A picture state's name.
    std::string stateName;
};

// A window action of the common record: four ints and a float, which the client reads and does not use.
struct LayoutAction {
    int32_t values[4] = {};
    float value = 0.0f;
};

// Every value of a record but the records it holds.
struct LayoutValues {
    // The common record.
    std::string name;
    int32_t type = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0.0f;
    uint32_t color = 0;
    LayoutPicture picture;
    bool hasCollision = false;
    std::string collisionName;
    uint32_t collisionColor = 0;
    int32_t actionId = kLayoutNoActionId;
    // What the client reads and does not use, kept so that a file's records give it back: the
    // placement; the insert-after flag and, when it is not 0, the window name after it; the mouse-move,
    // left and right button "_PROCESS" values, each with the value that follows a non-zero one, and the
    // middle button's; the window actions (only with an action id).
    int32_t placement = 0;
    int32_t insertAfter = 0;
    std::string insertAfterName;
    int32_t mouseProcesses[3] = {};
    int32_t mouseProcessValues[3] = {};
    int32_t middleProcess = 0;
    std::vector<LayoutAction> actions;

    // Button block (types 1, 2 and 17): the mode and states 1 and 2.
    int32_t buttonMode = 0;
    LayoutPicture buttonStates[2];
    // Texts: a label's text (with hasText), a frame's title, a text button's caption, an edit box's
    // text; the font of labels, frames, text buttons and edit boxes; a label's text colour.
    bool hasText = false;
    std::string text;
    std::string fontName;
    int32_t fontSize = 0;
    uint32_t fontColor = 0;
    // A label's statistics values, read and not used.
    int32_t labelShowStats = 0;
    int32_t labelStatsId = -1;
    // List view.
    int32_t elementWidth = 0;
    int32_t elementHeight = 0;
    int32_t elementSpace = 0;
    bool hasSelection = false;
    // Progress bar and arc progress bar.
    int32_t start = 0;
    int32_t end = 0;
    int32_t position = 0;
    int32_t orientation = 0;
    int32_t showArrow = 0;
    int32_t startAngle = 0;
    int32_t endAngle = 0;
    int32_t showStats = 0;
    int32_t statsId = 0;
    // Chat window: the component count of the file and the size limits.
    int32_t components = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    // Edit box.
    int32_t showHints = 0;
    int32_t antialias = 0;
    int32_t password = 0;
    int32_t maxLength = 0;
    int32_t sender = 0;
    float cursorCycle = 0.0f;
    // Text box: the wrap indent and the styles with their indexes (names as words).
    int32_t wrapIndent = 0;
    std::vector<std::pair<int32_t, TextBoxStyle>> styles;
    // Picture states (types 11 and 15).
    std::vector<LayoutPicture> states;
    // Slide window.
    int32_t shown = 0;
    int32_t secondX = 0;
    int32_t secondY = 0;
    float transitionTime = 0.0f;
    // Arc slide window.
    float angle1 = 0.0f;
    float angle2 = 0.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float maxTime = 0.0f;
    // Menu tree: the menu file name.
    std::string menuFile;
};

struct LayoutRecord : LayoutValues {
    // The records inside the block: a list view's next and previous page buttons and its selection
    // window, a chat window's components, a menu tree's inner window.
    std::vector<std::unique_ptr<LayoutRecord>> nested;
    std::vector<std::unique_ptr<LayoutRecord>> children;
};

// A deep copy of a record with its nested records and children.
std::unique_ptr<LayoutRecord> cloneLayoutRecord(const LayoutRecord& record);

struct LayoutFile {
    int32_t version = 0;
    // The reading ended early (unknown type, nesting, record count): the rest of the file was not read.
    bool stopped = false;
    // The file ended before what its records and counts announce: the missing values read as zeros and
    // empty words, the missing records as none.
    bool ranOut = false;
    int32_t componentType = -1;
    // The table entries of the file as read: at most the type's size for a module's file, every entry
    // for a file of no module (which the client reads and does not use).
    std::vector<int32_t> table;
    // Numbers of the file outside the range of their type, read as 0 (CMemFile refuses them).
    int refusedNumbers = 0;
    std::vector<std::unique_ptr<LayoutRecord>> windows;
};

// Reads the words of a whole layout file. False (and nothing read) unless the version is 9. Reading
// stops, with one log line naming the file, at a window type outside 0..17, beyond 64 levels or
// 10,000 records; what was read before stays. Counts above their limits are read and dropped (a file
// of no module keeps its table). A file that ends early is read to its end with one log line
// (ranOut).
bool parseLayoutFile(CMemFile& file, const char* path, LayoutFile& out);

// Writes the records as a version-9 layout file (the key texts, one blank before each value, the
// empty lines of the format). The records' action ids and table entries are written as they are.
std::string writeLayoutRecords(const LayoutFile& layout);
