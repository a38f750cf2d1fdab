#pragma once
// Finding the font file for a face name the game asks for. The Windows faces resolve to free
// families with the same metrics; other names are looked up as given; a name that matches no
// installed family falls back to the sans family, with a log line.

#include <string>

struct FontMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool bold = false;   // the face found is bold itself
    bool italic = false; // the face found is italic or oblique itself
    bool fallback = false;
};

// The family a face name is looked up as: the metric-compatible free family for the Windows faces
// ("Arial" -> "Liberation Sans", "Tahoma" -> "DejaVu Sans" ...), else the name itself.
const char* fontFamilyFor(const char* faceName);

// Matches a face name, a GDI weight (400 normal, 700 bold) and italic through fontconfig; false
// only when fontconfig finds no font file at all.
bool matchFontFace(const char* faceName, int weight, bool italic, FontMatch* match);
