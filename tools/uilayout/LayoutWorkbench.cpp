#include "tools/uilayout/LayoutWorkbench.h"

#include "tools/uilayout/LayoutCheck.h"

#include "engine/FontCache.h"
#include "engine/MemFile.h"
#include "engine/TextureManager.h"
#include "platform/d3d8/d3d8.h"
#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutExtractor.h"
#include "ui/Led.h"
#include "ui/ListView.h"
#include "ui/MenuTree.h"
#include "ui/ProgressBar.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstdint>
#include <vector>

namespace uilayout {

namespace {

// A widget of the type with its reset values; null for a type a layout cannot create.
CinWnd* makeResetWidget(int type, IDirect3DDevice8* device) {
    // The caller owns the widget. Its values become the defaults of the source form, so changing
    // an argument here that the record takes up changes what a written source leaves out and also
    // what an existing source without that property compiles to.
    const char* name = "reset";
    switch (type) {
    case kWndPlain:
        return new CinWnd(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndButton:
        return new CButton(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndListView:
        return new CListView(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndProgressBar:
        return new CProgressBar(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndStaticText:
        return new CStaticText(name, 0, 0, 0, 0, device, "Arial", 8, 0, nullptr, nullptr);
    case kWndArcProgressBar:
        return new CArcProgressBar(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndChat:
        return new CChatWindow(name, 0, 0, 0, 0, nullptr, 2, nullptr);
    case kWndEditBox: {
        // This constructor takes neither device nor font, so both are set afterwards, with the
        // same Arial 8 that the label, frame and text button get.
        auto* box = new CEditBox(name, 0, 0, 0, 0, nullptr, 0, nullptr);
        box->SetDevice(device);
        box->SetFont("Arial", 8);
        return box;
    }
    case kWndTextBox:
        return new CTextBoxScrollBar(name, nullptr, device, nullptr, nullptr);
    case kWndCursor:
        return new CCursor(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndSlide:
        return new CSlideWindow(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndArcSlide:
        return new CArcSlideWindow(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndMenuTree:
        return new CMenuTree("ui\\medic.uim", name, 0, 0, 0, 0, device, nullptr, nullptr);
    case kWndLed:
        return new CLed(name, 0, 0, 0, 0, nullptr, nullptr);
    case kWndFrame:
        return new CFrame(name, 0, 0, 0, 0, device, "Arial", 8, 0, nullptr, nullptr);
    case kWndTextButton:
        return new CTextButton(name, 0, 0, 0, 0, device, "Arial", 8, 0, nullptr, nullptr);
    default:
        // Toggle3 and icon end here too; Defaults gives them a zero record without a widget.
        return nullptr;
    }
}

// The list holds plain pointers, so each window is deleted by hand. Free comes last because the
// loop still reads the list.
void deleteLayoutWindows(WindowList& windows) {
    for (int i = windows.Count() - 1; i >= 0; --i) {
        delete windows[i];
    }
    windows.Free();
}

// Whether a word of the records holds the byte 0, where the layout writer cuts it (a style's name or
// face is cut already: it is empty then).
bool holdsZeroByte(const LayoutRecord& record) {
    // A std::string keeps a byte 0 in its middle, so find sees what a C string would hide: the
    // bytes a, 0, b have length 3 and are caught.
    const auto zero = [](const std::string& word) { return word.find('\0') != std::string::npos; };
    bool found = zero(record.name) || zero(record.picture.textureName) || zero(record.collisionName) ||
                 zero(record.text) || zero(record.fontName) || zero(record.menuFile) ||
                 zero(record.insertAfterName);
    for (const LayoutPicture& state : record.buttonStates) {
        found = found || zero(state.textureName);
    }
    for (const LayoutPicture& state : record.states) {
        found = found || zero(state.textureName) || zero(state.stateName);
    }
    for (const auto& [index, style] : record.styles) {
        found = found || style.name[0] == '\0' || style.fontFace[0] == '\0';
    }
    // Block records and children are searched to their full depth. Once found is true, the ||
    // skips the tests that remain.
    for (const auto& nested : record.nested) {
        found = found || holdsZeroByte(*nested);
    }
    for (const auto& child : record.children) {
        found = found || holdsZeroByte(*child);
    }
    return found;
}

// The file's lines, line ends (CR LF or LF) and empty lines at the end dropped.
std::vector<std::string> layoutLines(const std::string& text) {
    // Starting with one empty line keeps lines.back() valid from the first character on. A CR is
    // dropped wherever it stands, so "a", CR LF, "b", LF gives "a", "b" and an empty line, which
    // the loop at the end removes.
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// Empty when the file is the bytes its records compile to (line ends aside); else the first line that
// differs: what the source form does not keep.
std::string bytesNotGivenBack(const std::string& file, const std::string& compiled) {
    const std::vector<std::string> have = layoutLines(file);
    const std::vector<std::string> made = layoutLines(compiled);
    size_t line = 0;
    while (line < have.size() && line < made.size() && have[line] == made[line]) {
        ++line;
    }
    if (line == have.size() && line == made.size()) {
        return std::string();
    }
    const auto shown = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? "\"" + lines[line].substr(0, 80) + "\"" : std::string("the end");
    };
    return "the source compiles to other bytes from line " + std::to_string(line + 1) + " on (" +
           shown(have) + " becomes " + shown(made) +
           "): it keeps the values the client reads, not the file's key texts, window numbers, parent names, "
           "spacing or the entries beyond the limits the client drops\n";
}

// Reads layout file bytes into records; false unless it is a version-9 file.
bool readLayoutBytes(const std::string& bytes, const char* name, LayoutFile* layout) {
    // The file object gets a pointer into this copy, which therefore has to stay alive until the
    // parsing has returned.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    CMemFile file;
    file.Attach(copy.data(), static_cast<int>(copy.size()), false);
    return parseLayoutFile(file, name, *layout);
}

} // namespace

// A failure leaves m_pUI null, which is what Ready tests. Each manager is published as its global
// as soon as it exists and before the next one is made, and the UI manager comes last because it
// is handed the texture manager.
LayoutWorkbench::LayoutWorkbench() {
    m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!m_pD3D) {
        return;
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.hDeviceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (FAILED(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, params.hDeviceWindow,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &m_pDevice))) {
        // The destructor releases any device that is not null, so a failed call must leave null
        // here.
        m_pDevice = nullptr;
        return;
    }
    m_pTextures = std::make_unique<TextureManager>();
    g_pTextureManager = m_pTextures.get();
    m_pFonts = std::make_unique<CFontCache>(m_pDevice);
    g_pFontCache = m_pFonts.get();
    m_pUI = std::make_unique<CUI>(m_pDevice, m_pTextures.get());
    g_pUI = m_pUI.get();
}

// Takes everything down in the reverse order of the constructor. Each global is cleared before its
// object dies, so no global points at a dead manager, and the device is released only after the
// managers that were given it. After a failed constructor the resets do nothing and the null tests
// skip the releases.
LayoutWorkbench::~LayoutWorkbench() {
    g_pUI = nullptr;
    m_pUI.reset();
    g_pFontCache = nullptr;
    m_pFonts.reset();
    g_pTextureManager = nullptr;
    m_pTextures.reset();
    if (m_pDevice) {
        m_pDevice->Release();
    }
    if (m_pD3D) {
        m_pD3D->Release();
    }
}

const LayoutRecord* LayoutWorkbench::Defaults(int type) {
    auto found = m_Defaults.find(type);
    // A type without defaults is kept too, as a null pointer, so it is not tried again. The map
    // owns the records and never replaces one, so a returned pointer stays valid as long as the
    // workbench lives.
    if (found != m_Defaults.end()) {
        return found->second.get();
    }
    std::unique_ptr<CinWnd> widget(makeResetWidget(type, m_pDevice));
    std::unique_ptr<LayoutRecord> record;
    if (widget) {
        widget->SetDevice(m_pDevice);
        // The record outlives the widget, which is deleted when this method returns.
        record = LayoutExtractor(WindowList()).Record(widget.get(), false);
    } else if (type == kWndButtonToggle3 || type == kWndItemIcon) {
        // The two types that give no window: every value zero.
        record = std::make_unique<LayoutRecord>();
        record->type = type;
    }
    return (m_Defaults[type] = std::move(record)).get();
}

// The layout string is written only when the source parsed; on failure it keeps its old content
// and error holds the parser's reason.
bool LayoutWorkbench::Compile(const std::string& source, std::string* layout, std::string* error) {
    LayoutFile parsed;
    if (!parseLayoutSource(source, DefaultsFunction(), &parsed, error)) {
        return false;
    }
    *layout = writeLayoutRecords(parsed);
    return true;
}

bool LayoutWorkbench::Decompile(const std::string& layout, std::string* source, std::string* error,
                                std::string* warning) {
    // The tests run from the coarsest fault to the finest, and the first one met becomes the
    // error. They come before any writing because writeLayoutSource needs records without the byte
    // 0, and because values lost in reading would otherwise vanish without a word.
    LayoutFile raw;
    if (!readLayoutBytes(layout, "layout", &raw)) {
        *error = "not a layout file of version 9";
        return false;
    }
    if (raw.stopped) {
        *error = "the client stops reading the file early (a window type outside 0..17, nesting or "
                 "record count): no source gives it back";
        return false;
    }
    if (raw.ranOut) {
        *error = "the file ends before what it announces: no source gives it back";
        return false;
    }
    if (raw.refusedNumbers > 0) {
        *error =
            "a number lies outside the range of its type (the client reads it as 0): no source gives it back";
        return false;
    }
    for (const auto& window : raw.windows) {
        if (holdsZeroByte(*window)) {
            *error = "a word holds the byte 0, where a layout file's word ends: no source gives it back";
            return false;
        }
    }
    *source = writeLayoutSource(raw, DefaultsFunction());
    // The source is already complete here. The warning becomes an empty string when the recompiled
    // bytes match the file, so the caller can test it for emptiness.
    if (warning) {
        *warning = bytesNotGivenBack(layout, writeLayoutRecords(raw));
    }
    return true;
}

LayoutReport LayoutWorkbench::Check(const std::string& layout, const char* name, CArchiveFile* archive) {
    LayoutReport report;
    LayoutFile raw;
    if (!readLayoutBytes(layout, name, &raw)) {
        report.problems = "not a layout file of version 9\n";
        return report;
    }
    report.read = true;
    if (raw.stopped) {
        report.problems += "the reading stopped early: the rest of the file is lost\n";
    }
    if (raw.ranOut) {
        report.problems += "the file ends before what it announces: the rest reads as zeros\n";
    }
    if (raw.refusedNumbers > 0) {
        report.problems += std::to_string(raw.refusedNumbers) +
                           " number(s) outside the range of their type: the client reads them as 0\n";
    }
    LayoutFindings records;
    checkLayoutRecords(raw, &records);
    for (const std::string& error : records.errors) {
        report.problems += error + "\n";
    }
    WindowList windows;
    std::vector<CinWnd*> table;
    // Builds the widgets from the same records that were checked above; it also fills the
    // component type and, entry by entry, the window each table entry leads to.
    m_pUI->BuildLayout(raw, name, &windows, &table, &report.componentType, nullptr);
    report.windows = static_cast<int>(layoutTranslatedWindows(windows).size());
    // A record without a window makes the list shorter than the records: 5 top-level records and 4
    // windows give "only 4 of 5".
    if (windows.Count() < static_cast<int>(raw.windows.size())) {
        report.problems += "only " + std::to_string(windows.Count()) + " of " +
                           std::to_string(raw.windows.size()) + " top-level records give a window\n";
    }
    // A negative table entry names no window on purpose and is passed over. The two lists may
    // differ in length, so the loop stops at the shorter one.
    for (size_t i = 0; i < raw.table.size() && i < table.size(); ++i) {
        if (raw.table[i] >= 0 && !table[i]) {
            report.problems += "table entry " + std::to_string(i) + " names no window\n";
        }
    }
    // From here on the pointers in table dangle; what follows works on the records alone.
    deleteLayoutWindows(windows);
    if (archive) {
        LayoutFindings findings;
        checkLayoutPictures(raw, *archive, &findings);
        for (const std::string& error : findings.errors) {
            report.problems += error + "\n";
        }
        for (const std::string& warning : findings.warnings) {
            report.warnings += warning + "\n";
        }
    }
    return report;
}

} // namespace uilayout
