/*
 * Builds the table of all key=value properties of the layout source, each with the types it
 * belongs to, a getter that shows a record's value as text and a setter that parses text into the
 * record. A getter gives an empty string when there is no value to show under its key; a setter
 * gives an empty string on success and otherwise the reason. Small makers produce these pairs for
 * integers, colours, floats, pairs, rectangles, words and texts, and whenPresent wraps those whose
 * value may be missing. The table is built once, on the first call of sourceProperties, and
 * findSourceProperty searches it by key and type.
 */
#include "tools/uilayout/SourceProperties.h"

#include "platform/win/Cp1252.h"
#include "ui/InWnd.h"
#include "ui/LayoutText.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace uilayout {

namespace {

// ---------------------------------------------------------------------------------------------
// Values

bool parseSourceHex(const std::string& text, uint32_t* value) {
    // Eight digits at most keep the value within 32 bits, also where unsigned long is wider. Fewer
    // digits will do: "FF" is 255.
    if (text.empty() || text.size() > 8) {
        return false;
    }
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    // strtoul takes a sign and would wrap "-1" round to a huge value, so a leading sign is
    // refused.
    if (*end != '\0' || text[0] == '-' || text[0] == '+') {
        return false;
    }
    *value = static_cast<uint32_t>(parsed);
    return true;
}

bool parseSourceFloat(const std::string& text, float* value) {
    if (text.empty()) {
        return false;
    }
    // The result is stored before the end of the text is tested, so after false the value must not
    // be used: "1.5x" leaves 1.5 behind.
    char* end = nullptr;
    *value = std::strtof(text.c_str(), &end);
    return *end == '\0';
}

// Ints separated by the separator (two for "WxH" and "x,y", four for pixel rectangles).
bool parseSourceInts(const std::string& text, char separator, int32_t* values, size_t count) {
    // The last number takes all the rest of the text, so a surplus part fails instead of being
    // dropped: "1,2,3" read as two numbers leaves "2,3" for the second, which is no integer.
    // Values parsed before a failure are already stored, which is why the setters parse into a
    // local array.
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t end = i + 1 < count ? text.find(separator, start) : text.size();
        if (end == std::string::npos || !parseSourceInt(text.substr(start, end - start), &values[i])) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string formatSourceHex(uint32_t value) {
    char text[16];
    // Leading zeros always fill the value to eight digits: 255 becomes "000000FF".
    std::snprintf(text, sizeof(text), "%08" PRIX32, value);
    return text;
}

std::string quoteSourceText(const std::string& cp1252) {
    std::string out = "\"";
    // The escaping works byte by byte after the conversion to UTF-8. That cannot hit the middle of
    // a character, because the bytes of a longer UTF-8 sequence all lie above the ASCII range.
    for (char c : utf8FromCp1252(cp1252)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A source text (UTF-8) in Windows-1252; false when it holds a character Windows-1252 has not.
bool sourceTextTo1252(const std::string& utf8, std::string* cp1252) {
    *cp1252 = cp1252FromUtf8(utf8);
    // The way back is the test: a character that did not survive the conversion makes the two
    // texts differ.
    return utf8FromCp1252(*cp1252) == utf8;
}

// A word of a field of `size` bytes (terminator included): one word that fits.
std::string checkWord(const std::string& value, size_t size, const char* what) {
    // The size counts the terminator, so a field of 256 bytes takes a word of 255.
    if (!layoutNameIsWord(value) || value.size() >= size) {
        return "the " + std::string(what) + " \"" + value + "\" is not one word of at most " +
               std::to_string(size - 1) + " characters";
    }
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Property makers

const std::set<int> kAllTypes = {
    kWndPlain,      kWndButton,         kWndButtonToggle3, kWndListView, kWndProgressBar, kWndItemIcon,
    kWndStaticText, kWndArcProgressBar, kWndChat,          kWndEditBox,  kWndTextBox,     kWndCursor,
    kWndSlide,      kWndArcSlide,       kWndMenuTree,      kWndLed,      kWndFrame,       kWndTextButton};
// Every type but the two whose states are their own pictures carries the common picture.
const std::set<int> kPictureTypes = {kWndPlain,       kWndButton,   kWndButtonToggle3, kWndListView,
                                     kWndProgressBar, kWndItemIcon, kWndStaticText,    kWndArcProgressBar,
                                     kWndChat,        kWndEditBox,  kWndTextBox,       kWndSlide,
                                     kWndArcSlide,    kWndMenuTree, kWndFrame,         kWndTextButton};
const std::set<int> kButtonTypes = {kWndButton, kWndButtonToggle3, kWndTextButton};
// These types must not overlap with kButtonTypes: both groups have keys such as "state1.texture",
// which lead to different fields, and the lookup tells them apart by type alone.
const std::set<int> kStateTypes = {kWndCursor, kWndLed};
const std::set<int> kFontTypes = {kWndStaticText, kWndEditBox, kWndFrame, kWndTextButton};

// access returns a reference to the field in a record, and one such function serves both
// directions. The getter has only a const record, hence the const_cast; it just reads through it.
template <typename Access> SourceProperty intProperty(std::string key, std::set<int> types, Access access) {
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) { return std::to_string(access(const_cast<LayoutRecord&>(r))); },
            [access](LayoutRecord& r, const std::string& v) {
                // parseSourceInt writes only on success, so a refused text leaves the field as it
                // was.
                return parseSourceInt(v, &access(r)) ? std::string() : "\"" + v + "\" is no integer";
            }};
}

// Works like intProperty, with the value shown in hexadecimal. The setter accepts fewer than eight
// digits, the getter always shows eight.
template <typename Access> SourceProperty hexProperty(std::string key, std::set<int> types, Access access) {
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) { return formatSourceHex(access(const_cast<LayoutRecord&>(r))); },
            [access](LayoutRecord& r, const std::string& v) {
                return parseSourceHex(v, &access(r)) ? std::string()
                                                     : "\"" + v + "\" is no colour (8 hex digits)";
            }};
}

// The getter picks the shortest form that reads back as the same float, so writing a source and
// compiling it again does not shift the value.
template <typename Access> SourceProperty floatProperty(std::string key, std::set<int> types, Access access) {
    return {
        std::move(key), std::move(types),
        [access](const LayoutRecord& r) { return formatSourceFloat(access(const_cast<LayoutRecord&>(r))); },
        [access](LayoutRecord& r, const std::string& v) {
            return parseSourceFloat(v, &access(r)) ? std::string() : "\"" + v + "\" is no number";
        }};
}

// Two ints shown as "AxB" (sizes) or "A,B" (points).
template <typename Access>
SourceProperty pairProperty(std::string key, std::set<int> types, char separator, Access access) {
    // Here access returns two pointers into the record, so two separate fields can share one key,
    // such as width and height in "512x512".
    return {std::move(key), std::move(types),
            [access, separator](const LayoutRecord& r) {
                const auto [first, second] = access(const_cast<LayoutRecord&>(r));
                return std::to_string(*first) + separator + std::to_string(*second);
            },
            [access, separator](LayoutRecord& r, const std::string& v) {
                // Both numbers are parsed before either is stored; a text like "64x" changes
                // nothing.
                int32_t values[2] = {};
                if (!parseSourceInts(v, separator, values, 2)) {
                    return "\"" + v + "\" is no pair A" + separator + "B";
                }
                const auto [first, second] = access(r);
                *first = values[0];
                *second = values[1];
                return std::string();
            }};
}

template <typename Access>
SourceProperty pixelsProperty(std::string key, std::set<int> types, Access access) {
    // The four numbers are edges and not a size: "0,24,64,48" is 64 wide and 24 high. Whether left
    // lies before right is not tested here.
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) {
                const LayoutPixels& p = access(const_cast<LayoutRecord&>(r));
                return std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.right) +
                       "," + std::to_string(p.bottom);
            },
            [access](LayoutRecord& r, const std::string& v) {
                int32_t values[4] = {};
                if (!parseSourceInts(v, ',', values, 4)) {
                    return "\"" + v + "\" is no rectangle left,top,right,bottom";
                }
                access(r) = LayoutPixels{values[0], values[1], values[2], values[3]};
                return std::string();
            }};
}

// A word value: one word without blanks, read and written byte for byte.
SourceProperty wordProperty(std::string key, std::set<int> types,
                            std::function<std::string(const LayoutRecord&)> get,
                            std::function<void(LayoutRecord&, const std::string&)> set, size_t size,
                            const char* what) {
    return {std::move(key), std::move(types),
            [get](const LayoutRecord& r) {
                const std::string word = get(r);
                // sourceWord would turn an empty word into a pair of quotes, which looks like a
                // value. Returned as it is, the empty word stays the sign for nothing to show.
                return word.empty() ? word : sourceWord(word);
            },
            [set, size, what](LayoutRecord& r, const std::string& v) {
                // set runs only after the check, so the functions given as set can rely on one
                // word that fits its field with the terminator.
                std::string problem = checkWord(v, size, what);
                if (problem.empty()) {
                    set(r, v);
                }
                return problem;
            }};
}

template <typename Access>
SourceProperty stringWordProperty(std::string key, std::set<int> types, Access access, const char* what) {
    return wordProperty(
        std::move(key), std::move(types),
        [access](const LayoutRecord& r) { return access(const_cast<LayoutRecord&>(r)); },
        [access](LayoutRecord& r, const std::string& v) { access(r) = v; }, kLayoutWordSize, what);
}

// A picture: its texture name sets the has-texture flag.
template <typename Access>
SourceProperty textureProperty(std::string key, std::set<int> types, Access access) {
    return wordProperty(
        std::move(key), std::move(types),
        [access](const LayoutRecord& r) {
            // The name is shown only while the flag is set, so a name left in a picture without a
            // texture does not appear.
            const LayoutPicture& p = access(const_cast<LayoutRecord&>(r));
            return p.hasTexture ? p.textureName : std::string();
        },
        [access](LayoutRecord& r, const std::string& v) {
            access(r).hasTexture = true;
            access(r).textureName = v;
        },
        kLayoutWordSize, "texture name");
}

// The three sources of a picture: texture, size and pixel rectangle.
void pictureProperties(std::vector<SourceProperty>& out, const std::string& prefix,
                       const std::set<int>& types,
                       const std::function<LayoutPicture&(LayoutRecord&)>& picture) {
    // The prefix is empty for the common picture and "state1." or the like for a state. Only the
    // texture key touches the has-texture flag; size and pixels can be set without it.
    out.push_back(textureProperty(prefix + "texture", types, picture));
    out.push_back(pairProperty(prefix + "texsize", types, 'x', [picture](LayoutRecord& r) {
        return std::pair{&picture(r).width, &picture(r).height};
    }));
    out.push_back(pixelsProperty(prefix + "pixels", types,
                                 [picture](LayoutRecord& r) -> LayoutPixels& { return picture(r).pixels; }));
}

// How one kind of text travels as the file's word: toWord is false for a text the file cannot carry,
// `rule` says what it can.
struct TextForm {
    // From the file's word to the text people see, both in Windows-1252.
    std::function<std::string(const std::string&)> toText;
    // The way back, writing the word to the second argument; its length is not limited here but by
    // the size below.
    std::function<bool(const std::string&, std::string*)> toWord;
    // Size of the file's field in bytes, terminator included.
    size_t size;
    // The kind of text as the error message names it.
    std::string what;
    std::string rule;
};

// The quoted text of a word when that text gives the word back exactly, else empty.
std::string textOfWord(const std::string& word, const TextForm& form) {
    const std::string text = form.toText(word);
    std::string back;
    // Two round trips must hold: through UTF-8, as the source stores it, and through the word
    // form. In a label "~abc" reads as an empty text, an empty text is written as "~", and that is
    // not "~abc", so the result is empty and the ".word" key takes over.
    if (cp1252FromUtf8(utf8FromCp1252(text)) != text || !form.toWord(text, &back) || back != word) {
        return std::string();
    }
    // An empty text still comes out as two quotes and so differs from the empty string above that
    // means no text fits.
    return quoteSourceText(text);
}

// A text kept as the file's word: `key` shows it as a quoted text, `key.word` as the word itself for a
// word no text gives back (a word beginning with "~" but "~" itself, an edit text's line feed at its
// end ...).
void textProperties(std::vector<SourceProperty>& out, const std::string& key, const std::set<int>& types,
                    const std::function<std::string(const LayoutRecord&)>& get,
                    const std::function<void(LayoutRecord&, const std::string&)>& set, const TextForm& form) {
    // Registers two keys for one field. For a word that is not empty exactly one of the getters
    // shows something, since the second tests the result of the same textOfWord; an empty word
    // shows under neither.
    out.push_back({key, types, [get, form](const LayoutRecord& r) { return textOfWord(get(r), form); },
                   [set, form](LayoutRecord& r, const std::string& v) {
                       std::string text;
                       if (!sourceTextTo1252(v, &text)) {
                           return std::string("the text holds a character outside Windows-1252");
                       }
                       std::string word;
                       // The length is tested on the finished word in Windows-1252 and not on the
                       // UTF-8 source, where an accented letter takes more than one byte.
                       if (!form.toWord(text, &word) || word.size() >= form.size) {
                           return "the " + form.what + " \"" + v + "\" cannot be written (" + form.rule + ")";
                       }
                       set(r, word);
                       return std::string();
                   }});
    out.push_back(wordProperty(
        key + ".word", types,
        [get, form](const LayoutRecord& r) {
            const std::string word = get(r);
            // The exact opposite of the getter above: the raw word appears only when no quoted
            // text gives it back.
            return textOfWord(word, form).empty() ? word : std::string();
        },
        set, form.size, "word"));
}

template <typename Access>
void stringTextProperties(std::vector<SourceProperty>& out, const std::string& key,
                          const std::set<int>& types, Access access, const TextForm& form) {
    // Joins a field reached by reference to the getter and setter that textProperties expects. The
    // setter stores the word, already converted and tested for length.
    textProperties(
        out, key, types, [access](const LayoutRecord& r) { return access(const_cast<LayoutRecord&>(r)); },
        [access](LayoutRecord& r, const std::string& v) { access(r) = v; }, form);
}

// A label's text or a caption: "~" (or any word beginning with it) is empty, each "_" a blank.
TextForm plainTextForm() {
    return {[](const std::string& word) {
                return word.empty() || word[0] == '~' ? std::string() : layoutTextFromWord(word);
            },
            [](const std::string& text, std::string* word) { return layoutWordFromText(text, word); },
            kLayoutWordSize, "text", "no \"_\", tabs or line breaks, no \"~\" first, at most 255"};
}

// A frame's title: "NONE" is none, so a title "NONE" cannot be written.
TextForm titleForm() {
    // Only the two conversions and the rule differ from a plain text; field size and name stay the
    // same.
    TextForm form = plainTextForm();
    form.toText = [](const std::string& word) {
        return word == "NONE" || word.empty() || word[0] == '~' ? std::string() : layoutTextFromWord(word);
    };
    form.toWord = [](const std::string& text, std::string* word) {
        if (text == "NONE") {
            return false;
        }
        // An empty title is written as "NONE", not as "~". A file whose title word is "~"
        // therefore fails the round trip and appears as title.word=~ instead.
        if (text.empty()) {
            *word = "NONE";
            return true;
        }
        return layoutWordFromText(text, word);
    };
    form.rule = "no \"_\", tabs or line breaks, no \"~\" first, not \"NONE\", at most 255";
    return form;
}

TextForm fontForm(size_t size) {
    return {[](const std::string& word) { return layoutTextFromWord(word); },
            [](const std::string& text, std::string* word) {
                // An empty font name is refused here, before the conversion could turn it into the
                // word that stands for an empty text.
                return !text.empty() && layoutWordFromText(text, word);
            },
            size, "font", "at most " + std::to_string(size - 1) + " characters"};
}

TextForm editTextForm() {
    // Edit texts have their own conversion and a longer field than the other texts, so they do not
    // build on plainTextForm.
    return {[](const std::string& word) { return layoutEditTextFromWord(word); },
            [](const std::string& text, std::string* word) { return layoutWordFromEditText(text, word); },
            kLayoutEditTextSize, "edit text", "no blanks, tabs or \"~\" first, at most 1023"};
}

// A value that is there only while its condition holds (a collision picture, a label's text, a style
// or picture state the record has); setting it makes it hold.
SourceProperty whenPresent(SourceProperty property, std::function<bool(const LayoutRecord&)> present,
                           std::function<void(LayoutRecord&)> make) {
    // The inner functions are copied out first, because the two assignments below replace them in
    // the same object.
    const SourceGetter get = property.get;
    const SourceSetter set = property.set;
    property.get = [get, present](const LayoutRecord& r) { return present(r) ? get(r) : std::string(); };
    property.set = [set, make](LayoutRecord& r, const std::string& v) {
        // make has to run before set: for a style or state the inner setter indexes the list, and
        // the entry must exist by then. The entry stays even when set then refuses the value.
        make(r);
        return set(r, v);
    };
    return property;
}

// A count of entries (text box styles, picture states) before the entries' properties: the list
// shortened or grown to it, new entries made by `add`.
template <typename List>
SourceProperty countProperty(std::string key, std::set<int> types, List list, int limit,
                             std::function<void(LayoutRecord&)> add) {
    return {
        std::move(key), std::move(types),
        [list](const LayoutRecord& r) { return std::to_string(list(const_cast<LayoutRecord&>(r)).size()); },
        [list, limit, add](LayoutRecord& r, const std::string& v) {
            int32_t count = 0;
            if (!parseSourceInt(v, &count) || count < 0 || count > limit) {
                return "\"" + v + "\" is no count from 0 to " + std::to_string(limit);
            }
            // Only shortens, hence the minimum; growing is left to add, which can give new entries
            // their proper start values. With 3 entries, a count of 1 drops the last two and a
            // count of 5 keeps all three and adds two.
            list(r).resize(std::min(list(r).size(), static_cast<size_t>(count)));
            // Ends only because add appends an entry at each call; a new add function must keep to
            // that.
            while (list(r).size() < static_cast<size_t>(count)) {
                add(r);
            }
            return std::string();
        }};
}

// The common values, the collision picture and the button block.
void commonProperties(std::vector<SourceProperty>& out) {
    out.push_back(floatProperty("depth", kAllTypes, [](LayoutRecord& r) -> float& { return r.depth; }));
    out.push_back(hexProperty("color", kAllTypes, [](LayoutRecord& r) -> uint32_t& { return r.color; }));
    pictureProperties(out, "", kPictureTypes, [](LayoutRecord& r) -> LayoutPicture& { return r.picture; });
    // Naming a collision picture also sets hasCollision. The collision colour below stands on its
    // own and leaves the flag alone.
    out.push_back(whenPresent(
        stringWordProperty(
            "collision", kAllTypes, [](LayoutRecord& r) -> std::string& { return r.collisionName; },
            "collision picture"),
        [](const LayoutRecord& r) { return r.hasCollision; },
        [](LayoutRecord& r) { r.hasCollision = true; }));
    out.push_back(hexProperty("collisioncolor", kAllTypes,
                              [](LayoutRecord& r) -> uint32_t& { return r.collisionColor; }));
    out.push_back(
        intProperty("mode", kButtonTypes, [](LayoutRecord& r) -> int32_t& { return r.buttonMode; }));
    // Button states are numbered from 1 in the source and from 0 in the record: "state1." is
    // buttonStates[0]. The picture states of cursors and LEDs count from 0 in both.
    for (int state = 1; state <= 2; ++state) {
        const std::string prefix = "state" + std::to_string(state) + ".";
        const size_t index = static_cast<size_t>(state - 1);
        pictureProperties(out, prefix, kButtonTypes,
                          [index](LayoutRecord& r) -> LayoutPicture& { return r.buttonStates[index]; });
        out.push_back(intProperty(prefix + "value", kButtonTypes, [index](LayoutRecord& r) -> int32_t& {
            return r.buttonStates[index].value;
        }));
    }
}

// List views, bars, gauges, chat windows and edit boxes; the texts and fonts.
void blockProperties(std::vector<SourceProperty>& out) {
    // Sizes are joined by "x", so a 40 by 40 element reads "40x40"; points use a comma.
    out.push_back(pairProperty("element", {kWndListView}, 'x', [](LayoutRecord& r) {
        return std::pair{&r.elementWidth, &r.elementHeight};
    }));
    out.push_back(
        intProperty("space", {kWndListView}, [](LayoutRecord& r) -> int32_t& { return r.elementSpace; }));
    // The straight and the arc bar share these three keys and their fields; the keys for one shape
    // alone follow below.
    const std::set<int> bars = {kWndProgressBar, kWndArcProgressBar};
    out.push_back(intProperty("start", bars, [](LayoutRecord& r) -> int32_t& { return r.start; }));
    out.push_back(intProperty("end", bars, [](LayoutRecord& r) -> int32_t& { return r.end; }));
    out.push_back(intProperty("position", bars, [](LayoutRecord& r) -> int32_t& { return r.position; }));
    out.push_back(intProperty("orientation", {kWndProgressBar},
                              [](LayoutRecord& r) -> int32_t& { return r.orientation; }));
    out.push_back(
        intProperty("arrow", {kWndProgressBar}, [](LayoutRecord& r) -> int32_t& { return r.showArrow; }));
    out.push_back(intProperty("startangle", {kWndArcProgressBar},
                              [](LayoutRecord& r) -> int32_t& { return r.startAngle; }));
    out.push_back(intProperty("endangle", {kWndArcProgressBar},
                              [](LayoutRecord& r) -> int32_t& { return r.endAngle; }));
    // Labels have keys of the same names, which lead to the separate labelShowStats and
    // labelStatsId fields. The types keep them apart.
    out.push_back(intProperty("showstats", {kWndArcProgressBar},
                              [](LayoutRecord& r) -> int32_t& { return r.showStats; }));
    out.push_back(
        intProperty("statsid", {kWndArcProgressBar}, [](LayoutRecord& r) -> int32_t& { return r.statsId; }));
    stringTextProperties(
        out, "font", kFontTypes, [](LayoutRecord& r) -> std::string& { return r.fontName; },
        fontForm(kLayoutWordSize));
    out.push_back(intProperty("size", kFontTypes, [](LayoutRecord& r) -> int32_t& { return r.fontSize; }));
    out.push_back(
        hexProperty("fontcolor", {kWndStaticText}, [](LayoutRecord& r) -> uint32_t& { return r.fontColor; }));
    // Remembers where the label's entries begin, since stringTextProperties adds both "text" and
    // "text.word". The loop wraps the two alike, so that setting either one gives the label a text
    // and neither shows while it has none.
    const size_t labelText = out.size();
    stringTextProperties(
        out, "text", {kWndStaticText}, [](LayoutRecord& r) -> std::string& { return r.text; },
        plainTextForm());
    for (size_t k = labelText; k < out.size(); ++k) {
        out[k] = whenPresent(
            std::move(out[k]), [](const LayoutRecord& r) { return r.hasText; },
            [](LayoutRecord& r) { r.hasText = true; });
    }
    // Label, frame, text button and edit box all keep their word in the same field. The key and
    // the text form depend on the type, because the words for an empty or special text differ.
    stringTextProperties(
        out, "title", {kWndFrame}, [](LayoutRecord& r) -> std::string& { return r.text; }, titleForm());
    stringTextProperties(
        out, "caption", {kWndTextButton}, [](LayoutRecord& r) -> std::string& { return r.text; },
        plainTextForm());
    out.push_back(pairProperty("min", {kWndChat}, 'x', [](LayoutRecord& r) {
        return std::pair{&r.minWidth, &r.minHeight};
    }));
    out.push_back(pairProperty("max", {kWndChat}, 'x', [](LayoutRecord& r) {
        return std::pair{&r.maxWidth, &r.maxHeight};
    }));
    out.push_back(
        intProperty("hints", {kWndEditBox}, [](LayoutRecord& r) -> int32_t& { return r.showHints; }));
    out.push_back(
        intProperty("antialias", {kWndEditBox}, [](LayoutRecord& r) -> int32_t& { return r.antialias; }));
    out.push_back(
        intProperty("password", {kWndEditBox}, [](LayoutRecord& r) -> int32_t& { return r.password; }));
    out.push_back(
        intProperty("maxlen", {kWndEditBox}, [](LayoutRecord& r) -> int32_t& { return r.maxLength; }));
    out.push_back(intProperty("sender", {kWndEditBox}, [](LayoutRecord& r) -> int32_t& { return r.sender; }));
    out.push_back(
        floatProperty("cycle", {kWndEditBox}, [](LayoutRecord& r) -> float& { return r.cursorCycle; }));
    // This is a second property named "text", for edit boxes only, with their own conversion and
    // length. It is not wrapped in whenPresent, so hasText plays no part here.
    stringTextProperties(
        out, "text", {kWndEditBox}, [](LayoutRecord& r) -> std::string& { return r.text; }, editTextForm());
}

// Text box styles by their place in the list: "styles" gives the number, "styleN.index" a style's index
// where it is not its place.
void styleProperties(std::vector<SourceProperty>& out) {
    // Keys are made for every style a list can hold, whether a record has it or not; whenPresent
    // hides those beyond the list. The count stands before them because setting it later would cut
    // entries already filled.
    out.push_back(
        intProperty("indent", {kWndTextBox}, [](LayoutRecord& r) -> int32_t& { return r.wrapIndent; }));
    out.push_back(countProperty(
        "styles", {kWndTextBox}, [](LayoutRecord & r) -> auto& { return r.styles; }, kLayoutStyles,
        [](LayoutRecord& r) {
            // The index of a new style starts as its place, the size of the list before the entry
            // is added.
            r.styles.emplace_back(static_cast<int32_t>(r.styles.size()), TextBoxStyle{});
        }));
    for (int i = 0; i < kLayoutStyles; ++i) {
        const std::string prefix = "style" + std::to_string(i) + ".";
        const size_t place = static_cast<size_t>(i);
        const auto has = [place](const LayoutRecord& r) { return place < r.styles.size(); };
        // Fills every gap up to the place and not just the one entry: on an empty list
        // "style2.size=9" makes styles 0, 1 and 2 with these indexes, and only the last gets the
        // size.
        const auto make = [place](LayoutRecord& r) {
            while (r.styles.size() <= place) {
                r.styles.emplace_back(static_cast<int32_t>(r.styles.size()), TextBoxStyle{});
            }
        };
        // Indexes without a test, so it may run only after has was true or make has run; the
        // wrapping at the end of the loop sees to that.
        const auto style = [place](LayoutRecord& r) -> TextBoxStyle& { return r.styles[place].second; };
        const size_t first = out.size();
        out.push_back(intProperty(prefix + "index", {kWndTextBox},
                                  [place](LayoutRecord& r) -> int32_t& { return r.styles[place].first; }));
        out.push_back(wordProperty(
            prefix + "name", {kWndTextBox},
            [style](const LayoutRecord& r) { return std::string(style(const_cast<LayoutRecord&>(r)).name); },
            [style](LayoutRecord& r, const std::string& v) {
                // The name is a character array in the style and not a std::string, so it is
                // copied with its bound. wordProperty has already refused words that do not fit,
                // so nothing is cut.
                copyBounded(style(r).name, v.c_str(), kLayoutStyleNameSize);
            },
            kLayoutStyleNameSize, "style name"));
        textProperties(
            out, prefix + "font", {kWndTextBox},
            [style](const LayoutRecord& r) {
                return std::string(style(const_cast<LayoutRecord&>(r)).fontFace);
            },
            [style](LayoutRecord& r, const std::string& v) {
                // The text form for this field has the same size constant as the copy. If the two
                // differed, a face could pass the test and still be cut.
                copyBounded(style(r).fontFace, v.c_str(), kLayoutStyleFontSize);
            },
            fontForm(kLayoutStyleFontSize));
        out.push_back(intProperty(prefix + "size", {kWndTextBox},
                                  [style](LayoutRecord& r) -> int32_t& { return style(r).size; }));
        out.push_back(hexProperty(prefix + "color", {kWndTextBox},
                                  [style](LayoutRecord& r) -> uint32_t& { return style(r).color; }));
        out.push_back(intProperty(prefix + "flags", {kWndTextBox},
                                  [style](LayoutRecord& r) -> int32_t& { return style(r).flags; }));
        // Wraps all that was added for this style since first, including both font keys, so a new
        // property belongs above this loop.
        for (size_t k = first; k < out.size(); ++k) {
            out[k] = whenPresent(std::move(out[k]), has, make);
        }
    }
}

// Picture states of cursors and LEDs by their place: "states" gives the number.
void stateProperties(std::vector<SourceProperty>& out) {
    // New states need no index, unlike styles, so an empty picture is enough.
    out.push_back(countProperty(
        "states", kStateTypes, [](LayoutRecord & r) -> auto& { return r.states; }, kLayoutPictureStates,
        [](LayoutRecord& r) { r.states.emplace_back(); }));
    for (int i = 0; i < kLayoutPictureStates; ++i) {
        const std::string prefix = "state" + std::to_string(i) + ".";
        const size_t index = static_cast<size_t>(i);
        const auto has = [index](const LayoutRecord& r) { return index < r.states.size(); };
        // The test keeps resize from shrinking the list when an early state is set after a later
        // one. On an empty list "state3.name" makes four states, the first three empty.
        const auto make = [index](LayoutRecord& r) {
            if (r.states.size() <= index) {
                r.states.resize(index + 1);
            }
        };
        const auto state = [index](LayoutRecord& r) -> LayoutPicture& { return r.states[index]; };
        const size_t first = out.size();
        out.push_back(wordProperty(
            prefix + "name", kStateTypes,
            [state](const LayoutRecord& r) { return state(const_cast<LayoutRecord&>(r)).stateName; },
            [state](LayoutRecord& r, const std::string& v) { state(r).stateName = v; }, kLayoutStateNameSize,
            "state name"));
        // These keys reach the pictures in the states list. The button keys of the same names
        // reach buttonStates, and no type has both.
        pictureProperties(out, prefix, kStateTypes, state);
        for (size_t k = first; k < out.size(); ++k) {
            out[k] = whenPresent(std::move(out[k]), has, make);
        }
    }
}

// Slide windows, arc slide windows and menu trees.
void motionProperties(std::vector<SourceProperty>& out) {
    // Whether the window starts shown is an integer here like the other flags, so any integer is
    // accepted and kept as it is.
    out.push_back(intProperty("shown", {kWndSlide}, [](LayoutRecord& r) -> int32_t& { return r.shown; }));
    // The second position is a point and takes a comma, as in "100,20".
    out.push_back(pairProperty("second", {kWndSlide}, ',', [](LayoutRecord& r) {
        return std::pair{&r.secondX, &r.secondY};
    }));
    out.push_back(
        floatProperty("time", {kWndSlide}, [](LayoutRecord& r) -> float& { return r.transitionTime; }));
    out.push_back(
        floatProperty("angle1", {kWndArcSlide}, [](LayoutRecord& r) -> float& { return r.angle1; }));
    out.push_back(
        floatProperty("angle2", {kWndArcSlide}, [](LayoutRecord& r) -> float& { return r.angle2; }));
    out.push_back(
        floatProperty("pivotx", {kWndArcSlide}, [](LayoutRecord& r) -> float& { return r.rotationX; }));
    out.push_back(
        floatProperty("pivoty", {kWndArcSlide}, [](LayoutRecord& r) -> float& { return r.rotationY; }));
    out.push_back(
        floatProperty("maxtime", {kWndArcSlide}, [](LayoutRecord& r) -> float& { return r.maxTime; }));
    out.push_back(stringWordProperty(
        "file", {kWndMenuTree}, [](LayoutRecord& r) -> std::string& { return r.menuFile; },
        "menu file name"));
}

// A mouse "_PROCESS" value: "N", or "N,V" for a non-zero N and the value that follows it.
SourceProperty mouseProcessProperty(std::string key, size_t index) {
    return {std::move(key), kAllTypes,
            [index](const LayoutRecord& r) {
                // The value counts only with a process other than 0, so for process 0 it is not
                // shown even if the record holds one. Process 3 with value 7 gives "3,7", and with
                // value 0 it gives "3,0".
                const int32_t process = r.mouseProcesses[index];
                return process == 0
                           ? std::string("0")
                           : std::to_string(process) + "," + std::to_string(r.mouseProcessValues[index]);
            },
            [index](LayoutRecord& r, const std::string& v) {
                // Both start at 0, so the short form "3" stores process 3 and value 0, which
                // clears a value from before.
                int32_t values[2] = {};
                const bool pair = v.find(',') != std::string::npos;
                if (!(pair ? parseSourceInts(v, ',', values, 2) : parseSourceInt(v, &values[0]))) {
                    return "\"" + v + "\" is no N or N,V";
                }
                // "0,5" is refused because the getter shows a plain "0" for it and the 5 would be
                // lost on the way back.
                if (values[0] == 0 && pair) {
                    return std::string("a value follows only a process other than 0");
                }
                r.mouseProcesses[index] = values[0];
                r.mouseProcessValues[index] = values[1];
                return std::string();
            }};
}

// The window actions: "a,b,c,d,f" each (four ints and a float), separated by ";".
SourceProperty actionsProperty() {
    return {"actions", kAllTypes,
            [](const LayoutRecord& r) {
                std::string out;
                for (const LayoutAction& action : r.actions) {
                    // The separator goes before each action but the first, so none stands at the
                    // end. Two actions read "1,2,3,4,0.5;5,6,7,8,1", and a record without actions
                    // gives an empty string.
                    out += out.empty() ? "" : ";";
                    for (const int32_t value : action.values) {
                        out += std::to_string(value) + ",";
                    }
                    out += formatSourceFloat(action.value);
                }
                return out;
            },
            [](LayoutRecord& r, const std::string& v) {
                std::vector<LayoutAction> actions;
                size_t start = 0;
                // An empty text skips the loop and clears the list. The <= lets a ";" at the very
                // end lead to one more round with an empty part, which is then refused as no
                // action.
                while (!v.empty() && start <= v.size()) {
                    // find gives npos when no ";" is left, and the minimum turns that into the end
                    // of the text. start then becomes one more than the size, which ends the loop.
                    const size_t end = std::min(v.find(';', start), v.size());
                    const std::string text = v.substr(start, end - start);
                    // The last comma parts the float from the four integers, which are parsed as a
                    // list of their own.
                    const size_t last = text.rfind(',');
                    LayoutAction action;
                    if (last == std::string::npos ||
                        !parseSourceInts(text.substr(0, last), ',', action.values, 4) ||
                        !parseSourceFloat(text.substr(last + 1), &action.value)) {
                        return "\"" + text + "\" is no action a,b,c,d,f";
                    }
                    actions.push_back(action);
                    start = end + 1;
                }
                // The new list replaces the old one only after every part was parsed; one bad
                // action leaves the record's actions unchanged.
                r.actions = std::move(actions);
                return std::string();
            }};
}

// What the client reads and does not use: the placement, the insert-after flag and name, the mouse
// "_PROCESS" values, the window actions and a label's statistics values.
void unusedProperties(std::vector<SourceProperty>& out) {
    out.push_back(
        intProperty("placement", kAllTypes, [](LayoutRecord& r) -> int32_t& { return r.placement; }));
    // A name implies the flag 1 but keeps a flag already set, so the two keys may come in either
    // order: with "insertafter.flag=2" before or after the name the flag ends as 2.
    out.push_back(whenPresent(
        stringWordProperty(
            "insertafter", kAllTypes, [](LayoutRecord& r) -> std::string& { return r.insertAfterName; },
            "window name"),
        [](const LayoutRecord& r) { return r.insertAfter != 0; },
        [](LayoutRecord& r) { r.insertAfter = r.insertAfter != 0 ? r.insertAfter : 1; }));
    out.push_back(
        {"insertafter.flag", kAllTypes,
         [](const LayoutRecord& r) {
             // Flags 0 and 1 need no key of their own, since a missing or present name says as
             // much; only other values are shown.
             return r.insertAfter == 0 || r.insertAfter == 1 ? std::string() : std::to_string(r.insertAfter);
         },
         [](LayoutRecord& r, const std::string& v) {
             return parseSourceInt(v, &r.insertAfter) ? std::string() : "\"" + v + "\" is no integer";
         }});
    // The order of the keys is the order of the entries in mouseProcesses. The middle button has a
    // field of its own without a second value, so it is a plain integer below.
    const char* keys[] = {"mousemove", "mouseleft", "mouseright"};
    for (size_t i = 0; i < 3; ++i) {
        out.push_back(mouseProcessProperty(keys[i], i));
    }
    out.push_back(
        intProperty("mousemiddle", kAllTypes, [](LayoutRecord& r) -> int32_t& { return r.middleProcess; }));
    out.push_back(actionsProperty());
    out.push_back(intProperty("showstats", {kWndStaticText},
                              [](LayoutRecord& r) -> int32_t& { return r.labelShowStats; }));
    out.push_back(
        intProperty("statsid", {kWndStaticText}, [](LayoutRecord& r) -> int32_t& { return r.labelStatsId; }));
}

std::vector<SourceProperty> makeSourceProperties() {
    // The properties keep this order in the finished list. Within each group a count comes before
    // the entries it counts, so going through the list from front to back sets up the lists before
    // filling them.
    std::vector<SourceProperty> out;
    commonProperties(out);
    blockProperties(out);
    styleProperties(out);
    stateProperties(out);
    motionProperties(out);
    unusedProperties(out);
    return out;
}

} // namespace

// errno is cleared first because strtol sets it only on overflow and leaves an old value standing.
// The range test is needed where long has 64 bits: there 3000000000 parses without an error and
// would not fit. The value is written only on success.
bool parseSourceInt(const std::string& text, int32_t* value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(parsed);
    return true;
}

std::string formatSourceFloat(float value) {
    char text[32];
    // Takes the fewest digits, from six up, that read back as the same float; nine significant
    // digits are enough for any finite one. 0.9 is done at six, while 16777216 needs eight, since
    // six give 1.67772e+07 and seven give 1.677722e+07, which are other numbers.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string sourceWord(const std::string& word) {
    // Quotes are needed for an empty word, which would leave nothing to read, for a leading "#",
    // which begins a comment, and for a word with a quote in it. A backslash alone needs none and
    // stays as it is in a bare word such as ui\ok.tga.
    if (!word.empty() && word[0] != '#' && word.find('"') == std::string::npos) {
        return word;
    }
    std::string out = "\"";
    for (char c : word) {
        // Inside quotes the backslash is the escape sign, so it is doubled here although a bare
        // word keeps it single.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

const std::vector<SourceProperty>& sourceProperties() {
    // Built on the first call and not changed afterwards, so references to the list and pointers
    // to its entries stay valid while the program runs.
    static const std::vector<SourceProperty> properties = makeSourceProperties();
    return properties;
}

const SourceProperty* findSourceProperty(const std::string& key, int type) {
    // The first match of key and type wins. A key may therefore occur more than once in the list,
    // but only for different types: "text" finds one entry for a label and another for an edit
    // box. A key that exists but does not belong to the type gives null, the same as an unknown
    // key.
    for (const SourceProperty& property : sourceProperties()) {
        if (property.key == key && property.types.count(type) > 0) {
            return &property;
        }
    }
    return nullptr;
}

} // namespace uilayout
