#pragma once
// CMenuTree (window type 14): a scrollable, collapsible tree of text lines read from the menu file
// "ui\medic.uim" of the game archive. A left click selects a line, a second click on the selected line
// opens or closes its branch, and dragging with the right button scrolls. The tree tells its owner
// nothing: a screen reads the selected node. CMenuNode is one line of it.

#include "ui/InWnd.h"
#include "ui/MenuFile.h"

#include <memory>
#include <string>
#include <vector>

class CStaticText;

class CMenuNode {
public:
    virtual ~CMenuNode();

    // Pixels the node takes: its line's text height, plus its children's while it is expanded.
    int Height() const { return m_iHeight; }
    bool IsExpanded() const { return m_bExpanded; }
    int Value() const { return m_iValue; }
    const std::string& Text() const { return m_Text; }
    CMenuNode* Parent() const { return m_pParent; }
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    CMenuNode* Child(int index) const { return m_Children[static_cast<size_t>(index)].get(); }
    // The line window; null for the root.
    CStaticText* Line() const { return m_pLine.get(); }
    // The line's top relative to the tree; 0 for the root.
    float LineTop() const;
    // The line's measured text height, truncated.
    int LineHeight() const;

private:
    friend class CMenuTree;

    std::string m_Text;
    std::vector<std::unique_ptr<CMenuNode>> m_Children;
    CMenuNode* m_pParent = nullptr;
    int32_t m_iHeight = 0;
    bool m_bExpanded = false;
    int32_t m_iValue = 0;
    int32_t m_iX = 0;
    std::unique_ptr<CStaticText> m_pLine;
};

class CMenuTree : public CinWnd {
public:
    // The layout's menu file name is kept; the entry read is always "ui\medic.uim".
    CMenuTree(const char* fileName, const char* name, float x, float y, float width, float height,
              IDirect3DDevice8* device, CinWnd* parent, CUIModule* owner);
    ~CMenuTree() override;

    // Type 14; a new highlight bar and expand marker.
    void Reset() override;
    void Draw() override;
    // The tree's depth, also given to the marker and the bar; the lines keep theirs.
    void SetDepth(float depth) override;
    // Stored unchanged; the draw gives it to every line and to the marker.
    void SetAlpha(float alpha) override;
    // While dragging: the scroll speed from the drag distance; never takes the event.
    bool OnMouseMove(const FPoint& point) override;
    // Selects the line under the point, or opens or closes the selected one.
    bool OnLButtonDown(const FPoint& point) override;
    bool OnRButtonDown(const FPoint& point) override;
    bool OnRButtonUp(const FPoint& point) override;
    // Moves every line down by a pixels unless the first line's top is inside the tree.
    virtual void ScrollUp(int a);
    // Moves every line by a pixels unless the last visible line ends inside the tree.
    virtual void ScrollDown(int a);

    const char* GetFileName() const { return m_FileName.c_str(); }
    // The layout's window record after the tree's block; the tree owns it.
    void SetExpandMarker(CinWnd* marker);
    CinWnd* GetExpandMarker() const { return m_pExpandMarker; }
    CinWnd* GetHighlightBar() const { return m_pHighlightBar; }
    CMenuNode* GetRootNode() const { return m_pRoot.get(); }
    CMenuNode* GetSelectedNode() const { return m_pSelectedNode; }
    CMenuNode* GetLastVisibleNode() const { return m_pLastVisibleNode; }
    bool IsDragging() const { return m_bDragging; }
    float GetScrollSpeed() const { return m_fScrollSpeed; }

private:
    void ReadFile();
    void AddItems(const std::vector<MenuFileItem>& items, CMenuNode* parent, int x, int& y);
    CMenuNode* AddNode(const MenuFileItem& item, CMenuNode* parent, int x, int y);
    void FindLastVisibleNode();
    void Open(CMenuNode* node);
    void Close(CMenuNode* node);
    void PassHeightUp(CMenuNode* node, int difference);
    void MoveTopLevel(int difference);
    static void MoveNode(CMenuNode* node, int difference);
    CMenuNode* NodeAt(CMenuNode* node, float y) const;
    void DrawNodes(const CMenuNode* node);
    void DrawHighlight();
    void DeleteParts();

    std::unique_ptr<CMenuNode> m_pRoot;
    CMenuNode* m_pSelectedNode = nullptr;
    CMenuNode* m_pLastVisibleNode = nullptr;
    CinWnd* m_pHighlightBar = nullptr;
    bool m_bDragging = false;
    int32_t m_iDragStartY = 0;
    float m_fScrollSpeed = 0.0f;
    std::string m_FileName;
    CinWnd* m_pExpandMarker = nullptr;
};
