/*
 * Converts window layouts between an indented text form and the in-memory LayoutFile, in both
 * directions. Reading splits each line into tokens, builds a record on top of its type's defaults
 * and hangs it under the nearest open record with a smaller indent. After the last line the held
 * records go into their blocks, action ids are numbered, and then table names are resolved,
 * because that step depends on the ids. Writing walks the same tree and prints only what differs
 * from the defaults and from the ids a reader would hand out. Both directions share the type
 * names, the property list and the translation order, so a change to one of these must suit both.
 */
#include "tools/uilayout/LayoutSource.h"

#include "tools/uilayout/SourceProperties.h"
#include "ui/InWnd.h"
#include "ui/LayoutText.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace uilayout {

namespace {

struct SourceTypeName {
    int type;
    const char* name;
};

// Searched by name when reading and by type when writing; a type needs a row here to be readable.
constexpr SourceTypeName kSourceTypeNames[] = {
    {kWndPlain, "window"},     {kWndButton, "button"},        {kWndButtonToggle3, "toggle3"},
    {kWndListView, "list"},    {kWndProgressBar, "bar"},      {kWndItemIcon, "icon"},
    {kWndStaticText, "label"}, {kWndArcProgressBar, "gauge"}, {kWndChat, "chat"},
    {kWndEditBox, "edit"},     {kWndTextBox, "textbox"},      {kWndCursor, "cursor"},
    {kWndSlide, "slide"},      {kWndArcSlide, "swing"},       {kWndMenuTree, "menu"},
    {kWndLed, "led"},          {kWndFrame, "frame"},          {kWndTextButton, "textbutton"},
};

// Exact, case-sensitive match; -1 makes the caller reject the line as no window type.
int sourceTypeOf(const std::string& name) {
    for (const SourceTypeName& entry : kSourceTypeNames) {
        if (name == entry.name) {
            return entry.type;
        }
    }
    return -1;
}

// Records of these types give no window in the client and end the list they stand in.
bool yieldsNoWindow(int type) {
    return type == kWndButtonToggle3 || type == kWndItemIcon;
}

// Adds a record before its children, so the output order is the order the action ids are numbered
// in. A "~" name drops the whole subtree, since the return comes before the children. Records held
// in a block (nested) are not walked here.
void collectTranslated(const LayoutRecord& record, std::vector<const LayoutRecord*>& out) {
    if (record.name[0] == '~') {
        return;
    }
    out.push_back(&record);
    for (const auto& child : record.children) {
        // This ends the loop instead of skipping one child: with children A, toggle3, B only A is
        // collected, and B gets no place in the translation.
        if (yieldsNoWindow(child->type)) {
            break;
        }
        collectTranslated(*child, out);
    }
}

// Slot i of the client's translation: the first translated window whose action id is i.
std::vector<const LayoutRecord*> translationSlots(const std::vector<const LayoutRecord*>& translated) {
    // There are as many slots as translated windows, so larger ids reach nothing. Three windows
    // with the ids 0, 0 and 2 give the slots first, null, third.
    std::vector<const LayoutRecord*> slots(translated.size(), nullptr);
    for (const LayoutRecord* record : translated) {
        const int32_t id = record->actionId;
        if (id >= 0 && static_cast<size_t>(id) < slots.size() && !slots[static_cast<size_t>(id)]) {
            slots[static_cast<size_t>(id)] = record;
        }
    }
    return slots;
}

// Unlike collectTranslated, this reaches every record below: those held in blocks first, then the
// children, whatever their name or type.
template <typename Visit> void visitRecords(const LayoutRecord& record, const Visit& visit) {
    visit(record);
    for (const auto& nested : record.nested) {
        visitRecords(*nested, visit);
    }
    for (const auto& child : record.children) {
        visitRecords(*child, visit);
    }
}

template <typename Visit> void visitRecords(const LayoutFile& layout, const Visit& visit) {
    for (const auto& window : layout.windows) {
        visitRecords(*window, visit);
    }
}

// The record "@role none" makes: a record of type 5 that yields no window.
std::unique_ptr<LayoutRecord> emptySlot() {
    auto record = std::make_unique<LayoutRecord>();
    // IsEmptySlot tests this name and type before it compares the text, so a change here must be
    // made there too.
    record->name = "~none";
    record->type = kWndItemIcon;
    return record;
}

// The record's lines as the layout writer prints them (with no parent).
std::string recordText(const LayoutRecord& record) {
    LayoutFile file;
    // A LayoutFile takes over the records put into it, so a clone goes in and the caller's record
    // is left alone.
    file.windows.push_back(cloneLayoutRecord(record));
    return writeLayoutRecords(file);
}

// ---------------------------------------------------------------------------------------------
// Lines

struct SourceToken {
    std::string text;
    // True when some part of the token stood in quotes. The reader then takes the token as a plain
    // word: a quoted "-" in the table is a window name, not an empty entry.
    bool quoted = false;
};

// Splits a line into blank-separated tokens; a double-quoted part may hold blanks and the escapes
// \" \\ \n; "#" outside quotes at a token's start ends the line. False for an unterminated quote.
bool splitSourceLine(const std::string& line, std::vector<SourceToken>* tokens) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        // Tested only where a token starts, so a#b stays one token while a #b ends the line after
        // a.
        if (line[i] == '#') {
            break;
        }
        SourceToken token;
        // Quotes may open in the middle of a token: key="a b" gives the single token key=a b with
        // quoted set.
        while (i < line.size() && line[i] != ' ') {
            if (line[i] != '"') {
                token.text += line[i++];
                continue;
            }
            token.quoted = true;
            ++i;
            while (i < line.size() && line[i] != '"') {
                // A backslash that is the line's last character has nothing to escape and is taken
                // as it is; the quote is then still open and the split fails below.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char next = line[++i];
                    // Only n changes its meaning; any other escaped character stands for itself,
                    // which covers the quote and the backslash.
                    token.text += next == 'n' ? '\n' : next;
                } else {
                    token.text += line[i];
                }
                ++i;
            }
            if (i >= line.size()) {
                return false;
            }
            ++i;
        }
        tokens->push_back(std::move(token));
    }
    return true;
}

// One level of the stack of records that a following, deeper indented line can still be placed
// under.
struct OpenSourceRecord {
    size_t indent;
    // Not owned. The address stays good while the owning pointer moves between the layout, m_Roles
    // and a block.
    LayoutRecord* record;
    // Inside a record a block holds: takes no part in the translation.
    bool nested;
};

// Reads one text per object: Read resets the output but not the line counter, the stack or the
// maps, so a second text needs a new reader.
class SourceReader {
public:
    SourceReader(const LayoutDefaults& defaults, LayoutFile* out) : m_Defaults(defaults), m_pOut(out) {}

    bool Read(const std::string& text, std::string* error);

private:
    // Returns false so that callers can write return Fail(...). The line number comes from
    // m_iLine, so checks that run after the last line set it back to the line they are about.
    bool Fail(const std::string& why) {
        m_Error = "line " + std::to_string(m_iLine) + ": " + why;
        return false;
    }
    bool Line(const std::string& line);
    bool Directive(const std::vector<SourceToken>& tokens);
    bool Window(size_t indent, std::vector<SourceToken> tokens);
    bool Properties(LayoutRecord& record, const std::vector<SourceToken>& tokens, size_t first);
    bool Complete(const LayoutRecord& record);
    bool Place(size_t indent, const std::string& role, std::unique_ptr<LayoutRecord> record);
    bool Hold(OpenSourceRecord& parent, const std::string& role, std::unique_ptr<LayoutRecord> record);
    // Default page buttons and menu markers where the source names none; action ids.
    void Finish();
    bool CheckActions();
    void TakeRoles(LayoutRecord& record);
    bool ResolveTable();
    bool TableEntry(size_t index, const SourceToken& token,
                    const std::vector<const LayoutRecord*>& translated,
                    const std::vector<const LayoutRecord*>& slots, int32_t* entry);

    // Held by reference, so the caller's defaults must outlive the reader.
    const LayoutDefaults& m_Defaults;
    LayoutFile* m_pOut;
    std::string m_Error;
    int m_iLine = 0;
    // Remembered because the table's names are resolved only after the whole text has been read.
    int m_iTableLine = 0;
    bool m_bComponentGiven = false;
    // The raw tokens after the word "table". The table stands before the windows, so its names
    // cannot be looked up when the line is read.
    std::vector<SourceToken> m_Table;
    // Indents grow strictly from bottom to top, because Place removes each entry that is not less
    // indented before it pushes a new one.
    std::vector<OpenSourceRecord> m_Open;
    // Every record placed: whether a block holds it, and its line.
    struct Placed {
        bool nested = false;
        int line = 0;
    };
    // Keyed by address, which works because records live on the heap and only their owning
    // pointers move. Block records cloned from the defaults do not appear here, as no line made
    // them.
    std::map<const LayoutRecord*, Placed> m_Placed;
    // Holds held and run-time windows as well, so a name shared with one of those also counts as
    // ambiguous in the table.
    std::map<std::string, std::vector<const LayoutRecord*>> m_ByName;
    // The action ids that id= and noid= give.
    std::map<const LayoutRecord*, int32_t> m_ExplicitIds;
    // The list views' and menus' block records by role, until Finish puts them in order.
    std::map<LayoutRecord*, std::map<std::string, std::unique_ptr<LayoutRecord>>> m_Roles;
};

// A failed read leaves a partly filled layout in *out, so the result is meaningful only when this
// returns true.
bool SourceReader::Read(const std::string& text, std::string* error) {
    *m_pOut = LayoutFile{};
    m_pOut->version = kLayoutVersion;
    m_pOut->componentType = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ++m_iLine;
        // getline splits at the line feed only, so text with CR LF line ends would otherwise carry
        // the CR into the last token.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!Line(line)) {
            *error = m_Error;
            return false;
        }
    }
    // Must run before both checks: CheckActions looks at the final action ids, and ResolveTable
    // copies them into the table.
    Finish();
    if (!CheckActions() || !ResolveTable()) {
        *error = m_Error;
        return false;
    }
    return true;
}

// Window actions stand only after an action id; the first line that gives them without one fails.
bool SourceReader::CheckActions() {
    const LayoutRecord* first = nullptr;
    // The map is ordered by address, not by position in the text, so the earliest line has to be
    // found by comparing line numbers.
    for (const auto& [record, placed] : m_Placed) {
        if (record->actionId == kLayoutNoActionId && !record->actions.empty() &&
            (!first || placed.line < m_Placed[first].line)) {
            first = record;
        }
    }
    if (!first) {
        return true;
    }
    m_iLine = m_Placed[first].line;
    return Fail("window actions need an action id: " + first->name +
                " has none (noid=1, a run-time window or below one, one held in a block, or after a record "
                "that gives no window)");
}

bool SourceReader::Line(const std::string& line) {
    size_t indent = 0;
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) {
        if (line[indent] == '\t') {
            // A tab would make the indent depend on the tab width, and the indent alone decides
            // the parent. The test runs before the tokens are split, so it also hits lines holding
            // nothing else.
            return Fail("indent with blanks, not tabs");
        }
        ++indent;
    }
    std::vector<SourceToken> tokens;
    if (!splitSourceLine(line, &tokens)) {
        return Fail("a quote is not closed");
    }
    // Blank and comment lines leave the stack of open records as it is, so a comment at any indent
    // does not close a window.
    if (tokens.empty()) {
        return true;
    }
    // The directives count only unquoted and without indent; anything else is read as a window
    // line.
    if (indent == 0 && !tokens[0].quoted && (tokens[0].text == "component" || tokens[0].text == "table")) {
        return Directive(tokens);
    }
    return Window(indent, std::move(tokens));
}

bool SourceReader::Directive(const std::vector<SourceToken>& tokens) {
    if (!m_pOut->windows.empty()) {
        return Fail("\"" + tokens[0].text + "\" must come before the windows");
    }
    if (tokens[0].text == "component") {
        int32_t type = 0;
        if (tokens.size() != 2 || !parseSourceInt(tokens[1].text, &type)) {
            return Fail("component takes one number");
        }
        m_pOut->componentType = type;
        m_bComponentGiven = true;
        return true;
    }
    // The permitted table length depends on the component type, so that line has to come first.
    if (!m_bComponentGiven) {
        return Fail("the table needs the component type first");
    }
    // A file of no module has a table of any length, which the client does not use.
    const int size = layoutTableSize(m_pOut->componentType);
    // The first token is the word "table" itself and is not counted. With a size of 4, five names
    // make six tokens, and 5 > 4 fails; fewer names than the size are accepted.
    if (size > 0 && static_cast<int>(tokens.size()) - 1 > size) {
        return Fail("component type " + std::to_string(m_pOut->componentType) + " has a table of " +
                    std::to_string(size) + " entries");
    }
    m_iTableLine = m_iLine;
    // Replaces the tokens of an earlier table line instead of adding to them.
    m_Table.assign(tokens.begin() + 1, tokens.end());
    return true;
}

bool SourceReader::Window(size_t indent, std::vector<SourceToken> tokens) {
    std::string role;
    if (!tokens[0].quoted && tokens[0].text[0] == '@') {
        role = tokens[0].text.substr(1);
        tokens.erase(tokens.begin());
        // The size test also covers a line with nothing but the role, where the erase above left
        // no token; that line fails the count below.
        if (tokens.size() == 1 && !tokens[0].quoted && tokens[0].text == "none") {
            return Place(indent, role, emptySlot());
        }
    }
    // Six tokens are the type, the name and the four numbers of the rectangle; properties start at
    // index 6.
    if (tokens.size() < 6) {
        return Fail("a window line is: type name left top width height [key=value ...]");
    }
    const int type = sourceTypeOf(tokens[0].text);
    const LayoutRecord* defaults = type >= 0 ? m_Defaults(type) : nullptr;
    if (!defaults) {
        return Fail("\"" + tokens[0].text + "\" is no window type");
    }
    auto record = std::make_unique<LayoutRecord>();
    // The cast copies only the LayoutValues part of the default record. The type and name are set
    // next, and default block records are added later by TakeRoles.
    static_cast<LayoutValues&>(*record) = *defaults;
    // Has to be set before Properties runs, which looks up each key for this type.
    record->type = type;
    record->name = tokens[1].text;
    if (!layoutNameIsWord(record->name)) {
        return Fail("a window name is one word");
    }
    if (record->name.size() >= kLayoutNameSize) {
        return Fail("the name " + record->name + " is longer than 63 characters");
    }
    int32_t* rect[] = {&record->left, &record->top, &record->width, &record->height};
    for (size_t i = 0; i < 4; ++i) {
        if (!parseSourceInt(tokens[2 + i].text, rect[i])) {
            return Fail("\"" + tokens[2 + i].text + "\" is no integer");
        }
    }
    // Complete runs after the whole line is taken in, so the keys that belong together may stand
    // in any order.
    if (!Properties(*record, tokens, 6) || !Complete(*record)) {
        return false;
    }
    return Place(indent, role, std::move(record));
}

// A style or picture state that the properties made has the words the file needs, and so has an
// insert-after flag.
bool SourceReader::Complete(const LayoutRecord& record) {
    // The flag and the name are separate keys but must agree: either both are given or neither.
    if (record.insertAfter != 0 && record.insertAfterName.empty()) {
        return Fail("insertafter.flag needs the window name (insertafter=)");
    }
    if (record.insertAfter == 0 && !record.insertAfterName.empty()) {
        return Fail("insertafter.flag=0 leaves no place for the window name insertafter=");
    }
    for (size_t i = 0; i < record.styles.size(); ++i) {
        const TextBoxStyle& style = record.styles[i].second;
        if (style.name[0] == '\0' || style.fontFace[0] == '\0') {
            const std::string place = std::to_string(i);
            return Fail("style " + place + " needs a name and a font (style" + place + ".name=, style" +
                        place + ".font=)");
        }
    }
    for (size_t i = 0; i < record.states.size(); ++i) {
        if (record.states[i].stateName.empty()) {
            return Fail("picture state " + std::to_string(i) + " needs a name (state" + std::to_string(i) +
                        ".name=)");
        }
    }
    return true;
}

bool SourceReader::Properties(LayoutRecord& record, const std::vector<SourceToken>& tokens, size_t first) {
    for (size_t i = first; i < tokens.size(); ++i) {
        const std::string& token = tokens[i].text;
        // Splits at the first equals sign, so a value may hold more of them: k=a=b gives the key k
        // and the value a=b.
        const size_t equals = token.find('=');
        if (equals == std::string::npos) {
            return Fail("\"" + token + "\" is no key=value");
        }
        const std::string key = token.substr(0, equals);
        const std::string value = token.substr(equals + 1);
        // Ids are kept aside instead of written to the record, because Finish resets every
        // actionId before it numbers the windows.
        if (key == "noid" || key == "id") {
            int32_t id = 0;
            if (key == "id" && !parseSourceInt(value, &id)) {
                return Fail("id: \"" + value + "\" is no integer");
            }
            if (key == "noid" && value != "1") {
                // A noid other than 1 takes back an id= or noid=1 earlier on the line: id=5 noid=0
                // leaves the window its natural number.
                m_ExplicitIds.erase(&record);
            } else {
                m_ExplicitIds[&record] = key == "noid" ? kLayoutNoActionId : id;
            }
            continue;
        }
        const SourceProperty* property = findSourceProperty(key, record.type);
        if (!property) {
            return Fail(layoutTypeName(record.type) + " has no property " + key +
                        " (styles 0..19, picture states 0..3, button states 1 and 2)");
        }
        // The setter returns an empty string on success and otherwise the reason, which is
        // reported with the key in front.
        const std::string problem = property->set(record, value);
        if (!problem.empty()) {
            return Fail(key + ": " + problem);
        }
    }
    return true;
}

bool SourceReader::Place(size_t indent, const std::string& role, std::unique_ptr<LayoutRecord> record) {
    // Closes siblings and deeper records. With open indents 0, 2 and 4, a line at 2 closes 4 and 2
    // and lands under 0. Only the comparison counts, so the step may be of any width.
    while (!m_Open.empty() && m_Open.back().indent >= indent) {
        m_Open.pop_back();
    }
    // Taken before the pointer is moved away, since the maps and the stack below still need the
    // address.
    LayoutRecord* placed = record.get();
    bool nested = !role.empty();
    if (m_Open.empty()) {
        if (nested) {
            return Fail("@" + role + " needs a window above it");
        }
        m_pOut->windows.push_back(std::move(record));
    } else {
        OpenSourceRecord& parent = m_Open.back();
        // Being held is inherited: an ordinary child of a held record takes no part in the
        // translation either.
        nested = nested || parent.nested;
        if (!role.empty()) {
            if (!Hold(parent, role, std::move(record))) {
                return false;
            }
        } else {
            parent.record->children.push_back(std::move(record));
        }
    }
    m_Placed[placed] = {nested, m_iLine};
    m_ByName[placed->name].push_back(placed);
    m_Open.push_back({indent, placed, nested});
    return true;
}

bool SourceReader::Hold(OpenSourceRecord& parent, const std::string& role,
                        std::unique_ptr<LayoutRecord> record) {
    const int type = parent.record->type;
    if (type == kWndChat && role == "component") {
        // Chat components go straight into the block in source order, and the stored count follows
        // the list.
        if (parent.record->nested.size() >= static_cast<size_t>(kLayoutChatComponents)) {
            return Fail("a chat window has at most 11 components");
        }
        parent.record->nested.push_back(std::move(record));
        parent.record->components = static_cast<int32_t>(parent.record->nested.size());
        return true;
    }
    const bool listRole = type == kWndListView && (role == "next" || role == "prev" || role == "selection");
    const bool menuRole = type == kWndMenuTree && role == "marker";
    if (!listRole && !menuRole) {
        return Fail("a " + layoutTypeName(type) + " holds no @" + role);
    }
    // Kept by role at first, because the block has a fixed order while the source may name the
    // roles in any order.
    auto& roles = m_Roles[parent.record];
    if (roles.count(role) > 0) {
        return Fail("@" + role + " is given twice");
    }
    roles[role] = std::move(record);
    return true;
}

// The list's or menu's @ records into its block in their order, the widget's own where the source names
// none; then the same for the records below it.
void SourceReader::TakeRoles(LayoutRecord& record) {
    if (record.type == kWndListView || record.type == kWndMenuTree) {
        auto& roles = m_Roles[&record];
        const LayoutRecord* defaults = m_Defaults(record.type);
        // Takes the record the source gave for the role, else a clone of the default at that
        // index. "@next none" counts as given, so it keeps the default out.
        const auto take = [&](const char* role, size_t index) {
            auto found = roles.find(role);
            if (found != roles.end()) {
                record.nested.push_back(std::move(found->second));
            } else if (defaults && index < defaults->nested.size()) {
                record.nested.push_back(cloneLayoutRecord(*defaults->nested[index]));
            }
        };
        if (record.type == kWndMenuTree) {
            take("marker", 0);
        } else {
            take("next", 0);
            take("prev", 1);
            // The selection has no fallback to the defaults: it exists only if the source names
            // it, and the flag must match the number of records in the block.
            record.hasSelection = roles.count("selection") > 0;
            if (record.hasSelection) {
                record.nested.push_back(std::move(roles["selection"]));
            }
        }
    }
    // Comes after the block is filled: until then the records named in the source still sit in
    // m_Roles, and lists or menus among them would be missed.
    for (auto& nested : record.nested) {
        TakeRoles(*nested);
    }
    for (auto& child : record.children) {
        TakeRoles(*child);
    }
}

void SourceReader::Finish() {
    for (auto& window : m_pOut->windows) {
        TakeRoles(*window);
    }
    // The translated windows their places, every other record none, then what id= and noid= give.
    visitRecords(*m_pOut, [](const LayoutRecord& record) {
        // Also clears ids copied from the defaults. The visitor only hands out const records, but
        // those belong to the writable layout, so the cast is valid.
        const_cast<LayoutRecord&>(record).actionId = kLayoutNoActionId;
    });
    const std::vector<const LayoutRecord*> translated = layoutTranslatedRecords(*m_pOut);
    // Window A with a child B, followed by window C, get 0, 1 and 2.
    for (size_t i = 0; i < translated.size(); ++i) {
        const_cast<LayoutRecord*>(translated[i])->actionId = static_cast<int32_t>(i);
    }
    // Applied last, so that explicit ids win. They do not shift the others: if B above has noid=1,
    // C still has 2.
    for (const auto& [record, id] : m_ExplicitIds) {
        const_cast<LayoutRecord*>(record)->actionId = id;
    }
}

bool SourceReader::ResolveTable() {
    // Errors from here on belong to the table line, not to the last line read.
    m_iLine = m_iTableLine;
    const std::vector<const LayoutRecord*> translated = layoutTranslatedRecords(*m_pOut);
    const std::vector<const LayoutRecord*> slots = translationSlots(translated);
    for (size_t i = 0; i < m_Table.size(); ++i) {
        int32_t entry = -1;
        if (!TableEntry(i, m_Table[i], translated, slots, &entry)) {
            return false;
        }
        m_pOut->table.push_back(entry);
    }
    return true;
}

bool SourceReader::TableEntry(size_t index, const SourceToken& token,
                              const std::vector<const LayoutRecord*>& translated,
                              const std::vector<const LayoutRecord*>& slots, int32_t* entry) {
    const std::string& name = token.text;
    const std::string entryText = "table entry " + std::to_string(index);
    if (!token.quoted && name == "-") {
        *entry = -1;
        return true;
    }
    // A prefix test; a quoted "id=3" is looked up as a window name instead. The number is taken as
    // given, without asking whether a window has it.
    if (!token.quoted && name.rfind("id=", 0) == 0) {
        return parseSourceInt(name.substr(3), entry) || Fail(entryText + ": \"" + name + "\" is no id=N");
    }
    const auto found = m_ByName.find(name);
    if (found == m_ByName.end()) {
        return Fail(entryText + " names no window: " + name);
    }
    if (found->second.size() > 1) {
        return Fail(entryText + " names " + name + ", which " + std::to_string(found->second.size()) +
                    " windows are called");
    }
    const LayoutRecord* record = found->second.front();
    const Placed& placed = m_Placed[record];
    const std::string named = entryText + " names " + name + " (line " + std::to_string(placed.line) + ")";
    if (placed.nested) {
        return Fail(named +
                    ", which is held in a list, chat or menu block and takes no part in the translation");
    }
    // Looks at the translation order itself, since the nested flag says nothing about "~" names or
    // about siblings after a record that gives no window.
    if (std::find(translated.begin(), translated.end(), record) == translated.end()) {
        return Fail(named + ", which takes no part in the translation (a run-time window or below one, or a "
                            "window after a record that gives none)");
    }
    const int32_t id = record->actionId;
    if (id == kLayoutNoActionId) {
        return Fail(named + ", which has noid=1 and takes no part in the translation");
    }
    // The entry stores only a number, so that number must lead back to this very window. If A has
    // 0 by its place and B has id=0, slot 0 is A, and naming B fails.
    if (id < 0 || static_cast<size_t>(id) >= slots.size() || slots[static_cast<size_t>(id)] != record) {
        return Fail(named + ", which the client does not reach by its action id " + std::to_string(id) +
                    " (another window has it first, or no window has that place)");
    }
    *entry = id;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

class SourceWriter {
public:
    // Keeps references to both arguments, so they must outlive the writer.
    SourceWriter(const LayoutFile& layout, const LayoutDefaults& defaults);

    std::string Text();

private:
    void Record(const LayoutRecord& record, int level, const std::string& role);
    std::string Properties(const LayoutRecord& record) const;
    std::string TableEntry(int32_t entry) const;
    // A block's record that "@role none" gives back.
    bool IsEmptySlot(const LayoutRecord& record) const;

    const LayoutFile& m_Layout;
    const LayoutDefaults& m_Defaults;
    // The ids the reader gives windows without id=.
    std::map<const LayoutRecord*, int32_t> m_NaturalIds;
    // The window found for each action id, built with the same function the reader uses, so both
    // agree on which window a number means.
    std::vector<const LayoutRecord*> m_Slots;
    std::map<std::string, int> m_NameCount;
    std::string m_EmptySlotText;
    std::string m_Text;
};

SourceWriter::SourceWriter(const LayoutFile& layout, const LayoutDefaults& defaults)
    : m_Layout(layout), m_Defaults(defaults), m_EmptySlotText(recordText(*emptySlot())) {
    const std::vector<const LayoutRecord*> translated = layoutTranslatedRecords(layout);
    for (size_t i = 0; i < translated.size(); ++i) {
        m_NaturalIds[translated[i]] = static_cast<int32_t>(i);
    }
    m_Slots = translationSlots(translated);
    // Counts held and run-time records too, as the reader's name lookup does; a name used twice
    // anywhere cannot stand in the table.
    visitRecords(layout, [this](const LayoutRecord& record) { ++m_NameCount[record.name]; });
}

std::string SourceWriter::Text() {
    m_Text = "component " + std::to_string(m_Layout.componentType) + "\n";
    if (!m_Layout.table.empty()) {
        m_Text += "table";
        for (const int32_t entry : m_Layout.table) {
            m_Text += " " + TableEntry(entry);
        }
        m_Text += "\n";
    }
    for (const auto& window : m_Layout.windows) {
        // The blank line only separates top-level windows for the eye; the reader skips it.
        m_Text += "\n";
        Record(*window, 0, std::string());
    }
    return m_Text;
}

// A table entry by the name of the window the client finds for it, when the name is the reader's way
// back to that window; else the number.
std::string SourceWriter::TableEntry(int32_t entry) const {
    if (entry == -1) {
        return "-";
    }
    if (entry >= 0 && static_cast<size_t>(entry) < m_Slots.size() && m_Slots[static_cast<size_t>(entry)]) {
        const std::string& name = m_Slots[static_cast<size_t>(entry)]->name;
        // The lookup cannot throw, as each window in a slot was counted in the constructor. Names
        // that look like "-" or id=N are avoided, since the reader would take them for an empty
        // entry or a number.
        if (m_NameCount.at(name) == 1 && name != "-" && name.rfind("id=", 0) != 0) {
            return sourceWord(name);
        }
    }
    return "id=" + std::to_string(entry);
}

bool SourceWriter::IsEmptySlot(const LayoutRecord& record) const {
    // The text comparison catches a slot that has the right name and type but other values; such a
    // record is written out in full.
    return record.type == kWndItemIcon && record.name == "~none" && record.children.empty() &&
           record.nested.empty() && recordText(record) == m_EmptySlotText;
}

std::string SourceWriter::Properties(const LayoutRecord& record) const {
    std::string out;
    const LayoutRecord* defaults = m_Defaults(record.type);
    for (const SourceProperty& property : sourceProperties()) {
        if (property.types.count(record.type) == 0) {
            continue;
        }
        const std::string value = property.get(record);
        // Compares the printed forms, so a value is left out exactly when the defaults print the
        // same. Without defaults for the type, each non-empty value is written.
        if (!value.empty() && (!defaults || value != property.get(*defaults))) {
            out += " " + property.key + "=" + value;
        }
    }
    const auto natural = m_NaturalIds.find(&record);
    // A record outside the translation has no natural id, just as Finish leaves it without one.
    const int32_t id = natural != m_NaturalIds.end() ? natural->second : kLayoutNoActionId;
    // With the natural id 2, a stored 2 prints nothing, a stored 7 prints id=7, and a missing id
    // prints noid=1.
    if (record.actionId != id) {
        out += record.actionId == kLayoutNoActionId ? " noid=1" : " id=" + std::to_string(record.actionId);
    }
    return out;
}

void SourceWriter::Record(const LayoutRecord& record, int level, const std::string& role) {
    // Two blanks per level give the reader a larger indent for each child than for its parent.
    std::string line(static_cast<size_t>(level) * 2, ' ');
    if (!role.empty()) {
        line += "@" + role + " ";
        if (IsEmptySlot(record)) {
            m_Text += line + "none\n";
            return;
        }
    }
    line += layoutTypeName(record.type) + " " + sourceWord(record.name) + " " + std::to_string(record.left) +
            " " + std::to_string(record.top) + " " + std::to_string(record.width) + " " +
            std::to_string(record.height);
    m_Text += line + Properties(record) + "\n";
    for (size_t i = 0; i < record.nested.size(); ++i) {
        std::string inner = "component";
        if (record.type == kWndListView) {
            // The block stores no role names, so the role follows from the position; this order
            // must stay the one in which TakeRoles fills the block.
            inner = i == 0 ? "next" : i == 1 ? "prev" : "selection";
        } else if (record.type == kWndMenuTree) {
            inner = "marker";
        }
        Record(*record.nested[i], level + 1, inner);
    }
    for (const auto& child : record.children) {
        Record(*child, level + 1, std::string());
    }
}

} // namespace

// Gives an empty string for a type that has no row in the table.
std::string layoutTypeName(int type) {
    for (const SourceTypeName& entry : kSourceTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return std::string();
}

std::vector<const LayoutRecord*> layoutTranslatedRecords(const LayoutFile& layout) {
    std::vector<const LayoutRecord*> out;
    for (const auto& window : layout.windows) {
        // The top-level windows form a list like any other: the first record that gives no window
        // ends the translation for those after it.
        if (yieldsNoWindow(window->type)) {
            break;
        }
        collectTranslated(*window, out);
    }
    return out;
}

bool parseLayoutSource(const std::string& text, const LayoutDefaults& defaults, LayoutFile* out,
                       std::string* error) {
    return SourceReader(defaults, out).Read(text, error);
}

std::string writeLayoutSource(const LayoutFile& layout, const LayoutDefaults& defaults) {
    return SourceWriter(layout, defaults).Text();
}

} // namespace uilayout
