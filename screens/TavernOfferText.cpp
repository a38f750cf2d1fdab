/*
 * Cuts the server's offer text into a title and a description, and looks up a fixed text for a
 * room quality. The parser moves one view forward through the caller's buffer and copies out just
 * the two finished pieces, so the result does not depend on that buffer. The lookup shares no
 * state with it and returns pointers to static strings, which the caller must not free.
 */
#include "screens/TavernOfferText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// The line end before the title's "#".
constexpr size_t kTitleEndDropped = 2;
constexpr int kRoomQualities = 7;

// Indexed by the quality; the empty last entry keeps index 6 a valid string instead of a null
// pointer.
constexpr const char* kRoomQualityTexts[kRoomQualities] = {
    "This room looks more like a cave. With no light coming from outside the dirty mattress on the floor is "
    "barely noticeable. The paper box standing in the corner doesn't seem to be very capacious.",
    "A very modest room with nothing more than a plain bed, an old chair and a really large drawer that "
    "will hold somewhat small amount of your items.",
    "A rather small room consisting of a clean bed, a table with a chair and a medium compartment. You'll "
    "be able to store medium quantity of your equipment here.",
    "This room looks really comfortable. It has everything an average adventurer could think of. A large "
    "cabinet will hold majority of your most valuable loot.",
    "A very impressive suite including a set of stylish furniture and a window with a view over the city. "
    "A solid door leads to a storeroom that will keep a large number of your items safe.",
    "This isn't just a room. This is the whole apartment. With stained glass in the windows and a balcony "
    "only the richest will be able to afford it. A huge safe is almost as big as the apartment itself.",
    "",
};

} // namespace

// For example "x@Inn\r\n#12#Cosy#" gives the title "Inn" (five characters less two) and the
// description "Cosy".
TavernOfferText parseTavernOffer(const char* text, size_t size) {
    TavernOfferText out;
    if (!text) {
        return out;
    }
    std::string_view rest(text, strnlen(text, size));
    const size_t at = rest.find('@');
    if (at == std::string_view::npos) {
        return out;
    }
    rest.remove_prefix(at + 1);
    const size_t titleEnd = rest.find('#');
    const std::string_view title = rest.substr(0, titleEnd);
    // Guards the unsigned subtraction below, which would wrap round for a shorter title.
    if (title.size() >= kTitleEndDropped) {
        const size_t kept = std::min(title.size() - kTitleEndDropped, TavernOfferText::kTitleLimit);
        out.title.assign(title.substr(0, kept));
    }
    // Without a "#" the title is already set from the remaining text, and the description stays
    // empty.
    if (titleEnd == std::string_view::npos) {
        return out;
    }
    rest.remove_prefix(titleEnd + 1);
    size_t digits = 0;
    // The cast matters: isdigit is undefined for negative char values.
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
        ++digits;
    }
    rest.remove_prefix(digits);
    if (!rest.empty() && rest.front() == '#') {
        rest.remove_prefix(1);
    }
    out.description.assign(rest.substr(0, rest.find('#')));
    return out;
}

const char* roomQualityText(int quality) {
    // The remainder keeps the sign of the quality: -1 gives -1 and is moved to 6, while 8 gives 1.
    const int index = quality % kRoomQualities;
    return kRoomQualityTexts[index < 0 ? index + kRoomQualities : index];
}
