#include "client/Autopilot.h"

#include "client/AutopilotProbes.h"
#include "client/AutopilotWorldTiming.h"
#include "client/PickingWiring.h"
#include "client/PlayerLogicWiring.h"
#include "client/Showcase.h"

#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/FixedWaits.h"
#include "engine/InputStep.h"
#include "engine/Log.h"
#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/PlayerClient.h"
#include "net/PlayerLogic.h"
#include "platform/d3d8/d3d8.h"
#include "platform/sys/CrtRand.h"
#include "platform/sys/SysClock.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinTestKeys.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"
#include "world/Weather.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Verb {
    Frames,
    Wait,
    Clock,
    Seed,
    Key,
    View,
    Time,
    Weather,
    LoseDevice,
    RegainDevice,
    Timings,
    Close,
    Login,
    Action,
    Stage,
    Chat,
    Click,
    RightClick,
    Move,
    Type,
    WaitState,
    WaitWindow,
    Hold,
    WaitText,
    Screenshot,
    Report,
    ClickCreature,
    ClickPile,
    DoubleClick,
    WaitSettled,
    WaitReady,
    WaitCreature,
    WaitPile,
    ClickAt,
    WaitGone,
    ClickCreatureUntil,
    Exit,
    ExitThread,
    HoldTime,
    UnlessText,
    EndUnless
};
constexpr const char* kVerbNames[] = {
    "frames",     "wait",          "clock",          "seed",          "key",       "view",
    "time",       "weather",       "lose-device",    "regain-device", "timings",   "close",
    "login",      "action",        "stage",          "chat",          "click",     "rclick",
    "move",       "type",          "wait-state",     "wait-window",   "hold",      "wait-text",
    "screenshot", "report",        "click-creature", "click-pile",    "dblclick",  "wait-settled",
    "wait-ready", "wait-creature", "wait-pile",      "click-at",      "wait-gone", "click-creature-until",
    "exit",       "exit-thread",   "hold-ms",        "unless-text",   "end-unless"};
// The exit status of a run whose script failed (a wait ran out, a window to click was not there).
constexpr int kFailedStatus = 3;
// The least time between two clicks of "click-creature-until": two clicks at one place within half a
// second are a double click.
constexpr DWORD kStrikeGapMs = 700;

struct Command {
    Verb verb;
    int count = 0; // frames, milliseconds, the random seed, or the exit status of "exit" and "exit-thread"
    int key = 0;   // a key of winTestKeyFromName
    float view[3] = {}; // x, z and heading of "view"
    int clock[2] = {};  // hour and minute of "time"
    // "login": the two fields of the log-in window; the password is wiped once it has been handed on.
    std::string login;
    std::string password;
    int action[4] = {}; // "action": the step and its three parameters
    int stage = 0;      // "stage": the start-up stage waited for (count: the longest wait in ms)
    std::string line;   // "chat": the typed line, in capitals
    // "click", "rclick", "dblclick", "move", "wait-window", "wait-text": the window's name and which of
    // those shown (from 1); "type": the typed text, wiped once it has been handed on; "wait-text": the
    // text waited for. "wait-state": the state in `stage`. "hold": the key and the frames in `count`;
    // "hold-ms" the key and the milliseconds. "unless-text": the window and the text, and in `count` the
    // index of the command after its "end-unless".
    // "click-creature", "click-pile", "wait-creature", "wait-pile": the id in `thing` (the waits' longest
    // wait in `count`); "wait-ready": the step id in `thing`.
    int32_t thing = 0;
    int at[2] = {};   // "click-at": the screen point, in the display's pixels
    int32_t step = 0; // "click-creature-until": the step the own player must be ready for
    std::string window;
    int which = 1;
    std::string text;
    // "screenshot": the file written.
    std::string path;
    // The command as written, for the failure line.
    std::string source;
};

// The largest count: frames, milliseconds, a window's place, the random seed.
constexpr int kMaxCount = 1000000;

// An integer from low to high, read in full.
bool parseInt(const std::string& word, int low, int high, int& value) {
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    value = static_cast<int>(std::clamp(number, static_cast<long>(low), static_cast<long>(high)));
    return !word.empty() && *end == '\0' && number >= low && number <= high;
}

// A count of 1 to 1,000,000; a larger one makes the command unreadable, never a shorter wait.
bool parseCount(const std::string& argument, int& count) {
    return parseInt(argument, 1, kMaxCount, count);
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Three numbers, each read in full, and nothing after them.
bool parseView(std::istringstream& words, float view[3]) {
    for (int i = 0; i < 3; ++i) {
        std::string word;
        words >> word;
        char* end = nullptr;
        view[i] = std::strtof(word.c_str(), &end);
        if (word.empty() || *end != '\0' || !std::isfinite(view[i])) {
            return false;
        }
    }
    std::string extra;
    words >> extra;
    return extra.empty();
}

// "time H M" and "weather S", with nothing after their numbers.
bool parseClock(std::istringstream& words, Command& command) {
    std::string first;
    std::string second;
    std::string extra;
    if (command.verb == Verb::Time) {
        words >> first >> second >> extra;
        return extra.empty() && parseInt(first, 0, 23, command.clock[0]) &&
               parseInt(second, 0, 59, command.clock[1]);
    }
    words >> first >> extra;
    return extra.empty() && parseInt(first, 0, kWeatherStates - 1, command.count);
}

// Overwrites the text's bytes before it goes: a secret leaves no copy in freed memory.
void wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

// The next word of the text from `at` on (blanks and tabs between words): its start and length, and
// `at` after it; false when no word is left.
bool nextWord(const std::string& text, size_t& at, size_t& start, size_t& length) {
    start = text.find_first_not_of(" \t", at);
    if (start == std::string::npos) {
        return false;
    }
    const size_t end = std::min(text.find_first_of(" \t", start), text.size());
    length = end - start;
    at = end;
    return true;
}

// "login NAME PASSWORD", read in place: no copy of the password is made on the way.
bool parseLogin(const std::string& text, Command& command) {
    size_t at = 0;
    size_t start = 0;
    size_t length = 0;
    nextWord(text, at, start, length);
    if (!nextWord(text, at, start, length)) {
        return false;
    }
    command.login.assign(text, start, length);
    if (!nextWord(text, at, start, length)) {
        return false;
    }
    command.password.assign(text, start, length);
    return !nextWord(text, at, start, length);
}

// "action STEP [P0 [P1 [P2]]]": a step id of 1 to 8191 and up to three 32-bit parameters.
bool parseAction(std::istringstream& words, Command& command) {
    std::string word;
    int count = 0;
    while (words >> word) {
        if (count == 4 || !parseInt(word, count == 0 ? 1 : INT32_MIN, count == 0 ? 8191 : INT32_MAX,
                                    command.action[count])) {
            return false;
        }
        ++count;
    }
    return count > 0;
}

// "stage S MS": a start-up stage of 0 to 7 and a wait of 1 ms to 1,000 s.
bool parseStage(std::istringstream& words, Command& command) {
    std::string stage;
    std::string time;
    std::string extra;
    words >> stage >> time >> extra;
    return extra.empty() && parseInt(stage, 0, 7, command.stage) && parseCount(time, command.count);
}

// "chat LINE": the rest of the command in capitals, as the chat edit box hands it on.
bool parseChat(std::istringstream& words, Command& command) {
    std::string rest;
    std::getline(words, rest);
    command.line = trimmed(rest);
    for (char& c : command.line) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return !command.line.empty();
}

// "click NAME [N]", "rclick NAME [N]", "dblclick NAME [N]", "move NAME [N]": a window name and which of
// those shown, from 1.
bool parseWindow(std::istringstream& words, Command& command) {
    std::string which;
    std::string extra;
    words >> command.window >> which >> extra;
    if (!which.empty() && which[0] == '-') {
        // Counted from the last shown window of that name.
        const bool counted = parseCount(which.substr(1), command.which);
        command.which = -command.which;
        return !command.window.empty() && extra.empty() && counted;
    }
    return !command.window.empty() && extra.empty() && (which.empty() || parseCount(which, command.which));
}

// The n-th shown window of that name (from 1), or with a negative n the -n-th from the last; null when
// there are not as many.
CinWnd* shownWindow(const std::string& name, int n) {
    if (!g_pUI || n >= 0) {
        return g_pUI ? g_pUI->FindShownWindow(name.c_str(), n) : nullptr;
    }
    int count = 0;
    while (g_pUI->FindShownWindow(name.c_str(), count + 1)) {
        ++count;
    }
    return count + 1 + n >= 1 ? g_pUI->FindShownWindow(name.c_str(), count + 1 + n) : nullptr;
}

// Whether a window the interface draws lies over the point (a click there goes to it, not the world).
bool windowCovers(int x, int y) {
    if (!g_pUI) {
        return false;
    }
    const FPoint point{static_cast<float>(x), static_cast<float>(y)};
    const WindowList& drawn = g_pUI->GetDrawList();
    for (int i = 0; i < drawn.Count(); ++i) {
        if (drawn[i]->HitTest(point)) {
            return true;
        }
    }
    return false;
}

// "wait-state S MS" (a UI state of 0 to 5) and "wait-window NAME MS": the longest wait in ms.
bool parseWaitFor(std::istringstream& words, Command& command) {
    std::string subject;
    std::string time;
    std::string extra;
    words >> subject >> time >> extra;
    if (!extra.empty() || !parseCount(time, command.count)) {
        return false;
    }
    if (command.verb == Verb::WaitState) {
        return parseInt(subject, kStateLogin, kStateGame, command.stage);
    }
    command.window = subject;
    return !subject.empty();
}

// "type "TEXT"": the text between the quotes (no quote in it), not empty, read in place: the text may be
// a password, and no copy of it is made on the way.
bool parseTyped(const std::string& text, Command& command) {
    const size_t verb = std::string_view(kVerbNames[static_cast<int>(Verb::Type)]).size();
    const size_t open = text.find_first_not_of(" \t", verb);
    const size_t close = text.find_last_not_of(" \t");
    if (open == std::string::npos || open == verb || text[open] != '"' || close < open + 2 ||
        text[close] != '"') {
        return false;
    }
    command.text.assign(text, open + 1, close - open - 1);
    return command.text.find('"') == std::string::npos;
}

// "hold KEY FRAMES" and "hold-ms KEY MS": a key of winTestKeyFromName and the frames (the milliseconds)
// it is held, 1 to 1,000,000.
bool parseHold(std::istringstream& words, Command& command) {
    std::string key;
    std::string frames;
    std::string extra;
    words >> key >> frames >> extra;
    command.key = winTestKeyFromName(key.c_str());
    return command.key != 0 && extra.empty() && parseCount(frames, command.count);
}

// "wait-text NAME "TEXT" MS" and "unless-text NAME "TEXT"": a window name, the text between quotes
// (blanks allowed, no quote, not empty) and for the wait the longest wait in ms.
bool parseWaitText(std::istringstream& words, Command& command) {
    std::string rest;
    words >> command.window;
    std::getline(words, rest);
    rest = trimmed(rest);
    const size_t close = rest.find('"', 1);
    if (command.window.empty() || rest.empty() || rest.front() != '"' || close == std::string::npos ||
        close == 1) {
        return false;
    }
    command.text = rest.substr(1, close - 1);
    const std::string after = trimmed(rest.substr(close + 1));
    return command.verb == Verb::UnlessText ? after.empty() : parseCount(after, command.count);
}

// "screenshot FILE": one path, no blanks in it.
bool parseScreenshot(std::istringstream& words, Command& command) {
    std::string extra;
    words >> command.path >> extra;
    return !command.path.empty() && extra.empty();
}

// "click-creature ID", "click-pile ID": an id of 1 or more.
bool parseThing(std::istringstream& words, Command& command) {
    std::string id;
    std::string extra;
    words >> id >> extra;
    return extra.empty() && parseInt(id, 1, INT32_MAX, command.thing);
}

// "wait-creature ID MS", "wait-pile ID MS", "wait-gone ID MS", "wait-ready STEP MS": an id of 1 or more
// and the longest wait in ms.
bool parseThingWait(std::istringstream& words, Command& command) {
    std::string id;
    std::string time;
    std::string extra;
    words >> id >> time >> extra;
    return extra.empty() && parseInt(id, 1, INT32_MAX, command.thing) && parseCount(time, command.count);
}

// "click-at X Y": a point of the display, each coordinate 0 to 65,535.
bool parsePoint(std::istringstream& words, Command& command) {
    std::string x;
    std::string y;
    std::string extra;
    words >> x >> y >> extra;
    return extra.empty() && parseInt(x, 0, 65535, command.at[0]) && parseInt(y, 0, 65535, command.at[1]);
}

// "click-creature-until ID STEP MS": the creature's id, the step and the longest wait in ms.
bool parseClickUntil(std::istringstream& words, Command& command) {
    std::string id;
    std::string step;
    std::string time;
    std::string extra;
    words >> id >> step >> time >> extra;
    return extra.empty() && parseInt(id, 1, INT32_MAX, command.thing) &&
           parseInt(step, 1, INT32_MAX, command.step) && parseCount(time, command.count);
}

// The commands on the screens' windows and the world's things; false for another verb.
bool parseScreenCommand(const std::string& verb, std::istringstream& words, Command& command) {
    if (verb == kVerbNames[static_cast<int>(Verb::ClickCreatureUntil)]) {
        command.verb = Verb::ClickCreatureUntil;
        return parseClickUntil(words, command);
    }
    if (verb == kVerbNames[static_cast<int>(Verb::ClickAt)]) {
        command.verb = Verb::ClickAt;
        return parsePoint(words, command);
    }
    for (Verb thing : {Verb::ClickCreature, Verb::ClickPile}) {
        if (verb == kVerbNames[static_cast<int>(thing)]) {
            command.verb = thing;
            return parseThing(words, command);
        }
    }
    for (Verb thing : {Verb::WaitCreature, Verb::WaitPile, Verb::WaitReady, Verb::WaitGone}) {
        if (verb == kVerbNames[static_cast<int>(thing)]) {
            command.verb = thing;
            return parseThingWait(words, command);
        }
    }
    for (Verb pointing : {Verb::Click, Verb::RightClick, Verb::DoubleClick, Verb::Move}) {
        if (verb == kVerbNames[static_cast<int>(pointing)]) {
            command.verb = pointing;
            return parseWindow(words, command);
        }
    }
    for (Verb waiting : {Verb::WaitState, Verb::WaitWindow}) {
        if (verb == kVerbNames[static_cast<int>(waiting)]) {
            command.verb = waiting;
            return parseWaitFor(words, command);
        }
    }
    return false;
}

bool isScreenVerb(const std::string& verb) {
    for (Verb screen :
         {Verb::Click, Verb::RightClick, Verb::DoubleClick, Verb::Move, Verb::WaitState, Verb::WaitWindow,
          Verb::ClickCreature, Verb::ClickPile, Verb::WaitCreature, Verb::WaitPile, Verb::WaitReady,
          Verb::ClickAt, Verb::WaitGone, Verb::ClickCreatureUntil}) {
        if (verb == kVerbNames[static_cast<int>(screen)]) {
            return true;
        }
    }
    return false;
}

// "wait-settled MS": the longest wait in ms.
bool parseSettled(std::istringstream& words, Command& command) {
    std::string time;
    std::string extra;
    words >> time >> extra;
    return extra.empty() && parseCount(time, command.count);
}

// Whether the player logic has no request pending, no typed line held, and has sent its state after
// the game time `since`: what the server has been told is then the player's own.
bool playerLogicSettled(double since) {
    const PlayerLogic* logic = g_pPlayerLogic;
    const PlayerClient* player = logic ? logic->Player() : nullptr;
    return player && !player->m_bRequestPending && logic->HeldLineCount() == 0 &&
           logic->LastStateTime() > since;
}

// What keeps the own player from taking the step now, as the step's run would (null when nothing does):
// a step asked for waits to run (a click's), a request waits for its answer (a step asked for meanwhile
// is dropped), it moves down (its last motion sub-step fell), the step it runs has not run out (its step
// timer), a step waits to run after it (a walk up to a target, the weapon drawn first) or for its
// approach, it does not hold the step, the step's cool-down has not run out since its last use (the
// skills lists show it ready), or it cannot pay the step's costs. A failed wait names the last of these.
const char* playerHeldBack(int32_t stepId) {
    const PlayerLogic* logic = g_pPlayerLogic;
    Model* player = logic ? g_pPlayer : nullptr;
    if (!player || !player->m_bActive) {
        return "no active player";
    }
    if (g_iPendingAction != 0 || player->m_bRequestPending) {
        return "a step or a request waits";
    }
    if (player->m_vMoveResult.y < 0.0f) {
        return "the player moves down";
    }
    if (player->m_fStepTimer != 0.0f || player->m_iQueuedStep != 0 || player->m_iPendingStep != 0) {
        return "the player's own step runs or another waits to run";
    }
    const ActionInstance* instance = player->m_Steps.Find(stepId);
    const ActionStep* step = instance && instance->m_iStepId == stepId ? instance->m_pStep : nullptr;
    if (!step) {
        return "the player does not hold the step";
    }
    if (instance->m_dLastUse + step->m_fCooldown > logic->GameTime()) {
        return "the step cools down";
    }
    if (player->m_PhysicalFatigue.fCurrent - step->m_fPhysicalCost <= 0.0f ||
        player->m_MentalFatigue.fCurrent - step->m_fMentalCost <= 0.0f) {
        return "the player is too tired for the step";
    }
    return nullptr;
}

// The commands that read the running client or hold a key: false for another verb (`known` false too).
bool parseProbeCommand(const std::string& verb, std::istringstream& words, Command& command, bool& known) {
    known = true;
    for (Verb hold : {Verb::Hold, Verb::HoldTime}) {
        if (verb == kVerbNames[static_cast<int>(hold)]) {
            command.verb = hold;
            return parseHold(words, command);
        }
    }
    for (Verb text : {Verb::WaitText, Verb::UnlessText}) {
        if (verb == kVerbNames[static_cast<int>(text)]) {
            command.verb = text;
            return parseWaitText(words, command);
        }
    }
    if (verb == kVerbNames[static_cast<int>(Verb::Screenshot)]) {
        command.verb = Verb::Screenshot;
        return parseScreenshot(words, command);
    }
    if (verb == kVerbNames[static_cast<int>(Verb::WaitSettled)]) {
        command.verb = Verb::WaitSettled;
        return parseSettled(words, command);
    }
    known = false;
    return false;
}

// A part that begins like "type" or "login" (also one run into its text, as in type"x"): its text may be
// a password, so it is read as theirs and a failure tells only that verb.
const char* secretVerbOf(const std::string& part) {
    for (Verb secret : {Verb::Type, Verb::Login}) {
        const char* verb = kVerbNames[static_cast<int>(secret)];
        if (part.rfind(verb, 0) == 0) {
            return verb;
        }
    }
    return nullptr;
}

// The command's texts that may hold a password, wiped.
void wipeSecrets(Command& command) {
    wipe(command.text);
    wipe(command.password);
}

// "type" and "login" may carry a password: they are read in place, without a stream's copy, and keep
// only their verb (and the log-in's name) as the command's source.
bool parseSecretCommand(const char* verb, const std::string& text, Command& command) {
    const size_t length = std::strlen(verb);
    if (text.size() > length && text[length] != ' ' && text[length] != '\t') {
        return false;
    }
    command.source = verb;
    if (std::string_view(verb) == kVerbNames[static_cast<int>(Verb::Type)]) {
        command.verb = Verb::Type;
        return parseTyped(text, command);
    }
    command.verb = Verb::Login;
    const bool read = parseLogin(text, command);
    command.source += " " + command.login;
    return read;
}

bool parseCommand(const std::string& text, Command& command) {
    if (const char* secret = secretVerbOf(text)) {
        return parseSecretCommand(secret, text, command);
    }
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    command.source = text;
    if (isScreenVerb(verb)) {
        return parseScreenCommand(verb, words, command);
    }
    bool known = false;
    if (const bool read = parseProbeCommand(verb, words, command, known); known) {
        return read;
    }
    if (verb == "chat") {
        command.verb = Verb::Chat;
        return parseChat(words, command);
    }
    if (verb == "stage") {
        command.verb = Verb::Stage;
        return parseStage(words, command);
    }
    if (verb == "action") {
        command.verb = Verb::Action;
        return parseAction(words, command);
    }
    if (verb == "view") {
        command.verb = Verb::View;
        return parseView(words, command.view);
    }
    if (verb == "time" || verb == "weather") {
        command.verb = verb == "time" ? Verb::Time : Verb::Weather;
        return parseClock(words, command);
    }
    std::string argument;
    std::string extra;
    words >> argument >> extra;
    if (!extra.empty()) {
        return false;
    }
    for (Verb counted : {Verb::Frames, Verb::Wait, Verb::Clock, Verb::Seed}) {
        if (verb == kVerbNames[static_cast<int>(counted)]) {
            command.verb = counted;
            return parseCount(argument, command.count);
        }
    }
    for (Verb exiting : {Verb::Exit, Verb::ExitThread}) {
        if (verb == kVerbNames[static_cast<int>(exiting)]) {
            command.verb = exiting;
            return parseInt(argument, 0, 255, command.count);
        }
    }
    if (verb == "key") {
        command.verb = Verb::Key;
        command.key = winTestKeyFromName(argument.c_str());
        return command.key != 0;
    }
    for (Verb plain :
         {Verb::LoseDevice, Verb::RegainDevice, Verb::Timings, Verb::Close, Verb::Report, Verb::EndUnless}) {
        if (verb == kVerbNames[static_cast<int>(plain)]) {
            command.verb = plain;
            return argument.empty();
        }
    }
    return false;
}

// Each "unless-text" learns where its "end-unless" is (the blocks may nest); false, with a line on standard
// error, when one of them has no partner.
bool pairBlocks(std::vector<Command>& commands) {
    std::vector<size_t> open;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].verb == Verb::UnlessText) {
            open.push_back(i);
        } else if (commands[i].verb == Verb::EndUnless) {
            if (open.empty()) {
                std::fprintf(stderr, "autopilot: end-unless without its unless-text\n");
                return false;
            }
            commands[open.back()].count = static_cast<int>(i + 1);
            open.pop_back();
        }
    }
    if (!open.empty()) {
        std::fprintf(stderr, "autopilot: unless-text without its end-unless\n");
    }
    return open.empty();
}

// The commands between the ';'s. Each is read in its place in the list (room is made first, so that
// no command is copied or moved), and the text of each part is wiped once read: a typed text or a
// log-in's password leaves no copy behind but its command's own.
bool parseScript(const char* script, std::vector<Command>& commands) {
    const std::string_view text(script);
    commands.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), ';')) + 1);
    std::string part;
    bool read = true;
    for (size_t start = 0; read && start <= text.size();) {
        const size_t end = std::min(text.find(';', start), text.size());
        part.assign(text.substr(start, end - start));
        start = end + 1;
        const size_t first = part.find_first_not_of(" \t");
        if (first == std::string::npos) {
            continue;
        }
        part.erase(part.find_last_not_of(" \t") + 1);
        part.erase(0, first);
        Command& command = commands.emplace_back();
        read = parseCommand(part, command);
        if (!read) {
            // A log-in or typed text may hold a password: only their verb is told.
            const char* secret = secretVerbOf(part);
            std::fprintf(stderr, "autopilot: cannot read the command \"%s\"\n",
                         secret ? secret : part.c_str());
            wipeSecrets(command);
            commands.pop_back();
        }
        wipe(part);
    }
    return read && pairBlocks(commands);
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class Autopilot {
public:
    // With `stayOnFailure` a failed script leaves the game to the player (the demo's tour); otherwise
    // the window closes and the program ends with kFailedStatus (the tests' runs).
    void start(const ShellHooks& hooks, const char* script, bool stayOnFailure) {
        m_Hooks = hooks;
        m_bStayOnFailure = stayOnFailure;
        m_Start = Clock::now();
        if (!parseScript(script, m_Commands)) {
            m_bUnreadable = true;
            for (Command& command : m_Commands) {
                wipeSecrets(command);
            }
            Command close{};
            close.verb = Verb::Close;
            m_Commands.assign(1, close);
        }
    }

    void frame() {
        const uint64_t frameStart = sysClockMicroseconds();
        m_uLastFrameUs = m_uFrameStart != 0 ? frameStart - m_uFrameStart : 0;
        m_uFrameStart = frameStart;
        releaseKeys();
        runCommands();
        if (m_pClock) {
            m_pClock->advance(m_dwClockStep);
        }
        const bool usable = g_iDeviceResetState == 0;
        const Clock::time_point begin = Clock::now();
        if (m_Hooks.renderFrame) {
            m_Hooks.renderFrame();
        }
        injectThingClick();
        if (m_bTimings && usable && presented()) {
            waitForFrame(g_D3DWrapper.m_pDevice);
            const Clock::time_point end = Clock::now();
            timeFrame(begin, end);
            m_pWorldTiming->framePresented(millisecondsBetween(begin, end));
        }
        if (m_iFramesLeft > 0) {
            --m_iFramesLeft;
        }
        for (HeldKey& held : m_HeldKeys) {
            --held.frames;
        }
    }

    // The script could not be read (the window closed before any of it ran), or it ended early: a wait
    // ran out or a window to point at was not shown. No command runs after it; unless the game stays
    // with the player after a failed command, the window closes and the program ends with
    // kFailedStatus.
    bool failed() const { return m_bUnreadable || (m_bFailed && !m_bStayOnFailure); }

private:
    // The keys down and the frames (or the time) each stays down.
    struct HeldKey {
        int key;
        int frames;
        uint64_t releaseAt;
    };

    // The key goes down now and up before the frame after the `frames` frames that follow, or with a
    // time (`releaseAt`, the process clock's microseconds, 0 for none) before the frame that begins
    // nearest to it.
    void pressKey(int key, int frames, uint64_t releaseAt = 0) {
        winInjectNamedKey(g_hWnd, key, true);
        m_HeldKeys.push_back({key, frames, releaseAt});
    }

    // Whether the key goes up before this frame. A key held by time is released at the frame start
    // nearest its time (the frames to come taken to last as long as the last one): each frame moves the
    // player by a frame's time, so the walk or turn lasts its time to half a frame, on a slow machine as
    // on a fast one.
    bool keyDue(const HeldKey& held, uint64_t now) const {
        return held.releaseAt != 0 ? now + m_uLastFrameUs / 2 >= held.releaseAt : held.frames <= 0;
    }

    // Before each frame: the keys whose frames or time have run are released, in the order they were
    // pressed.
    void releaseKeys() {
        const uint64_t now = sysClockMicroseconds();
        for (const HeldKey& held : m_HeldKeys) {
            if (keyDue(held, now)) {
                winInjectNamedKey(g_hWnd, held.key, false);
            }
        }
        std::erase_if(m_HeldKeys, [this, now](const HeldKey& held) { return keyDue(held, now); });
    }

    // A "hold-ms" keeps the script waiting while its key is down.
    bool holdingByTime() const {
        return std::any_of(m_HeldKeys.begin(), m_HeldKeys.end(),
                           [](const HeldKey& held) { return held.releaseAt != 0; });
    }

    void runCommands() {
        while (m_iFramesLeft == 0 && Clock::now() >= m_WaitEnd && !holdingByTime() && !waitingForStage() &&
               !waitingForScreen() && m_iNext < m_Commands.size()) {
            run(m_Commands[m_iNext++]);
        }
    }

    void fail(const std::string& source) {
        // Standard error is also where the debug log goes: the line is written there once.
        std::fprintf(stderr, "autopilot: FAILED %s\n", source.c_str());
        m_bFailed = true;
        for (size_t i = m_iNext; i < m_Commands.size(); ++i) {
            wipeSecrets(m_Commands[i]);
        }
        m_iNext = m_Commands.size();
        m_ScreenWait = nullptr;
        if (m_bStayOnFailure) {
            leaveToThePlayer();
        } else {
            PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        }
        std::fflush(stderr);
    }

    // The script stops where it failed and hands the game over: a click at a creature that the wait
    // which ran out still had due is not made (a key the script pressed goes up after its frames, as
    // ever).
    void leaveToThePlayer() {
        std::fprintf(stderr, "autopilot: the script stops here; the game stays with the player\n");
        m_ThingClick.reset();
    }

    // Frames run until the screens reach what "wait-state" or "wait-window" waits for, or the script
    // fails when the wait's time has passed first. On a stepped clock the time must have passed on both
    // clocks: the server's answers come in real time, the game's steps and cool-downs run on the stepped
    // one, which a loaded machine moves far slower than real time.
    bool waitingForScreen() {
        if (!m_ScreenWait) {
            return false;
        }
        if (m_ScreenWait()) {
            logDebug("autopilot: %s reached\n", m_ScreenWaitSource.c_str());
            m_ScreenWait = nullptr;
            m_pHeldBack = nullptr;
            return false;
        }
        if (Clock::now() < m_ScreenWaitEnd) {
            return true;
        }
        if (m_pClock && m_pClock->microseconds() < m_uScreenWaitSteppedEnd) {
            return true;
        }
        if (m_pHeldBack) {
            std::fprintf(stderr, "autopilot: %s was held back last because %s\n", m_ScreenWaitSource.c_str(),
                         m_pHeldBack);
            m_pHeldBack = nullptr;
        }
        fail(m_ScreenWaitSource);
        return false;
    }

    void waitForScreen(const Command& command, std::function<bool()> reached) {
        m_ScreenWait = std::move(reached);
        m_ScreenWaitSource = command.source;
        m_ScreenWaitEnd = Clock::now() + std::chrono::milliseconds(command.count);
        m_uScreenWaitSteppedEnd =
            m_pClock ? m_pClock->microseconds() + static_cast<uint64_t>(command.count) * 1000 : 0;
    }

    // The mouse moved to the centre of the shown window (and the button pressed and released there).
    void point(const Command& command) {
        CinWnd* target = shownWindow(command.window, command.which);
        if (!target) {
            fail(command.source);
            return;
        }
        FRect rect{};
        target->GetScreenRect(rect);
        winInjectMouseMove(g_hWnd, static_cast<int>((rect.left + rect.right) * 0.5f),
                           static_cast<int>((rect.top + rect.bottom) * 0.5f));
        // A double click is two clicks at one time and place.
        const int clicks = command.verb == Verb::Move ? 0 : (command.verb == Verb::DoubleClick ? 2 : 1);
        const bool right = command.verb == Verb::RightClick;
        if (m_pWorldTiming && clicks > 0) {
            m_pWorldTiming->clicked(command.window.c_str());
        }
        for (int i = 0; i < clicks; ++i) {
            winInjectScriptedButton(g_hWnd, right, true);
            winInjectScriptedButton(g_hWnd, right, false);
        }
    }

    // The mouse moved to where the camera shows the creature or pile, and the left button pressed and
    // released there. The click goes after the frame that follows: the window's messages are read right
    // after a frame, so the click is taken with the camera and the creature where that frame drew them.
    // The script goes on after that frame.
    void clickThing(const Command& command) {
        m_ThingClick = command;
        m_iFramesLeft = 1;
    }

    void injectThingClick() {
        if (!m_ThingClick) {
            return;
        }
        const Command command = *m_ThingClick;
        m_ThingClick.reset();
        int x = 0;
        int y = 0;
        if (!thingOnScreen(command.verb == Verb::ClickCreature, command.thing, &x, &y)) {
            // A creature clicked again and again until a text shows may fall in the frame between.
            if (command.step == 0) {
                fail(command.source);
            }
            return;
        }
        logDebug("autopilot: %s clicked at %d %d\n", command.source.c_str(), x, y);
        winInjectMouseMove(g_hWnd, x, y);
        winInjectScriptedButton(g_hWnd, false, true);
        winInjectScriptedButton(g_hWnd, false, false);
    }

    // One frame of "click-creature-until": true once the creature is dead or gone; otherwise it is
    // clicked (after the frame, as click-creature does) whenever the own player is ready for the step and
    // the creature is on the screen with no window over it. A click that started nothing leaves the
    // player ready at once: the next waits for more than the double click's half second.
    bool strikeUntilDown(const Command& command) {
        if (!creatureAlive(command.thing)) {
            return true;
        }
        int x = 0;
        int y = 0;
        const DWORD now = timeGetTime();
        if (m_ThingClick || now - m_LastStrike <= kStrikeGapMs) {
            return false;
        }
        m_pHeldBack = playerHeldBack(command.step);
        if (!m_pHeldBack && !thingOnScreen(true, command.thing, &x, &y)) {
            m_pHeldBack = "the creature is off the screen";
        } else if (!m_pHeldBack && windowCovers(x, y)) {
            m_pHeldBack = "a window lies over the creature";
        }
        if (!m_pHeldBack) {
            Command click = command;
            click.verb = Verb::ClickCreature;
            m_ThingClick = click;
            m_LastStrike = now;
        }
        return false;
    }

    // Where the camera shows the creature (or the pile) of that id; false when it is not on the screen.
    static bool thingOnScreen(bool creature, int32_t id, int* x, int* y) {
        return creature ? creatureScreenPoint(id, x, y) : pileScreenPoint(id, x, y);
    }

    // Typed text may be a password: it is wiped once it is in the window's queue.
    static void typeText(Command& command) {
        winInjectText(g_hWnd, command.text.c_str());
        std::fill(command.text.begin(), command.text.end(), '\0');
        command.text.clear();
    }

    // Frames run until the player logic's start-up stage is the one waited for, or until the wait's
    // real time has passed (a stepped clock moves on with each frame meanwhile, so that requests are
    // resent); either end is noted in the debug output.
    bool waitingForStage() {
        if (m_iStageWanted < 0) {
            return false;
        }
        if (g_iStartInforamtionsStatus == m_iStageWanted) {
            logDebug("autopilot: stage %d reached\n", m_iStageWanted);
        } else if (Clock::now() >= m_StageEnd) {
            logDebug("autopilot: stage %d not reached, stage %d\n", m_iStageWanted,
                     g_iStartInforamtionsStatus);
        } else {
            return true;
        }
        m_iStageWanted = -1;
        return false;
    }

    // A frame that began with a usable device presented its picture when the device is still usable.
    static bool presented() {
        IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
        return g_iDeviceResetState == 0 && device && device->TestCooperativeLevel() == D3D_OK;
    }

    void run(Command& command) {
        logDebug("autopilot: %s\n", kVerbNames[static_cast<int>(command.verb)]);
        IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
        switch (command.verb) {
        case Verb::Frames:
            m_iFramesLeft = command.count;
            break;
        case Verb::Wait:
            wait(std::chrono::milliseconds(command.count));
            break;
        case Verb::Clock:
            if (!m_pClock) {
                m_pClock = std::make_unique<ManualClock>();
            }
            m_dwClockStep = static_cast<DWORD>(command.count);
            break;
        case Verb::Seed:
            // The start seeds the game's random numbers with the time of day; a script that compares
            // pictures fixes them, so that the effects' random placements repeat run after run.
            crtSrand(static_cast<unsigned>(command.count));
            break;
        case Verb::Key:
            pressKey(command.key, 1);
            break;
        case Verb::Hold:
            pressKey(command.key, command.count);
            m_iFramesLeft = command.count;
            break;
        case Verb::HoldTime:
            pressKey(command.key, 0, sysClockMicroseconds() + static_cast<uint64_t>(command.count) * 1000);
            break;
        case Verb::UnlessText:
            if (shownWindowHoldsText(command.window, command.text)) {
                logDebug("autopilot: %s holds: on after its end-unless\n", command.source.c_str());
                m_iNext = static_cast<size_t>(command.count);
            }
            break;
        case Verb::EndUnless:
            break;
        case Verb::View:
            showcaseView(command.view[0], command.view[1], command.view[2]);
            break;
        case Verb::Time:
            showcaseSetTime(command.clock[0], command.clock[1]);
            break;
        case Verb::Weather:
            showcaseSetWeather(command.count);
            break;
        case Verb::LoseDevice:
            if (device) {
                device->emulateDeviceLoss();
            }
            break;
        case Verb::RegainDevice:
            if (device) {
                device->emulateFocusRegained();
            }
            break;
        case Verb::Timings:
            m_bTimings = true;
            if (!m_pWorldTiming) {
                m_pWorldTiming = std::make_unique<AutopilotWorldTiming>(m_Start);
            }
            break;
        case Verb::Close:
            printFrameTimes();
            PostMessage(g_hWnd, WM_CLOSE, 0, 0);
            break;
        case Verb::Exit:
            // As a library's fatal-error handler ends the process, from inside the frame.
            std::exit(command.count);
        case Verb::ExitThread:
            // As a library's own thread ends the process while the frames go on.
            std::thread([status = command.count] { std::exit(status); }).detach();
            break;
        case Verb::Login:
            loginPlayerLogic(command.login.c_str(), command.password.c_str());
            std::fill(command.password.begin(), command.password.end(), '\0');
            command.password.clear();
            break;
        case Verb::Action:
            g_iPendingAction = command.action[0];
            std::copy(command.action + 1, command.action + 4, g_aPendingActionParams);
            break;
        case Verb::Chat:
            if (uiHooks().chatProcessLine) {
                uiHooks().chatProcessLine(command.line.c_str());
            }
            break;
        case Verb::Stage:
            m_iStageWanted = command.stage;
            m_StageEnd = Clock::now() + std::chrono::milliseconds(command.count);
            break;
        case Verb::Click:
        case Verb::RightClick:
        case Verb::DoubleClick:
        case Verb::Move:
            point(command);
            break;
        case Verb::Type:
            typeText(command);
            break;
        case Verb::ClickCreature:
        case Verb::ClickPile:
            clickThing(command);
            break;
        case Verb::ClickAt:
            // A click where no window lies goes to the world: an armed step fires at what lies there.
            winInjectMouseMove(g_hWnd, command.at[0], command.at[1]);
            winInjectScriptedButton(g_hWnd, false, true);
            winInjectScriptedButton(g_hWnd, false, false);
            break;
        case Verb::WaitState:
            waitForScreen(command, [state = command.stage] { return g_pUI && g_pUI->m_iState == state; });
            break;
        case Verb::WaitWindow:
            waitForScreen(command, [name = command.window] {
                return g_pUI && g_pUI->FindShownWindow(name.c_str(), 1) != nullptr;
            });
            break;
        case Verb::WaitText:
            waitForScreen(command, [name = command.window, text = command.text] {
                return shownWindowHoldsText(name, text);
            });
            break;
        case Verb::WaitSettled:
            waitForScreen(command, [since = g_pPlayerLogic ? g_pPlayerLogic->GameTime() : 0.0] {
                return playerLogicSettled(since);
            });
            break;
        case Verb::WaitCreature:
        case Verb::WaitPile:
            waitForScreen(command, [creature = command.verb == Verb::WaitCreature, id = command.thing] {
                int x = 0;
                int y = 0;
                return thingOnScreen(creature, id, &x, &y) && !windowCovers(x, y);
            });
            break;
        case Verb::WaitReady:
            waitForScreen(command, [this, step = command.thing] {
                m_pHeldBack = playerHeldBack(step);
                return m_pHeldBack == nullptr;
            });
            break;
        case Verb::WaitGone:
            waitForScreen(command, [id = command.thing] { return !creatureInWorld(id); });
            break;
        case Verb::ClickCreatureUntil:
            m_LastStrike = 0;
            waitForScreen(command, [this, command] { return strikeUntilDown(command); });
            break;
        case Verb::Screenshot:
            if (!writeScreenshot(command.path)) {
                fail(command.source);
            }
            break;
        case Verb::Report:
            printReport();
            break;
        }
    }

    // Frames running through a wait would move a stepped clock by as many steps as the machine manages
    // meanwhile: with one the real time passes here, the process clock standing still.
    void wait(std::chrono::milliseconds time) {
        if (m_pClock) {
            std::this_thread::sleep_for(time);
            return;
        }
        m_WaitEnd = Clock::now() + time;
    }

    void timeFrame(Clock::time_point begin, Clock::time_point end) {
        if (!m_bFirstFrameTimed) {
            // The first frame loads what the picture needs; it is reported alone.
            m_bFirstFrameTimed = true;
            std::printf("autopilot: first frame presented %.3f ms after the start (the frame took %.3f ms)\n",
                        millisecondsBetween(m_Start, end), millisecondsBetween(begin, end));
            const FixedWaits& waits = fixedWaits();
            std::printf(
                "autopilot: fixed waits before it %.3f ms (window shown minimised %.3f ms, device reset "
                "%.3f ms)\n",
                waits.totalMs(), waits.windowShowMs, waits.deviceResetMs);
            std::fflush(stdout);
            return;
        }
        m_FrameTimes.push_back(millisecondsBetween(begin, end));
    }

    // The report's lines on standard output, at once.
    void printReport() {
        for (const std::string& line : m_Report.lines()) {
            std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
    }

    void printFrameTimes() {
        if (!m_bTimings || m_FrameTimes.empty()) {
            return;
        }
        std::vector<double> sorted = m_FrameTimes;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0.0;
        for (double time : sorted) {
            sum += time;
        }
        std::printf("autopilot: %zu frames, mean %.3f ms, median %.3f ms, slowest %.3f ms\n", sorted.size(),
                    sum / static_cast<double>(sorted.size()), sorted[sorted.size() / 2], sorted.back());
        std::fflush(stdout);
    }

    ShellHooks m_Hooks;
    std::vector<Command> m_Commands;
    size_t m_iNext = 0;
    int m_iFramesLeft = 0;
    std::vector<HeldKey> m_HeldKeys;
    AutopilotReport m_Report;
    bool m_bTimings = false;
    std::unique_ptr<AutopilotWorldTiming> m_pWorldTiming; // made with "timings"
    bool m_bFirstFrameTimed = false;
    Clock::time_point m_Start;
    Clock::time_point m_WaitEnd;
    int m_iStageWanted = -1;
    Clock::time_point m_StageEnd;
    std::unique_ptr<ManualClock> m_pClock;
    DWORD m_dwClockStep = 0;
    std::vector<double> m_FrameTimes;
    std::function<bool()> m_ScreenWait;
    std::string m_ScreenWaitSource;
    // A click-creature or click-pile whose click goes after the next frame.
    std::optional<Command> m_ThingClick;
    DWORD m_LastStrike = 0;            // the clock at the last click of "click-creature-until"
    const char* m_pHeldBack = nullptr; // what kept its last try from a click
    Clock::time_point m_ScreenWaitEnd;
    uint64_t m_uScreenWaitSteppedEnd = 0;
    bool m_bFailed = false;
    bool m_bUnreadable = false;
    bool m_bStayOnFailure = false;
    // The process clock's microseconds at this frame's start, and how long the frame before lasted.
    uint64_t m_uFrameStart = 0;
    uint64_t m_uLastFrameUs = 0;
};

Autopilot g_Autopilot;

void autopilotFrame() {
    g_Autopilot.frame();
}

} // namespace

int autopilotExitStatus(int status) {
    return g_Autopilot.failed() ? kFailedStatus : status;
}

ShellHooks autopilotHooks(const ShellHooks& hooks) {
    char* script = std::getenv("VR_AUTOPILOT");
    if (!script || !*script) {
        return hooks;
    }
    const char* onFailure = std::getenv("VR_AUTOPILOT_ON_FAILURE");
    // A script read before (a test's) is forgotten with everything it left.
    g_Autopilot = Autopilot();
    g_Autopilot.start(hooks, script, onFailure != nullptr && std::string_view(onFailure) == "stay");
    // The environment's copy of the script may hold a password (type, login): once read, it is wiped
    // (it would stay readable in the process's environment for the whole run otherwise).
    std::fill(script, script + std::strlen(script), '\0');
    ShellHooks wrapped = hooks;
    wrapped.renderFrame = autopilotFrame;
    return wrapped;
}
