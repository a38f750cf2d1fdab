#pragma once
// The main menu's option pages on the screen fixture. Every setting the pages edit or apply is saved
// before a test and restored after it (graphics options and display mode, the adapter's mode table and
// window flag, sound settings and volumes, key bindings, mouse inversion, panel colours, shadow quality,
// the card flags, the gamma capability, the effects, weather and terrain details); the screens load
// with the defaults, a mode table of 16- and 32-bit modes and, when a test gives one, its "config.ini".
//
//   openPage("Video")   the Options tab opened and the page's button clicked, the menu settled
//   configText()        the bytes of "config.ini" ("" when there is none)

#include "tests/screens/ScreenFixture.h"

#include "engine/D3DWrapper.h"

#include <memory>
#include <string>
#include <vector>

class CAudioOptionsModule;
class CStaticText;
class CTextButton;
class CGameControlOptionsModule;
class COptionsModule;
class CVideoOptionsModule;

class OptionPagesTest : public ScreenTest {
public:
    // The table the pages see unless a test sets another: five sizes in 32 bits, then the same in 16.
    static std::vector<D3DModeEntry> standardModes();
    static D3DModeEntry mode(DWORD width, DWORD height, D3DFORMAT format);
    // The adapter's mode table (at most its capacity).
    static void setModes(const std::vector<D3DModeEntry>& modes);
    // A text button's caption, a label's text ("" without one).
    static std::string captionOf(const CTextButton* button);
    static std::string textOf(const CStaticText* label);

protected:
    OptionPagesTest();
    explicit OptionPagesTest(bool gl);
    ~OptionPagesTest() override;

    void SetUp() override;
    void TearDown() override;

    void openPage(const char* pageButton);
    // A click on a button that may ask the frame for a display-mode change (g_iDeviceResetState 1),
    // which the window procedure would wait for before it takes the release: the request is taken
    // between the press and the release and returned.
    int clickAskingForAMode(const CinWnd* button);
    // The slider pressed in its middle and dragged to the fraction of its length (0 its left end).
    void drag(const CinWnd* slider, float fraction);
    std::string configText() const;
    void removeConfig() const;

    // Set in a test's constructor: the device lacks the full-screen gamma capability; "config.ini" as
    // the client finds it at start.
    bool m_bGammaCapability = true;
    std::string m_InitialConfig;

    COptionsModule* options = nullptr;
    CVideoOptionsModule* video = nullptr;
    CAudioOptionsModule* audio = nullptr;
    CGameControlOptionsModule* control = nullptr;

private:
    struct Saved;
    std::unique_ptr<Saved> m_pSaved;
};

class OptionPagesGLTest : public OptionPagesTest {
protected:
    OptionPagesGLTest() : OptionPagesTest(true) {}
};
