// The UI manager's layout files: reading an archive entry into windows and a translated table, a
// module's layout, and the exact writer.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutExtractor.h"
#include "ui/LayoutRecord.h"
#include "ui/UI.h"
#include "ui/UIModule.h"

#include <algorithm>

namespace {

// Walks the tree parent first. A name starting with '~' drops the window and its whole subtree,
// because the return comes before the children are visited.
void collectTranslated(CinWnd* window, std::vector<CinWnd*>& out) {
    if (window->GetName()[0] == '~') {
        return;
    }
    out.push_back(window);
    for (int i = 0; i < window->GetChildCount(); ++i) {
        if (CinWnd* child = window->GetChild(i)) {
            collectTranslated(child, out);
        }
    }
}

// Whether the table names the window or one of its descendants.
bool tableReaches(const std::vector<CinWnd*>& table, const CinWnd* window) {
    for (const CinWnd* entry : table) {
        // A null entry skips this climb. The loop moves its own copy of the pointer, so the table
        // stays unchanged.
        for (; entry; entry = entry->GetParent()) {
            if (entry == window) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The trees follow one another in the list's order. Each top-level window is dereferenced
// unchecked, so the list must hold no null.
std::vector<CinWnd*> layoutTranslatedWindows(const PtrArray<CinWnd>& windows) {
    std::vector<CinWnd*> out;
    for (CinWnd* window : windows) {
        collectTranslated(window, out);
    }
    return out;
}

// Resolves in two steps: a component slot's entry is an action id, and the id picks the window.
// With three collected windows, size 3 and entries {2, -1}, slot 0 gets the window with action id
// 2, slot 1 is null by its entry, and slot 2 is null because the entries ran out.
std::vector<CinWnd*> translateLayoutTable(const PtrArray<CinWnd>& windows,
                                          const std::vector<int32_t>& entries, int size, const char* path) {
    const std::vector<CinWnd*> collected = layoutTranslatedWindows(windows);
    // Windows without an action id count towards this length too, so it bounds the valid ids: five
    // collected windows allow 0 to 4.
    std::vector<CinWnd*> slots(collected.size(), nullptr);
    for (CinWnd* window : collected) {
        if (window->HasNoActionId()) {
            continue;
        }
        const int id = window->GetActionId();
        if (id < 0 || static_cast<size_t>(id) >= slots.size()) {
            logDebug("Layout %s: window %s has the action id %d, outside 0..%zu: ignored\n", path,
                     window->GetName(), id, slots.size());
        } else if (slots[static_cast<size_t>(id)]) {
            logDebug("Layout %s: window %s repeats the action id %d of window %s: ignored\n", path,
                     window->GetName(), id, slots[static_cast<size_t>(id)]->GetName());
        } else {
            // The first window in walk order keeps a repeated id.
            slots[static_cast<size_t>(id)] = window;
        }
    }
    // A negative size gives an empty table; entries past the size are ignored.
    std::vector<CinWnd*> table(static_cast<size_t>(std::max(size, 0)), nullptr);
    for (size_t i = 0; i < table.size() && i < entries.size(); ++i) {
        const int32_t entry = entries[i];
        // A negative entry means no window on purpose, so it isn't logged.
        if (entry < 0) {
            continue;
        }
        if (static_cast<size_t>(entry) >= slots.size() || !slots[static_cast<size_t>(entry)]) {
            logDebug("Layout %s: table entry %zu names no window (%d): none\n", path, i, entry);
            continue;
        }
        table[i] = slots[static_cast<size_t>(entry)];
    }
    return table;
}

CinWnd* CUI::ReadWindow(CinWnd* parent, CUIModule* owner, const LayoutRecord& record) {
    return LayoutBuilder(m_pDevice).Window(parent, owner, record);
}

// A component type out of range is reported as -1; the windows then get no owner and the caller's
// table is left as it was.
void CUI::BuildLayout(const LayoutFile& layout, const char* path, WindowList* list,
                      std::vector<CinWnd*>* table, int* componentType, CUIModule* owner) {
    const int type = layout.componentType;
    const bool moduleFile = type >= 0 && type < kLayoutComponentTypes;
    if (componentType) {
        *componentType = moduleFile ? type : -1;
    }
    // Gathered apart from the caller's list, which may already hold windows, so that the table is
    // translated from this layout's windows alone.
    WindowList local;
    for (const auto& record : layout.windows) {
        CinWnd* window = ReadWindow(nullptr, moduleFile ? owner : nullptr, *record);
        // The first record that yields no window ends the reading; the windows built before it are
        // kept.
        if (!window) {
            break;
        }
        local.Append(window);
    }
    if (moduleFile && table) {
        *table = translateLayoutTable(local, layout.table, layoutTableSize(type), path);
    }
    for (CinWnd* window : local) {
        list->Append(window);
    }
}

// On failure it returns before any output is touched, so the caller's initial values stand.
bool CUI::ReadLayoutFile(const char* path, WindowList* list, std::vector<CinWnd*>* table, int* componentType,
                         CUIModule* owner) {
    CMemFile file;
    if (!g_pGameArchive || !g_pGameArchive->LoadMemFile(file, path)) {
        logDebug("Failed while opening file %s\n", path);
        return false;
    }
    LayoutFile layout;
    if (!parseLayoutFile(file, path, layout)) {
        return false;
    }
    BuildLayout(layout, path, list, table, componentType, owner);
    return true;
}

void CUI::LoadModuleLayout(CUIModule* module, const char* path, int slots) {
    WindowList local;
    std::vector<CinWnd*> table;
    int type = -1;
    // The result isn't checked: after a failure the list and table are empty, and Bind still
    // receives a table of nulls with at least one element.
    ReadLayoutFile(path, &local, &table, &type, module);
    // The module reads its slots: those beyond the file's are none.
    table.resize(std::max(table.size(), static_cast<size_t>(std::max(slots, 1))), nullptr);
    // The file's further top-level windows are the module's when its table reaches them; the others
    // nothing would ever reach, show or free. Which they are is known before Bind, which may free windows
    // of its table (spare buttons, placeholders).
    std::vector<CinWnd*> unreached;
    // Starts at 1 because the first window goes to the UI manager whether or not the table names
    // it.
    for (int i = 1; i < local.Count(); ++i) {
        if (!tableReaches(table, local[i])) {
            unreached.push_back(local[i]);
        }
    }
    if (module) {
        module->Bind(table.data());
    }
    if (local.Count() > 0) {
        AddWindow(local[0]);
    }
    for (CinWnd* window : unreached) {
        logDebug("Layout %s: top-level window %s is in none of the module's slots: deleted\n", path,
                 window->GetName());
        // Neither this window nor a descendant was in the table, so Bind handed the module no
        // pointer into the tree.
        delete window;
    }
}

// On failure the output string keeps its old content, and the reason is stored only if the caller
// passed a place for it.
bool CUI::writeLayoutFile(std::string* out, int componentType, CinWnd* const* table, int entries,
                          const WindowList& windows, std::string* error) {
    LayoutFile layout;
    LayoutExtractor extractor(windows);
    if (!extractor.File(componentType, table, entries, &layout)) {
        if (error) {
            *error = extractor.Error();
        }
        return false;
    }
    *out = writeLayoutRecords(layout);
    return true;
}
