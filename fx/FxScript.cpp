/*
 * Converts effect scripts between text and a list of commands. read() walks the text set with
 * SetText line by line, looks the first word up in the keyword table and lets that row's format
 * string decide which fields of the command are filled. write() goes the other way, but chooses
 * its output format with its own switch on the keyword number. The two have to agree on each
 * keyword's parameters, or a written script reads back with other values. They share m_Commands,
 * which read() refills and write() leaves as it is.
 */
#include "fx/FxScript.h"

#include "platform/sys/SysPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// A row's index is the keyword's number, so the rows must stay in the order of FxScriptKeyword:
// "GenParam" is row 7, as is FX_SCRIPT_GEN_PARAM. Some descriptions are split into adjacent
// literals because a hex escape takes in every hex digit after it; "\xB9" followed directly by "c"
// would become one longer escape.
const FxScriptKeywordInfo g_aFxScriptKeywords[FX_SCRIPT_KEYWORD_COUNT + 1] = {
    {"Wait", "%i", "Czekaj n milisekund."},
    {"Angle", "%f", "Ustawienie kata max. skretu boida."},
    {"DriveStyle", "%i", "Ustawienie sposobu prowadzenia boida (0,1..)"},
    {"Target", "%f %f %f", "Ustawienie celu Winga"},
    {"TargetStyle", "%i", "Ustawienie stylu (sposobu) interpretacji celu (0,1..)"},
    {"GenEnable", "%i",
     "W\xB3\xB9"
     "czenie (1) / Wy\xB3\xB9"
     "cznienie (0) generatora pozycji"},
    {"GenStyle", "%i", "Ustawienie stylu generatora pozycji"},
    {"GenParam", "%i %f", "Ustawienie parametru int na wartosc float"},
    {"ParticlesPerFrame", "%i", "Ilo\x9C\xE6 emitowanych particli na ramke"},
    {"FramesPerParticle", "%i", "Ilo\x9C\xE6 ramek na emisj\xEA particla (boida)"},
    {"Velocity", "%f %f %f",
     "Pr\xEA"
     "dko\x9C\xE6 pocz\xB9tkowa particla (boida)"},
    {"Acceleration", "%f %f %f", "Przyspieszenie pocz\xB9tkowe particla (boida)"},
    {"MaxRange", "%f", "Maksymalny promieni tworzenia particli"},
    {"MinRange", "%f", "Minimalny promieni tworzenia particli"},
    {"Range", "%f %f", "Min i Max promien tworzenia particli"},
    {"Fade", "%i", "Fade miedzy zmianami ustawien w milisekundach"},
    {"Off", "",
     "Wy\xB3\xB9"
     "cza emiter"},
    {"Clean", "", "Czysci emiter z partycli"},
    {"MaxLife", "%f", "Maksymalna dlugosc zycia paritcla"},
    {"GTarget", "%i", "Target na gracza on/off"},
    {"KillRange", "%f", "W zasiegu float od celu boidy beda ginely"},
    {"KillEnable", "%i",
     "Pozwalaj na gini\xEA"
     "cie boid\xF3w on/off"},
    {"Position", "%f %f %f", "Pozycja wzgledem pozycji"},
    {"", "", ""},
};

namespace {

// The keyword's number, or -1.
int findKeyword(const char* word) {
    // Stops before the empty closing row, so that row can't be matched. Case is ignored: "wait"
    // and "WAIT" both give 0.
    for (int i = 0; i < FX_SCRIPT_KEYWORD_COUNT; ++i) {
        if (sysCompareNoCase(word, g_aFxScriptKeywords[i].name) == 0) {
            return i;
        }
    }
    return -1;
}

// Reads the parameters of the keyword from the text of one line.
void readParameters(int keyword, const char* line, FxScriptCommand& command) {
    // The format is compared as a whole string, so a table row with a new combination also needs a
    // branch here; without one its parameters are skipped, as they are for the empty format of
    // "Off". Numbers that are absent or can't be parsed leave their fields at 0, and no error is
    // reported. "%i" also takes C prefixes: "0x10" gives 16 and "010" gives 8.
    const char* format = g_aFxScriptKeywords[keyword].format;
    if (std::strcmp(format, "%i") == 0) {
        std::sscanf(line, "%i", &command.value);
    } else if (std::strcmp(format, "%f") == 0) {
        std::sscanf(line, "%f", &command.a);
    } else if (std::strcmp(format, "%f %f %f") == 0) {
        std::sscanf(line, "%f %f %f", &command.a, &command.b, &command.c);
    } else if (std::strcmp(format, "%i %f") == 0) {
        std::sscanf(line, "%i %f", &command.value, &command.a);
    } else if (std::strcmp(format, "%f %f") == 0) {
        std::sscanf(line, "%f %f", &command.a, &command.b);
    }
}

// The attribute lets the compiler check the arguments, from the third on, against the format in
// the second.
void appendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendFormat(std::string& out, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length > 0) {
        // vsnprintf returns the length the full text would have, which can exceed the buffer, so
        // the append is capped at 255 characters. The longest line written here, three floats of
        // up to 47 characters with separators and line end, needs 145.
        out.append(text, static_cast<size_t>(length) < sizeof(text) ? static_cast<size_t>(length)
                                                                    : sizeof(text) - 1);
    }
}

} // namespace

const char* FxScript::read() {
    m_szMessage[0] = 0;
    // A null text returns before the list and cursor are reset, so the commands of an earlier read
    // stay. The returned message lives in this object and is overwritten by the next read().
    if (m_pszText == nullptr) {
        std::snprintf(m_szMessage, sizeof(m_szMessage), "Script is NULL!!!");
        return m_szMessage;
    }
    m_Commands.clear();
    m_iCursor = 0;
    const char* p = m_pszText;
    while (true) {
        while (*p == ' ' || *p == '\n') {
            ++p;
        }
        if (*p == 0) {
            break;
        }
        // The last line may end at the terminator instead of a line feed.
        const char* lineEnd = std::strchr(p, '\n');
        if (lineEnd == nullptr) {
            lineEnd = p + std::strlen(p);
        }
        // A semicolon as the first character after leading spaces makes the whole line a comment.
        // Leaving p on the line feed is enough, as the skipping loop above steps over it.
        if (*p == ';') {
            p = lineEnd;
            continue;
        }
        // A word ends at a space or a line feed; anything else, a carriage return too, belongs to it.
        const char* wordEnd = p;
        while (*wordEnd != 0 && *wordEnd != ' ' && *wordEnd != '\n') {
            ++wordEnd;
        }
        char word[64];
        const size_t length = static_cast<size_t>(wordEnd - p) < sizeof(word) - 1
                                  ? static_cast<size_t>(wordEnd - p)
                                  : sizeof(word) - 1;
        std::memcpy(word, p, length);
        word[length] = 0;
        // A word of 64 characters or more was cut to fit the buffer, so it is rejected without a
        // lookup; its first 63 characters appear in the message.
        const int keyword = static_cast<size_t>(wordEnd - p) < sizeof(word) ? findKeyword(word) : -1;
        if (keyword < 0) {
            std::snprintf(m_szMessage, sizeof(m_szMessage), "Word (%.64s) is not a keyword!!!", word);
            return m_szMessage;
        }
        // A copy of this line alone keeps sscanf from running on into the next one: it skips line
        // feeds as white space, so "Target 1 2" would otherwise look for its third number there.
        // Text after the expected parameters is ignored.
        char rest[256];
        const size_t restLength = static_cast<size_t>(lineEnd - wordEnd) < sizeof(rest) - 1
                                      ? static_cast<size_t>(lineEnd - wordEnd)
                                      : sizeof(rest) - 1;
        std::memcpy(rest, wordEnd, restLength);
        rest[restLength] = 0;
        // A fresh command per line, so fields the keyword doesn't use are 0 and not left over from
        // the line before.
        FxScriptCommand command;
        command.keyword = keyword;
        readParameters(keyword, rest, command);
        m_Commands.push_back(command);
        p = lineEnd;
    }
    return nullptr;
}

void FxScript::write(std::string* buffer) const {
    std::string text;
    for (const FxScriptCommand& command : m_Commands) {
        const int k = command.keyword;
        const bool known = k >= 0 && k < FX_SCRIPT_KEYWORD_COUNT;
        text += known ? g_aFxScriptKeywords[k].name : "";
        // The space is written even for keywords without parameters. read() counts a carriage
        // return as part of a word, so "Off\r\n" would fail as an unknown keyword, while "Off
        // \r\n" reads back.
        text += ' ';
        switch (k) {
        case FX_SCRIPT_ANGLE:
        case FX_SCRIPT_MAX_RANGE:
        case FX_SCRIPT_MIN_RANGE:
        case FX_SCRIPT_MAX_LIFE:
        case FX_SCRIPT_KILL_RANGE:
            appendFormat(text, "%f\r\n", command.a);
            break;
        case FX_SCRIPT_TARGET:
        case FX_SCRIPT_VELOCITY:
        case FX_SCRIPT_ACCELERATION:
        case FX_SCRIPT_POSITION:
            appendFormat(text, "%f %f %f\r\n", command.a, command.b, command.c);
            break;
        case FX_SCRIPT_GEN_PARAM:
            appendFormat(text, "%i %f\r\n", command.value, command.a);
            break;
        case FX_SCRIPT_RANGE:
            appendFormat(text, "%f %f\r\n", command.a, command.b);
            break;
        case FX_SCRIPT_OFF:
        case FX_SCRIPT_CLEAN:
            text += "\r\n";
            break;
        // Known keywords that reach this point take one integer. A new keyword with other
        // parameters needs its own case above.
        default:
            if (known) {
                appendFormat(text, "%i\r\n", command.value);
            } else {
                text += "\r\n";
            }
            break;
        }
    }
    // The text replaces what the buffer held; it is not appended.
    if (buffer != nullptr) {
        *buffer = text;
    }
}
