#pragma once
// OwnedMap: the smaller ordered map that owns its values. Same ordering, cursor and sentinel rules as
// SortedMap (equal keys to the right, a failed Find yields the sentinel with the cursor on Nil); the
// destructor deletes every value and the sentinel with Deleter.

#include "engine/SortedMap.h"

template <class V, class KeyPolicy, class Deleter = std::default_delete<V>> class OwnedMap {
public:
    using Map = SortedMap<V, KeyPolicy, Deleter>;
    using Key = typename Map::Key;
    using Node = typename Map::Node;

    OwnedMap() = default;
    virtual ~OwnedMap() { m_Map.ClearAndDelete(); }
    OwnedMap(const OwnedMap&) = delete;
    OwnedMap& operator=(const OwnedMap&) = delete;

    void ResetSentinel(V* value) { m_Map.ResetSentinel(value); }
    V* Sentinel() const { return m_Map.Sentinel(); }
    int Count() const { return m_Map.Count(); }

    // The map takes ownership of the value.
    void Insert(V* value) { m_Map.Insert(value); }
    V* Find(Key key) { return m_Map.Find(key); }
    Node* Cursor() const { return m_Map.Cursor(); }
    bool IsNil(const Node* node) const { return m_Map.IsNil(node); }
    // Takes the node out; its value is handed back to the caller, who now owns it (null for Nil).
    V* Erase(Node* node) {
        if (node == nullptr || m_Map.IsNil(node)) {
            return nullptr;
        }
        V* value = node->Value();
        m_Map.Erase(node);
        return value;
    }

private:
    Map m_Map;
};
