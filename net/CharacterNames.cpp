/*
 * Keeps a bounded table of character names by id, answers look-ups by id and by name, and tests
 * texts against a separate word list. Records enter through OnIntroduction or Add, which files
 * them in two maps that must change together: id to record, and filing number to id with the
 * oldest first. With a full table, Add drops the oldest name not in use before it asks the limit
 * for room. Look-ups leave the filing order alone, so a name's age counts from its last Add.
 */
#include "net/CharacterNames.h"

#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/WorldLogic.h"
#include "net/ChatOutput.h"
#include "net/CombatTexts.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

const uint8_t g_aucNamesCheckShift[16] = {0x17, 0x5A, 0x03, 0xC4, 0x2E, 0x91, 0x68, 0x0B,
                                          0xF3, 0x3D, 0x76, 0xA9, 0x12, 0xE5, 0x4C, 0x88};

namespace {

constexpr int32_t kFemaleType = 3;
// Words this short count only as whole words.
constexpr size_t kShortWord = 3;

// At most `field` characters of the text into out[field + 1], zero-padded.
void copyField(char* out, const char* text, size_t field) {
    // Clearing field + 1 bytes first keeps out[field] zero, so a longer text is cut yet still
    // terminated, and a null text leaves the field empty.
    std::memset(out, 0, field + 1);
    if (text) {
        std::memcpy(out, text, strnlen(text, field));
    }
}

std::string lowered(const char* text) {
    std::string copy = text ? text : "";
    for (char& c : copy) {
        // tolower is undefined for negative values other than EOF, so a char above 127 goes
        // through unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return copy;
}

bool equalIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    // At least one text has ended here; they are equal only if both have. "Ann" against "Anna"
    // compares the terminator with 'a' and fails.
    return *a == *b;
}

bool wordHit(const std::string& text, const char* word) {
    const size_t length = std::strlen(word);
    if (length == 0) {
        return false;
    }
    // The search resumes one character after each hit, because a later occurrence may be a whole
    // word when the first is not: "cat" misses in "concat" but hits in "concat cat". Only a space
    // or an end of the text bounds a word. A four-letter word hits anywhere, so "bird" is found in
    // "birdsong".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        if (length > kShortWord) {
            return true;
        }
        const bool startsWord = at == 0 || text[at - 1] == ' ';
        const bool endsWord = at + length == text.size() || text[at + length] == ' ';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

bool readNameRecord(RecordReader& reader, NameRecord& record) {
    // Checking all 52 bytes (4 + 16 + 32) before the first read means a cut record leaves the
    // caller's record untouched.
    if (!reader.Has(NameRecord::kBytes)) {
        reader.Fail();
        return false;
    }
    record.id = reader.I32();
    reader.FullText(record.name, KnownCharacters::kNameSize);
    reader.FullText(record.title, KnownCharacters::kTitleSize);
    return !reader.Failed();
}

CharacterNames::CharacterNames(WorldLogic* logic) : m_pLogic(logic) {}

void CharacterNames::Add(int32_t id, const char* name, const char* title) {
    if (id == 0) {
        return;
    }
    auto known = m_Known.find(id);
    if (known == m_Known.end()) {
        // The result of making room is not needed: if every name is in use, the count is still at
        // the limit and the next test refuses the id.
        if (Count() >= kMostKnown) {
            ForgetOldestUnused();
        }
        if (!m_Limit.Takes(Count())) {
            return;
        }
        known = m_Known.emplace(id, KnownName{}).first;
    } else {
        // The old filing number must go before a new one is given, or the id would stand twice in
        // m_Filed and could be forgotten by its stale age.
        m_Filed.erase(known->second.filed);
    }
    known->second.filed = ++m_uLastFiled;
    m_Filed.emplace(known->second.filed, id);
    NameRecord& record = known->second.record;
    record.id = id;
    copyField(record.name, name, kNameSize);
    copyField(record.title, title, kTitleSize);
}

bool CharacterNames::ForgetOldestUnused() {
    for (auto filed = m_Filed.begin(); filed != m_Filed.end(); ++filed) {
        if (!m_InUse || !m_InUse(filed->second)) {
            // m_Known goes first because its key is read from the m_Filed entry, which the next
            // line destroys.
            m_Known.erase(filed->second);
            m_Filed.erase(filed);
            return true;
        }
    }
    return false;
}

void CharacterNames::Clear() {
    // m_uLastFiled runs on, so later filing numbers still rise.
    m_Known.clear();
    m_Filed.clear();
}

void CharacterNames::LogRefusals() {
    m_Limit.LogRefusals();
    m_Limit.Reset();
}

void CharacterNames::AddCheckWord(int32_t id, const char* word) {
    NameRecord record;
    record.id = id;
    copyField(record.name, word, kNameSize);
    m_CheckWords.emplace(id, record);
}

const NameRecord* CharacterNames::Find(int32_t id) const {
    if (id == 0) {
        return nullptr;
    }
    const auto found = m_Known.find(id);
    return found == m_Known.end() ? nullptr : &found->second.record;
}

int CharacterNames::GetName(char* name, char* title, int32_t id) const {
    const NameRecord* record = Find(id);
    copyField(name, record ? record->name : "", kNameSize);
    copyField(title, record ? record->title : "", kTitleSize);
    return record ? 1 : 0;
}

void CharacterNames::GetName(int32_t id, char* name, char* title) {
    static_cast<const CharacterNames*>(this)->GetName(name, title, id);
}

int32_t CharacterNames::IdByName(const char* name) const {
    if (!name) {
        return 0;
    }
    for (const auto& [id, known] : m_Known) {
        // The map is ordered by name id, not by text, so this walks the whole table until a match.
        // The 0 for no match is unambiguous because Add never files id 0.
        if (equalIgnoringCase(known.record.name, name)) {
            return id;
        }
    }
    return 0;
}

void CharacterNames::OnIntroduction(RecordReader& reader) {
    NameRecord received;
    if (!readNameRecord(reader, received)) {
        return;
    }
    const NameRecord* stored = Find(received.id);
    if (!stored) {
        Add(received.id, received.name, received.title);
        stored = Find(received.id);
    }
    // Still null for id 0 or when the table refused the id; then no text is shown.
    if (!stored) {
        return;
    }
    Model* player = nullptr;
    CreatureMap* mobs = nullptr;
    Model* model = nullptr;
    if (m_pLogic && m_pLogic->GetMobs(&player, &mobs) && mobs) {
        model = mobs->Find(stored->id);
    }
    // The sex is known only from a creature found under this id; without one the text says
    // "himself".
    const bool female = model && model->m_iId == stored->id && model->m_iType == kFemaleType;
    const std::string text =
        std::string(stored->name) + " " + stored->title +
        (female ? " has introduced herself to you.\n" : " has introduced himself to you.\n");
    netChatAddText(text.c_str(), 0, stored->id);
}

bool CharacterNames::HasListedWord(const char* text) const {
    const std::string low = lowered(text);
    for (const auto& [id, record] : m_CheckWords) {
        if (wordHit(low, record.name)) {
            return true;
        }
    }
    return false;
}

int CharacterNames::CheckText(const char* text) const {
    return HasListedWord(text) ? 0 : 1;
}

int CharacterNames::CheckOwnName() const {
    if (!g_pPlayer) {
        return 0;
    }
    // The fields are copied at full width, so the extra zero byte ends a name that fills all 16
    // bytes.
    char name[kNameSize + 1] = {};
    char title[kTitleSize + 1] = {};
    std::memcpy(name, g_pPlayer->m_szName, kNameSize);
    std::memcpy(title, g_pPlayer->m_szTitle, kTitleSize);
    return HasListedWord(name) || HasListedWord(title) ? 1 : 0;
}

void CharacterNames::Save() {
    std::string path;
    if (!g_pDirectoryTable || !g_pDirectoryTable->GetPath("ChatMainDirectory", path)) {
        return;
    }
    path += "miaumiau.dat";
    FILE* file = OpenDataFile(path.c_str(), "wb");
    if (!file) {
        return;
    }
    std::string bytes;
    // Lowest byte first, whatever the machine's own order: 258 is written as 2, 1, 0, 0.
    const auto putInt = [&bytes](int32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> shift));
        }
    };
    // The count comes first, then 20 bytes for each word (a 4-byte id and the 16-byte name without
    // its terminator), so two words make 44 bytes. The zero padding is shifted like the letters.
    putInt(static_cast<int32_t>(m_CheckWords.size()));
    for (const auto& [id, record] : m_CheckWords) {
        putInt(id);
        for (size_t i = 0; i < kNameSize; ++i) {
            bytes.push_back(
                static_cast<char>(static_cast<uint8_t>(record.name[i]) + g_aucNamesCheckShift[i]));
        }
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void showIntroducedYourself(int32_t id) {
    char name[CombatTexts::kNameBuffer] = {};
    combatTextsOfPlayer().GetName(id, name, sizeof(name), 0);
    const std::string text = std::string("You have introduced yourself to ") + name + ".\n";
    netChatAddText(text.c_str(), 0, id);
}

void makeChatFilePath() {
    std::string path;
    if (g_pDirectoryTable && g_pDirectoryTable->GetPath("ChatMainDirectory", path)) {
        path += "uchatek.cha";
    }
}
