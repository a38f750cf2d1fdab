// The choose-character screen driven by clicks after a real log-in against the test server: the slots
// the character list fills, the choice of a slot, Play, New and Delete with their conditions, the
// questions and the wait box with Break, and the character left for the choice from the Escape menu.

#include "tests/screens/ChoiceFixture.h"

#include "engine/InputStep.h"
#include "logic/Model.h"
#include "net/GameClient.h"
#include "net/PlayerLogic.h"
#include "screens/MessageBox.h"
#include "tests/logic/LogicFakes.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testserver::ClientPacket;

// What the choice's hint line says ("" without one).
std::string hintOf(const CChooseCharacterModule* choice) {
    const CStaticText* hint = choice->GetHint();
    return hint && hint->GetText() ? hint->GetText() : "";
}

std::string captionOf(const CTextButton* button) {
    char text[64] = {};
    if (button) {
        button->GetText(text, sizeof text);
    }
    return text;
}

// The new-character records the server read (command 752).
std::vector<character::NewCharacter> storedRecords(const std::vector<ClientPacket>& packets) {
    std::vector<character::NewCharacter> records;
    for (const ClientPacket& packet : packets) {
        character::NewCharacter record;
        if (packet.kind == ClientPacket::Kind::Command && packet.stepId == PlayerLogic::kNewCharacterStep &&
            character::readNewCharacter(packet.payload, record)) {
            records.push_back(record);
        }
    }
    return records;
}

TEST_F(ChoiceTest, TheCharacterListFillsTheSlots) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    EXPECT_TRUE(choice->GetRootWindow()->IsVisible());
    const std::string names[3] = {kDemoCharacterName, "Brannoc", ""};
    const int32_t ids[3] = {kDemoCharacterId, 70002, 0};
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(textOf(choice->GetNameBox(slot)), names[slot]) << slot;
        EXPECT_EQ(choice->GetSlotId(slot), ids[slot]) << slot;
        EXPECT_EQ(choice->GetSlotValue(slot), slot < 2 ? 1 : 0) << slot;
        EXPECT_EQ(choice->IsSlotFree(slot), slot == 2) << slot;
    }
    // The connected menu offers the disconnect, not the log-in.
    EXPECT_TRUE(options->GetDisconnectButton()->IsEnabled());
    EXPECT_FALSE(options->GetLoginButton()->IsEnabled());
    // Slots outside the three are ignored; a name is shown as it came.
    choice->SetSlot(3, 99, "Nobody", 1);
    choice->SetSlot(-1, 99, "Nobody", 1);
    choice->SetSlot(2, 70003, "%s%n%d", 1);
    EXPECT_EQ(textOf(choice->GetNameBox(2)), "%s%n%d");
    // A new log-in forgets the names.
    choice->ClearSlotNames();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(choice->IsSlotFree(slot)) << slot;
    }
}

TEST_F(ChoiceTest, PressingASlotTwiceLeavesNoneChosenAndPlayDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(1);
    EXPECT_EQ(choice->GetChosenSlot(), 2);
    EXPECT_EQ(choice->GetChosenCharacterId(), 70002);
    clickSlot(0);
    EXPECT_EQ(choice->GetChosenSlot(), 1);
    EXPECT_EQ(choice->GetSlotButton(1)->GetTextureState(), 0);
    clickSlot(1);
    clickSlot(1);
    EXPECT_EQ(choice->GetChosenSlot(), 0);
    EXPECT_EQ(choice->GetChosenCharacterId(), 0);
    clickAction(CChooseCharacterModule::kPlay);
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(ui->m_iState, kStateMenu);
}

// The Escape menu: Play resumes, Leave leaves the world with the character; the choice cannot change and
// Delete is gone.
TEST_F(ChoiceTest, InResumeModeTheChoiceStaysAndDeleteIsHidden) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(0);
    choice->SetResumeMode(true, "Resume");
    choice->SetLeaveMode(true, "Leave");
    choice->Show(true);
    frameFor(600);
    EXPECT_FALSE(choice->GetDeleteButton()->IsVisible());
    EXPECT_EQ(captionOf(choice->GetActionButton(CChooseCharacterModule::kPlay)), "Resume");
    EXPECT_EQ(captionOf(choice->GetActionButton(CChooseCharacterModule::kNew)), "Leave");
    clickSlot(1);
    EXPECT_EQ(choice->GetChosenSlot(), 1);
    EXPECT_EQ(choice->GetSlotButton(0)->GetTextureState(), 1);
    EXPECT_EQ(choice->GetSlotButton(1)->GetTextureState(), 0);
    // Leave asks; Yes leaves the character: the captions and Delete come back.
    clickAction(CChooseCharacterModule::kNew);
    CMessageBox* question = choice->GetQuestionBox();
    EXPECT_EQ(g_pCaptureWnd, question);
    EXPECT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kPurposeLeave);
    EXPECT_EQ(textOf(question->GetTextBox()),
              "Are you sure you want to leave the world with your current character?");
    frameFor(600);
    click(question->GetFirstButton());
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_FALSE(choice->IsResumeMode());
    EXPECT_FALSE(choice->IsLeaveMode());
    EXPECT_EQ(captionOf(choice->GetActionButton(CChooseCharacterModule::kPlay)), "Play");
    EXPECT_EQ(captionOf(choice->GetActionButton(CChooseCharacterModule::kNew)), "New");
    frameFor(600);
    EXPECT_TRUE(choice->GetDeleteButton()->IsVisible());
    EXPECT_TRUE(g_pPlayerLogic->Client()->IsConnected());
}

// Escape in the world, Leave and Yes: the character leaves the world and the session stays. The
// choice comes back as after a log-in (the character list asked for again, the wait box until it is
// there); nothing of the world goes out any more (no state packet in ten seconds at the choice, no
// movement); New on the free slot opens the race screen; after Cancel, Play of another character enters
// the world with it.
TEST_F(ChoiceTest, DisconnectingTheCharacterLeavesTheWorldForTheChoice) {
    ASSERT_NO_FATAL_FAILURE(escapeFromTheWorld());
    ASSERT_TRUE(choice->IsLeaveMode());
    clickAction(CChooseCharacterModule::kNew);
    frameFor(600);
    ASSERT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kPurposeLeave);
    click(choice->GetQuestionBox()->GetFirstButton());
    const size_t left = receivedPackets().size();
    frame();
    EXPECT_EQ(g_iStartInforamtionsStatus, 5);
    EXPECT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kPurposeCharacterList);
    auto* wait = static_cast<CMessageBox*>(choice->GetWaitBox());
    EXPECT_EQ(g_pCaptureWnd, wait);
    EXPECT_EQ(textOf(wait->GetTextBox()), "Retrieving data from server...please wait");
    ASSERT_TRUE(
        frameUntil([] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; }, 400, 350))
        << "no character list";
    frameFor(10000, 250);
    g_pPlayerLogic->Step(0.1f, demo::kStepWalk, 0, 0, 0, 0, 0);
    frameFor(1000, 250);
    // The server's thread may read a state packet of the last frame in the world after the click: the
    // leave's own list request, which the client sends after it on the same socket, marks the leave.
    const std::vector<ClientPacket> after = receivedPackets();
    const auto asked = std::find_if(after.begin() + static_cast<std::ptrdiff_t>(left), after.end(),
                                    [](const ClientPacket& packet) {
                                        return packet.kind == ClientPacket::Kind::Request &&
                                               packet.stepId == PlayerLogic::kCharacterListStep;
                                    });
    ASSERT_NE(asked, after.end()) << "no character list asked for";
    for (auto packet = asked; packet != after.end(); ++packet) {
        EXPECT_NE(packet->kind, ClientPacket::Kind::State) << "packet " << packet - after.begin();
        EXPECT_NE(packet->stepId, demo::kStepWalk) << "packet " << packet - after.begin();
    }
    EXPECT_EQ(ui->m_iState, kStateMenu);
    EXPECT_EQ(textOf(choice->GetNameBox(1)), "Brannoc");

    clickSlot(2);
    clickAction(CChooseCharacterModule::kNew);
    settle();
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kRaceScreen);
    EXPECT_TRUE(race->GetRootWindow()->IsVisible());
    click("Cancel");
    settle();
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    ASSERT_EQ(g_iStartInforamtionsStatus, 4);

    clickSlot(1);
    clickAction(CChooseCharacterModule::kPlay);
    EXPECT_EQ(ui->m_iState, kStateLoading);
    ASSERT_TRUE(
        frameUntil([&] { return ui->m_iState == kStateGame && g_iStartInforamtionsStatus == 0; }, 400, 350));
    EXPECT_STREQ(g_pPlayer->m_szName, "Brannoc");
    bool chosen = false;
    for (const ClientPacket& packet : receivedPackets()) {
        chosen = chosen ||
                 (packet.kind == ClientPacket::Kind::Value &&
                  packet.stepId == PlayerLogic::kChooseCharacterStep && packet.value == choice->GetSlotId(1));
    }
    EXPECT_TRUE(chosen);
}

// The Escape menu offers only what works and shows it so: the Connect tab's Log in, which does nothing
// while connected, is drawn as the disabled button it is (as Account), also after the tab is chosen
// again; the character's button reads Leave, unlike the Connect tab's Disconnect, which ends the session;
// every caption of the action buttons (Resume and Leave here, Play, New and Delete in the choice) fits
// inside its button.
TEST_F(ChoiceTest, TheEscapeMenuShowsLogInDisabledAndItsCaptionsFit) {
    ASSERT_NO_FATAL_FAILURE(escapeFromTheWorld());
    EXPECT_EQ(captionOf(choice->GetActionButton(CChooseCharacterModule::kPlay)), "Resume");
    EXPECT_EQ(captionOf(choice->GetActionButton(CChooseCharacterModule::kNew)), "Leave");
    CButton* logIn = options->GetLoginButton();
    ASSERT_TRUE(logIn->IsVisible());
    EXPECT_EQ(logIn->GetTextureState(), 2);
    EXPECT_FALSE(logIn->IsEnabled());
    click(logIn);
    frameFor(600);
    EXPECT_EQ(options->GetMode(), COptionsModule::kModeCreation);
    EXPECT_TRUE(choice->GetRootWindow()->IsVisible());
    // Away to the Options tab and back: the Connect tab's buttons shown again.
    click("Options");
    settle();
    click("Connect");
    settle();
    ASSERT_TRUE(logIn->IsVisible());
    EXPECT_EQ(logIn->GetTextureState(), 2);
    EXPECT_FALSE(logIn->IsEnabled());

    const auto captionFits = [](const CTextButton* button) {
        float width = 0.0f;
        float height = 0.0f;
        button->GetCaption().Extent(&width, &height);
        FRect rect;
        button->GetRect(rect);
        return width > 0.0f && width <= rect.Width() - 4.0f && height <= rect.Height();
    };
    for (int action : {CChooseCharacterModule::kPlay, CChooseCharacterModule::kNew}) {
        EXPECT_TRUE(captionFits(choice->GetActionButton(action)))
            << captionOf(choice->GetActionButton(action));
    }
    choice->SetResumeMode(false, "Play");
    choice->SetLeaveMode(false, "New");
    for (int action :
         {CChooseCharacterModule::kPlay, CChooseCharacterModule::kNew, CChooseCharacterModule::kDelete}) {
        EXPECT_TRUE(captionFits(choice->GetActionButton(action)))
            << captionOf(choice->GetActionButton(action));
    }
}

// Play needs an occupied slot, New a free one in the character choice (stage 4), Delete an occupied
// one; nothing else acts. When Play's condition fails the hint line says why: no slot chosen, or the
// chosen slot empty; New and Delete stay silent.
TEST_F(ChoiceTest, PlayNewAndDeleteActOnlyOnTheirSlots) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    enum Outcome { kNothing, kPlays, kCreates, kAsks };
    struct Case {
        int action;
        int slot; // -1 none chosen
        int stage;
        Outcome outcome;
        const char* hint;
    };
    const char* const chooseFirst = "Choose a character first: click its number, then Play.";
    const char* const slotEmpty = "Slot 3 is empty: click New to create a character in it.";
    const Case cases[] = {
        {CChooseCharacterModule::kPlay, -1, 4, kNothing, chooseFirst},
        {CChooseCharacterModule::kPlay, 2, 4, kNothing, slotEmpty},
        {CChooseCharacterModule::kPlay, 0, 4, kPlays, ""},
        {CChooseCharacterModule::kPlay, 0, 5, kPlays, ""},
        {CChooseCharacterModule::kNew, -1, 4, kNothing, ""},
        {CChooseCharacterModule::kNew, 0, 4, kNothing, ""},
        {CChooseCharacterModule::kNew, 2, 5, kNothing, ""},
        {CChooseCharacterModule::kNew, 2, 4, kCreates, ""},
        {CChooseCharacterModule::kDelete, -1, 4, kNothing, ""},
        {CChooseCharacterModule::kDelete, 2, 4, kNothing, ""},
        {CChooseCharacterModule::kDelete, 1, 4, kAsks, ""},
        {CChooseCharacterModule::kDelete, 1, 5, kAsks, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("action " + std::to_string(c.action) + ", slot " + std::to_string(c.slot) + ", stage " +
                     std::to_string(c.stage));
        // The choice as the connected menu shows it, the slot chosen (or none).
        g_iStartInforamtionsStatus = 4;
        ui->m_iState = kStateMenu;
        ui->m_iSubState = kSubStateRunning;
        choice->Show(false);
        customize->Select(CCustomizeModule::kChoiceScreen);
        frameFor(600);
        if (choice->GetChosenSlot() != 0) {
            clickSlot(choice->GetChosenSlot() - 1);
        }
        if (c.slot >= 0) {
            clickSlot(c.slot);
        }
        g_iStartInforamtionsStatus = c.stage;
        g_iPendingAction = 0;
        // What an earlier creation wrote is not the played character's.
        std::snprintf(g_pPlayer->m_szDescription, sizeof g_pPlayer->m_szDescription, "Made before");
        std::snprintf(g_pPlayer->m_szSecondText, sizeof g_pPlayer->m_szSecondText, "Also before");
        clickAction(c.action);
        EXPECT_EQ(hintOf(choice), c.hint);
        const bool forgotten = c.outcome == kPlays || c.outcome == kCreates;
        EXPECT_EQ(std::string(g_pPlayer->m_szDescription), forgotten ? "" : "Made before");
        EXPECT_EQ(std::string(g_pPlayer->m_szSecondText), forgotten ? "" : "Also before");
        EXPECT_EQ(g_iPendingAction, c.outcome == kPlays ? CChooseCharacterModule::kPlayAction : 0);
        EXPECT_EQ(ui->m_iState, c.outcome == kPlays ? kStateLoading : kStateMenu);
        EXPECT_EQ(g_iStartInforamtionsStatus, c.outcome == kCreates ? 7 : c.stage);
        EXPECT_EQ(customize->GetCurrentScreen(),
                  c.outcome == kCreates ? CCustomizeModule::kRaceScreen : CCustomizeModule::kChoiceScreen);
        EXPECT_EQ(race->GetRootWindow()->IsVisible(), c.outcome == kCreates);
        EXPECT_EQ(choice->GetQuestionBox()->IsVisible(), c.outcome == kAsks);
        const int purpose = c.outcome == kAsks    ? CChooseCharacterModule::kPurposeDelete
                            : c.outcome == kPlays ? CChooseCharacterModule::kPurposeLoading
                                                  : CChooseCharacterModule::kNoPurpose;
        EXPECT_EQ(choice->GetBoxPurpose(), purpose);
        if (c.outcome == kCreates) {
            // The race's start parameters are loaded again for the model of the race screen.
            EXPECT_EQ(g_pStartRaceParameters->Text, g_apRaces[g_pPlayer->m_iType]->m_Start.Text);
            EXPECT_EQ(g_pStartRaceParameters->fAttributePointsLeft,
                      g_apRaces[g_pPlayer->m_iType]->m_Start.fAttributePoints);
        }
        // Undone: no request, no box.
        g_iPendingAction = 0;
        choice->Show(false);
        race->Show(false);
    }
}

TEST_F(ChoiceTest, DeleteAsksAndYesSendsTheEmptiedRecordOfTheCharacter) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    CMessageBox* question = choice->GetQuestionBox();
    // The question names the chosen slot's character: the first one's, answered No, then the second's.
    clickSlot(0);
    clickAction(CChooseCharacterModule::kDelete);
    EXPECT_EQ(textOf(question->GetTextBox()), "Are you sure you want to delete this character, Tessaly?");
    frameFor(600);
    click(question->GetSecondButton());
    frameFor(600);
    clickSlot(1);
    clickAction(CChooseCharacterModule::kDelete);
    EXPECT_EQ(textOf(question->GetTextBox()), "Are you sure you want to delete this character, Brannoc?");
    EXPECT_EQ(g_pCaptureWnd, question);
    // The box is the root's last child, drawn on top.
    const CinWnd* root = choice->GetRootWindow();
    EXPECT_EQ(root->GetChild(root->GetChildCount() - 1), question);
    frameFor(600);
    click(question->GetFirstButton());
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_EQ(g_pPlayer->m_szName[0], '\0');
    ASSERT_TRUE(frameUntil([&] { return !storedRecords(receivedPackets()).empty(); }, 100, 350));
    const std::vector<character::NewCharacter> records = storedRecords(receivedPackets());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].modelId, 70002u);
    EXPECT_EQ(records[0].name, "");
    // The answer leads to a new list, where the slot is free.
    ASSERT_TRUE(
        frameUntil([&] { return g_iStartInforamtionsStatus == 4 && choice->IsSlotFree(1); }, 100, 350));
    EXPECT_EQ(textOf(choice->GetNameBox(0)), kDemoCharacterName);
}

TEST_F(ChoiceTest, ADeleteConfirmedAfterTheSlotWentFreeSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(0);
    clickAction(CChooseCharacterModule::kDelete);
    frameFor(600);
    // Meanwhile a new list has freed the slot.
    choice->SetSlot(0, 0, "", 0);
    click(choice->GetQuestionBox()->GetFirstButton());
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kNoPurpose);
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    frameFor(2000, 350);
    EXPECT_TRUE(storedRecords(receivedPackets()).empty());
    // No answers No: nothing but the capture.
    clickSlot(1);
    clickAction(CChooseCharacterModule::kDelete);
    frameFor(600);
    click(choice->GetQuestionBox()->GetSecondButton());
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(textOf(choice->GetNameBox(1)), "Brannoc");
}

TEST_F(ChoiceTest, PlayEntersTheGameWithTheChosenCharacter) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    g_pPlayer->m_iTargetId = 4101;
    FakeServices::Current()->chat.clear();
    clickSlot(0);
    clickAction(CChooseCharacterModule::kPlay);
    EXPECT_EQ(g_iPendingAction, CChooseCharacterModule::kPlayAction);
    EXPECT_EQ(g_aPendingActionParams[0], kDemoCharacterId);
    EXPECT_EQ(ui->m_iState, kStateLoading);
    EXPECT_EQ(g_pPlayer->m_iTargetId, 0);
    // Without a chat window the line goes to the chat output.
    ASSERT_EQ(FakeServices::Current()->chat.size(), 1u);
    EXPECT_EQ(FakeServices::Current()->chat[0].text, "The awakening...\n");
    EXPECT_EQ(FakeServices::Current()->chat[0].style, 1);
    CMessageBoxBase* wait = choice->GetWaitBox();
    EXPECT_EQ(textOf(static_cast<CMessageBox*>(wait)->GetTextBox()), "Loading game. Please wait...");
    EXPECT_EQ(g_pCaptureWnd, wait);
    EXPECT_TRUE(wait->IsVisible());
    EXPECT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kPurposeLoading);
    // The server reads the choice; the game comes with stage 0, and the screens go.
    ASSERT_TRUE(frameUntil([&] { return ui->m_iState == kStateGame; }, 400, 350));
    bool chosen = false;
    for (const ClientPacket& packet : receivedPackets()) {
        chosen = chosen ||
                 (packet.kind == ClientPacket::Kind::Value &&
                  packet.stepId == PlayerLogic::kChooseCharacterStep && packet.value == kDemoCharacterId);
    }
    EXPECT_TRUE(chosen);
    EXPECT_EQ(g_iStartInforamtionsStatus, 0);
    EXPECT_FALSE(choice->IsVisible());
    EXPECT_EQ(g_pCaptureWnd, nullptr);
}

// The leave from the Escape menu and a new log-in start the choice as its first showing: no slot chosen,
// every slot button up, so that the first click on a slot chooses it. Play without a character chosen
// says what to do and sends nothing; choosing a slot takes the text away.
TEST_F(ChoiceTest, TheLeaveAndANewLogInStartTheChoiceWithNoSlotChosen) {
    const auto expectFirstShowing = [&] {
        EXPECT_EQ(choice->GetChosenSlot(), 0);
        EXPECT_EQ(choice->GetChosenCharacterId(), 0);
        for (int slot = 0; slot < CChooseCharacterModule::kSlots; ++slot) {
            EXPECT_EQ(choice->GetSlotButton(slot)->GetTextureState(), 0) << slot;
        }
        EXPECT_EQ(hintOf(choice), "");
    };
    const auto listThere = [] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; };
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    expectFirstShowing();
    clickSlot(0);
    clickAction(CChooseCharacterModule::kPlay);
    ASSERT_TRUE(frameUntil([&] { return ui->m_iState == kStateGame; }, 400, 350));
    // No terrain to load here.
    g_bLoadAllMapTextures = 0;
    ASSERT_TRUE(frameUntil([&] { return ui->m_iSubState == kSubStateRunning; }, 20, 600));
    key(SDL_SCANCODE_ESCAPE, true);
    frame();
    key(SDL_SCANCODE_ESCAPE, false);
    frameFor(600);
    ASSERT_TRUE(choice->IsLeaveMode());
    clickAction(CChooseCharacterModule::kNew);
    frameFor(600);
    click(choice->GetQuestionBox()->GetFirstButton());
    ASSERT_TRUE(frameUntil(listThere, 400, 350)) << "no character list";
    {
        SCOPED_TRACE("after the leave");
        expectFirstShowing();
    }

    const size_t sent = receivedPackets().size();
    clickAction(CChooseCharacterModule::kPlay);
    EXPECT_EQ(hintOf(choice), "Choose a character first: click its number, then Play.");
    frameFor(1000, 250);
    EXPECT_EQ(ui->m_iState, kStateMenu);
    EXPECT_EQ(receivedPackets().size(), sent);
    clickSlot(2);
    EXPECT_EQ(hintOf(choice), "");
    clickAction(CChooseCharacterModule::kPlay);
    EXPECT_EQ(hintOf(choice), "Slot 3 is empty: click New to create a character in it.");
    EXPECT_EQ(ui->m_iState, kStateMenu);
    clickSlot(0);
    EXPECT_EQ(choice->GetChosenSlot(), 1);
    EXPECT_EQ(hintOf(choice), "");

    // The session ends (the Connect tab's Disconnect) and the log-in window logs in again.
    ASSERT_NO_FATAL_FAILURE(disconnectAndLogInAgain());
    ASSERT_TRUE(frameUntil(listThere, 400, 350)) << "no character list";
    {
        SCOPED_TRACE("after a new log-in");
        expectFirstShowing();
    }
    clickSlot(0);
    EXPECT_EQ(choice->GetChosenSlot(), 1);
}

// The session's disconnect question answered No changes nothing but the capture: the Connect tab stays
// the open one, and the leave that follows shows the choice under its buttons alone (every tab's buttons
// came up on the panel when it was opened again with no tab open).
TEST_F(ChoiceTest, NoToTheSessionsQuestionKeepsTheOpenTab) {
    ASSERT_NO_FATAL_FAILURE(escapeFromTheWorld());
    ASSERT_EQ(options->GetOpenTab(), options->GetTabButton(0));
    click("Disconnect");
    frameFor(600);
    ASSERT_TRUE(options->GetMessageBox()->IsVisible());
    click(options->GetMessageBox()->GetSecondButton());
    frameFor(600);
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_EQ(options->GetRememberedTab(), 0);
    EXPECT_EQ(options->GetOpenTab(), options->GetTabButton(0));
    clickAction(CChooseCharacterModule::kNew);
    frameFor(600);
    click(choice->GetQuestionBox()->GetFirstButton());
    ASSERT_TRUE(
        frameUntil([] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; }, 400, 350));
    settle();
    for (const char* name : {"LogIn", "Account", "Disconnect"}) {
        EXPECT_NE(findWindow(name), nullptr) << name;
    }
    for (const char* name : {"Video", "Audio", "Controls", "Quit", "Close", "Help"}) {
        EXPECT_EQ(findWindow(name), nullptr) << name;
    }
}

// The wait box fades out as the list arrives: a slot and Play clicked at once play its character (the
// fading box took every release, and Play did nothing).
TEST_F(ChoiceTest, PlayClickedAsTheListArrivesPlays) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    EXPECT_TRUE(choice->GetWaitBox()->IsFading());
    clickSlot(0);
    clickAction(CChooseCharacterModule::kPlay);
    EXPECT_EQ(choice->GetChosenSlot(), 1);
    EXPECT_EQ(ui->m_iState, kStateLoading);
    EXPECT_EQ(g_iPendingAction, CChooseCharacterModule::kPlayAction);
}

// The choice never reaches the server (every value 736 lost): the server refuses the request; the wait
// ends, the screen is back at the choice and its own message box shows the refusal until OK. The choice
// starts anew, as after a leave: no slot chosen, so that the player's retry (the slot, then Play) plays.
TEST_F(ChoiceTest, ARefusedChoiceShowsItsTextOnTheChoiceScreen) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    testserver::ReceiveFaults lost;
    lost.dropStep = PlayerLogic::kChooseCharacterStep;
    lost.dropStepCount = 1000;
    server().setReceiveFaults(lost);
    clickSlot(0);
    clickAction(CChooseCharacterModule::kPlay);
    ASSERT_EQ(ui->m_iState, kStateLoading);
    CMessageBox* question = choice->GetQuestionBox();
    ASSERT_TRUE(frameUntil([&] { return question->IsVisible(); }, 400, 350));
    EXPECT_EQ(textOf(question->GetTextBox()), "The character could not be chosen.\n");
    EXPECT_EQ(question->GetButtonMode(), CMessageBox::kOneButtonCentred);
    EXPECT_EQ(captionOf(question->GetFirstButton()), "OK");
    EXPECT_EQ(ui->m_iState, kStateMenu);
    EXPECT_EQ(g_pCaptureWnd, question);
    EXPECT_FALSE(choice->GetWaitBox()->IsVisible());
    EXPECT_EQ(g_iStartInforamtionsStatus, 4);
    EXPECT_TRUE(choice->IsVisible());
    click(question->GetFirstButton());
    EXPECT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kNoPurpose);
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_EQ(choice->GetChosenSlot(), 0);
    for (int slot = 0; slot < CChooseCharacterModule::kSlots; ++slot) {
        EXPECT_EQ(choice->GetSlotButton(slot)->GetTextureState(), 0) << slot;
    }
    clickSlot(0);
    EXPECT_EQ(choice->GetChosenSlot(), 1);
    // The question is a question again.
    clickAction(CChooseCharacterModule::kDelete);
    EXPECT_EQ(captionOf(question->GetFirstButton()), "Yes");
    EXPECT_EQ(question->GetButtonMode(), CMessageBox::kTwoButtons);
    click(question->GetSecondButton());
    // On a clean line Play enters the game with the slot chosen.
    server().setReceiveFaults({});
    clickAction(CChooseCharacterModule::kPlay);
    EXPECT_EQ(hintOf(choice), "");
    EXPECT_EQ(ui->m_iState, kStateLoading);
    ASSERT_TRUE(frameUntil([&] { return ui->m_iState == kStateGame; }, 400, 350));
    EXPECT_EQ(g_iStartInforamtionsStatus, 0);
}

// Break while the list is awaited (2) or while the game loads (3): the connection goes and the menu is
// the log-in screen's.
TEST_F(ChoiceTest, BreakEndsTheConnection) {
    for (int purpose :
         {CChooseCharacterModule::kPurposeCharacterList, CChooseCharacterModule::kPurposeLoading}) {
        SCOPED_TRACE(purpose);
        click("Connect");
        settle();
        ASSERT_NO_FATAL_FAILURE(logIn());
        frame();
        if (purpose == CChooseCharacterModule::kPurposeLoading) {
            ASSERT_TRUE(frameUntil([] { return g_pCaptureWnd == nullptr; }, 400, 350));
            clickSlot(0);
            clickAction(CChooseCharacterModule::kPlay);
        }
        ASSERT_EQ(choice->GetBoxPurpose(), purpose);
        auto* wait = static_cast<CMessageBox*>(choice->GetWaitBox());
        ASSERT_EQ(g_pCaptureWnd, wait);
        EXPECT_EQ(wait->GetParent(), choice->GetRootWindow());
        EXPECT_EQ(captionOf(wait->GetFirstButton()), "Break");
        click(wait->GetFirstButton());
        EXPECT_EQ(g_pPlayerLogic->Client(), nullptr);
        EXPECT_EQ(ui->m_iState, kStateLogin);
        EXPECT_EQ(g_pCaptureWnd, nullptr);
        EXPECT_EQ(options->GetOpenTab(), nullptr);
        EXPECT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kNoPurpose);
        EXPECT_EQ(textOf(options->GetGameNewsBox()).substr(8), "\nYou broke connection to server.\n");
        EXPECT_TRUE(options->GetLoginButton()->IsEnabled());
        EXPECT_TRUE(options->GetTabButton(2)->IsEnabled());
        frameFor(600);
        EXPECT_FALSE(choice->GetRootWindow()->IsVisible());
        EXPECT_FALSE(wait->IsVisible());
        // The text stays in sight: the game-news box, not the news.
        EXPECT_TRUE(options->GetGameNewsBox()->IsVisible());
        EXPECT_FALSE(options->GetNewsBox()->IsVisible());
        settle();
    }
}

TEST_F(ChoiceTest, CaptionsAndTitles) {
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(captionOf(choice->GetSlotButton(slot)), std::to_string(slot + 1));
        EXPECT_STREQ(choice->GetSlotButton(slot)->GetName(), "ChooseCreatureButton");
        EXPECT_STREQ(choice->GetNameBox(slot)->GetName(), "ChooseCreatureName");
        EXPECT_EQ(choice->GetSlotButton(slot)->GetMode(), CButton::kToggleButton);
    }
    const char* const actions[] = {"Play", "New", "Delete"};
    for (int action = 0; action < 3; ++action) {
        EXPECT_EQ(captionOf(choice->GetActionButton(action)), actions[action]);
        EXPECT_STREQ(choice->GetActionButton(action)->GetName(), "ChooseCreatureAction");
    }
    char title[64] = {};
    choice->GetFrame()->GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "Choose character");
    EXPECT_STREQ(choice->GetRootWindow()->GetName(), "CustomizeStartMainWnd");
    CMessageBox* question = choice->GetQuestionBox();
    EXPECT_STREQ(question->GetName(), "UIMessageBox");
    EXPECT_EQ(captionOf(question->GetFirstButton()), "Yes");
    EXPECT_EQ(captionOf(question->GetSecondButton()), "No");
    auto* wait = static_cast<CMessageBox*>(choice->GetWaitBox());
    EXPECT_STREQ(wait->GetName(), "SmallMesgBox");
    wait->GetFrame()->GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(wait->GetButtonMode(), CMessageBox::kOneButtonPlaced);
    FRect placed;
    wait->GetRect(placed);
    // From the frame's bottom edge, two lines of its text high, ending inside the news area (at 290).
    EXPECT_EQ(placed, (FRect{30.0f, 230.0f, 400.0f, 286.0f}));
}

} // namespace
