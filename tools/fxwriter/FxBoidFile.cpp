/*
 * Turns boid settings and a script into the description of a type 22 emitter file, and the script
 * alone into text. Both script forms draw on one keyword table: an entry's position is the number
 * compiled into the binary commands, and its parameter kind decides what the text prints. The
 * particle emitter travels as a child of the file, not inside the type part.
 */
#include "tools/fxwriter/FxBoidFile.h"

#include <cstdio>
#include <iterator>

namespace {

// What a keyword's parameters are, in the text and in the compiled command.
enum class Parameters { None, Integer, Float, Vector, IntegerFloat, TwoFloats };

// An entry's index is its keyword number, from 0 for Wait to 22 for Position, so inserting or
// moving an entry changes the numbers of those after it.
struct Keyword {
    const char* name;
    Parameters parameters;
};

// In keyword-number order.
constexpr Keyword kKeywords[] = {
    {"Wait", Parameters::Integer},
    {"Angle", Parameters::Float},
    {"DriveStyle", Parameters::Integer},
    {"Target", Parameters::Vector},
    {"TargetStyle", Parameters::Integer},
    {"GenEnable", Parameters::Integer},
    {"GenStyle", Parameters::Integer},
    {"GenParam", Parameters::IntegerFloat},
    {"ParticlesPerFrame", Parameters::Integer},
    {"FramesPerParticle", Parameters::Integer},
    {"Velocity", Parameters::Vector},
    {"Acceleration", Parameters::Vector},
    {"MaxRange", Parameters::Float},
    {"MinRange", Parameters::Float},
    {"Range", Parameters::TwoFloats},
    {"Fade", Parameters::Integer},
    {"Off", Parameters::None},
    {"Clean", Parameters::None},
    {"MaxLife", Parameters::Float},
    {"GTarget", Parameters::Integer},
    {"KillRange", Parameters::Float},
    {"KillEnable", Parameters::Integer},
    {"Position", Parameters::Vector},
};

std::string parameterText(const FxScriptLine& line, Parameters parameters) {
    // The largest float needs 47 characters with "%f", so three with their spaces take 143, and
    // the buffer holds them and the terminator.
    char text[160];
    switch (parameters) {
    case Parameters::None:
        return "";
    case Parameters::Integer:
        std::snprintf(text, sizeof(text), "%i", line.value);
        break;
    case Parameters::Float:
        std::snprintf(text, sizeof(text), "%f", line.a);
        break;
    case Parameters::Vector:
        std::snprintf(text, sizeof(text), "%f %f %f", line.a, line.b, line.c);
        break;
    case Parameters::IntegerFloat:
        // The integer comes from value and the float from a: value 3 with a 0.5 prints "3
        // 0.500000".
        std::snprintf(text, sizeof(text), "%i %f", line.value, line.a);
        break;
    case Parameters::TwoFloats:
        std::snprintf(text, sizeof(text), "%f %f", line.a, line.b);
        break;
    }
    return text;
}

} // namespace

int32_t fxScriptKeywordNumber(const std::string& keyword) {
    for (size_t i = 0; i < std::size(kKeywords); ++i) {
        // The comparison is exact, so "wait" doesn't find "Wait".
        if (keyword == kKeywords[i].name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::string fxScriptText(const std::vector<FxScriptLine>& script) {
    std::string text;
    for (const FxScriptLine& line : script) {
        const int32_t number = fxScriptKeywordNumber(line.keyword);
        // The space is written before the parameters are known, so "Off" ends with a space; a
        // keyword outside the table gets the same form.
        text += line.keyword + " ";
        if (number >= 0) {
            text += parameterText(line, kKeywords[number].parameters);
        }
        text += "\r\n";
    }
    return text;
}

std::vector<uint8_t> fxBoidTypePart(const FxBoidSettings& s) {
    FxTypePart part;
    for (int copy = 0; copy < 2; ++copy) {
        // The two switches are stored once, ahead of the first copy, and the four style fields
        // twice in a row, which makes ten integers before the turn record.
        if (copy == 0) {
            part.i32(s.groundTest).i32(s.targetOn);
        }
        part.i32(s.targetStyle).i32(s.driveStyle).i32(s.generatorStyle).i32(s.generatorOn);
    }
    part.f32(s.turnTarget).f32(s.turnStart).i32(s.turnStartTime).i32(s.turnDuration);
    part.i32(static_cast<int32_t>(s.script.size()));
    for (const FxScriptLine& line : s.script) {
        // A command stores its full seven words whichever parameters its keyword uses, which keeps
        // the record size constant. An unknown keyword is stored as number -1.
        part.i32(line.value)
            .i32(0)
            .i32(0)
            .f32(line.a)
            .f32(line.b)
            .f32(line.c)
            .i32(fxScriptKeywordNumber(line.keyword));
    }
    return part.bytes();
}

FxFileDesc fxBoidFile(const FxBoidSettings& settings, const FxFileDesc* particleEmitter) {
    FxFileDesc file;
    file.base.typeId = 22;
    file.base.timeStep = 0.1f;
    file.typePart = fxBoidTypePart(settings);
    if (particleEmitter != nullptr) {
        file.children.push_back(*particleEmitter);
    }
    return file;
}
