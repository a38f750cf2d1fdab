// The client's wiring of the hazard texts: with a chat window they reach it in style 13.

#include "client/LogicWiring.h"
#include "logic/LogicServices.h"
#include "tests/ui/UITestDevice.h"
#include "tests/world/FakeBody.h"
#include "ui/ChatWindow.h"
#include "world/DangerousGround.h"

namespace {

class HazardChatTest : public UIDeviceTest {
protected:
    // The window goes before the base class tears the device down. The services and the sink are
    // global, so they are reset to keep later tests from reaching this wiring.
    void TearDown() override {
        delete chat;
        setLogicServices(LogicServices{});
        setHazardTextSink(nullptr);
        UIDeviceTest::TearDown();
    }
    // Owned by the fixture; null until the test creates it, which delete accepts.
    CChatWindow* chat = nullptr;
};

TEST_F(HazardChatTest, HazardTextsReachTheChatWindowInStyle13) {
    wireLogicServices();
    // Created after the wiring, so the text must reach a window that did not exist when the
    // services were set.
    chat = new CChatWindow("chat", 0.0f, -183.0f, 400.0f, 200.0f, nullptr, 2, nullptr);
    chat->SetDevice(device);
    FakeBody body;
    dangerousGroundText(0x31, body);
    const TextLine* line = chat->GetTextArea()->GetNewestLine();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->pieces.size(), 1u);
    EXPECT_EQ(line->pieces[0].style, 13);
    EXPECT_EQ(line->pieces[0].value, 0);
    EXPECT_EQ(line->pieces[0].text, "OWW!! That ground is hot! Feels like active cookplate steel.\n");
}

} // namespace
