/*
 * Finds an installed font file for a Windows face name through fontconfig. The name is first
 * mapped to a substitute family, and the best face for that family is requested; if the answer
 * belongs to another family, the generic sans family is requested instead. The result is copied
 * into a FontMatch, so callers hold no fontconfig objects. One mutex covers all the fontconfig
 * work of a match.
 */
#include "platform/gdi/FontMatch.h"

#include "platform/sys/SysPath.h"

#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>

namespace {

struct FaceSubstitute {
    const char* face;
    const char* family;
};

// Liberation has the metrics of the core Windows faces; the others get the closest DejaVu family.
constexpr FaceSubstitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Georgia", "DejaVu Serif"},
};

constexpr const char* kFallbackFamily = "sans-serif";

std::mutex g_fontconfigMutex;

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig answers with its closest font even when the family is not installed, so the answer
// has to be checked. A font can carry several family names, for instance localised ones, and a
// match with one of them is enough.
bool familyMatches(FcPattern* found, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (sysCompareNoCase(reinterpret_cast<const char*>(name), family) == 0) {
            return true;
        }
    }
    return false;
}

// The best installed face for a family, weight and slant; null when there is none at all.
Pattern bestFace(const char* family, int weight, bool italic) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) {
        return nullptr;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch(). The first applies the configuration's
    // rules, which can add alternative families behind the requested one.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

// Only the file is required, and it is checked before anything is written, so a failure leaves
// match untouched. The strings belong to the pattern and are therefore copied.
bool describe(FcPattern* found, FontMatch* match) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch) {
        return false;
    }
    match->file = reinterpret_cast<const char*>(file);
    match->family = FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch
                        ? reinterpret_cast<const char*>(family)
                        : "";
    // These defaults stand when the pattern lacks a property.
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    match->index = index;
    match->bold = weight >= FC_WEIGHT_DEMIBOLD;
    match->italic = slant != FC_SLANT_ROMAN;
    return true;
}

} // namespace

// For sanitizer builds: fontconfig loses a few bytes once while it parses its configuration files,
// with nothing of ours to free. Its frames carry no frame pointers, so the report shows only the
// library; our own fontconfig objects are all owned by Pattern above.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// Compares whole names, so "Arial Black" is not taken for "Arial" and comes back unchanged. The
// result may be the faceName pointer itself, valid only as long as the caller's string.
const char* fontFamilyFor(const char* faceName) {
    for (const FaceSubstitute& substitute : kSubstitutes) {
        if (sysCompareNoCase(faceName, substitute.face) == 0) {
            return substitute.family;
        }
    }
    return faceName;
}

bool matchFontFace(const char* faceName, int weight, bool italic, FontMatch* match) {
    // Declared before the patterns, so it is released only after they have been destroyed.
    std::lock_guard<std::mutex> lock(g_fontconfigMutex);
    if (!FcInit()) {
        OutputDebugString("gdi: fontconfig cannot be initialised\n");
        return false;
    }
    // A null or empty name requests the sans family directly and is not reported as a fallback.
    bool named = faceName && *faceName;
    const char* family = named ? fontFamilyFor(faceName) : kFallbackFamily;
    Pattern found = bestFace(family, weight, italic);
    // Compared with the substitute rather than the requested name: "Arial" answered by Liberation
    // Sans is a proper match.
    bool fallback = named && (!found || !familyMatches(found.get(), family));
    if (fallback) {
        found = bestFace(kFallbackFamily, weight, italic);
    }
    if (!found || !describe(found.get(), match)) {
        OutputDebugString("gdi: no font file found\n");
        return false;
    }
    match->fallback = fallback;
    if (fallback) {
        std::string line =
            "gdi: no font matches face \"" + std::string(faceName) + "\", using \"" + match->family + "\"\n";
        OutputDebugString(line.c_str());
    }
    return true;
}
