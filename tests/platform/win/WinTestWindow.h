#pragma once
// A test window whose procedure records every message it gets, on SDL's offscreen driver.

#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>
#include <vector>

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WinTestWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Takes, translates and dispatches every waiting message; returns what the procedure got
    // (messages sent during the pump included) and forgets it.
    std::vector<Received> pump();
    // Only the messages of one kind from pump().
    std::vector<Received> pumpOnly(UINT message);
    HWND createWindow(UINT classStyle = CS_DBLCLKS);

    HWND m_window = nullptr;

public:
    static std::vector<Received> s_received;
};
