#pragma once
// CItemGrid: one page of a list view, a fixed grid of equal cells in row order, each holding one item
// icon or none. The grid owns its icons and places each in its cell relative to the list.

#include "ui/FRect.h"

#include <functional>
#include <vector>

class CItemIcon;

class CItemGrid {
public:
    // Cells of width x height with the spacing around and between them; a negative count is none.
    CItemGrid(int columns, int rows, float spacing, float cellWidth, float cellHeight);
    // Deletes the icons.
    ~CItemGrid();
    CItemGrid(const CItemGrid&) = delete;
    CItemGrid& operator=(const CItemGrid&) = delete;

    // The first empty cell takes the icon: placed there and hidden with a fade. False when full.
    bool Add(CItemIcon* icon);
    // Deletes the icon and empties its cell; false when the grid does not hold it.
    bool Remove(CItemIcon* icon);
    // Empties every cell and hands the icons over in cell order, not deleted.
    std::vector<CItemIcon*> TakeAll();
    // The first icon in cell order whose window the screen point hits; null for none.
    CItemIcon* IconAt(const FPoint& point) const;

    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }
    // The cell's icon, null when empty or outside the grid.
    CItemIcon* GetCell(int index) const;
    int GetIconCount() const;
    // The icon's cell, -1 when the grid does not hold it.
    int GetIndexOf(const CItemIcon* icon) const;
    int GetColumns() const { return m_iColumns; }
    int GetRows() const { return m_iRows; }
    // Every icon in cell order.
    void ForEach(const std::function<void(CItemIcon*)>& visit) const;

private:
    std::vector<CItemIcon*> m_Cells;
    int m_iColumns;
    int m_iRows;
    float m_fSpacing;
    float m_fCellWidth;
    float m_fCellHeight;
};
