#pragma once
// The chat panel's and the attack skills' tests on the computer screen's fixture: the game texts of the
// network layer shown as the client shows them (the chat window, once its layout made it), the chat
// module the game rows loaded and the completed lines of its text area.

#include "tests/screens/ComputerFixture.h"

#include "client/ChatWiring.h"
#include "net/ChatOutput.h"
#include "screens/ChatModule.h"
#include "ui/ChatWindow.h"

#include <string>
#include <vector>

template <typename Base> class ChatFixtureOf : public ComputerFixtureOf<Base> {
protected:
    void SetUp() override {
        Base::SetUp();
        setNetChatOutput(showGameText);
    }
    void TearDown() override {
        setNetChatOutput(nullptr);
        Base::TearDown();
    }

    CChatModule* chat() const { return this->template module<CChatModule>(UIModuleKind::Chat); }

    // The text area's completed lines, oldest first: each line's pieces joined.
    static std::vector<std::string> chatLines() {
        std::vector<std::string> lines;
        const CTextBoxScrollBar* text = g_pChatWindow ? g_pChatWindow->GetTextArea() : nullptr;
        for (const TextLine* line = text ? text->GetOldestLine() : nullptr; line; line = line->newer) {
            std::string joined;
            for (const TextPiece& piece : line->pieces) {
                joined += piece.text;
            }
            lines.push_back(joined);
        }
        return lines;
    }

    // A completed line of the text area holds the text.
    static bool chatShows(const std::string& text) {
        for (const std::string& line : chatLines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

using ChatTest = ChatFixtureOf<ScreenTest>;
using ChatGLTest = ChatFixtureOf<ScreenGLTest>;
