#pragma once
// The readable source form of a layout file, for people:
//
//   # comment
//   component 7                      the module's component type (any number for a file of no module)
//   table inventoryPanel - okButton  the translation table by window names ("-" for none)
//   slide panel 0 0 800 600 texture=panel.tga texsize=512x512 pixels=0,0,400,300 depth=0.9
//     button ok 10 10 64 24 state1=ok.tga state1size=64x72 state1pixels=0,24,64,48
//     label title 10 40 100 14 text="Options" size=9
//     list items 10 60 200 100 element=40x40
//       @next button nextPage 180 0 20 20
//
// One window a line: type name, window name and rectangle (left, top, width, height), then key=value
// properties, each defaulting to the widget's reset value. Children are indented below their parent;
// "@role" lines are the records a block holds (a list view's @next, @prev and @selection, a chat
// window's @component pieces in order, a menu tree's @marker; "@next none" leaves the slot empty).
// Texts are in double quotes, in UTF-8 ("\"", "\\" and "\n" escaped), and become Windows-1252.

#include "ui/LayoutRecord.h"

#include <functional>
#include <string>
#include <vector>

namespace uilayout {

struct LayoutSource {
    LayoutFile layout;
    // The window name of each table slot; "-" for none.
    std::vector<std::string> tableNames;
};

// The record of a widget of a type with its reset values; null for a type a layout cannot create.
using LayoutDefaults = std::function<const LayoutRecord*(int type)>;

// Reads a source into records whose action ids are numbered as the reader translates them; false with
// "line N: reason" for what the format cannot carry.
bool parseLayoutSource(const std::string& text, const LayoutDefaults& defaults, LayoutSource* out,
                       std::string* error);
// The source of records (properties at their reset values left out).
std::string writeLayoutSource(const LayoutSource& source, const LayoutDefaults& defaults);

// The name of a window type in the source form; empty for one a layout cannot create.
std::string layoutTypeName(int type);

} // namespace uilayout
