// The script files of a compound effect: the text reader, and the binary form on disk and in
// "cfx.dat".

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "fx/CfxEffect.h"
#include "fx/FxEmitter.h"
#include "fx/FxGameHooks.h"
#include "fx/FxManager.h"
#include "fx/FxSettings.h"
#include "fx/FxStream.h"
#include "platform/sys/SysPath.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Registration stays off while a script loads, so that its emitters wait for the effect's start.
class RegistrationOff {
public:
    // The destructor puts back the value found here, so each early return of a reader restores it,
    // and a caller that already had registration off keeps it off.
    RegistrationOff() : m_saved(g_bFxRegistration) { g_bFxRegistration = 0; }
    ~RegistrationOff() { g_bFxRegistration = m_saved; }
    RegistrationOff(const RegistrationOff&) = delete;
    RegistrationOff& operator=(const RegistrationOff&) = delete;

private:
    int32_t m_saved;
};

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The tokens and lines of a text script.
class ScriptText {
public:
    explicit ScriptText(std::string text) : m_text(std::move(text)) {}

    // The next token, false at the end; ';' comments are skipped.
    bool Token(std::string& token) {
        // SkipLine stops on the line end, which the next pass drops as a separator, so blank lines
        // and comments in a row all fall away in this loop.
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == ';') {
                SkipLine();
            } else if (isSeparator(c)) {
                ++m_at;
            } else {
                break;
            }
        }
        const size_t start = m_at;
        // A token also ends at ';' without a blank before it: "abc;note" gives "abc", and the next
        // call skips the comment.
        while (m_at < m_text.size() && !isSeparator(m_text[m_at]) && m_text[m_at] != ';') {
            ++m_at;
        }
        token = m_text.substr(start, m_at - start);
        return !token.empty();
    }

    // The rest of the line without its comment, line end and outer blanks; false when nothing is left.
    bool RestOfLine(std::string& rest) {
        // Reading starts right behind the last token, so an argument must stand on the same line
        // as its command. When that line is over, SkipLine moves nothing and the result is false.
        const size_t start = m_at;
        SkipLine();
        rest = m_text.substr(start, m_at - start);
        const size_t comment = rest.find(';');
        if (comment != std::string::npos) {
            rest.resize(comment);
        }
        const size_t first = rest.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) {
            return false;
        }
        rest = rest.substr(first, rest.find_last_not_of(" \t\r\n") - first + 1);
        return true;
    }

private:
    void SkipLine() {
        while (m_at < m_text.size() && m_text[m_at] != '\n') {
            ++m_at;
        }
    }

    std::string m_text;
    size_t m_at = 0;
};

// The arguments of a "%f" or "%i" command from the rest of its line.
void readNumbers(const CfxCommandInfo& info, const std::string& rest, CfxCommand& command) {
    // info.count selects the format and has to be 1 to 3 for floats. A number that does not parse
    // leaves its float as it was, and an integer at 0. "%i" also takes other bases: "0x10" reads
    // as 16 and "010" as 8.
    if (info.arguments == CfxArguments::Floats) {
        constexpr const char* kFormats[] = {"%f", "%f %f", "%f %f %f"};
        std::sscanf(rest.c_str(), kFormats[info.count - 1], &command.f[0], &command.f[1], &command.f[2]);
    } else {
        int values[2] = {0, 0};
        std::sscanf(rest.c_str(), info.count > 1 ? "%i\t%i" : "%i", &values[0], &values[1]);
        command.i[0] = values[0];
        command.i[1] = info.count > 1 ? values[1] : 0;
    }
}

// The slot of an emitter name, case ignored; a new name takes the first free place (index 0 when all
// 64 are taken).
int slotOfName(std::string (&names)[CFX_SLOTS], const std::string& name) {
    for (int i = 0; i < CFX_SLOTS; ++i) {
        if (!names[i].empty() && strcasecmp(names[i].c_str(), name.c_str()) == 0) {
            return i;
        }
    }
    for (int i = 0; i < CFX_SLOTS; ++i) {
        if (names[i].empty()) {
            names[i] = name;
            return i;
        }
    }
    return 0;
}

// False for a command whose slot, parameter or sound index is outside 0 to 63, or whose text is longer
// than 1023 bytes.
bool validCommand(const CfxCommand& command) {
    // A slot of -1 passes as well as 0 to 63. Both readers call this before they store a command,
    // so the stored list holds no index outside its table.
    if (command.slot < -1 || command.slot >= CFX_SLOTS || command.text.size() > CFX_MAX_TEXT) {
        return false;
    }
    // Commands 45 and 46 carry their index in the first float, the others in the first integer, so
    // each group needs its own check.
    switch (command.id) {
    case 45:
    case 46:
        return cfxFloatIndex(command.f[0]) >= 0;
    case 37:
    case 38:
    case 39:
    case 47:
    case 48:
        return cfxValidIndex(command.i[0]);
    default:
        return true;
    }
}

// The record is the id at byte 0, the slot at 4, three floats from 8, three integers from 20 and
// the text flag at 32; for k = 1 the float goes to 12 and the integer to 24. Floats are stored as
// their bits, so they come back exactly. Any change here has to be made in decodeCommand too.
void encodeCommand(const CfxCommand& command, uint8_t (&bytes)[CFX_COMMAND_SIZE]) {
    fxStoreU32(bytes, static_cast<uint32_t>(command.id));
    fxStoreU32(bytes + 4, static_cast<uint32_t>(command.slot));
    for (int k = 0; k < 3; ++k) {
        uint32_t bits = 0;
        std::memcpy(&bits, &command.f[k], 4);
        fxStoreU32(bytes + 8 + 4 * k, bits);
        fxStoreU32(bytes + 20 + 4 * k, static_cast<uint32_t>(command.i[k]));
    }
    fxStoreU32(bytes + 32, command.hasText ? 1u : 0u);
}

void decodeCommand(const uint8_t (&bytes)[CFX_COMMAND_SIZE], CfxCommand& command) {
    command.id = static_cast<int32_t>(fxLoadU32(bytes));
    command.slot = static_cast<int32_t>(fxLoadU32(bytes + 4));
    for (int k = 0; k < 3; ++k) {
        const uint32_t bits = fxLoadU32(bytes + 8 + 4 * k);
        std::memcpy(&command.f[k], &bits, 4);
        command.i[k] = static_cast<int32_t>(fxLoadU32(bytes + 20 + 4 * k));
    }
    // Only the flag is in the record; the text itself follows it in the stream and is read by
    // readBinary.
    command.hasText = fxLoadU32(bytes + 32) != 0;
}

} // namespace

std::string cfxWithExtension(const std::string& path, const char* extension) {
    const size_t name = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "a.b/c" becomes "a.b/c.cfx", while
    // "a/b.txt" becomes "a/b.cfx".
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

// The first character decides the form: '#' means binary, anything else is read as text. A file
// that does not open leaves the effect as it was, because Clear comes only after the read.
int CfxEffect::loadScript(const char* path) {
    FILE* file = sysFopen(path, "r");
    if (file == nullptr) {
        return 0;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(file);
    // The file is opened again in binary mode, since the text mode used above may change line ends
    // on some platforms.
    if (!text.empty() && text[0] == '#') {
        return loadBinary(path);
    }
    Clear();
    if (!readText(std::move(text))) {
        logDebug("CfxEffect: script %s does not read\n", path);
        Clear();
        return 0;
    }
    // The binary form is written beside the script, and a failure to write it does not fail the
    // load. A text script that already has the extension .cfx is replaced by its binary form, so
    // its next load takes the '#' branch.
    save(cfxWithExtension(path, ".cfx").c_str());
    return 1;
}

// One record is filled over several tokens. The name of a declared emitter only sets its slot, and
// the command word that follows supplies the id and arguments and completes it. A declaration is a
// new name followed by ':' and a path. Command words are looked up first, so an emitter cannot use
// one as its name.
bool CfxEffect::readText(std::string text) {
    RegistrationOff registration;
    ScriptText script(std::move(text));
    std::string names[CFX_SLOTS];
    CfxCommand record;
    std::string token;
    while (script.Token(token)) {
        if (const CfxCommandInfo* info = cfxFindCommand(token.c_str())) {
            record.id = info->id;
            std::string rest;
            if (info->arguments != CfxArguments::None && !script.RestOfLine(rest)) {
                return false;
            }
            if (info->arguments == CfxArguments::Text) {
                if (info->id == 36) {
                    record.text = rest;
                    record.hasText = true;
                } else {
                    // The bone name is resolved now and only its index is kept, also in the saved
                    // binary file. The creature therefore has to be set before loading; without
                    // one the index is -1.
                    record.i[0] = m_pCreature != nullptr ? m_pCreature->FindBone(rest.c_str()) : -1;
                }
            } else if (info->arguments != CfxArguments::None) {
                readNumbers(*info, rest, record);
            }
        } else {
            const int slot = slotOfName(names, token);
            if (m_aSlots[slot].emitter != nullptr) {
                record.slot = slot;
                continue;
            }
            std::string file;
            // The path is passed on without its colon, but the stored text keeps it.
            if (!script.Token(file) || file[0] != ':' || !DeclareEmitter(slot, file.c_str() + 1)) {
                return false;
            }
            record.id = CFX_DECLARATION;
            record.slot = slot;
            record.text = file;
            record.hasText = true;
        }
        if (!validCommand(record)) {
            return false;
        }
        m_Commands.push_back(record);
        // A fresh record keeps the slot and arguments of this command from leaking into the next.
        record = CfxCommand{};
    }
    // The end mark closes the list even for an empty script. A slot name with no command after it
    // was never pushed and is dropped.
    CfxCommand end;
    end.id = CFX_END_MARK;
    m_Commands.push_back(end);
    return true;
}

bool CfxEffect::DeclareEmitter(int slot, const char* path) {
    FxEmitter* emitter = m_pFxManager != nullptr ? m_pFxManager->loadEmitterFile(path) : nullptr;
    if (emitter == nullptr) {
        logDebug("CfxEffect: emitter %s does not load\n", path);
        return false;
    }
    m_aSlots[slot].emitter = emitter;
    m_aSlots[slot].loadedParticles = emitter->m_iParticlesPerEmission;
    return true;
}

int CfxEffect::loadBinary(const char* path) {
    FILE* file = sysFopen(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    FxFileStream in(file);
    const int read = loadBinaryStream(in);
    std::fclose(file);
    return read;
}

int CfxEffect::loadFromArchive(const char* entryName) {
    // Archive entries have to be in the binary form: there is no text branch here, so an entry
    // without the '#' mark is refused.
    CMemFile entry;
    if (g_pCfxArchive == nullptr || !g_pCfxArchive->LoadMemFile(entry, entryName)) {
        return 0;
    }
    FxMemStream in(entry);
    return loadBinaryStream(in);
}

// readBinary may return at any point with some slots and commands already filled; the second Clear
// drops them, so a refused script leaves an empty effect.
int CfxEffect::loadBinaryStream(FxStream& in) {
    Clear();
    RegistrationOff registration;
    const char* fault = readBinary(in);
    if (fault != nullptr) {
        logDebug("CfxEffect: binary script refused: %s\n", fault);
        Clear();
        return 0;
    }
    return 1;
}

// Returns null on success, otherwise the reason for the log. The order is the mark, the emitter
// count, the emitters, the command count, then each command with its text, exactly as saveStream
// writes it.
const char* CfxEffect::readBinary(FxStream& in) {
    char mark = 0;
    int32_t emitters = 0;
    if (in.Read(&mark, 1) != 1 || mark != '#') {
        return "no '#' mark";
    }
    if (!in.ReadInt32(emitters) || emitters < 0 || emitters > CFX_SLOTS) {
        return "emitter count";
    }
    for (int i = 0; i < emitters; ++i) {
        FxEmitter* emitter = m_pFxManager != nullptr ? m_pFxManager->CreateByType(in) : nullptr;
        if (emitter == nullptr) {
            return "emitter";
        }
        m_aSlots[i].emitter = emitter;
        m_aSlots[i].loadedParticles = emitter->m_iParticlesPerEmission;
    }
    int32_t count = 0;
    // Dividing the remaining bytes avoids an overflow that multiplying the count could cause, and
    // it keeps a damaged count from reserving more commands than the data can hold.
    if (!in.ReadInt32(count) || count < 0 || count > in.Remaining() / CFX_COMMAND_SIZE) {
        return "command count";
    }
    m_Commands.reserve(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        uint8_t bytes[CFX_COMMAND_SIZE];
        CfxCommand command;
        if (in.Read(bytes, CFX_COMMAND_SIZE) != CFX_COMMAND_SIZE) {
            return "command beyond the data";
        }
        decodeCommand(bytes, command);
        // The text is not read yet at this point, so its length gets its own check below, before
        // the resize.
        if (!validCommand(command)) {
            return "slot or index outside 0 to 63";
        }
        if (command.hasText) {
            int32_t length = 0;
            if (!in.ReadInt32(length) || length < 0 || length > CFX_MAX_TEXT || length > in.Remaining()) {
                return "text length";
            }
            command.text.resize(static_cast<size_t>(length));
            if (in.Read(command.text.data(), length) != length) {
                return "text beyond the data";
            }
        }
        // The end mark arrives as one of these commands, because saving writes the whole list;
        // none is added here.
        m_Commands.push_back(std::move(command));
    }
    return nullptr;
}

int CfxEffect::save(const char* path) {
    FILE* file = sysFopen(path, "wb");
    if (file == nullptr) {
        return 0;
    }
    FxFileStream out(file);
    const int written = saveStream(out);
    // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
    // save.
    return std::fclose(file) == 0 ? written : 0;
}

int CfxEffect::saveStream(FxStream& out) {
    // Once a write fails, the && chain skips all later ones. SlotCount has to match the number of
    // emitters written below, since the reader takes exactly that many.
    bool written = out.Write("#", 1) == 1 && out.WriteInt32(SlotCount());
    // Slot numbers are not written: the reader fills slots from 0 upward. The commands still match
    // because slotOfName gives out slots in order, without gaps.
    for (CfxSlot& slot : m_aSlots) {
        if (slot.emitter != nullptr) {
            written = written && slot.emitter->SaveToStream(out) != 0;
        }
    }
    written = written && out.WriteInt32(static_cast<int32_t>(m_Commands.size()));
    for (const CfxCommand& command : m_Commands) {
        uint8_t bytes[CFX_COMMAND_SIZE];
        encodeCommand(command, bytes);
        written = written && out.Write(bytes, CFX_COMMAND_SIZE) == CFX_COMMAND_SIZE;
        if (command.hasText) {
            const auto length = static_cast<int32_t>(command.text.size());
            written = written && out.WriteInt32(length) && out.Write(command.text.data(), length) == length;
        }
    }
    return written ? 1 : 0;
}
