/*
 * Keeps one page of icons in a flat array of slots whose length is fixed at construction, where a
 * null slot is an empty cell. Adding fills the lowest free slot and derives the icon's place from
 * the slot number. Removing leaves a hole for the next addition, so the other icons keep their
 * places. Icons still held at the end are deleted with the grid; those taken out belong to the
 * caller.
 */
#include "ui/ItemGrid.h"

#include "ui/ItemIcon.h"

#include <algorithm>

CItemGrid::CItemGrid(int columns, int rows, float spacing, float cellWidth, float cellHeight)
    : m_iColumns(std::max(columns, 0)), m_iRows(std::max(rows, 0)), m_fSpacing(spacing),
      m_fCellWidth(cellWidth), m_fCellHeight(cellHeight) {
    m_Cells.assign(static_cast<size_t>(m_iColumns) * static_cast<size_t>(m_iRows), nullptr);
}

CItemGrid::~CItemGrid() {
    for (CItemIcon* icon : m_Cells) {
        delete icon;
    }
}

bool CItemGrid::Add(CItemIcon* icon) {
    const auto cell = std::find(m_Cells.begin(), m_Cells.end(), nullptr);
    if (cell == m_Cells.end()) {
        return false;
    }
    *cell = icon;
    const int index = static_cast<int>(cell - m_Cells.begin());
    // With 4 columns, spacing 2 and cells 30 wide, index 5 is in column 1, so x = 2 + 32 * 1 = 34.
    // A grid without columns has no cells and has returned above, so the modulo does not meet a
    // zero.
    const float x = m_fSpacing + (m_fCellWidth + m_fSpacing) * static_cast<float>(index % m_iColumns);
    const float y =
        m_fSpacing + (m_fSpacing + m_fCellHeight) * static_cast<float>((index / m_iColumns) % m_iRows);
    icon->SetRect(x, y, m_fCellWidth, m_fCellHeight, 2);
    icon->Show(false, true, CinWnd::kNow);
    return true;
}

bool CItemGrid::Remove(CItemIcon* icon) {
    const auto cell = std::find(m_Cells.begin(), m_Cells.end(), icon);
    // Searching for null would find an empty cell, so a null argument is refused here.
    if (icon == nullptr || cell == m_Cells.end()) {
        return false;
    }
    delete icon;
    *cell = nullptr;
    return true;
}

std::vector<CItemIcon*> CItemGrid::TakeAll() {
    std::vector<CItemIcon*> icons;
    for (CItemIcon*& cell : m_Cells) {
        if (cell) {
            icons.push_back(cell);
            cell = nullptr;
        }
    }
    return icons;
}

CItemIcon* CItemGrid::IconAt(const FPoint& point) const {
    for (CItemIcon* icon : m_Cells) {
        if (icon && icon->HitTest(point)) {
            return icon;
        }
    }
    return nullptr;
}

CItemIcon* CItemGrid::GetCell(int index) const {
    return index >= 0 && index < GetCellCount() ? m_Cells[static_cast<size_t>(index)] : nullptr;
}

int CItemGrid::GetIndexOf(const CItemIcon* icon) const {
    const auto cell = std::find(m_Cells.begin(), m_Cells.end(), icon);
    return icon && cell != m_Cells.end() ? static_cast<int>(cell - m_Cells.begin()) : -1;
}

int CItemGrid::GetIconCount() const {
    return static_cast<int>(
        std::count_if(m_Cells.begin(), m_Cells.end(), [](CItemIcon* icon) { return icon; }));
}

void CItemGrid::ForEach(const std::function<void(CItemIcon*)>& visit) const {
    for (CItemIcon* icon : m_Cells) {
        if (icon) {
            visit(icon);
        }
    }
}
