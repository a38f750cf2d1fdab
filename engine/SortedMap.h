#pragma once
// SortedMap: the game model's ordered map from a key held inside each value to that value.
//
// A red-black tree whose nodes are also threaded in key order (first/last, next/previous), so a walk
// never climbs the tree. Equal keys are allowed: an equal key goes to the right, so equal keys keep
// their insertion order along the thread. A failed Find returns the sentinel value (key 0) instead
// of null; callers tell a hit from a miss by comparing the result's key with the key asked for.
//
// Ownership: the map owns its nodes and its sentinel value. Entry values belong to their owners,
// except that ClearAndDelete deletes them with Deleter.
//
// Erasing keeps every other node where it is (the erased node is the one freed), so a walk may
// erase the entry it stands on: take Next before the erase, or use EraseAndNext.

#include "engine/SortedMapKeys.h"

#include <cstddef>
#include <iterator>
#include <memory>

template <class V, class KeyPolicy, class Deleter = std::default_delete<V>> class SortedMap {
public:
    using Key = typename KeyPolicy::Key;

    class Node {
    public:
        V* Value() const { return m_pValue; }
        Key GetKey() const { return m_Key; }
        Node* Next() const { return m_pNext; }
        Node* Prev() const { return m_pPrev; }
        Node* Left() const { return m_pLeft; }
        Node* Right() const { return m_pRight; }
        Node* Parent() const { return m_pParent; }
        bool IsRed() const { return m_bRed; }

    private:
        friend class SortedMap;
        Node* m_pLeft;
        Node* m_pRight;
        Node* m_pParent;
        Node* m_pNext;
        Node* m_pPrev;
        V* m_pValue;
        Key m_Key;
        bool m_bRed;
    };

    // Walks the values along the thread; do not erase the entry the walk stands on (see EraseAndNext).
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = V*;
        using difference_type = std::ptrdiff_t;
        using pointer = V**;
        using reference = V*;

        explicit Iterator(const Node* node) : m_pNode(node) {}
        V* operator*() const { return m_pNode->Value(); }
        Iterator& operator++() {
            m_pNode = m_pNode->Next();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_pNode == other.m_pNode; }

    private:
        const Node* m_pNode;
    };

    SortedMap() { Init(); }
    ~SortedMap() { Destroy(); }
    SortedMap(const SortedMap&) = delete;
    SortedMap& operator=(const SortedMap&) = delete;

    // Makes `value` the sentinel with its key cleared and empties the map (entry values are kept by
    // their owners). The map owns the sentinel.
    void ResetSentinel(V* value) {
        FreeNodes(false);
        KeyPolicy::ClearKey(*value);
        SetSentinel(value);
    }
    // Makes `value` the sentinel as it is (a named sentinel such as the profiling point "All"); a
    // Find of its key yields it. The map owns it. An earlier sentinel is deleted.
    void SetSentinel(V* value) {
        if (m_Nil.m_pValue != nullptr && m_Nil.m_pValue != value) {
            Deleter()(m_Nil.m_pValue);
        }
        m_Nil.m_pValue = value;
        m_Nil.m_Key = KeyPolicy::KeyOf(*value);
    }
    V* Sentinel() const { return m_Nil.m_pValue; }

    int Count() const { return m_iCount; }
    Node* First() const { return m_pFirst; }
    Node* Last() const { return m_pLast; }
    Node* Root() const { return m_pRoot; }
    // The end of every walk and the place of a failed find.
    Node* Nil() const { return const_cast<Node*>(&m_Nil); }
    bool IsNil(const Node* node) const { return node == &m_Nil; }
    // The node that the last Find stopped on (Nil after a miss).
    Node* Cursor() const { return m_pCursor; }
    void SetCursor(Node* node) { m_pCursor = node; }

    Iterator begin() const { return Iterator(m_pFirst); }
    Iterator end() const { return Iterator(&m_Nil); }

    // Adds the value at its key's place (equal keys to the right); returns the new count. A text-keyed
    // map ignores a value with an empty key.
    int Insert(V* value) {
        const Key key = KeyPolicy::KeyOf(*value);
        if (KeyPolicy::RefusesReserved && KeyPolicy::IsReserved(key)) {
            return m_iCount;
        }
        m_pLastFound = &m_Nil;
        Node* node = new Node;
        node->m_pLeft = node->m_pRight = node->m_pNext = node->m_pPrev = &m_Nil;
        node->m_pValue = value;
        node->m_Key = key;
        node->m_bRed = true;
        Node* parent = &m_Nil;
        bool left = false;
        for (Node* at = m_pRoot; at != &m_Nil;) {
            parent = at;
            left = KeyPolicy::Less(key, at->m_Key);
            at = left ? at->m_pLeft : at->m_pRight;
        }
        node->m_pParent = parent;
        if (parent == &m_Nil) {
            m_pRoot = node;
            m_pFirst = node;
            m_pLast = node;
        } else if (left) {
            parent->m_pLeft = node;
            LinkBefore(node, parent);
        } else {
            parent->m_pRight = node;
            LinkAfter(node, parent);
        }
        InsertFixup(node);
        return ++m_iCount;
    }

    // The first value met from the root whose key equals `key`, with the cursor on its node; else the
    // sentinel with the cursor on Nil. The reserved key always yields the sentinel. The node of the
    // last hit is asked first (a creature finds the same step frame after frame); any insert or erase
    // forgets it, since the tree may then meet another node of an equal key first.
    V* Find(Key key) {
        m_pCursor = &m_Nil;
        if (KeyPolicy::IsReserved(key) || (m_Nil.m_pValue != nullptr && KeyPolicy::Equal(m_Nil.m_Key, key))) {
            return m_Nil.m_pValue;
        }
        if (m_pLastFound != &m_Nil && KeyPolicy::Equal(key, m_pLastFound->m_Key)) {
            m_pCursor = m_pLastFound;
            return m_pLastFound->m_pValue;
        }
        for (Node* at = m_pRoot; at != &m_Nil;) {
            if (KeyPolicy::Equal(key, at->m_Key)) {
                m_pCursor = at;
                m_pLastFound = at;
                return at->m_pValue;
            }
            at = KeyPolicy::Less(key, at->m_Key) ? at->m_pLeft : at->m_pRight;
        }
        return m_Nil.m_pValue;
    }
    // Removes the node from the thread and the tree and frees it; the value is not deleted. Erasing
    // Nil does nothing. Returns the new count.
    int Erase(Node* node) {
        if (node == nullptr || node == &m_Nil) {
            return m_iCount;
        }
        if (m_pCursor == node) {
            m_pCursor = &m_Nil;
        }
        m_pLastFound = &m_Nil;
        Unthread(node);
        Unlink(node);
        delete node;
        return --m_iCount;
    }
    // Erase for a walk: returns the node after the erased one (Nil at the end).
    Node* EraseAndNext(Node* node) {
        Node* next = node->m_pNext;
        Erase(node);
        return next;
    }
    // Erases the entry of the last successful Find; false after a miss. The cursor goes to Nil, so a
    // second call erases nothing.
    bool EraseFound() {
        if (m_pCursor == &m_Nil) {
            return false;
        }
        Erase(m_pCursor);
        return true;
    }

    // The in-order successor through the tree links, or Nil.
    Node* Successor(Node* node) const {
        if (node->m_pRight != &m_Nil) {
            return Minimum(node->m_pRight);
        }
        Node* parent = node->m_pParent;
        while (parent != &m_Nil && node == parent->m_pRight) {
            node = parent;
            parent = parent->m_pParent;
        }
        return parent;
    }

    // Frees every node and deletes every entry value; the sentinel stays and the map stays usable.
    void ClearAndDelete() { FreeNodes(true); }
    // Frees every node; the entry values stay with their owners, the sentinel stays.
    void Clear() { FreeNodes(false); }
    // Frees every node without deleting the entry values, and deletes the sentinel value. The map is
    // empty afterwards (a later Find yields null).
    void Destroy() {
        FreeNodes(false);
        if (m_Nil.m_pValue != nullptr) {
            Deleter()(m_Nil.m_pValue);
            m_Nil.m_pValue = nullptr;
        }
    }

private:
    void Init() {
        m_Nil.m_pLeft = m_Nil.m_pRight = m_Nil.m_pParent = m_Nil.m_pNext = m_Nil.m_pPrev = &m_Nil;
        m_Nil.m_pValue = nullptr;
        m_Nil.m_Key = Key{};
        m_Nil.m_bRed = false;
        m_pRoot = m_pCursor = m_pLastFound = m_pFirst = m_pLast = &m_Nil;
        m_iCount = 0;
    }

    Node* Minimum(Node* node) const {
        while (node->m_pLeft != &m_Nil) {
            node = node->m_pLeft;
        }
        return node;
    }

    void LinkBefore(Node* node, Node* at) {
        node->m_pNext = at;
        node->m_pPrev = at->m_pPrev;
        if (at->m_pPrev == &m_Nil) {
            m_pFirst = node;
        } else {
            at->m_pPrev->m_pNext = node;
        }
        at->m_pPrev = node;
    }
    void LinkAfter(Node* node, Node* at) {
        node->m_pPrev = at;
        node->m_pNext = at->m_pNext;
        if (at->m_pNext == &m_Nil) {
            m_pLast = node;
        } else {
            at->m_pNext->m_pPrev = node;
        }
        at->m_pNext = node;
    }
    void Unthread(Node* node) {
        if (node->m_pNext == &m_Nil) {
            m_pLast = node->m_pPrev;
        } else {
            node->m_pNext->m_pPrev = node->m_pPrev;
        }
        if (node->m_pPrev == &m_Nil) {
            m_pFirst = node->m_pNext;
        } else {
            node->m_pPrev->m_pNext = node->m_pNext;
        }
    }

    void RotateLeft(Node* x) {
        Node* y = x->m_pRight;
        x->m_pRight = y->m_pLeft;
        if (y->m_pLeft != &m_Nil) {
            y->m_pLeft->m_pParent = x;
        }
        Replace(x, y);
        y->m_pLeft = x;
        x->m_pParent = y;
    }
    void RotateRight(Node* x) {
        Node* y = x->m_pLeft;
        x->m_pLeft = y->m_pRight;
        if (y->m_pRight != &m_Nil) {
            y->m_pRight->m_pParent = x;
        }
        Replace(x, y);
        y->m_pRight = x;
        x->m_pParent = y;
    }
    // Puts `with` where `node` hangs from its parent (or at the root).
    void Replace(Node* node, Node* with) {
        Node* parent = node->m_pParent;
        with->m_pParent = parent;
        if (parent == &m_Nil) {
            m_pRoot = with;
        } else if (node == parent->m_pLeft) {
            parent->m_pLeft = with;
        } else {
            parent->m_pRight = with;
        }
    }

    void InsertFixup(Node* z) {
        while (z->m_pParent->m_bRed) {
            Node* parent = z->m_pParent;
            Node* grand = parent->m_pParent;
            const bool parentIsLeft = parent == grand->m_pLeft;
            Node* uncle = parentIsLeft ? grand->m_pRight : grand->m_pLeft;
            if (uncle->m_bRed) {
                parent->m_bRed = false;
                uncle->m_bRed = false;
                grand->m_bRed = true;
                z = grand;
                continue;
            }
            if (parentIsLeft) {
                if (z == parent->m_pRight) {
                    z = parent;
                    RotateLeft(z);
                }
                z->m_pParent->m_bRed = false;
                grand->m_bRed = true;
                RotateRight(grand);
            } else {
                if (z == parent->m_pLeft) {
                    z = parent;
                    RotateRight(z);
                }
                z->m_pParent->m_bRed = false;
                grand->m_bRed = true;
                RotateLeft(grand);
            }
        }
        m_pRoot->m_bRed = false;
    }

    // Takes the node out of the tree; with two children its in-order successor (the thread's next)
    // takes its place, so no other node moves in memory.
    void Unlink(Node* z) {
        Node* x;
        bool removedRed = z->m_bRed;
        if (z->m_pLeft == &m_Nil) {
            x = z->m_pRight;
            Replace(z, x);
        } else if (z->m_pRight == &m_Nil) {
            x = z->m_pLeft;
            Replace(z, x);
        } else {
            Node* y = Minimum(z->m_pRight);
            removedRed = y->m_bRed;
            x = y->m_pRight;
            if (y->m_pParent == z) {
                x->m_pParent = y;
            } else {
                Replace(y, x);
                y->m_pRight = z->m_pRight;
                y->m_pRight->m_pParent = y;
            }
            Replace(z, y);
            y->m_pLeft = z->m_pLeft;
            y->m_pLeft->m_pParent = y;
            y->m_bRed = z->m_bRed;
        }
        if (!removedRed) {
            EraseFixup(x);
        }
        m_Nil.m_pParent = &m_Nil;
    }

    void EraseFixup(Node* x) {
        while (x != m_pRoot && !x->m_bRed) {
            Node* parent = x->m_pParent;
            if (x == parent->m_pLeft) {
                Node* w = parent->m_pRight;
                if (w->m_bRed) {
                    w->m_bRed = false;
                    parent->m_bRed = true;
                    RotateLeft(parent);
                    w = parent->m_pRight;
                }
                if (!w->m_pLeft->m_bRed && !w->m_pRight->m_bRed) {
                    w->m_bRed = true;
                    x = parent;
                    continue;
                }
                if (!w->m_pRight->m_bRed) {
                    w->m_pLeft->m_bRed = false;
                    w->m_bRed = true;
                    RotateRight(w);
                    w = parent->m_pRight;
                }
                w->m_bRed = parent->m_bRed;
                parent->m_bRed = false;
                w->m_pRight->m_bRed = false;
                RotateLeft(parent);
                x = m_pRoot;
            } else {
                Node* w = parent->m_pLeft;
                if (w->m_bRed) {
                    w->m_bRed = false;
                    parent->m_bRed = true;
                    RotateRight(parent);
                    w = parent->m_pLeft;
                }
                if (!w->m_pRight->m_bRed && !w->m_pLeft->m_bRed) {
                    w->m_bRed = true;
                    x = parent;
                    continue;
                }
                if (!w->m_pLeft->m_bRed) {
                    w->m_pRight->m_bRed = false;
                    w->m_bRed = true;
                    RotateLeft(w);
                    w = parent->m_pLeft;
                }
                w->m_bRed = parent->m_bRed;
                parent->m_bRed = false;
                w->m_pLeft->m_bRed = false;
                RotateRight(parent);
                x = m_pRoot;
            }
        }
        x->m_bRed = false;
    }

    // Post-order teardown without recursion or extra memory: free a childless node, continue from its
    // parent, until the root is gone.
    void FreeNodes(bool deleteValues) {
        Node* node = m_pRoot;
        while (m_pRoot != &m_Nil) {
            while (node->m_pLeft != &m_Nil || node->m_pRight != &m_Nil) {
                node = node->m_pLeft != &m_Nil ? node->m_pLeft : node->m_pRight;
            }
            Node* parent = node->m_pParent;
            if (node == m_pRoot) {
                m_pRoot = &m_Nil;
            } else if (parent->m_pLeft == node) {
                parent->m_pLeft = &m_Nil;
            } else {
                parent->m_pRight = &m_Nil;
            }
            if (deleteValues) {
                Deleter()(node->m_pValue);
            }
            delete node;
            node = parent;
        }
        m_pCursor = m_pLastFound = m_pFirst = m_pLast = &m_Nil;
        m_iCount = 0;
    }

    Node* m_pRoot;
    Node* m_pCursor;
    Node* m_pLastFound; // the node of the last hit of Find, Nil when forgotten
    Node m_Nil;
    Node* m_pFirst;
    Node* m_pLast;
    int m_iCount;
};
