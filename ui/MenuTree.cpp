/*
 * Builds a tree of text lines from the parsed menu file and lets the mouse select, open, close and
 * scroll it. Lines keep absolute tops inside the tree instead of being laid out at draw time, so
 * opening or closing a branch corrects heights up to the root and shifts the lines below.
 * FindLastVisibleNode has to run after such a change, because ScrollDown uses its result as the
 * lower limit. Mouse handlers only record the selection and the drag speed; the scrolling itself
 * happens in Draw, one step per call.
 */
#include "ui/MenuTree.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "ui/Cursor.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/ViewportClip.h"

namespace {

constexpr const char* kMenuEntry = "ui\\medic.uim";
constexpr int kIndent = 18;
constexpr float kLineWidth = 300.0f;
constexpr float kLineHeight = 15.0f;
constexpr int kLineFontSize = 7;
constexpr float kBarWidth = 500.0f;
constexpr float kBarHeight = 100.0f;
constexpr D3DCOLOR kBarAlpha = 0x55000000;
constexpr D3DCOLOR kBarDrawColour = 0x33111100;
constexpr float kMarkerSize = 8.0f;
constexpr float kMarkerLeft = 12.0f;
constexpr float kMarkerAbove = 8.0f;
constexpr float kBarLeft = 3.0f;
constexpr float kDragSpeed = 0.1f;
constexpr int kMenuNoActionId = -3;

} // namespace

CMenuNode::~CMenuNode() = default;

float CMenuNode::LineTop() const {
    if (!m_pLine) {
        return 0.0f;
    }
    FRect rect;
    m_pLine->GetRect(rect);
    return rect.top;
}

int CMenuNode::LineHeight() const {
    if (!m_pLine) {
        return 0;
    }
    float width = 0.0f;
    float height = 0.0f;
    m_pLine->GetTextExtent(&width, &height);
    return static_cast<int>(height);
}

CMenuTree::CMenuTree(const char* fileName, const char* name, float x, float y, float width, float height,
                     IDirect3DDevice8* device, CinWnd* parent, CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    // The device has to be set before Reset, which hands it to the bar and the marker, and the
    // file name before ReadFile, which puts it in its log messages.
    m_pDevice = device;
    CMenuTree::Reset();
    m_FileName = fileName ? fileName : "";
    m_pRoot = std::make_unique<CMenuNode>();
    m_pRoot->m_Text = "~";
    ReadFile();
}

// The two plain pointers refer to nodes the root owns, so they are cleared before the root goes.
// Lines, bar and marker all have this tree as parent and are deleted while it still exists.
CMenuTree::~CMenuTree() {
    m_pSelectedNode = nullptr;
    m_pLastVisibleNode = nullptr;
    m_pRoot.reset();
    DeleteParts();
}

void CMenuTree::DeleteParts() {
    delete m_pHighlightBar;
    m_pHighlightBar = nullptr;
    delete m_pExpandMarker;
    m_pExpandMarker = nullptr;
}

void CMenuTree::Reset() {
    m_iType = kWndMenuTree;
    // A second Reset would otherwise leak the bar and marker of the first. In the constructor both
    // pointers are still null and the deletes do nothing.
    DeleteParts();
    m_pHighlightBar = new CinWnd("~cursor", 0.0f, 0.0f, kBarWidth, kBarHeight, this, nullptr);
    m_pHighlightBar->SetDevice(m_pDevice);
    // Keeps the red, green and blue of the line colour and swaps its alpha: 0xFF324129 becomes
    // 0x55324129. This holds until Draw sets kBarDrawColour.
    m_pHighlightBar->SetColor((g_dwPanelLineColor & 0x00FFFFFF) | kBarAlpha);
    m_pHighlightBar->SetActionId(kMenuNoActionId);
    auto* marker = new CCursor("~cursor", 0.0f, 0.0f, kMarkerSize, kMarkerSize, this, nullptr);
    marker->SetDevice(m_pDevice);
    marker->SetColor(g_dwPanelTextColor);
    marker->SetActionId(kMenuNoActionId);
    m_pExpandMarker = marker;
    m_bDragging = false;
    m_fScrollSpeed = 0.0f;
}

// Takes ownership and deletes the previous marker. The same pointer must return early, or the tree
// would keep a deleted window. Null is accepted: branches are then drawn without a marker.
void CMenuTree::SetExpandMarker(CinWnd* marker) {
    if (marker == m_pExpandMarker) {
        return;
    }
    delete m_pExpandMarker;
    m_pExpandMarker = marker;
}

// If the archive or the entry is missing, or the fingerprint is bad, the tree stays empty but
// usable, with just the root. A damaged file still supplies the items read before the damage.
void CMenuTree::ReadFile() {
    CMemFile file;
    if (g_pGameArchive && g_pGameArchive->LoadMemFile(file, kMenuEntry)) {
        const MenuFileContent content = readMenuFile(file.GetData(), static_cast<size_t>(file.GetSize()));
        if (content.status == MenuFileStatus::kBadFingerprint) {
            logDebug("File %s has invalid fingerprint\n", m_FileName.c_str());
        } else {
            if (content.status == MenuFileStatus::kDamaged) {
                logDebug("Menu file %s is damaged (%s): the items before it are kept\n", m_FileName.c_str(),
                         content.fault.c_str());
            }
            int y = 0;
            AddItems(content.items, m_pRoot.get(), kIndent, y);
        }
    }
    // The root has no line to click, so it is opened here and stays open; otherwise
    // FindLastVisibleNode would stop at it and ScrollDown would do nothing.
    m_pRoot->m_bExpanded = true;
    FindLastVisibleNode();
}

// Children lie right below their parent's line, siblings one closed height apart, so that opening a
// branch only has to move what follows it.
void CMenuTree::AddItems(const std::vector<MenuFileItem>& items, CMenuNode* parent, int x, int& y) {
    for (const MenuFileItem& item : items) {
        CMenuNode* node = AddNode(item, parent, x, y);
        int childY = y + node->m_iHeight;
        AddItems(item.children, node, x + kIndent, childY);
        y += node->m_iHeight;
    }
}

CMenuNode* CMenuTree::AddNode(const MenuFileItem& item, CMenuNode* parent, int x, int y) {
    auto node = std::make_unique<CMenuNode>();
    node->m_Text = item.text;
    node->m_iValue = item.value;
    node->m_iX = x;
    node->m_pParent = parent;
    node->m_pLine =
        std::make_unique<CStaticText>("~", static_cast<float>(x), static_cast<float>(y), kLineWidth,
                                      kLineHeight, m_pDevice, "Arial", kLineFontSize, 0, this, nullptr);
    node->m_pLine->SetText(item.text.c_str(), g_dwPanelTextColor);
    node->m_pLine->SetDepth(m_fDepth);
    node->m_pLine->SetColor(g_dwPanelTextColor);
    // Measured from the text, so it must follow SetText. A new node is closed and takes just its
    // own line.
    node->m_iHeight = node->LineHeight();
    parent->m_Children.push_back(std::move(node));
    // The returned pointer stays valid when the vector grows, since only the unique_ptr moves and
    // not the node.
    return parent->m_Children.back().get();
}

void CMenuTree::FindLastVisibleNode() {
    CMenuNode* node = m_pRoot.get();
    while (node->m_bExpanded && !node->m_Children.empty()) {
        node = node->m_Children.back().get();
    }
    m_pLastVisibleNode = node;
}

void CMenuTree::SetDepth(float depth) {
    CinWnd::SetDepth(depth);
    if (m_pExpandMarker) {
        m_pExpandMarker->SetDepth(depth);
    }
    m_pHighlightBar->SetDepth(depth);
}

void CMenuTree::SetAlpha(float alpha) {
    m_fAlpha = alpha;
}

// ---------------------------------------------------------------------------------------------
// Opening, closing and scrolling

void CMenuTree::MoveNode(CMenuNode* node, int difference) {
    if (node->m_pLine) {
        node->m_pLine->SetRect(static_cast<float>(node->m_iX),
                               static_cast<float>(static_cast<int>(node->LineTop() + difference)), 0.0f, 0.0f,
                               1);
    }
    for (const auto& child : node->m_Children) {
        MoveNode(child.get(), difference);
    }
}

// Walks from the node to the root. On each level the siblings after the changed branch move by the
// difference and the parent grows by it; the flag is set after the test, so the branch itself
// stays put.
void CMenuTree::PassHeightUp(CMenuNode* node, int difference) {
    for (CMenuNode* n = node; n->m_pParent; n = n->m_pParent) {
        CMenuNode* parent = n->m_pParent;
        bool after = false;
        for (const auto& sibling : parent->m_Children) {
            if (after) {
                MoveNode(sibling.get(), difference);
            }
            after = after || sibling.get() == n;
        }
        parent->m_iHeight += difference;
    }
}

// The new height is the node's line plus its children's current heights, which already count any
// branch left open among them. With a line of 11 and three closed children of 11 it goes from 11
// to 44, and what follows moves down 33.
void CMenuTree::Open(CMenuNode* node) {
    node->m_bExpanded = true;
    int height = node->LineHeight();
    for (const auto& child : node->m_Children) {
        height += child->m_iHeight;
    }
    const int difference = height - node->m_iHeight;
    node->m_iHeight = height;
    PassHeightUp(node, difference);
    // The scroll below tests the last visible line: it must already be the opened branch's.
    FindLastVisibleNode();
    const float treeHeight = m_Rect.Height();
    const float top = node->LineTop();
    if (treeHeight < top + static_cast<float>(node->m_iHeight)) {
        // In a tree 200 high, a branch at 180 that is 66 high overflows by 46, so the lines move
        // up 46. One 300 high overflows by 280, more than the tree shows, so the lines move up 180
        // and the opened line lands at the top.
        const int overflow = static_cast<int>(top + static_cast<float>(node->m_iHeight) - treeHeight);
        ScrollDown(static_cast<float>(overflow) < treeHeight ? -overflow : -static_cast<int>(top));
    }
    FindLastVisibleNode();
}

// The children keep their own open state and heights, so reopening brings the branch back as it
// was. The difference is zero or negative and pulls the following lines up.
void CMenuTree::Close(CMenuNode* node) {
    node->m_bExpanded = false;
    const int height = node->LineHeight();
    const int difference = height - node->m_iHeight;
    node->m_iHeight = height;
    PassHeightUp(node, difference);
    FindLastVisibleNode();
}

void CMenuTree::MoveTopLevel(int difference) {
    for (const auto& node : m_pRoot->m_Children) {
        MoveNode(node.get(), difference);
    }
}

void CMenuTree::ScrollUp(int a) {
    if (!m_pRoot->m_Children.empty() && m_pRoot->m_Children.front()->LineTop() >= 0.0f) {
        return;
    }
    // Draw passes a negative step here: -2 moves the lines down by 2 and brings earlier ones into
    // view.
    MoveTopLevel(-a);
}

void CMenuTree::ScrollDown(int a) {
    // The root as the last visible node (an empty tree) has no line to scroll into view.
    const CStaticText* line = m_pLastVisibleNode ? m_pLastVisibleNode->m_pLine.get() : nullptr;
    if (!line) {
        return;
    }
    FRect rect;
    line->GetRect(rect);
    if (rect.bottom < m_Rect.Height()) {
        return;
    }
    MoveTopLevel(a);
}

// ---------------------------------------------------------------------------------------------
// Mouse

CMenuNode* CMenuTree::NodeAt(CMenuNode* node, float y) const {
    const float top = node->LineTop();
    if (y < top) {
        return nullptr;
    }
    if (y < top + static_cast<float>(node->LineHeight())) {
        return node;
    }
    if (!node->m_bExpanded || y >= top + static_cast<float>(node->m_iHeight)) {
        return nullptr;
    }
    for (const auto& child : node->m_Children) {
        if (CMenuNode* found = NodeAt(child.get(), y)) {
            return found;
        }
    }
    return nullptr;
}

bool CMenuTree::OnLButtonDown(const FPoint& point) {
    if (!HitTest(point)) {
        return false;
    }
    FRect screen;
    GetScreenRect(screen);
    // Line tops are relative to the tree, so the point is converted before the search.
    const float y = point.y - screen.top;
    CMenuNode* found = nullptr;
    for (const auto& node : m_pRoot->m_Children) {
        if ((found = NodeAt(node.get(), y)) != nullptr) {
            break;
        }
    }
    if (!found) {
        // A click on empty space inside the tree is still taken, and the selection stays.
        return true;
    }
    // Only a node that is already selected can be closed, so the selection cannot disappear inside
    // a closed branch.
    if (found != m_pSelectedNode) {
        m_pSelectedNode = found;
    } else if (!found->m_Children.empty()) {
        if (found->m_bExpanded) {
            Close(found);
        } else {
            Open(found);
        }
    }
    return true;
}

bool CMenuTree::OnRButtonDown(const FPoint& point) {
    if (!HitTest(point)) {
        return false;
    }
    m_bDragging = true;
    m_iDragStartY = static_cast<int32_t>(point.y);
    // Clears the speed left by an earlier drag, which would otherwise scroll before the mouse
    // moves.
    m_fScrollSpeed = 0.0f;
    return true;
}

bool CMenuTree::OnMouseMove(const FPoint& point) {
    if (m_bDragging) {
        // Depends on the distance from where the drag began, so a pointer held still keeps
        // scrolling. 25 pixels below the start gives 2.5.
        m_fScrollSpeed = (point.y - static_cast<float>(m_iDragStartY)) * kDragSpeed;
    }
    return false;
}

bool CMenuTree::OnRButtonUp(const FPoint&) {
    m_bDragging = false;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CMenuTree::DrawNodes(const CMenuNode* node) {
    for (const auto& child : node->m_Children) {
        CStaticText* line = child->m_pLine.get();
        FRect rect;
        line->GetRect(rect);
        if (!child->m_Children.empty() && m_pExpandMarker) {
            // One marker window serves every branch: it is given its state and place again before
            // each draw. For a line at left 18, top 40 and 15 high it goes to 6, 39.5.
            m_pExpandMarker->SetTextureState(child->m_bExpanded ? 1 : 0);
            m_pExpandMarker->SetRect(rect.left - kMarkerLeft, rect.top + rect.Height() * 0.5f - kMarkerAbove,
                                     0.0f, 0.0f, 1);
            m_pExpandMarker->SetColor(g_dwPanelTextColor);
            m_pExpandMarker->SetAlpha(m_fAlpha);
            m_pExpandMarker->CollectVisible(nullptr);
            m_pExpandMarker->Draw();
        }
        line->SetAlpha(m_fAlpha);
        line->CollectVisible(nullptr);
        line->Draw();
        if (child->m_bExpanded) {
            DrawNodes(child.get());
        }
    }
}

// The caller makes sure that a node with a line is selected. The bar starts 3 pixels left of the
// text and ends at the tree's right edge: for a line at 36 in a tree 400 wide it starts at 33 and
// is 367 wide.
void CMenuTree::DrawHighlight() {
    CStaticText* line = m_pSelectedNode->m_pLine.get();
    float width = 0.0f;
    float height = 0.0f;
    line->GetTextExtent(&width, &height);
    FRect rect;
    line->GetRect(rect);
    const float left = rect.left - kBarLeft;
    m_pHighlightBar->SetRect(left, rect.top, m_Rect.Width() - left, height, 2);
    m_pHighlightBar->CollectVisible(nullptr);
    m_pHighlightBar->Draw();
}

void CMenuTree::Draw() {
    m_pHighlightBar->SetColor(kBarDrawColour);
    m_pHighlightBar->Show(IsVisible(), false, kNow);
    // The step is cut to whole pixels, so a drag of less than 10 pixels does not scroll. A speed
    // of 2.5 moves the lines up 2 per draw, -2.5 moves them down 2.
    if (m_bDragging && m_fScrollSpeed != 0.0f) {
        if (m_fScrollSpeed < 0.0f) {
            ScrollUp(static_cast<int>(m_fScrollSpeed));
        } else {
            ScrollDown(static_cast<int>(-m_fScrollSpeed));
        }
    }
    FRect screen;
    GetScreenRect(screen);
    // Without a device or a usable clip area neither the lines nor the highlight are drawn, though
    // a scroll step has already been applied.
    if (!m_pDevice ||
        !clipViewportToWindow(m_pDevice, screen.left, screen.top, screen.Width(), screen.Height())) {
        return;
    }
    DrawNodes(m_pRoot.get());
    restoreViewport(m_pDevice);
    if (m_pSelectedNode && m_pSelectedNode->m_pLine) {
        DrawHighlight();
    }
}
