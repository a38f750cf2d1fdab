#include "tools/uilayout/LayoutSource.h"

#include "platform/win/Cp1252.h"
#include "ui/InWnd.h"
#include "ui/LayoutText.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace uilayout {

namespace {

struct SourceTypeName {
    int type;
    const char* name;
};

constexpr SourceTypeName kSourceTypeNames[] = {
    {kWndPlain, "window"},     {kWndButton, "button"},
    {kWndListView, "list"},    {kWndProgressBar, "bar"},
    {kWndStaticText, "label"}, {kWndArcProgressBar, "gauge"},
    {kWndChat, "chat"},        {kWndEditBox, "edit"},
    {kWndTextBox, "textbox"},  {kWndCursor, "cursor"},
    {kWndSlide, "slide"},      {kWndArcSlide, "swing"},
    {kWndMenuTree, "menu"},    {kWndLed, "led"},
    {kWndFrame, "frame"},      {kWndTextButton, "textbutton"},
};

int sourceTypeOf(const std::string& name) {
    for (const SourceTypeName& entry : kSourceTypeNames) {
        if (name == entry.name) {
            return entry.type;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Values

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

bool parseSourceHex(const std::string& text, uint32_t* value) {
    if (text.empty() || text.size() > 8) {
        return false;
    }
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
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
    char* end = nullptr;
    *value = std::strtof(text.c_str(), &end);
    return *end == '\0';
}

// Ints separated by the separator (two for "WxH" and "x,y", four for pixel rectangles).
bool parseSourceInts(const std::string& text, char separator, int32_t* values, size_t count) {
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

std::string formatSourceFloat(float value) {
    char text[32];
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string formatSourceHex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08" PRIX32, value);
    return text;
}

std::string quoteSourceText(const std::string& cp1252) {
    std::string out = "\"";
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
    return utf8FromCp1252(*cp1252) == utf8;
}

// ---------------------------------------------------------------------------------------------
// Properties: each reads and writes one value of a record as the source shows it. A getter gives
// the empty string for a value that is absent (a label without text).

using SourceGetter = std::function<std::string(const LayoutRecord&)>;
using SourceSetter = std::function<std::string(LayoutRecord&, const std::string&)>;

struct SourceProperty {
    std::string key;
    std::set<int> types;
    SourceGetter get;
    SourceSetter set;
};

const std::set<int> kTexturedTypes = {kWndPlain,       kWndButton,     kWndListView,
                                      kWndProgressBar, kWndStaticText, kWndArcProgressBar,
                                      kWndSlide,       kWndArcSlide,   kWndTextButton};
const std::set<int> kCollisionTypes = {kWndPlain, kWndButton, kWndSlide, kWndArcSlide, kWndTextButton};
const std::set<int> kButtonTypes = {kWndButton, kWndTextButton};
const std::set<int> kStateTypes = {kWndCursor, kWndLed};

template <typename Access> SourceProperty intProperty(std::string key, std::set<int> types, Access access) {
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) { return std::to_string(access(const_cast<LayoutRecord&>(r))); },
            [access](LayoutRecord& r, const std::string& v) {
                return parseSourceInt(v, &access(r)) ? std::string() : "\"" + v + "\" is no integer";
            }};
}

template <typename Access> SourceProperty hexProperty(std::string key, std::set<int> types, Access access) {
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) { return formatSourceHex(access(const_cast<LayoutRecord&>(r))); },
            [access](LayoutRecord& r, const std::string& v) {
                return parseSourceHex(v, &access(r)) ? std::string()
                                                     : "\"" + v + "\" is no colour (8 hex digits)";
            }};
}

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
    return {std::move(key), std::move(types),
            [access, separator](const LayoutRecord& r) {
                const auto [first, second] = access(const_cast<LayoutRecord&>(r));
                return std::to_string(*first) + separator + std::to_string(*second);
            },
            [access, separator](LayoutRecord& r, const std::string& v) {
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

// A word value: one word without blanks.
template <typename Access> SourceProperty wordProperty(std::string key, std::set<int> types, Access access) {
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) { return access(const_cast<LayoutRecord&>(r)); },
            [access](LayoutRecord& r, const std::string& v) {
                if (!layoutNameIsWord(v) || v.size() >= kLayoutWordSize) {
                    return "\"" + v + "\" is not one word";
                }
                access(r) = v;
                return std::string();
            }};
}

// A picture: its texture name sets the has-texture flag.
template <typename Access>
SourceProperty textureProperty(std::string key, std::set<int> types, Access access) {
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) {
                const LayoutPicture& p = access(const_cast<LayoutRecord&>(r));
                return p.hasTexture ? p.textureName : std::string();
            },
            [access](LayoutRecord& r, const std::string& v) {
                if (!layoutNameIsWord(v) || v.size() >= kLayoutWordSize) {
                    return "\"" + v + "\" is not one word";
                }
                access(r).hasTexture = true;
                access(r).textureName = v;
                return std::string();
            }};
}

// The three sources of a picture: texture, size and pixel rectangle.
void pictureProperties(std::vector<SourceProperty>& out, const std::string& prefix,
                       const std::set<int>& types,
                       const std::function<LayoutPicture&(LayoutRecord&)>& picture) {
    out.push_back(textureProperty(prefix + "texture", types, picture));
    out.push_back(pairProperty(prefix + "texsize", types, 'x', [picture](LayoutRecord& r) {
        return std::pair{&picture(r).width, &picture(r).height};
    }));
    out.push_back(pixelsProperty(prefix + "pixels", types,
                                 [picture](LayoutRecord& r) -> LayoutPixels& { return picture(r).pixels; }));
}

// A text stored as the file's word (every "_" a blank, "~" empty); `none` is the word for an empty
// text, `forbidden` a text that cannot be written.
template <typename Access>
SourceProperty textProperty(std::string key, std::set<int> types, Access access, std::string none = "~",
                            std::string forbidden = std::string()) {
    return {
        std::move(key), std::move(types),
        [access, none](const LayoutRecord& r) {
            const std::string& word = access(const_cast<LayoutRecord&>(r));
            return quoteSourceText(word == none || word[0] == '~' ? std::string() : layoutTextFromWord(word));
        },
        [access, none, forbidden](LayoutRecord& r, const std::string& v) {
            std::string text;
            if (!sourceTextTo1252(v, &text)) {
                return std::string("the text holds a character outside Windows-1252");
            }
            std::string word;
            if ((!forbidden.empty() && text == forbidden) || !layoutWordFromText(text, &word) ||
                word.size() >= kLayoutWordSize) {
                return "the text \"" + v +
                       "\" cannot be written (no \"_\", tabs or line breaks, no \"~\" first" +
                       (forbidden.empty() ? std::string() : ", not \"" + forbidden + "\"") + ", at most 255)";
            }
            access(r) = text.empty() ? none : word;
            return std::string();
        }};
}

// A font face: blanks are "_" in the file.
template <typename Access> SourceProperty fontProperty(std::string key, std::set<int> types, Access access) {
    return {std::move(key), std::move(types),
            [access](const LayoutRecord& r) {
                return quoteSourceText(layoutTextFromWord(access(const_cast<LayoutRecord&>(r))));
            },
            [access](LayoutRecord& r, const std::string& v) {
                std::string text;
                std::string word;
                if (!sourceTextTo1252(v, &text) || text.empty() || !layoutWordFromText(text, &word)) {
                    return "the font \"" + v + "\" cannot be written";
                }
                access(r) = word;
                return std::string();
            }};
}

// A value that is there only while its condition holds (a collision picture, a label's text, a style
// or picture state the record has); setting it makes it hold.
SourceProperty whenPresent(SourceProperty property, std::function<bool(const LayoutRecord&)> present,
                           std::function<void(LayoutRecord&)> make) {
    const SourceGetter get = property.get;
    const SourceSetter set = property.set;
    property.get = [get, present](const LayoutRecord& r) { return present(r) ? get(r) : std::string(); };
    property.set = [set, make](LayoutRecord& r, const std::string& v) {
        make(r);
        return set(r, v);
    };
    return property;
}

std::vector<SourceProperty> makeSourceProperties() {
    std::vector<SourceProperty> out;
    const std::set<int> all = {
        kWndPlain,    kWndButton,  kWndListView, kWndProgressBar, kWndStaticText, kWndArcProgressBar,
        kWndChat,     kWndEditBox, kWndTextBox,  kWndCursor,      kWndSlide,      kWndArcSlide,
        kWndMenuTree, kWndLed,     kWndFrame,    kWndTextButton};
    out.push_back(floatProperty("depth", all, [](LayoutRecord& r) -> float& { return r.depth; }));
    out.push_back(hexProperty("color", all, [](LayoutRecord& r) -> uint32_t& { return r.color; }));
    pictureProperties(out, "", kTexturedTypes, [](LayoutRecord& r) -> LayoutPicture& { return r.picture; });
    out.push_back(whenPresent(
        wordProperty("collision", kCollisionTypes,
                     [](LayoutRecord& r) -> std::string& { return r.collisionName; }),
        [](const LayoutRecord& r) { return r.hasCollision; },
        [](LayoutRecord& r) { r.hasCollision = true; }));
    out.push_back(hexProperty("collisioncolor", kCollisionTypes,
                              [](LayoutRecord& r) -> uint32_t& { return r.collisionColor; }));
    // Buttons and text buttons.
    out.push_back(
        intProperty("mode", kButtonTypes, [](LayoutRecord& r) -> int32_t& { return r.buttonMode; }));
    for (int state = 1; state <= 2; ++state) {
        const std::string prefix = "state" + std::to_string(state) + ".";
        const size_t index = static_cast<size_t>(state - 1);
        pictureProperties(out, prefix, {kWndButton},
                          [index](LayoutRecord& r) -> LayoutPicture& { return r.buttonStates[index]; });
        out.push_back(intProperty(prefix + "value", {kWndButton}, [index](LayoutRecord& r) -> int32_t& {
            return r.buttonStates[index].value;
        }));
    }
    // List view.
    out.push_back(pairProperty("element", {kWndListView}, 'x', [](LayoutRecord& r) {
        return std::pair{&r.elementWidth, &r.elementHeight};
    }));
    out.push_back(
        intProperty("space", {kWndListView}, [](LayoutRecord& r) -> int32_t& { return r.elementSpace; }));
    // Bars and gauges.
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
    out.push_back(intProperty("showstats", {kWndArcProgressBar},
                              [](LayoutRecord& r) -> int32_t& { return r.showStats; }));
    out.push_back(
        intProperty("statsid", {kWndArcProgressBar}, [](LayoutRecord& r) -> int32_t& { return r.statsId; }));
    // Texts and fonts.
    const std::set<int> fonts = {kWndStaticText, kWndEditBox, kWndFrame, kWndTextButton};
    out.push_back(fontProperty("font", fonts, [](LayoutRecord& r) -> std::string& { return r.fontName; }));
    out.push_back(intProperty("size", fonts, [](LayoutRecord& r) -> int32_t& { return r.fontSize; }));
    out.push_back(
        hexProperty("fontcolor", {kWndStaticText}, [](LayoutRecord& r) -> uint32_t& { return r.fontColor; }));
    out.push_back(whenPresent(
        textProperty("text", {kWndStaticText}, [](LayoutRecord& r) -> std::string& { return r.text; }),
        [](const LayoutRecord& r) { return r.hasText; }, [](LayoutRecord& r) { r.hasText = true; }));
    out.push_back(textProperty(
        "title", {kWndFrame}, [](LayoutRecord& r) -> std::string& { return r.text; }, "NONE", "NONE"));
    out.push_back(
        textProperty("caption", {kWndTextButton}, [](LayoutRecord& r) -> std::string& { return r.text; }));
    // Chat window.
    out.push_back(pairProperty("min", {kWndChat}, 'x', [](LayoutRecord& r) {
        return std::pair{&r.minWidth, &r.minHeight};
    }));
    out.push_back(pairProperty("max", {kWndChat}, 'x', [](LayoutRecord& r) {
        return std::pair{&r.maxWidth, &r.maxHeight};
    }));
    // Edit box.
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
    out.push_back({"text",
                   {kWndEditBox},
                   [](const LayoutRecord& r) { return quoteSourceText(layoutEditTextFromWord(r.text)); },
                   [](LayoutRecord& r, const std::string& v) {
                       std::string text;
                       std::string word;
                       if (!sourceTextTo1252(v, &text)) {
                           return std::string("the text holds a character outside Windows-1252");
                       }
                       if (!layoutWordFromEditText(text, &word) || word.size() >= kLayoutEditTextSize) {
                           return "the edit text \"" + v +
                                  "\" cannot be written (no blanks, tabs or \"~\" first, at most 1023)";
                       }
                       r.text = word;
                       return std::string();
                   }});
    // Text box styles.
    out.push_back(
        intProperty("indent", {kWndTextBox}, [](LayoutRecord& r) -> int32_t& { return r.wrapIndent; }));
    for (int i = 0; i < kLayoutStyles; ++i) {
        const std::string prefix = "style" + std::to_string(i) + ".";
        const auto has = [i](const LayoutRecord& r) {
            for (const auto& entry : r.styles) {
                if (entry.first == i) {
                    return true;
                }
            }
            return false;
        };
        const auto make = [i, has](LayoutRecord& r) {
            if (!has(r)) {
                r.styles.emplace_back(i, TextBoxStyle{});
            }
        };
        const auto style = [i](LayoutRecord& r) -> TextBoxStyle& {
            for (auto& [index, entry] : r.styles) {
                if (index == i) {
                    return entry;
                }
            }
            return r.styles.front().second;
        };
        const size_t firstStyleProperty = out.size();
        out.push_back(
            {prefix + "name",
             {kWndTextBox},
             [style](const LayoutRecord& r) { return std::string(style(const_cast<LayoutRecord&>(r)).name); },
             [style](LayoutRecord& r, const std::string& v) {
                 if (!layoutNameIsWord(v) || v.size() >= kLayoutStyleNameSize) {
                     return "the style name \"" + v + "\" is not one word of at most 39 characters";
                 }
                 copyBounded(style(r).name, v.c_str(), kLayoutStyleNameSize);
                 return std::string();
             }});
        out.push_back({prefix + "font",
                       {kWndTextBox},
                       [style](const LayoutRecord& r) {
                           return quoteSourceText(
                               layoutTextFromWord(style(const_cast<LayoutRecord&>(r)).fontFace));
                       },
                       [style](LayoutRecord& r, const std::string& v) {
                           std::string text;
                           std::string word;
                           if (!sourceTextTo1252(v, &text) || text.empty() ||
                               !layoutWordFromText(text, &word) || word.size() >= kLayoutStyleFontSize) {
                               return "the font \"" + v + "\" cannot be written (at most 31 characters)";
                           }
                           copyBounded(style(r).fontFace, word.c_str(), kLayoutStyleFontSize);
                           return std::string();
                       }});
        out.push_back(intProperty(prefix + "size", {kWndTextBox},
                                  [style](LayoutRecord& r) -> int32_t& { return style(r).size; }));
        out.push_back(hexProperty(prefix + "color", {kWndTextBox},
                                  [style](LayoutRecord& r) -> uint32_t& { return style(r).color; }));
        out.push_back(intProperty(prefix + "flags", {kWndTextBox},
                                  [style](LayoutRecord& r) -> int32_t& { return style(r).flags; }));
        for (size_t k = firstStyleProperty; k < out.size(); ++k) {
            out[k] = whenPresent(std::move(out[k]), has, make);
        }
    }
    // Picture states of cursors and LEDs.
    for (int i = 0; i < kLayoutPictureStates; ++i) {
        const std::string prefix = "state" + std::to_string(i) + ".";
        const size_t index = static_cast<size_t>(i);
        const auto has = [index](const LayoutRecord& r) { return index < r.states.size(); };
        const auto make = [index](LayoutRecord& r) {
            if (r.states.size() <= index) {
                r.states.resize(index + 1);
            }
        };
        const auto state = [index](LayoutRecord& r) -> LayoutPicture& { return r.states[index]; };
        const size_t firstStateProperty = out.size();
        out.push_back(
            {prefix + "name", kStateTypes,
             [state](const LayoutRecord& r) { return state(const_cast<LayoutRecord&>(r)).stateName; },
             [state](LayoutRecord& r, const std::string& v) {
                 if (!layoutNameIsWord(v) || v.size() >= kLayoutStateNameSize) {
                     return "the state name \"" + v + "\" is not one word of at most 29 characters";
                 }
                 state(r).stateName = v;
                 return std::string();
             }});
        pictureProperties(out, prefix, kStateTypes, state);
        for (size_t k = firstStateProperty; k < out.size(); ++k) {
            out[k] = whenPresent(std::move(out[k]), has, make);
        }
    }
    // Slide windows and arc slide windows.
    out.push_back(intProperty("shown", {kWndSlide}, [](LayoutRecord& r) -> int32_t& { return r.shown; }));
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
    // Menu tree.
    out.push_back(
        wordProperty("file", {kWndMenuTree}, [](LayoutRecord& r) -> std::string& { return r.menuFile; }));
    return out;
}

const std::vector<SourceProperty>& sourceProperties() {
    static const std::vector<SourceProperty> properties = makeSourceProperties();
    return properties;
}

const SourceProperty* findSourceProperty(const std::string& key, int type) {
    for (const SourceProperty& property : sourceProperties()) {
        if (property.key == key && property.types.count(type) > 0) {
            return &property;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lines

struct SourceToken {
    std::string text;
    bool quoted = false;
};

// Splits a line into blank-separated tokens; a double-quoted part may hold blanks and the escapes
// \" \\ \n; "#" outside quotes at a token's start ends the line. False for an unterminated quote.
bool splitSourceLine(const std::string& line, std::vector<SourceToken>* tokens) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            break;
        }
        SourceToken token;
        while (i < line.size() && line[i] != ' ') {
            if (line[i] != '"') {
                token.text += line[i++];
                continue;
            }
            token.quoted = true;
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char next = line[++i];
                    token.text += next == 'n' ? '\n' : next;
                } else {
                    token.text += line[i];
                }
                ++i;
            }
            if (i >= line.size()) {
                return false;
            }
            ++i;
        }
        tokens->push_back(std::move(token));
    }
    return true;
}

struct OpenSourceRecord {
    size_t indent;
    LayoutRecord* record;
    // Inside a record a block holds: takes no part in the translation.
    bool nested;
    int line;
};

class SourceReader {
public:
    SourceReader(const LayoutDefaults& defaults, LayoutSource* out) : m_Defaults(defaults), m_pOut(out) {}

    bool Read(const std::string& text, std::string* error);

private:
    bool Fail(const std::string& why) {
        m_Error = "line " + std::to_string(m_iLine) + ": " + why;
        return false;
    }
    bool Line(const std::string& line);
    bool Directive(const std::vector<SourceToken>& tokens);
    bool Window(size_t indent, std::vector<SourceToken> tokens);
    bool Properties(LayoutRecord& record, const std::vector<SourceToken>& tokens, size_t first);
    bool Place(size_t indent, const std::string& role, std::unique_ptr<LayoutRecord> record);
    bool Hold(OpenSourceRecord& parent, const std::string& role, std::unique_ptr<LayoutRecord> record);
    // Default page buttons and menu markers where the source names none; action ids.
    void Finish();
    void Number(LayoutRecord& record, bool nested, int& next);
    bool CheckTable();

    const LayoutDefaults& m_Defaults;
    LayoutSource* m_pOut;
    std::string m_Error;
    int m_iLine = 0;
    int m_iTableLine = 0;
    bool m_bComponentGiven = false;
    std::vector<OpenSourceRecord> m_Open;
    std::set<std::string> m_Names;
    // Every window's record: whether it is nested, its line, and the record.
    struct NameInfo {
        bool nested = false;
        int line = 0;
        const LayoutRecord* record = nullptr;
    };
    std::map<std::string, NameInfo> m_NameInfo;
    // The list views' and menus' block records by role, until Finish puts them in order.
    std::map<LayoutRecord*, std::map<std::string, std::unique_ptr<LayoutRecord>>> m_Roles;
    std::map<LayoutRecord*, bool> m_Emptied;
};

bool SourceReader::Read(const std::string& text, std::string* error) {
    *m_pOut = LayoutSource{};
    m_pOut->layout.version = kLayoutVersion;
    m_pOut->layout.componentType = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ++m_iLine;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!Line(line)) {
            *error = m_Error;
            return false;
        }
    }
    Finish();
    if (!CheckTable()) {
        *error = m_Error;
        return false;
    }
    return true;
}

bool SourceReader::Line(const std::string& line) {
    size_t indent = 0;
    while (indent < line.size() && (line[indent] == ' ' || line[indent] == '\t')) {
        if (line[indent] == '\t') {
            return Fail("indent with blanks, not tabs");
        }
        ++indent;
    }
    std::vector<SourceToken> tokens;
    if (!splitSourceLine(line, &tokens)) {
        return Fail("a quote is not closed");
    }
    if (tokens.empty()) {
        return true;
    }
    if (indent == 0 && !tokens[0].quoted && (tokens[0].text == "component" || tokens[0].text == "table")) {
        return Directive(tokens);
    }
    return Window(indent, std::move(tokens));
}

bool SourceReader::Directive(const std::vector<SourceToken>& tokens) {
    if (!m_pOut->layout.windows.empty()) {
        return Fail("\"" + tokens[0].text + "\" must come before the windows");
    }
    if (tokens[0].text == "component") {
        int32_t type = 0;
        if (tokens.size() != 2 || !parseSourceInt(tokens[1].text, &type)) {
            return Fail("component takes one number");
        }
        m_pOut->layout.componentType = type;
        m_bComponentGiven = true;
        return true;
    }
    if (!m_bComponentGiven) {
        return Fail("the table needs the component type first");
    }
    const int size = layoutTableSize(m_pOut->layout.componentType);
    if (static_cast<int>(tokens.size()) - 1 > size) {
        return Fail("component type " + std::to_string(m_pOut->layout.componentType) + " has a table of " +
                    std::to_string(size) + " entries");
    }
    m_iTableLine = m_iLine;
    for (size_t i = 1; i < tokens.size(); ++i) {
        m_pOut->tableNames.push_back(tokens[i].text);
    }
    return true;
}

bool SourceReader::Window(size_t indent, std::vector<SourceToken> tokens) {
    std::string role;
    if (!tokens[0].quoted && tokens[0].text[0] == '@') {
        role = tokens[0].text.substr(1);
        tokens.erase(tokens.begin());
        if (tokens.size() == 1 && tokens[0].text == "none") {
            auto empty = std::make_unique<LayoutRecord>();
            empty->name = "~none";
            empty->type = kWndItemIcon;
            return Place(indent, role, std::move(empty));
        }
    }
    if (tokens.size() < 6) {
        return Fail("a window line is: type name left top width height [key=value ...]");
    }
    const int type = sourceTypeOf(tokens[0].text);
    const LayoutRecord* defaults = type >= 0 ? m_Defaults(type) : nullptr;
    if (!defaults) {
        return Fail("\"" + tokens[0].text + "\" is no window type");
    }
    auto record = std::make_unique<LayoutRecord>();
    static_cast<LayoutValues&>(*record) = *defaults;
    record->actionId = 0;
    record->name = tokens[1].text;
    if (tokens[1].quoted || !layoutNameIsWord(record->name)) {
        return Fail("a window name is one word");
    }
    if (record->name.size() >= kLayoutNameSize) {
        return Fail("the name " + record->name + " is longer than 63 characters");
    }
    int32_t* rect[] = {&record->left, &record->top, &record->width, &record->height};
    for (size_t i = 0; i < 4; ++i) {
        if (!parseSourceInt(tokens[2 + i].text, rect[i])) {
            return Fail("\"" + tokens[2 + i].text + "\" is no integer");
        }
    }
    if (!Properties(*record, tokens, 6)) {
        return false;
    }
    if (record->depth < 0.0f || record->depth > 1.0f) {
        return Fail("the depth " + formatSourceFloat(record->depth) + " lies outside 0..1");
    }
    return Place(indent, role, std::move(record));
}

bool SourceReader::Properties(LayoutRecord& record, const std::vector<SourceToken>& tokens, size_t first) {
    for (size_t i = first; i < tokens.size(); ++i) {
        const std::string& token = tokens[i].text;
        const size_t equals = token.find('=');
        if (equals == std::string::npos) {
            return Fail("\"" + token + "\" is no key=value");
        }
        const std::string key = token.substr(0, equals);
        const std::string value = token.substr(equals + 1);
        if (key == "noid") {
            record.actionId = value == "1" ? kLayoutNoActionId : 0;
            continue;
        }
        const SourceProperty* property = findSourceProperty(key, record.type);
        if (!property) {
            return Fail(layoutTypeName(record.type) + " has no property " + key +
                        " (styles 0..19, picture states 0..3, button states 1 and 2)");
        }
        const std::string problem = property->set(record, value);
        if (!problem.empty()) {
            return Fail(key + ": " + problem);
        }
    }
    return true;
}

bool SourceReader::Place(size_t indent, const std::string& role, std::unique_ptr<LayoutRecord> record) {
    while (!m_Open.empty() && m_Open.back().indent >= indent) {
        m_Open.pop_back();
    }
    LayoutRecord* placed = record.get();
    bool nested = !role.empty();
    if (m_Open.empty()) {
        if (nested) {
            return Fail("@" + role + " needs a window above it");
        }
        if (record->name[0] == '~') {
            return Fail("a window name beginning with \"~\" is a run-time window");
        }
        m_pOut->layout.windows.push_back(std::move(record));
    } else {
        OpenSourceRecord& parent = m_Open.back();
        nested = nested || parent.nested;
        if (!role.empty()) {
            if (!Hold(parent, role, std::move(record))) {
                return false;
            }
        } else {
            const int type = parent.record->type;
            if (type == kWndChat || type == kWndListView) {
                return Fail("a " + layoutTypeName(type) + " holds no children (only its @ records)");
            }
            if (record->name[0] == '~') {
                return Fail("a window name beginning with \"~\" is a run-time window");
            }
            parent.record->children.push_back(std::move(record));
        }
    }
    // The table names windows: those that take part in the translation need names of their own.
    if (!nested && !m_Names.insert(placed->name).second) {
        return Fail("the name " + placed->name + " is used twice");
    }
    if (placed->type != kWndItemIcon && m_NameInfo.count(placed->name) == 0) {
        m_NameInfo[placed->name] = {nested, m_iLine, placed};
    }
    m_Open.push_back({indent, placed, nested, m_iLine});
    return true;
}

bool SourceReader::Hold(OpenSourceRecord& parent, const std::string& role,
                        std::unique_ptr<LayoutRecord> record) {
    const int type = parent.record->type;
    if (type == kWndChat && role == "component") {
        const size_t index = parent.record->nested.size();
        if (index >= static_cast<size_t>(kLayoutChatComponents)) {
            return Fail("a chat window has at most 11 components");
        }
        if (index == 9 && record->type != kWndTextBox) {
            return Fail("component 9 of a chat window is its text area: a textbox");
        }
        parent.record->nested.push_back(std::move(record));
        parent.record->components = static_cast<int32_t>(parent.record->nested.size());
        return true;
    }
    const bool listRole = type == kWndListView && (role == "next" || role == "prev" || role == "selection");
    const bool menuRole = type == kWndMenuTree && role == "marker";
    if (!listRole && !menuRole) {
        return Fail("a " + layoutTypeName(type) + " holds no @" + role);
    }
    auto& roles = m_Roles[parent.record];
    if (roles.count(role) > 0) {
        return Fail("@" + role + " is given twice");
    }
    roles[role] = std::move(record);
    return true;
}

void SourceReader::Finish() {
    // Lists and menus without their @ records keep the widget's own.
    std::vector<LayoutRecord*> pending;
    std::function<void(LayoutRecord&)> visit = [&](LayoutRecord& record) {
        if (record.type == kWndListView || record.type == kWndMenuTree) {
            pending.push_back(&record);
        }
        for (auto& nested : record.nested) {
            visit(*nested);
        }
        for (auto& child : record.children) {
            visit(*child);
        }
    };
    for (auto& window : m_pOut->layout.windows) {
        visit(*window);
    }
    for (LayoutRecord* record : pending) {
        auto& roles = m_Roles[record];
        const LayoutRecord* defaults = m_Defaults(record->type);
        const auto take = [&](const char* role, size_t index) {
            auto found = roles.find(role);
            if (found != roles.end()) {
                record->nested.push_back(std::move(found->second));
            } else if (defaults && index < defaults->nested.size()) {
                record->nested.push_back(cloneLayoutRecord(*defaults->nested[index]));
            }
        };
        if (record->type == kWndMenuTree) {
            take("marker", 0);
            continue;
        }
        take("next", 0);
        take("prev", 1);
        record->hasSelection = roles.count("selection") > 0;
        if (record->hasSelection) {
            record->nested.push_back(std::move(roles["selection"]));
        }
    }
    int next = 0;
    for (auto& window : m_pOut->layout.windows) {
        Number(*window, false, next);
    }
}

void SourceReader::Number(LayoutRecord& record, bool nested, int& next) {
    if (nested || record.actionId == kLayoutNoActionId) {
        record.actionId = kLayoutNoActionId;
    } else {
        record.actionId = next;
    }
    if (!nested) {
        ++next;
    }
    for (auto& inner : record.nested) {
        Number(*inner, true, next);
    }
    for (auto& child : record.children) {
        Number(*child, nested, next);
    }
}

bool SourceReader::CheckTable() {
    for (size_t i = 0; i < m_pOut->tableNames.size(); ++i) {
        const std::string& name = m_pOut->tableNames[i];
        if (name == "-") {
            continue;
        }
        m_iLine = m_iTableLine;
        const auto found = m_NameInfo.find(name);
        if (found == m_NameInfo.end()) {
            return Fail("table entry " + std::to_string(i) + " names no window: " + name);
        }
        const NameInfo& info = found->second;
        const std::string named = "table entry " + std::to_string(i) + " names " + name + " (line " +
                                  std::to_string(info.line) + ")";
        if (info.nested) {
            return Fail(named +
                        ", which is held in a list, chat or menu block and takes no part in the translation");
        }
        if (info.record->actionId == kLayoutNoActionId) {
            return Fail(named + ", which has noid=1 and takes no part in the translation");
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

class SourceWriter {
public:
    explicit SourceWriter(const LayoutDefaults& defaults) : m_Defaults(defaults) {}

    void Record(const LayoutRecord& record, int level, const std::string& role, bool nested);
    std::string& Text() { return m_Text; }

private:
    const LayoutDefaults& m_Defaults;
    std::string m_Text;
};

void SourceWriter::Record(const LayoutRecord& record, int level, const std::string& role, bool nested) {
    std::string line(static_cast<size_t>(level) * 2, ' ');
    if (!role.empty()) {
        line += "@" + role + " ";
    }
    if (record.type == kWndItemIcon) {
        m_Text += line + "none\n";
        return;
    }
    line += layoutTypeName(record.type) + " " + record.name + " " + std::to_string(record.left) + " " +
            std::to_string(record.top) + " " + std::to_string(record.width) + " " +
            std::to_string(record.height);
    const LayoutRecord* defaults = m_Defaults(record.type);
    for (const SourceProperty& property : sourceProperties()) {
        if (property.types.count(record.type) == 0) {
            continue;
        }
        const std::string value = property.get(record);
        if (!value.empty() && (!defaults || value != property.get(*defaults))) {
            line += " " + property.key + "=" + value;
        }
    }
    if (!nested && record.actionId == kLayoutNoActionId) {
        line += " noid=1";
    }
    m_Text += line + "\n";
    for (size_t i = 0; i < record.nested.size(); ++i) {
        std::string inner = "component";
        if (record.type == kWndListView) {
            inner = i == 0 ? "next" : i == 1 ? "prev" : "selection";
        } else if (record.type == kWndMenuTree) {
            inner = "marker";
        }
        Record(*record.nested[i], level + 1, inner, true);
    }
    for (const auto& child : record.children) {
        Record(*child, level + 1, std::string(), nested);
    }
}

} // namespace

std::string layoutTypeName(int type) {
    for (const SourceTypeName& entry : kSourceTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return std::string();
}

bool parseLayoutSource(const std::string& text, const LayoutDefaults& defaults, LayoutSource* out,
                       std::string* error) {
    return SourceReader(defaults, out).Read(text, error);
}

std::string writeLayoutSource(const LayoutSource& source, const LayoutDefaults& defaults) {
    SourceWriter writer(defaults);
    std::string& text = writer.Text();
    text += "component " + std::to_string(source.layout.componentType) + "\n";
    if (!source.tableNames.empty()) {
        text += "table";
        for (const std::string& name : source.tableNames) {
            text += " " + name;
        }
        text += "\n";
    }
    for (const auto& window : source.layout.windows) {
        text += "\n";
        writer.Record(*window, 0, std::string(), false);
    }
    return std::move(text);
}

} // namespace uilayout
