#pragma once
// The key=value properties of the layout source form: each reads and writes one value of a record as
// the source shows it, for the window types that carry it. Every value a layout file holds has a form,
// so that a file's source gives its records back: a text that no quoted text gives back is written as
// its word (key.word=), words in double quotes are taken byte for byte.

#include "ui/LayoutRecord.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace uilayout {

// A getter gives the empty string for a value that is absent (a label without text) or shown by
// another property.
using SourceGetter = std::function<std::string(const LayoutRecord&)>;
// A setter gives the empty string, or why the value cannot be taken.
using SourceSetter = std::function<std::string(LayoutRecord&, const std::string&)>;

struct SourceProperty {
    std::string key;
    std::set<int> types;
    SourceGetter get;
    SourceSetter set;
};

// Every property, in the order a source line gives them (a count before the entries it sizes).
const std::vector<SourceProperty>& sourceProperties();
// The property of that key for a window type, or null.
const SourceProperty* findSourceProperty(const std::string& key, int type);

bool parseSourceInt(const std::string& text, int32_t* value);
// The shortest text that reads back as the same float.
std::string formatSourceFloat(float value);
// A word as a source token: as it is, or in double quotes (\" and \\ escaped, the bytes as they are)
// when it is empty, holds a quote or begins with "#".
std::string sourceWord(const std::string& word);

} // namespace uilayout
