/*
 * Flattens a window tree into plain text by recursion. For each window, ownText finds the concrete
 * type by dynamic_cast and returns its text, appendWindowLine adds that to the shared output
 * string, and collect then descends into the visible children. Text boxes are first assembled line
 * by line from their pieces.
 */
#include "ui/WindowText.h"

#include "ui/ChatWindow.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"

namespace {

// Empty text adds no blank line, and text already ending in a line feed gets no second one: "OK"
// becomes "OK\n", while "a\nb\n" from a text box stays as it is.
void appendWindowLine(std::string& out, const std::string& text) {
    if (text.empty()) {
        return;
    }
    out += text;
    if (out.back() != '\n') {
        out += '\n';
    }
}

// The completed lines from the oldest, then the pieces of the line not yet completed.
std::string textBoxText(const CTextBoxScrollBar& box) {
    std::string text;
    for (const TextLine* line = box.GetOldestLine(); line; line = line->newer) {
        // Pieces are joined before the line feed is added, so a line split into several pieces
        // still comes out as one.
        std::string joined;
        for (const TextPiece& piece : line->pieces) {
            joined += piece.text;
        }
        appendWindowLine(text, joined);
    }
    std::string current;
    for (const TextPiece& piece : box.GetCurrentPieces()) {
        current += piece.text;
    }
    appendWindowLine(text, current);
    return text;
}

// The window's own text, without its children's.
std::string ownText(const CinWnd* window) {
    if (const auto* label = dynamic_cast<const CStaticText*>(window)) {
        return label->GetText() ? label->GetText() : "";
    }
    if (const auto* edit = dynamic_cast<const CEditBox*>(window)) {
        // A password of six characters yields "******"; its real text never reaches the output.
        return edit->IsPassword() ? std::string(static_cast<size_t>(edit->GetTextLength()), '*')
                                  : edit->Text();
    }
    if (const auto* button = dynamic_cast<const CTextButton*>(window)) {
        return button->GetCaption().Text();
    }
    if (const auto* frame = dynamic_cast<const CFrame*>(window)) {
        return frame->GetCaption().Text();
    }
    if (const auto* box = dynamic_cast<const CTextBoxScrollBar*>(window)) {
        return textBoxText(*box);
    }
    if (const auto* chat = dynamic_cast<const CChatWindow*>(window)) {
        return chat->GetTextArea() ? textBoxText(*chat->GetTextArea()) : "";
    }
    return {};
}

void collect(const CinWnd* window, std::string& out) {
    appendWindowLine(out, ownText(window));
    for (int i = 0; i < window->GetChildCount(); ++i) {
        const CinWnd* child = window->GetChild(i);
        // A hidden child cuts off its whole subtree. The root's own visibility is not tested, so a
        // hidden window passed to windowText still reports its text.
        if (child && child->IsVisible()) {
            collect(child, out);
        }
    }
}

} // namespace

std::string windowText(const CinWnd* window) {
    std::string text;
    if (window) {
        collect(window, text);
    }
    return text;
}
