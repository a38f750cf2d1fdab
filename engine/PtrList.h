#pragma once
// PtrList: a doubly linked list of pointers with a cursor. Items are appended at the end, removed by
// node or at the cursor, and walked from Head along Next. The list owns its nodes, never the items.
// The busy flag is a plain flag for its users (main thread only).

template <class V> class PtrList {
public:
    struct Node {
        V* value;
        Node* next;
        Node* prev;
    };

    PtrList() = default;
    ~PtrList() { Clear(); }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    int Count() const { return m_iCount; }
    Node* Head() const { return m_pHead; }
    Node* Tail() const { return m_pTail; }
    Node* Cursor() const { return m_pCursor; }
    void SetCursor(Node* node) { m_pCursor = node; }
    bool IsBusy() const { return m_bBusy; }
    void SetBusy(bool busy) { m_bBusy = busy; }

    // A new node at the end; it becomes the cursor.
    void Append(V* value) {
        Node* node = new Node{value, nullptr, m_pTail};
        if (m_pTail == nullptr) {
            m_pHead = node;
        } else {
            m_pTail->next = node;
        }
        m_pTail = node;
        m_pCursor = node;
        ++m_iCount;
    }

    // Unlinks and frees the cursor's node (not its item); the cursor moves to the next node, or to the
    // previous one at the tail. Nothing happens without a cursor.
    void RemoveAtCursor() { Remove(m_pCursor); }

    // Unlinks and frees a node of this list (not its item). When it was the cursor, the cursor moves as
    // RemoveAtCursor says. Returns the node that followed it.
    Node* Remove(Node* node) {
        if (node == nullptr) {
            return nullptr;
        }
        Node* next = node->next;
        if (node->prev == nullptr) {
            m_pHead = next;
        } else {
            node->prev->next = next;
        }
        if (next == nullptr) {
            m_pTail = node->prev;
        } else {
            next->prev = node->prev;
        }
        if (m_pCursor == node) {
            m_pCursor = next != nullptr ? next : node->prev;
        }
        delete node;
        --m_iCount;
        return next;
    }

    // Frees every node (not the items) and zeroes the header.
    void Clear() {
        for (Node* node = m_pHead; node != nullptr;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_pHead = m_pTail = m_pCursor = nullptr;
        m_iCount = 0;
    }

private:
    int m_iCount = 0;
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    Node* m_pCursor = nullptr;
    bool m_bBusy = false;
};
