#pragma once
// Boid emitter files (type 22) for tests and the demo: the type part with the flock's settings, the
// compiled script (28 bytes a command: value, two unused words, three floats, keyword number) and
// the particle emitter's whole FX file; and the script's text form, from a keyword table of its own.

#include "tools/fxwriter/FxWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// One script command: the keyword by name, an integer value and up to three floats.
struct FxScriptLine {
    std::string keyword;
    int32_t value = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

struct FxBoidSettings {
    int32_t groundTest = 1;
    int32_t targetOn = 0;
    int32_t targetStyle = 2;
    int32_t driveStyle = 1;
    int32_t generatorStyle = 0;
    int32_t generatorOn = 1;
    // The turn angle's fade record: target, start, start time, duration.
    float turnTarget = 0.1f;
    float turnStart = 0.1f;
    int32_t turnStartTime = 0;
    int32_t turnDuration = 0;
    std::vector<FxScriptLine> script;
};

// The keyword's number in the script table, or -1.
int32_t fxScriptKeywordNumber(const std::string& keyword);
// The commands as the client's script text: "Keyword parameters\r\n" a line.
std::string fxScriptText(const std::vector<FxScriptLine>& script);
// The type part without the particle emitter's file.
std::vector<uint8_t> fxBoidTypePart(const FxBoidSettings& settings);
// A boid emitter with the particle emitter's file after its type part (none when null).
FxFileDesc fxBoidFile(const FxBoidSettings& settings, const FxFileDesc* particleEmitter);
