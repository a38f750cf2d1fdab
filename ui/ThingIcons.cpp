/*
 * Carries a list's icons over a refill: the constructor moves them into m_Kept, Add hands matching
 * ones back or makes new ones, and the destructor deletes the rest.
 */
#include "ui/ThingIcons.h"

#include "engine/Log.h"
#include "logic/Thing.h"
#include "ui/DescriptionTexts.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"

ThingIcons::ThingIcons(CListView* list) : m_pList(list) {
    if (!list) {
        return;
    }
    for (CItemIcon* icon : list->TakeIcons()) {
        m_Kept.emplace(static_cast<int64_t>(icon->GetData()), icon);
    }
}

ThingIcons::~ThingIcons() {
    for (const auto& [id, icon] : m_Kept) {
        delete icon;
    }
    // The list is present here, since Add makes no icon without one; it must outlive this object
    // for its name to be read.
    if (m_iMade > 1) {
        logDebug("Wear value of %d more icons made for %s\n", m_iMade - 1, m_pList->GetName());
    }
}

CItemIcon* ThingIcons::Add(const Thing* thing) {
    ThingIconLook look;
    if (!m_pList || !thingIconLook(thing, &look)) {
        return nullptr;
    }
    const auto [first, last] = m_Kept.equal_range(thing->m_iId);
    for (auto kept = first; kept != last; ++kept) {
        CItemIcon* icon = kept->second;
        if (iconShows(*icon, look)) {
            // Taken out of m_Kept first, so that the destructor does not delete an icon the list
            // holds again.
            m_Kept.erase(kept);
            return m_pList->AddIcon(icon) ? icon : nullptr;
        }
    }
    CItemIcon* icon = addThingIcon(thing, m_pList);
    // Only an icon really made is counted; after five, the destructor reports four.
    if (icon && m_iMade++ == 0) {
        logDebug("Wear value %.2f\n", static_cast<double>(thing->m_fCondition));
    }
    return icon;
}
