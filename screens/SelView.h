#pragma once
// CSelView: the small popup above the computer panel that describes what the player has selected or
// stands at: a frame with a title, a read-only description box, an optional icon at the right end of
// the frame and two text buttons below the description. The view draws its parts itself and offers
// the mouse only to the buttons it allows, so a button whose allowed flag is clear is neither drawn
// nor clicked even while its window is shown. The buttons report their clicks to the owner module (the
// computer screen). Its variants: the backpack view of a pile, the party invitation, the shop view;
// the computer screen makes two plain ones (the tavern view and the trade request).

#include "ui/InWnd.h"

#include <memory>
#include <string>

class CEditBox;
class CFrame;
class CItemIcon;
class CTextButton;
class Structure;

class CSelView : public CinWnd {
public:
    // Each text field keeps at most 255 characters and its terminator.
    static constexpr int kTextSize = 256;
    static constexpr int kNoIcon = -1;
    // The icon's colour while drawn, and its alpha.
    static constexpr D3DCOLOR kIconColor = 0x33000000;
    static constexpr float kIconAlpha = 0.5f;

    // The parts are placed in the view's own coordinates: the frame over the whole rectangle, the
    // description box inside it (5 in, and half the title's line lower, below the title; 45 narrower and
    // 50 lower than the view), the two buttons of
    // 50 x 15 along the bottom (5 and 65 from the left, 30 above the bottom). The view's depth is its
    // parent's minus 0.01; its target id is -1.
    CSelView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent, CUIModule* owner);
    ~CSelView() override;

    // A ground in the panel colour over the whole view (so that its text reads over any world), the
    // frame, the icon (translucent, with linear filtering), the description and the allowed buttons.
    void Draw() override;
    // The view and every part (the icon too) with the same time, so they fade together.
    void Show(bool show, bool fade, DWORD time) override;
    void SetFadeDelay(int milliseconds) override;
    // Offered to the allowed first button, the allowed second button, then the description box; true
    // when one took it.
    bool OnMouseMove(const FPoint& point) override;
    bool OnLButtonDown(const FPoint& point) override;
    bool OnLButtonUp(const FPoint& point) override;
    // Only the view joins the draw list; its parts build their quads and are drawn by the view. The
    // view's own quad, its ground, takes the panel colour of the moment.
    void CollectVisible(WindowList* list) override;

    // The four texts kept (each cut to 255 characters), the frame's title, the description box's text,
    // the buttons' captions; each button shown or hidden (fading) by its allowed flag.
    void Setup(const char* title, const char* description, bool firstAllowed, const char* firstCaption,
               bool secondAllowed, const char* secondCaption);
    void SetTitle(const char* title);
    void SetDescription(const char* description);
    const char* GetTitle() const { return m_szTitle; }
    const char* GetDescription() const { return m_szDescription; }

    bool IsFirstAllowed() const { return m_bFirstAllowed; }
    bool IsSecondAllowed() const { return m_bSecondAllowed; }
    void SetFirstAllowed(bool allowed) { m_bFirstAllowed = allowed; }
    void SetSecondAllowed(bool allowed) { m_bSecondAllowed = allowed; }

    // The character or structure the view stands for (-1 none), kept in the window's action id.
    int GetTargetId() const { return GetActionId(); }
    void SetTargetId(int id) { SetActionId(id); }

    // The icon "ShopIcon" of 32 x 32 in the frame's top-right corner, right of the description box, when
    // the view has none yet.
    void createShopIcon();
    // With a path: that texture on the icon. Without one: the icon record's picture (its file name
    // with ".tga"), "dummy.tga" when the record or the picture cannot be had; nothing for -1 or the
    // index loaded last.
    void loadItemIconTexture(int index, const char* path);
    int GetIconIndex() const { return m_iIconIndex; }

    CFrame* GetFrame() const { return m_pFrame; }
    CEditBox* GetDescriptionBox() const { return m_pDescription; }
    CItemIcon* GetIcon() const { return m_pIcon.get(); }
    CTextButton* GetFirstButton() const { return m_pFirstButton; }
    CTextButton* GetSecondButton() const { return m_pSecondButton; }

private:
    // The allowed buttons, then the description box, until one takes the event.
    bool OfferMouse(bool (CinWnd::*handler)(const FPoint&), const FPoint& point);
    void DrawIcon();
    // Half the line height of the frame's title: how far it reaches below and above the frame's top.
    int TitleHalfHeight() const;

    CFrame* m_pFrame = nullptr;
    char m_szTitle[kTextSize] = {};
    CEditBox* m_pDescription = nullptr;
    char m_szDescription[kTextSize] = {};
    std::unique_ptr<CItemIcon> m_pIcon;
    int m_iIconIndex = kNoIcon;
    CTextButton* m_pFirstButton = nullptr;
    char m_szFirstCaption[kTextSize] = {};
    bool m_bFirstAllowed = true;
    CTextButton* m_pSecondButton = nullptr;
    char m_szSecondCaption[kTextSize] = {};
    bool m_bSecondAllowed = true;
};

// The backpack view of a pile or corpse on the ground: PickUp and Deselect.
class CBackPackView : public CSelView {
public:
    CBackPackView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
                  CUIModule* owner);
    // The pile shown (-1 none).
    void SetTarget(int id) { m_iTargetThing = id; }
    int GetTarget() const { return m_iTargetThing; }

private:
    int m_iTargetThing = -1;
};

// The invitation into another character's party: Accept and Reject.
class CPartyInvitationView : public CSelView {
public:
    CPartyInvitationView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
                         CUIModule* owner);
    // The inviter becomes the target; the description names it by its known name.
    void SetInviter(int32_t id);
};

// The shop the player stands at: the Shop button only.
class CShopView : public CSelView {
public:
    CShopView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
              CUIModule* owner);
};

// The texts the views build from the server's names, cut to what a view keeps (255 characters);
// the names are data, never a format.
std::string invitationText(const char* name);
std::string tradeRequestText(const char* name, const char* title);
// A structure's name, which fills its 32-byte field without a terminator at most.
std::string structureName(const Structure& structure);
// The known character's name and title (empty texts for an unknown id or without a player logic).
void knownCharacterName(int32_t id, std::string* name, std::string* title);
