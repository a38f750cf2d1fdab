#pragma once
// How texts travel in a layout file's words: every blank of a text is a "_" (so a text holding "_"
// cannot be written), "~" stands for an empty text, and an edit box's text keeps its underscores and
// carries each line feed as the byte 1 (so it cannot hold blanks).

#include <string>

// A word's text: each "_" a blank.
std::string layoutTextFromWord(const std::string& word);
// A text's word; false for a text holding "_", a line break, a tab or the byte 0 (where a word ends),
// or beginning with "~". An empty text is "~".
bool layoutWordFromText(const std::string& text, std::string* word);
// An edit box word's text: "~..." is empty, each byte 1 a line feed.
std::string layoutEditTextFromWord(const std::string& word);
// An edit box text's word: a final line feed dropped, the others byte 1; false for a text holding a
// blank, a tab, a carriage return, the byte 1 or the byte 0, or beginning with "~". An empty text is "~".
bool layoutWordFromEditText(const std::string& text, std::string* word);
// A window, texture or font name is one word: false for an empty one or one holding a blank.
bool layoutNameIsWord(const std::string& name);
