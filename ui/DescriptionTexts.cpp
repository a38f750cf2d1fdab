/*
 * Cuts titles and descriptions out of marked text and turns a thing into the look of its list
 * icon. thingIconLook gathers that look from the preset's text, the player's skill level and the
 * thing's condition; addThingIcon builds an icon from it and iconShows tells whether an existing
 * icon still matches, so a property added to one belongs in the other too. The text searches
 * return false on failure and leave the output string alone. The last functions check login text,
 * fill in race names and find a bit, and share no state with the icons.
 */
#include "ui/DescriptionTexts.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "logic/Skill.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kTitleSize = 2048;
// More digits than this after a "#" would overflow: they count as a number above every level.
constexpr int kMaxVariantDigits = 9;
// The largest number that nine digits can give, so an overlong number ranks with the highest and
// the sum in variantNumber stays inside an int.
constexpr int kBlankVariant = 999999999;
constexpr int kWornAlpha = 48;
constexpr int kWearAlphaRange = 207;
constexpr int kCountFontSize = -9;

// The title buffer that addThingIcon fills for each icon.
char g_szThingTitle[kTitleSize];

void dropFinalLineFeed(std::string* text) {
    if (!text->empty() && text->back() == '\n') {
        text->pop_back();
    }
}

// The number after the "#" at the text's position: its digits as a decimal number (none reads as 0).
int variantNumber(std::string_view text, size_t hash) {
    int number = 0;
    int digits = 0;
    for (size_t i = hash + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > kMaxVariantDigits) {
            return kBlankVariant;
        }
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

} // namespace

// The alpha sits in the top byte. Condition 1 gives 207 + 48 = 255 and 0xFF000000, 0.5 gives 151
// and 0x97000000, and 0 still gives 48, so a worn-out thing stays faintly visible.
uint32_t wearAlpha(float condition) {
    const double alpha =
        std::isfinite(condition) ? std::trunc(condition * kWearAlphaRange + kWornAlpha) : 0.0;
    // Clamped before the cast, since converting a negative or too large double to an unsigned
    // integer is undefined.
    return static_cast<uint32_t>(std::clamp(alpha, 0.0, 255.0)) << 24;
}

std::string usesLeft(float condition, float divisor) {
    // The small addition makes up for float rounding: 0.7f / 0.1f comes to just under 7 and would
    // be cut to 6, while 0.701 / 0.1 gives 7. A zero divisor gives no finite result and reads as
    // 0.
    const double uses = std::trunc((static_cast<double>(condition) + 0.001) / divisor);
    const double bounded = std::isfinite(uses) ? std::clamp(uses, -2147483648.0, 2147483647.0) : 0.0;
    return std::to_string(static_cast<int64_t>(bounded));
}

// The text runs from behind the code to the next occurrence of the code's first character, which
// therefore cannot appear in a description. In "$A one\n$B two\n" the code "$A" gives " one".
bool findStatDescriptionIn(const char* data, size_t size, const char* code, std::string* text) {
    const size_t length = code ? std::strlen(code) : 0;
    if (!data || length == 0) {
        return false;
    }
    size_t matched = 0;
    // The difference is unsigned but cannot wrap: length is at least 1, so the loop ends before i
    // passes size. Data shorter than the code is not searched at all.
    for (size_t i = 0; size - i >= length; ++i) {
        matched = data[i] == code[matched] ? matched + 1 : 0;
        if (matched < length) {
            continue;
        }
        const size_t start = i + 1;
        const char* next = static_cast<const char*>(std::memchr(data + start, code[0], size - start));
        // For the last entry the final byte of the data is left out. The maximum keeps the length
        // from wrapping when the code itself ends the data.
        const size_t end = next ? static_cast<size_t>(next - data) : std::max(size - 1, start);
        text->assign(data + start, end - start);
        dropFinalLineFeed(text);
        return true;
    }
    return false;
}

bool findStatDescription(const char* code, std::string* text) {
    CMemFile file;
    if (!g_pGameArchive || !g_pGameArchive->LoadMemFile(file, "ui\\statsdescription.txt")) {
        return false;
    }
    // The description is copied into the caller's string, so nothing points into the file's memory
    // once it goes out of scope.
    return findStatDescriptionIn(reinterpret_cast<const char*>(file.GetData()),
                                 static_cast<size_t>(file.GetSize()), code, text);
}

bool pickTextVariant(int level, const char* text, std::string* variant) {
    if (!text) {
        return false;
    }
    const std::string_view all(text);
    int highest = -1;
    for (size_t hash = all.find('#'); hash != std::string_view::npos; hash = all.find('#', hash + 1)) {
        highest = std::max(highest, variantNumber(all, hash));
    }
    // A level above the highest variant takes the highest one: "#0dull#1sharp$" gives "sharp" at
    // level 5 and "dull" at level 0. A lower level needs its exact number, so a gap in the
    // numbering gives false.
    const int wanted = std::min(highest, level);
    size_t hash = all.find('#');
    while (hash != std::string_view::npos && variantNumber(all, hash) != wanted) {
        hash = all.find('#', hash + 1);
    }
    if (wanted < 0 || hash == std::string_view::npos) {
        return false;
    }
    // A "#" at the text's end leaves an empty variant.
    const size_t start = std::min(hash + 2, all.size());
    size_t end = all.find('#', start);
    if (end == std::string_view::npos) {
        // Only the variant with no "#" after it looks for the closing "$"; without one it runs to
        // the end of the text.
        end = std::min(all.find('$', start), all.size());
    }
    variant->assign(all.substr(start, end - start));
    dropFinalLineFeed(variant);
    return true;
}

std::string thingTitle(const char* text, const char* stops) {
    std::string title;
    const char* at = text ? std::strchr(text, '@') : nullptr;
    if (at) {
        const std::string_view rest(at + 1);
        title.assign(rest.substr(0, std::min(rest.find_first_of(stops), rest.size())));
    }
    // Leaves room for the line feed and the terminator, so the longest title fits g_szThingTitle
    // uncut. Null text or text without "@" gives just a line feed.
    title.resize(std::min<size_t>(title.size(), kTitleSize - 2));
    if (title.empty() || title.back() != '\n') {
        title += '\n';
    }
    return title;
}

int getThingSkillLevel(const Thing* thing) {
    if (!thing || !thing->m_pPreset || !g_pPlayer) {
        return 0;
    }
    const ThingPreset& preset = *thing->m_pPreset;
    for (auto* node = g_pPlayer->m_Skills.Head(); node != nullptr; node = node->next) {
        for (int slot = 0; slot < Skill::kSubSkills; ++slot) {
            uint8_t category = 0;
            uint8_t kind = 0;
            // The first skill in the list with a sub-skill for both the category and the kind
            // decides; later matches are not compared.
            if (node->value->GovernedKind(slot, category, kind) && category == preset.m_iCategory &&
                kind == preset.m_iKind) {
                // The fraction is dropped, so 2.9 counts as level 2.
                return static_cast<int>(node->value->m_fLevel);
            }
        }
    }
    return 0;
}

bool thingIconLook(const Thing* thing, ThingIconLook* look) {
    if (!thing || !thing->m_pPreset) {
        return false;
    }
    const ThingPreset& preset = *thing->m_pPreset;
    const char* text = preset.Text();
    look->index = static_cast<int32_t>(preset.m_uIcon);
    look->title = thingTitle(text);
    look->description.clear();
    if (text && !pickTextVariant(getThingSkillLevel(thing), text, &look->description)) {
        look->description.clear();
    }
    look->alpha = wearAlpha(thing->m_fCondition);
    // Only a positive cost is counted, which also keeps usesLeft from dividing by zero.
    look->counted = preset.m_fUseCost > 0.0f;
    look->count = look->counted ? usesLeft(thing->m_fCondition, preset.m_fUseCost) : std::string();
    return true;
}

bool iconShows(const CItemIcon& icon, const ThingIconLook& look) {
    // The wanted text is cut to what a buffer of that size can hold before comparing; otherwise a
    // text longer than the buffer would never match.
    const auto stored = [](const char* kept, const std::string& text, int size) {
        return std::string_view(kept) == std::string_view(text).substr(0, static_cast<size_t>(size - 1));
    };
    // Compared with look.counted before the count text is read, so that text is asked for only
    // when its window exists.
    const bool countShown = icon.GetCountTextWindow() != nullptr;
    return icon.GetItemIndex() == look.index && icon.GetTag() == -1 && icon.IsFixedAlphaOn() &&
           icon.GetFixedAlpha() == look.alpha && stored(icon.GetTitle(), look.title, CItemIcon::kTextSize) &&
           stored(icon.GetDescription(), look.description, CItemIcon::kTextSize) &&
           countShown == look.counted &&
           (!look.counted || stored(icon.GetCountText(), look.count, CItemIcon::kCountTextSize));
}

CItemIcon* addThingIcon(const Thing* thing, CListView* list) {
    ThingIconLook look;
    if (!list || !thingIconLook(thing, &look)) {
        return nullptr;
    }
    // The buffer is shared and overwritten by each call, so its content is good only until the
    // next icon is added.
    copyBounded(g_szThingTitle, look.title.c_str(), kTitleSize);
    CItemIcon* icon =
        list->AddItemIcon(look.index, g_szThingTitle, look.description.c_str(), thing->m_iId, -1);
    if (!icon) {
        return nullptr;
    }
    icon->SetFixedAlpha(true, look.alpha);
    if (look.counted) {
        icon->CreateCountText("Arial", kCountFontSize);
        icon->SetCountText(look.count.c_str());
    }
    return icon;
}

// Fixed ASCII ranges make the result independent of the locale and refuse accented letters. Empty
// text passes, so a caller that needs a character must check for that itself.
bool isValidLoginText(const char* text) {
    if (!text) {
        return false;
    }
    for (const char* c = text; *c; ++c) {
        const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        const bool digit = *c >= '0' && *c <= '9';
        if (!letter && !digit && *c != '_' && *c != '-') {
            return false;
        }
    }
    return true;
}

// Only the first "^" is replaced. With mask 9, "For ^." becomes "For Human, Hirudon."; with a mask
// that has none of the tested bits the caret just disappears.
std::string insertAllowedRaces(const char* text, uint32_t raceMask) {
    const std::string all = text ? text : "";
    const size_t caret = all.find('^');
    if (caret == std::string::npos) {
        return all;
    }
    std::string races;
    if (raceMask & 1u) {
        races = "Human";
    }
    // Either bit, or both together, adds the name once.
    if (raceMask & (2u | 8u)) {
        races += races.empty() ? "Hirudon" : ", Hirudon";
    }
    return all.substr(0, caret) + races + all.substr(caret + 1);
}

// For 0x0C the result is 2; with no bit set it is -1, which must not be used as a shift or an
// index.
int lowestSetBit(uint8_t bits) {
    for (int bit = 0; bit < 8; ++bit) {
        if (bits & (1u << bit)) {
            return bit;
        }
    }
    return -1;
}
