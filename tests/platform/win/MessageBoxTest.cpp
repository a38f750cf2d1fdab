/*
 * Checks that a message box in a headless run answers by itself: it returns the default button and
 * writes caption and text as a line to stderr, converted to UTF-8. Each test captures stderr
 * around the call to read that line.
 */
#include "platform/win/WinMessageBox.h"

#include <gtest/gtest.h>

namespace {

// MB_DEFBUTTON2 and 3 count through the buttons of the box: the second of MB_YESNO is No. MB_OK
// has no third button and still answers IDOK.
struct BoxCase {
    UINT type;
    int answer;
};

TEST(MessageBoxHeadless, ReturnsTheDefaultButtonAtOnce) {
    ASSERT_NE(getenv("VR_HEADLESS"), nullptr) << "the tests run headless";
    const BoxCase cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONWARNING, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_OK | MB_DEFBUTTON3, IDOK},
    };
    for (const BoxCase& c : cases) {
        testing::internal::CaptureStderr();
        // The null caption is written as "Error", the title Windows itself uses then.
        EXPECT_EQ(MessageBox(nullptr, "This file cannot be run. Run VelkariZadozu.exe.", nullptr, c.type),
                  c.answer);
        std::string written = testing::internal::GetCapturedStderr();
        EXPECT_NE(written.find("[Error]: This file cannot be run. Run VelkariZadozu.exe.\n"),
                  std::string::npos)
            << written;
    }
}

TEST(MessageBoxHeadless, CaptionAndTextAreWindows1252) {
    testing::internal::CaptureStderr();
    MessageBox(nullptr, "Fehler \x92x\x92", "VelkariZadozu", MB_ICONWARNING);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "MessageBox [VelkariZadozu]: Fehler \xE2\x80\x99x\xE2\x80\x99\n");
    InitCommonControls();
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&controls));
}

} // namespace
