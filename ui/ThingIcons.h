#pragma once
// ThingIcons: one refill of a list view's thing icons. A refill used to make an icon for every thing
// again, up to a thousand carried and a thousand found things each time the inventory was refreshed;
// the icons are now kept across refills. The refill takes the list's icons out (the list is empty, as
// after Clear), and each thing added gets its icon back when the icon still shows the thing's look, else
// a new one (addThingIcon). The icons not given back go with the refill. The icon's wear line ("Wear
// value %.2f") is written for the first icon made; the others made are counted in one line at the end.

#include <cstdint>
#include <unordered_map>

class CItemIcon;
class CListView;
class Thing;

class ThingIcons {
public:
    // Takes the list's icons out; a null list adds nothing.
    explicit ThingIcons(CListView* list);
    // Deletes the icons not given back and writes the count of icons made after the first.
    ~ThingIcons();
    ThingIcons(const ThingIcons&) = delete;
    ThingIcons& operator=(const ThingIcons&) = delete;

    // The thing's icon, kept or made, in the list's next free cell; null when the list made none.
    CItemIcon* Add(const Thing* thing);
    // The icons made (not kept) so far.
    int Made() const { return m_iMade; }

private:
    CListView* m_pList;
    // The icons taken out, by the thing id they carry.
    std::unordered_multimap<int64_t, CItemIcon*> m_Kept;
    int m_iMade = 0;
};
