#pragma once
// The toolkit's gallery: windows and widgets built in code from generated pictures, shown by the real
// UI manager. Each toolkit part adds its widgets here.

#include "platform/d3d8/d3d8.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CArcProgressBar;
class CArcSlideWindow;
class CLed;
class CUI;
class CChatWindow;
class CEditBox;
class CinWnd;
class CListView;
class CProgressBar;
class CSlideWindow;
class CStaticText;
class CUIModule;

class Gallery {
public:
    // Writes the pictures that go through the texture manager (the tiled one, the collision picture)
    // into an archive at archivePath, opens it as the game archive and builds the windows into the UI
    // manager.
    bool build(CUI& ui, IDirect3DDevice8* device, const std::string& archivePath);
    // Releases the pictures made in code and closes the archive; the windows go with the UI manager.
    void release();
    // Space: the fading window fades out when shown and in when hidden.
    void toggleFade();
    // C: the next of the nine panel colour schemes; plain windows and labels take its colours.
    void nextColorScheme(CUI& ui);
    // Tab: the sliding panel slides out or back (the window action TRANSIT).
    void transitPanel();
    // R: the sliding panel hides, its nested slide window first, or shows again.
    void cascadePanel();
    // Left and Right: the slider moves by the step, as a drag would move it.
    void moveSlider(int step);
    // Page Up and Page Down: the chat text scrolls back or forward by the pixels.
    void scrollChat(int pixels);
    // M: the icon list's next selection mode (single, multi, toggle), told in the chat window.
    void nextSelectionMode();
    // D: the icon list dims or lights up.
    void toggleDim();
    // W: the swinging panel turns in or out (the window action TRANSIT of the arc slide window).
    void swingPanel();
    // L: the LED flashes.
    void flashLed();
    // Once per frame: the textured bar fills and empties, a chat line comes every second, the frame
    // timer ticks and the arc gauges follow the slider.
    void animate();
    Gallery();
    ~Gallery();

private:
    void buildPictures(CUI& ui);
    void buildWidgets(CUI& ui);
    void buildBarsAndSlides(CUI& ui, CinWnd* frame);
    void buildChat(CUI& ui);
    // The log-in and password fields in the widget frame, the chat input on the chat's root.
    void buildEditBoxes(CUI& ui, CinWnd* frame, CinWnd* chatRoot);
    // A text field on a plain window in the light panel colour.
    CEditBox* editBox(CUI& ui, CinWnd* parent, const char* name, float x, float y, float width, float depth,
                      bool hints);
    void buildArcWidgets(CUI& ui, CinWnd* frame);
    void followSlider();
    // The list view of generated icons with its page buttons, in the sliding panel.
    void buildList(CinWnd* panel);
    // The icons of four things made in code, through their presets' texts.
    void addThings();
    IDirect3DTexture8* picture(UINT width, UINT height, const std::function<D3DCOLOR(int, int)>& texel);
    CinWnd* window(CUI& ui, CinWnd* parent, const char* name, float x, float y, float width, float height,
                   float depth);
    void showScheme();

    std::vector<IDirect3DTexture8*> m_Pictures;
    CinWnd* m_pFading = nullptr;
    CStaticText* m_pSchemeLabel = nullptr;
    // The slider tells the module, which moves the four bars.
    std::unique_ptr<CUIModule> m_pSliderModule;
    CProgressBar* m_pSlider = nullptr;
    std::array<CProgressBar*, 4> m_OrientedBars{};
    CProgressBar* m_pFillingBar = nullptr;
    CSlideWindow* m_pSlidingPanel = nullptr;
    CChatWindow* m_pChat = nullptr;
    CinWnd* m_pWidgetFrame = nullptr;
    std::array<CArcProgressBar*, 3> m_Gauges{};
    CArcSlideWindow* m_pSwingingPanel = nullptr;
    CLed* m_pLed = nullptr;
    DWORD m_dwLastChatSecond = 0;
    int m_iScheme = 0;
    std::unique_ptr<CUIModule> m_pListModule;
    CListView* m_pList = nullptr;
    int m_iSelectionMode = 0;
    IDirect3DDevice8* m_pDevice = nullptr;
};
