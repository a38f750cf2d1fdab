/*
 * Turns a text of id and file-name pairs into a map of presets, read once at construction, and
 * makes shots from them. Shared shots are cached by id and stay until destruction; started shots
 * are owned separately and go when Update finds them finished. The pointers handed out are
 * borrowed in both cases. The map must be filled before the sentinels are made, because a sentinel
 * is built on the lowest preset.
 */
#include "fx/FxPresets.h"

#include "engine/Log.h"
#include "fx/FxEmitter.h"
#include "fx/FxGameHooks.h"
#include "fx/FxManager.h"
#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/SysPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The path buffers of the presets hold 256 bytes, terminator included.
constexpr size_t kPathSize = 256;

// Leading digits are enough: "12abc" reads as 12, while "abc" fails and leaves the id untouched. A
// number too large fails through errno or the range test, depending on the width of long.
bool readId(std::istringstream& words, int32_t* id) {
    std::string word;
    if (!(words >> word)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    *id = static_cast<int32_t>(value);
    return true;
}

std::string readText(const std::string& path) {
    FILE* file = sysFopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

} // namespace

// Parsing ends at id 0, at a word with no leading number, or when no name follows. A name is one
// word: in "5 my file.fx 7 b.fx" preset 5 gets "my", then "file.fx" fails as an id and 7 is not
// reached.
std::vector<FxPreset> fxParsePresets(const std::string& text, const std::string& directory) {
    std::vector<FxPreset> presets;
    std::istringstream words(text);
    int32_t id = 0;
    std::string name;
    while (readId(words, &id) && id != 0 && words >> name) {
        // An equal length is too long as well, because the terminator needs a byte: 200 + 55
        // characters fit, 200 + 56 do not.
        if (directory.size() + name.size() >= kPathSize) {
            logDebug("FxPresets: preset %d (%s) does not fit a path, skipped\n", id, name.c_str());
            continue;
        }
        presets.push_back({id, directory + name});
    }
    return presets;
}

FxPresets::FxPresets(FxManager& manager) : m_Manager(manager) {
    readPresets();
    m_pSharedSentinel = makeSentinel();
    m_pStartedSentinel = makeSentinel();
}

FxPresets::~FxPresets() {
    for (auto& [id, shot] : m_Started) {
        shot->LetGo(m_Manager);
    }
    for (FxShot* shot : {m_pSharedSentinel.get(), m_pStartedSentinel.get()}) {
        if (shot->m_pEmitter != nullptr) {
            shot->m_pEmitter->stop();
        }
    }
    for (auto& [id, shot] : m_Shared) {
        if (shot->m_pEmitter != nullptr) {
            shot->m_pEmitter->stop();
        }
    }
}

void FxPresets::readPresets() {
    const auto directoryOf = fxGameHooks().dataDirectory;
    char directory[kPathSize] = {};
    if (directoryOf == nullptr || !directoryOf(kDirectoryKey, directory, sizeof(directory))) {
        logDebug("FxPresets: no \"%s\", no presets\n", kDirectoryKey);
        return;
    }
    // Names are appended with no separator in between, so the directory has to end in one.
    const std::string text = readText(std::string(directory) + kFileName);
    // Insert by id: a later line of the same id replaces the earlier one.
    for (FxPreset& preset : fxParsePresets(text, directory)) {
        m_Presets[preset.id] = std::move(preset);
    }
}

std::unique_ptr<FxShot> FxPresets::makeSentinel() {
    // Never destroyed: the showcase's first frame makes presets, also while an exit() runs the static
    // destructors.
    static const NeverDestroyed<FxPreset> kNone;
    const FxPreset& lowest = m_Presets.empty() ? *kNone : m_Presets.begin()->second;
    auto sentinel = std::make_unique<FxShot>(lowest, m_Manager);
    // The parser stops at id 0, so no preset read from the text can share the sentinel's id.
    sentinel->m_iId = 0;
    return sentinel;
}

const FxPreset* FxPresets::Preset(int32_t id) const {
    const auto found = m_Presets.find(id);
    return found != m_Presets.end() ? &found->second : nullptr;
}

// Every unknown id gets the same sentinel, so callers receive a shot rather than null. Callers
// asking for one id share one shot.
FxShot* FxPresets::Find(int32_t presetId) {
    const auto shared = m_Shared.find(presetId);
    if (shared != m_Shared.end()) {
        return shared->second.get();
    }
    const FxPreset* preset = Preset(presetId);
    if (preset == nullptr) {
        return m_pSharedSentinel.get();
    }
    return m_Shared.emplace(presetId, std::make_unique<FxShot>(*preset, m_Manager)).first->second.get();
}

// The pointer is good only until Update erases the finished shot. Starting the same id twice gives
// two independent shots.
FxShot* FxPresets::StartOnModel(int32_t presetId, int32_t modelId, int32_t mode) {
    const FxPreset* preset = Preset(presetId);
    if (preset == nullptr) {
        return nullptr;
    }
    FxShot* shot = FxShot::OnModel(*preset, modelId, mode, m_Manager);
    m_Started.emplace(presetId, std::unique_ptr<FxShot>(shot));
    return shot;
}

FxShot* FxPresets::StartOnShoot(int32_t presetId, const FxProjectileView& projectile) {
    const FxPreset* preset = Preset(presetId);
    if (preset == nullptr) {
        return nullptr;
    }
    FxShot* shot = FxShot::OnShoot(projectile.id, *preset, m_Manager);
    if (projectile.started && shot->m_pEmitter != nullptr) {
        shot->m_pEmitter->Start();
    }
    m_Started.emplace(presetId, std::unique_ptr<FxShot>(shot));
    return shot;
}

// A non-zero result from the shot means finished. LetGo comes before erase, which deletes the shot
// and yields the next position, hence no increment in the loop header.
void FxPresets::Update(float dt) {
    for (auto it = m_Started.begin(); it != m_Started.end();) {
        if (it->first == 0 || it->second->Update(dt) == 0) {
            ++it;
            continue;
        }
        it->second->LetGo(m_Manager);
        it = m_Started.erase(it);
    }
}
