#pragma once
// The text a window shows, for scripted checks (the autopilot's wait-text, the screens' tests): a
// label's text, an edit box's (a password box's as its '*'s), a text button's caption, a frame's
// title, a text box's lines (a chat window's through its text area), then the texts of its visible
// children in order, depth first. Each window's text ends with a line feed.

#include <string>

class CinWnd;

std::string windowText(const CinWnd* window);
