#pragma once
// The icons a list view holds, for the screens' tests: every page's cells in order.

#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"

#include <vector>

// Every icon of the list, pages and cells in order.
inline std::vector<CItemIcon*> listIcons(const CListView* list) {
    std::vector<CItemIcon*> found;
    for (int page = 0; list && page < list->GetPageCount(); ++page) {
        const CItemGrid* grid = list->GetPage(page);
        for (int cell = 0; grid && cell < grid->GetCellCount(); ++cell) {
            if (CItemIcon* icon = grid->GetCell(cell)) {
                found.push_back(icon);
            }
        }
    }
    return found;
}
