/*
 * A set answers lookups while a queue of the same ids gives their age.
 */
#include "net/SeenTellWindow.h"

bool SeenTellWindow::Insert(int32_t id) {
    // A repeat does not renew the id's age.
    if (!m_Ids.insert(id).second) {
        return false;
    }
    m_Order.push_back(id);
    if (m_Order.size() > kCapacity) {
        m_Ids.erase(m_Order.front());
        m_Order.pop_front();
    }
    return true;
}

void SeenTellWindow::Clear() {
    m_Order.clear();
    m_Ids.clear();
}
