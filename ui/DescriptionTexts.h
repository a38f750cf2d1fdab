#pragma once
// The texts of icons and tooltips made from game data: a statistic's description from
// "ui\statsdescription.txt", an item's title ("@" up to the next "#") and its description variant for
// the player's skill level ("#n" variants, "$" ending the last one), the item icon of a thing in a list
// view with its wear and count, and the check of log-in texts.

#include <cstddef>
#include <cstdint>
#include <string>

class CItemIcon;
class CListView;
class Thing;

// The description after the statistic code ("#STR") in "ui\statsdescription.txt" of the game archive,
// up to the next "#" (or one character before the end), a final line feed dropped; false when the file
// or the code is missing.
bool findStatDescription(const char* code, std::string* text);
// The same over the file's bytes.
bool findStatDescriptionIn(const char* data, size_t size, const char* code, std::string* text);

// The variant of an item text for a skill level: the highest "#n" not above the level, from two
// characters after its "#" to the next "#", else the next "$", else the end, a final line feed
// removed; false when no variant fits.
bool pickTextVariant(int level, const char* text, std::string* variant);

// The title of an item text: after the first "@" up to the next of the stop characters (the list views
// stop at "#") or the end (nothing without "@"), with a line feed at its end; at most 2047 characters.
// Null gives the line feed alone.
std::string thingTitle(const char* text, const char* stops = "#");

// The level (truncated) of the local player's first skill, in its order, whose eight sub-skills
// govern the item category and kind of the thing's preset; 0 without such a skill or player.
int getThingSkillLevel(const Thing* thing);

// A thing's shade for its condition as an alpha byte in bits 24-31: 48 worn out, 255 new (the integer
// part of 48 + 207 x condition), within 0..255 for any condition (0 for one that is not a number).
uint32_t wearAlpha(float condition);
// The uses left of a thing as a decimal number: the integer part of (condition + 0.001) / divisor, held
// inside the int32 range (0 for a result that is not a number).
std::string usesLeft(float condition, float divisor);

// What a thing's icon shows: its preset's icon record, the title, the description variant for the
// player's skill level, the shade of its condition (alpha 48 worn out to 255 new) and, for a preset with
// a count divisor, the count of uses left.
struct ThingIconLook {
    int32_t index = 0;
    std::string title;
    std::string description;
    uint32_t alpha = 0;
    bool counted = false;
    std::string count;
};
// The look of the thing's icon; false for no thing or a thing without a preset.
bool thingIconLook(const Thing* thing, ThingIconLook* look);
// Whether the icon shows the look, as addThingIcon made it.
bool iconShows(const CItemIcon& icon, const ThingIconLook& look);

// The thing's icon in the list view, showing its look, with the thing's id as data and tag -1. The icon,
// or null when the list made none. A list refilled keeps its icons through ThingIcons, which writes the
// icons' wear lines.
CItemIcon* addThingIcon(const Thing* thing, CListView* list);

// Only a to z, A to Z, 0 to 9, "_" and "-" (an empty text passes); false for null.
bool isValidLoginText(const char* text);

// The text with the races that the bit mask allows (bit 0 "Human", bit 1 or 3 "Hirudon", joined by
// ", ") in place of its first "^".
std::string insertAllowedRaces(const char* text, uint32_t raceMask);
// The number of the lowest set bit, -1 for none.
int lowestSetBit(uint8_t bits);
