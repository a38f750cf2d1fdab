#pragma once
// The texts of the tavern page: the offer's title and description out of the server's offer text, and
// the description of each room quality.

#include <cstddef>
#include <string>

struct TavernOfferText {
    // The title keeps at most this many characters.
    static constexpr size_t kTitleLimit = 255;
    std::string title;
    std::string description;
};

// The offer text read within `size` bytes and its first zero: what comes before the first "@" is
// skipped; the characters after it up to the next "#" are the title, less its last two (the line end
// before "#"; a shorter title is empty); after that "#" a run of digits and the "#" that ends it are
// skipped and the description runs to the next "#" or the end. A text without "@" gives neither.
TavernOfferText parseTavernOffer(const char* text, size_t size);

// The description of a room quality id (taken modulo 7); quality 6 has none and gives an empty text.
const char* roomQualityText(int quality);
