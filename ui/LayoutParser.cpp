// The layout file's words into records: every value follows one key word that is skipped unread, so
// the position alone gives a value its meaning. A truncated file reads as zeros and empty words.

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "ui/InWnd.h"
#include "ui/LayoutRecord.h"

#include <array>

// Gives 0 for a component type outside the table of sizes; parseLayoutFile takes 0 to mean that no
// limit is known and keeps all entries.
int layoutTableSize(int componentType) {
    return componentType >= 0 && componentType < kLayoutComponentTypes ? kLayoutTableSizes[componentType] : 0;
}

// The nested records and children are owned through unique pointers, so they are cloned one by
// one, while the assignment through LayoutValues copies all plain values at once. A value added to
// LayoutRecord itself, outside LayoutValues, would have to be copied here by hand. Entries must
// not be null.
std::unique_ptr<LayoutRecord> cloneLayoutRecord(const LayoutRecord& record) {
    auto copy = std::make_unique<LayoutRecord>();
    static_cast<LayoutValues&>(*copy) = record;
    for (const auto& nested : record.nested) {
        copy->nested.push_back(cloneLayoutRecord(*nested));
    }
    for (const auto& child : record.children) {
        copy->children.push_back(cloneLayoutRecord(*child));
    }
    return copy;
}

namespace {

// Walks the file once, front to back, so the order of the calls is the file format. Two flags
// record trouble: running out of file lets the reading go on with zeros and empty words, while a
// stop is final and makes every later Record return null.
class LayoutWordReader {
public:
    // The file is held by reference and must outlive the reader; a null path becomes an empty one
    // for the log.
    LayoutWordReader(CMemFile& file, const char* path) : m_File(file), m_Path(path ? path : "") {}

    bool Stopped() const { return m_bStopped; }
    bool RanOut() const { return m_bRanOut; }
    // Blanks are not skipped here, so a file that ends in blanks still counts as holding something
    // until Present has moved past them.
    bool AtEnd() const { return m_File.GetRemaining() <= 0; }
    // Whether the file holds more: false (and the file has run out) at its end, where a count or a
    // record still wants something.
    bool More() {
        // Loops ask this after their count test, so a wildly large count ends with the file
        // instead of spinning through zeros. The order matters: once the count is met this is not
        // called, and a complete file is not marked as having run out.
        if (AtEnd()) {
            m_bRanOut = true;
            return false;
        }
        return true;
    }
    // The next word is there; a value read at the end of the file reads as zero or empty.
    void Present() {
        // The answer of More is ignored on purpose: only its flag is wanted, and the read that
        // follows yields zero or nothing.
        m_File.SkipBlanks();
        More();
    }

    // One key word, skipped.
    void Key() {
        std::array<char, kLayoutWordSize> word{};
        Present();
        m_File.ReadWord(word.data(), static_cast<int>(word.size()));
    }
    // A value after its key, or after another value of the same key.
    int32_t NextInt() {
        // For several values under one key, as in "RECT 10 20 100 50": Int skips the key and takes
        // 10, then three calls of NextInt take 20, 100 and 50.
        Present();
        return m_File.ReadInt();
    }
    int32_t Int() {
        Key();
        return NextInt();
    }
    uint32_t Hex() {
        Key();
        Present();
        return m_File.ReadHex();
    }
    uint32_t UInt() {
        Key();
        Present();
        return m_File.ReadUInt();
    }
    float Float() {
        Key();
        Present();
        return m_File.ReadFloat();
    }
    // A word value cut to the field (the rest of the word is skipped).
    std::string Word(int size) {
        Key();
        return BareWord(size);
    }
    // Needs a size above zero. The string is built from the length that was read, so the buffer's
    // zero padding does not become part of it.
    std::string BareWord(int size) {
        Present();
        std::vector<char> word(static_cast<size_t>(size), '\0');
        const int length = m_File.ReadWord(word.data(), size);
        return std::string(word.data(), static_cast<size_t>(length));
    }

    // Reads one whole record (common part, block, nested records, children); null once the reading
    // stops.
    std::unique_ptr<LayoutRecord> Record(int depth);

    // Only the first reason is logged, since later ones would just follow from it. The record may
    // be null when the failure comes before its name is known.
    void Stop(const char* why, const LayoutRecord* record) {
        if (!m_bStopped) {
            logDebug("Layout %s: %s at window %s; the rest of the file is not read\n", m_Path.c_str(), why,
                     record ? record->name.c_str() : "?");
        }
        m_bStopped = true;
    }

private:
    // Key and four ints: left, top, right, bottom.
    void Pixels(LayoutPixels& pixels) {
        pixels.left = Int();
        pixels.top = NextInt();
        pixels.right = NextInt();
        pixels.bottom = NextInt();
    }
    void Common(LayoutRecord& record);
    void Picture(LayoutPicture& picture, bool hasTexture);
    void ButtonState(LayoutPicture& state, bool keyAlone);
    void ButtonBlock(LayoutRecord& record);
    void ListBlock(LayoutRecord& record, int depth);
    void ChatBlock(LayoutRecord& record, int depth);
    void EditBlock(LayoutRecord& record);
    void TextBoxBlock(LayoutRecord& record);
    void StatesBlock(LayoutRecord& record);
    // Reads a nested record into the record's nested list (kept when `keep`).
    void Nested(LayoutRecord& record, int depth, bool keep);
    bool Block(LayoutRecord& record, int depth);

    CMemFile& m_File;
    std::string m_Path;
    // Counts all records of the file together, nested ones and children included, and is never
    // reset.
    int m_iRecords = 0;
    bool m_bStopped = false;
    bool m_bRanOut = false;
};

// Without a texture the name's key still stands in the file, alone, and there are no size words.
// Leaving out that one skip would shift everything after it by a word.
void LayoutWordReader::Picture(LayoutPicture& picture, bool hasTexture) {
    picture.hasTexture = hasTexture;
    if (hasTexture) {
        picture.textureName = Word(kLayoutWordSize);
        picture.width = Int();
        picture.height = NextInt();
    } else {
        Key();
    }
}

void LayoutWordReader::Common(LayoutRecord& record) {
    Key();
    BareWord(kLayoutWordSize); // "n]": the record's number, not used
    record.name = Word(kLayoutNameSize);
    record.type = Int();
    record.left = Int();
    record.top = NextInt();
    record.width = NextInt();
    record.height = NextInt();
    record.placement = Int();
    record.insertAfter = Int();
    // The name and its key exist only for a non-zero value.
    if (record.insertAfter != 0) {
        record.insertAfterName = Word(kLayoutWordSize);
    }
    record.depth = Float();
    record.color = Hex();
    // The type has been read by now and decides whether a picture comes here at all; cursors and
    // LEDs bring theirs in StatesBlock.
    if (record.type != kWndCursor && record.type != kWndLed) {
        // Only 1 counts as yes for these flags; any other number is read as no texture.
        Picture(record.picture, Int() == 1);
        Pixels(record.picture.pixels);
    }
    record.hasCollision = Int() == 1;
    if (record.hasCollision) {
        record.collisionName = Word(kLayoutWordSize);
        record.collisionColor = Hex();
    }
    // The key is there in both cases, the name only after a 1. Both are passed over to reach the
    // next value.
    if (Int() == 1) {
        Word(kLayoutWordSize); // the parent's name: the nesting gives the parent
    } else {
        Key();
    }
}

// State 1's texture name key stands alone without a texture; state 2's is absent then.
void LayoutWordReader::ButtonState(LayoutPicture& state, bool keyAlone) {
    const bool hasTexture = Int() == 1;
    state.hasTexture = hasTexture;
    if (hasTexture) {
        state.textureName = Word(kLayoutWordSize);
        state.width = Int();
        state.height = NextInt();
    } else if (keyAlone) {
        Key();
    }
    // The rectangle and the value follow whether or not the state has a texture.
    Pixels(state.pixels);
    state.value = Int();
}

void LayoutWordReader::ButtonBlock(LayoutRecord& record) {
    record.buttonMode = Int();
    ButtonState(record.buttonStates[0], true);
    ButtonState(record.buttonStates[1], false);
}

// The record is read in full even when it is not kept, since that is the only way to get past it.
// Record gives null only after a stop, so until then no place in the nested list is lost.
void LayoutWordReader::Nested(LayoutRecord& record, int depth, bool keep) {
    std::unique_ptr<LayoutRecord> nested = Record(depth + 1);
    if (nested && keep) {
        record.nested.push_back(std::move(nested));
    }
}

void LayoutWordReader::ListBlock(LayoutRecord& record, int depth) {
    record.elementWidth = Int();
    record.elementHeight = Int();
    record.elementSpace = Int();
    Nested(record, depth, true);
    Nested(record, depth, true);
    // After a stop the position no longer matches the format, so the next number could be
    // anything; the selection flag keeps its default.
    if (m_bStopped) {
        return;
    }
    record.hasSelection = Int() == 1;
    if (record.hasSelection) {
        Nested(record, depth, true);
    }
}

void LayoutWordReader::ChatBlock(LayoutRecord& record, int depth) {
    record.components = Int();
    record.minWidth = Int();
    record.minHeight = Int();
    record.maxWidth = Int();
    record.maxHeight = Int();
    if (record.components > kLayoutChatComponents) {
        logDebug("Layout %s: chat window %s has %d components, the ones after %d are dropped\n",
                 m_Path.c_str(), record.name.c_str(), record.components, kLayoutChatComponents);
    }
    // Surplus components are read and dropped, so that the reading arrives at what follows the
    // block. The record's count stays as the file has it and can therefore exceed the number of
    // nested records. A negative count reads none.
    for (int i = 0; i < record.components && !m_bStopped && More(); ++i) {
        Nested(record, depth, i < kLayoutChatComponents);
    }
}

void LayoutWordReader::EditBlock(LayoutRecord& record) {
    record.showHints = Int();
    record.antialias = Int();
    record.password = Int();
    record.maxLength = Int();
    record.sender = Int();
    record.fontName = Word(kLayoutWordSize);
    record.fontSize = Int();
    record.cursorCycle = Float();
    record.text = Word(kLayoutEditTextSize);
}

void LayoutWordReader::TextBoxBlock(LayoutRecord& record) {
    record.wrapIndent = Int();
    const int32_t count = Int();
    if (count > kLayoutStyles) {
        logDebug("Layout %s: text box %s has %d styles, the ones after %d are dropped\n", m_Path.c_str(),
                 record.name.c_str(), count, kLayoutStyles);
    }
    // The styles beyond the limit are read too, for the same reason as surplus chat components.
    // The stored index is the file's own number and need not equal i.
    for (int32_t i = 0; i < count && More(); ++i) {
        TextBoxStyle style{};
        const int32_t index = Int();
        const std::string name = Word(kLayoutStyleNameSize);
        const std::string font = Word(kLayoutStyleFontSize);
        copyBounded(style.name, name.c_str(), sizeof(style.name));
        copyBounded(style.fontFace, font.c_str(), sizeof(style.fontFace));
        style.size = Int();
        style.color = UInt();
        style.flags = Int();
        if (i < kLayoutStyles) {
            record.styles.emplace_back(index, style);
        }
    }
}

void LayoutWordReader::StatesBlock(LayoutRecord& record) {
    const int32_t count = Int();
    if (count > kLayoutPictureStates) {
        logDebug("Layout %s: window %s has %d picture states, the ones after %d are dropped\n",
                 m_Path.c_str(), record.name.c_str(), count, kLayoutPictureStates);
    }
    for (int32_t i = 0; i < count && More(); ++i) {
        LayoutPicture state;
        const bool hasTexture = Int() == 1;
        // The state's name sits between the texture flag and the texture's name. Without a texture
        // that second key stands alone, as in Picture.
        state.stateName = Word(kLayoutStateNameSize);
        if (hasTexture) {
            state.hasTexture = true;
            state.textureName = Word(kLayoutWordSize);
            state.width = Int();
            state.height = NextInt();
        } else {
            Key();
        }
        Pixels(state.pixels);
        if (i < kLayoutPictureStates) {
            record.states.push_back(std::move(state));
        }
    }
}

// False for a type whose block is unknown.
bool LayoutWordReader::Block(LayoutRecord& record, int depth) {
    // Each case must take exactly the words of its type, in the file's order, because the
    // children's records begin right after the block. The depth is passed on to blocks with nested
    // records so that these count towards the nesting limit.
    switch (record.type) {
    case kWndPlain:
    case kWndItemIcon:
        return true;
    case kWndButton:
    case kWndButtonToggle3:
        ButtonBlock(record);
        return true;
    case kWndListView:
        ListBlock(record, depth);
        return true;
    case kWndProgressBar:
        record.start = Int();
        record.end = Int();
        record.position = Int();
        record.orientation = Int();
        record.showArrow = Int();
        return true;
    case kWndStaticText:
        record.fontName = Word(kLayoutWordSize);
        record.fontSize = Int();
        record.fontColor = Hex();
        record.labelShowStats = Int();
        record.labelStatsId = Int();
        record.hasText = Int() == 1;
        // Here the text's key is missing along with the text, so nothing is skipped when the flag
        // is not 1.
        if (record.hasText) {
            record.text = Word(kLayoutWordSize);
        }
        return true;
    case kWndArcProgressBar:
        record.start = Int();
        record.end = Int();
        record.position = Int();
        record.startAngle = Int();
        record.endAngle = Int();
        record.showStats = Int();
        record.statsId = Int();
        return true;
    case kWndChat:
        ChatBlock(record, depth);
        return true;
    case kWndEditBox:
        EditBlock(record);
        return true;
    case kWndTextBox:
        TextBoxBlock(record);
        return true;
    case kWndCursor:
    case kWndLed:
        StatesBlock(record);
        return true;
    case kWndSlide:
        record.shown = Int();
        record.secondX = Int();
        record.secondY = Int();
        record.transitionTime = Float();
        return true;
    case kWndArcSlide:
        record.angle1 = Float();
        record.angle2 = Float();
        record.rotationX = Float();
        record.rotationY = Float();
        record.maxTime = Float();
        return true;
    case kWndMenuTree:
        record.menuFile = Word(kLayoutWordSize);
        // This record is always in the file; an empty slot stands in when the tree has no marker.
        Nested(record, depth, true);
        return true;
    case kWndFrame:
        // The title stays as written: "NONE", which the extractor puts for an empty title, is not
        // translated here.
        record.text = Word(kLayoutWordSize);
        record.fontName = Word(kLayoutWordSize);
        record.fontSize = Int();
        return true;
    case kWndTextButton:
        // The button block comes first and the caption with its font after it, the same order in
        // which the extractor fills them.
        ButtonBlock(record);
        record.text = Word(kLayoutWordSize);
        record.fontName = Word(kLayoutWordSize);
        record.fontSize = Int();
        return true;
    default:
        return false;
    }
}

std::unique_ptr<LayoutRecord> LayoutWordReader::Record(int depth) {
    if (m_bStopped) {
        return nullptr;
    }
    auto record = std::make_unique<LayoutRecord>();
    // Both limits keep a damaged file from driving the recursion or the memory without end. A
    // record at exactly kLayoutMaxDepth still passes, and so does the one that brings the count to
    // kLayoutMaxRecords.
    if (depth > kLayoutMaxDepth || ++m_iRecords > kLayoutMaxRecords) {
        Stop(depth > kLayoutMaxDepth ? "records nested too deep" : "too many records", nullptr);
        return nullptr;
    }
    Common(*record);
    // The count comes long before the children: the mouse and action values and the whole block,
    // nested records included, lie in between.
    const int32_t childCount = Int();
    for (int i = 0; i < 3; ++i) {
        // The mouse "_PROCESS" keys: a non-zero value has one more key and int after it.
        record->mouseProcesses[i] = Int();
        if (record->mouseProcesses[i] != 0) {
            record->mouseProcessValues[i] = Int();
        }
    }
    record->middleProcess = Int(); // nothing follows
    record->actionId = Int();
    // Without an action id the file has no action count either, so not even its key may be read.
    if (record->actionId != kLayoutNoActionId) {
        const int32_t actions = Int();
        for (int32_t i = 0; i < actions && More(); ++i) {
            LayoutAction action;
            for (int32_t& value : action.values) {
                value = Int();
            }
            action.value = Float();
            record->actions.push_back(action);
        }
    }
    // The length of an unknown block cannot be told, so nothing after it can be located and the
    // whole reading stops. The record itself is dropped.
    if (!Block(*record, depth)) {
        Stop("unknown window type", record.get());
        return nullptr;
    }
    // A stop further down ends this loop but not this record: if A has children B and C and B is
    // of an unknown type, A is returned without children and C is never read.
    for (int32_t i = 0; i < childCount && !m_bStopped && More(); ++i) {
        std::unique_ptr<LayoutRecord> child = Record(depth + 1);
        if (child) {
            record->children.push_back(std::move(child));
        }
    }
    return record;
}

} // namespace

// False means only that the version differs. A file that stops or ends early still gives true with
// what was read up to there, so callers have to look at `stopped`, `ranOut` and `refusedNumbers`.
bool parseLayoutFile(CMemFile& file, const char* path, LayoutFile& out) {
    out = LayoutFile{};
    // The file keeps a running count, so only the difference belongs to this parse: 2 before and 5
    // after gives 3.
    const int refusedBefore = file.GetRefusedNumbers();
    LayoutWordReader reader(file, path);
    out.version = reader.Int();
    if (out.version != kLayoutVersion) {
        return false;
    }
    out.componentType = reader.Int();
    const int size = layoutTableSize(out.componentType);
    const int32_t entries = reader.Int();
    if (size > 0 && entries > size) {
        logDebug("Layout %s: %d table entries for a table of %d, the rest are dropped\n", path ? path : "",
                 entries, size);
    }
    for (int32_t i = 0; i < entries && reader.More(); ++i) {
        const int32_t entry = reader.Int();
        // Entries past the table's size are read but not stored, since the window count comes
        // after them. With a size of 4 and 6 entries, the last two are dropped.
        if (i < size || size == 0) {
            out.table.push_back(entry);
        }
    }
    const int32_t count = reader.Int();
    // Record returns null only after a stop, so a window is missing from the list only when the
    // reading has ended there.
    for (int32_t i = 0; i < count && !reader.Stopped() && reader.More(); ++i) {
        std::unique_ptr<LayoutRecord> window = reader.Record(0);
        if (window) {
            out.windows.push_back(std::move(window));
        }
    }
    out.stopped = reader.Stopped();
    out.ranOut = reader.RanOut();
    out.refusedNumbers = file.GetRefusedNumbers() - refusedBefore;
    if (out.ranOut) {
        logDebug("Layout %s: the file ends early; what it lacks reads as zeros\n", path ? path : "");
    }
    return true;
}
