#pragma once
// Windows back into layout records: the values each widget's layout block sets, read through its
// getters, texts turned into the file's words, and the action ids numbered as the reader translates
// them (pre-order over the child lists, "~" windows skipped with their subtrees; the records nested in
// blocks and a list view's buttons get none).

#include "engine/PtrArray.h"
#include "ui/LayoutRecord.h"

#include <map>
#include <memory>
#include <string>

class CinWnd;

class LayoutExtractor {
public:
    // Numbers the windows of the file.
    explicit LayoutExtractor(const PtrArray<CinWnd>& windows);

    // The file: the component type, the table's `entries` entries and the windows' records. False for
    // what the format cannot carry (Error says what).
    bool File(int componentType, CinWnd* const* table, int entries, LayoutFile* out);
    // One window's record with its nested records and children; null for what cannot be written.
    std::unique_ptr<LayoutRecord> Record(const CinWnd* window, bool numbered);
    const std::string& Error() const { return m_Error; }

private:
    bool Common(const CinWnd* window, bool numbered, LayoutRecord& record);
    bool Block(const CinWnd* window, LayoutRecord& record);
    bool ButtonBlock(const CinWnd* window, LayoutRecord& record);
    bool Caption(const CinWnd* window, LayoutRecord& record);
    bool TextBoxBlock(const CinWnd* window, LayoutRecord& record);
    bool StatesBlock(const CinWnd* window, LayoutRecord& record);
    // A nested record, or a record that yields no window for a missing one.
    bool Nested(const CinWnd* window, LayoutRecord& record);
    // A word for a name (false and the error when it cannot be one).
    bool Word(const CinWnd* window, const char* what, const std::string& name, std::string* word);
    bool Fail(const CinWnd* window, const std::string& what);

    const PtrArray<CinWnd>& m_Windows;
    std::map<const CinWnd*, int> m_Ids;
    std::string m_Error;
};
