#pragma once
// The readable source form of a layout file, for people:
//
//   # comment
//   component 7                      the module's component type (any number for a file of no module)
//   table inventoryPanel - okButton  the translation table, entry by entry: a window's name, "-" for
//                                    none or id=N for the number N as it stands
//   slide panel 0 0 800 600 texture=panel.tga texsize=512x512 pixels=0,0,400,300 depth=0.9
//     button ok 10 10 64 24 state1.texture=ok.tga state1.texsize=64x72 state1.pixels=0,24,64,48
//     label title 10 40 100 14 text="Options" size=9
//     list items 10 60 200 100 element=40x40
//       @next button nextPage 180 0 20 20
//
// One window a line: type name, window name and rectangle (left, top, width, height), then key=value
// properties, each defaulting to the widget's reset value. Children are indented below their parent;
// "@role" lines are the records a block holds (a list view's @next, @prev and @selection, a chat
// window's @component pieces in order, a menu tree's @marker; "@next none" leaves the slot empty).
// Texts are in double quotes, in UTF-8 ("\"", "\\" and "\n" escaped), and become Windows-1252.
//
// The tool numbers the windows for the table as the client translates them; id=N gives a window the
// action id N instead (noid=1 is id=-3, none). Every value the client reads has a form, so that a file's
// source compiles to the same records: the types toggle3 (2) and icon (5), which give no window,
// "styles=" and "states=" for the number of text-box styles and picture states (styleN. and stateN.
// name them by their place; styleN.index= gives a style's index where it is not its place), key.word=
// for a text's word that no quoted text gives back, names and words in double quotes, taken byte for
// byte, and what the client reads and does not use (placement=, insertafter= and insertafter.flag=,
// mousemove=, mouseleft=, mouseright=, mousemiddle=, actions=, a label's showstats= and statsid=). The
// table has exactly the entries the table line gives (any number for a file of no module).

#include "ui/LayoutRecord.h"

#include <functional>
#include <string>
#include <vector>

namespace uilayout {

// The record of a widget of a type with its reset values; null for a type a layout cannot hold.
using LayoutDefaults = std::function<const LayoutRecord*(int type)>;

// Reads a source into the records and table of a layout file; false with "line N: reason" for what the
// form cannot carry.
bool parseLayoutSource(const std::string& text, const LayoutDefaults& defaults, LayoutFile* out,
                       std::string* error);
// The source of a layout file's records (properties at their reset values left out). The file must
// hold no word with the byte 0 (the layout writer cuts a word there).
std::string writeLayoutSource(const LayoutFile& layout, const LayoutDefaults& defaults);

// The name of a window type in the source form; empty for one a layout cannot hold.
std::string layoutTypeName(int type);

// The records the client makes windows of that take part in the translation, in its order: pre-order
// over the child lists, where a record of a type that yields no window (2 or 5) ends its list, a window
// whose name begins with "~" is left out with its subtree and the records held in blocks take no part.
std::vector<const LayoutRecord*> layoutTranslatedRecords(const LayoutFile& layout);

} // namespace uilayout
