#pragma once
// Writer of compound-effect scripts (".cfx") for tests, fixtures and the demo: the text form (an emitter
// declared as "name :file", then commands, each optionally after an emitter's name) and the binary form
// ('#', the emitters' FX files, the 36-byte command records with their texts, the end mark); and the
// effect lists (".bfx") of a creature: "mark id file" lines.

#include "tools/fxwriter/FxWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A command line of a script.
struct CfxLine {
    int32_t id = 0;
    std::string name;
    // The emitter the command works on (its name case-blind); empty for none.
    std::string emitter;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    // The "%s" argument: a sound entry, or a bone name (whose index the binary form holds in ints).
    std::string text;
    // The binary form stores the text (sound entries and declarations).
    bool storesText = false;
};

class CfxScriptWriter {
public:
    // Declares an emitter: its FX file as the text names it and its contents.
    CfxScriptWriter& emitter(const std::string& name, const std::string& path, const FxFileDesc& file);
    // Commands by name and id ("%f", "%i" and "%%" forms; the emitter may be empty).
    CfxScriptWriter& floats(const std::string& emitter, const std::string& name, int32_t id,
                            std::vector<float> values);
    CfxScriptWriter& ints(const std::string& emitter, const std::string& name, int32_t id,
                          std::vector<int32_t> values);
    CfxScriptWriter& plain(const std::string& emitter, const std::string& name, int32_t id);
    CfxScriptWriter& loadSound(const std::string& entry);
    // "Bone1" (which 1) or "Bone2" by name; the binary form holds the index the reader finds.
    CfxScriptWriter& bone(const std::string& emitter, int which, const std::string& boneName, int32_t index);

    std::string text() const;
    std::vector<uint8_t> binary() const;
    bool saveText(const std::string& path) const;
    bool saveBinary(const std::string& path) const;

private:
    struct Declared {
        std::string name;
        std::string path;
        FxFileDesc file;
    };
    int slotOf(const std::string& emitter) const;

    std::vector<Declared> m_emitters;
    // Declarations (id 40) and commands in script order.
    std::vector<CfxLine> m_lines;
};

struct CfxListLine {
    // '+' starts the effect with its creature's list; any other mark only loads it.
    std::string mark;
    int32_t id;
    std::string file;
};

std::string cfxListText(const std::vector<CfxListLine>& lines);
