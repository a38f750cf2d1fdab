#pragma once
// The manager's particle and emitter lists: a PtrList whose walks survive the removal of any node
// while they run. Hooks called during a walk (a particle's death, an emitter's removal) may take other
// nodes out of the same list; every removal goes through FxList::Remove, which moves each running
// walk past the node it takes out.

#include "engine/PtrList.h"

#include <cstddef>
#include <vector>

template <class V> class FxList {
public:
    using Node = typename PtrList<V>::Node;

    // Visits the nodes in order, each at most once; nodes appended during the walk are visited too.
    // Walks of one list nest (the list keeps their next nodes as a stack).
    class Walk {
    public:
        explicit Walk(FxList& list) : m_list(list), m_slot(list.m_Walks.size()) {
            list.m_Walks.push_back(list.Head());
        }
        ~Walk() { m_list.m_Walks.pop_back(); }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        // The next node, or null at the end.
        Node* Next() {
            Node* node = m_list.m_Walks[m_slot];
            if (node != nullptr) {
                m_list.m_Walks[m_slot] = node->next;
            }
            return node;
        }

    private:
        FxList& m_list;
        std::size_t m_slot;
    };

    FxList() = default;
    FxList(const FxList&) = delete;
    FxList& operator=(const FxList&) = delete;

    int Count() const { return m_Items.Count(); }
    Node* Head() const { return m_Items.Head(); }
    Node* Tail() const { return m_Items.Tail(); }

    void Append(V* value) { m_Items.Append(value); }

    Node* Find(const V* value) const {
        for (Node* node = m_Items.Head(); node != nullptr; node = node->next) {
            if (node->value == value) {
                return node;
            }
        }
        return nullptr;
    }

    // Unlinks and frees the node (not its item).
    void Remove(Node* node) {
        for (Node*& next : m_Walks) {
            if (next == node) {
                next = node->next;
            }
        }
        m_Items.Remove(node);
    }

private:
    PtrList<V> m_Items;
    std::vector<Node*> m_Walks;
};
