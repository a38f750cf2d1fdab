// Feeds arbitrary bytes to the readers of ".ssl" sub-skills (fuzz_subskill_load) or ".skl" skills
// (fuzz_skill_load): every list stays in step with its thresholds, and nothing is read past the entry.

#include "engine/MemFile.h"
#include "logic/Skill.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized copy, so that a read past the entry is caught.
    auto bytes = std::make_unique<uint8_t[]>(size);
    if (size > 0) {
        std::memcpy(bytes.get(), data, size);
    }
    CMemFile file;
    file.Attach(bytes.get(), static_cast<int>(size), false);
#ifdef VR_FUZZ_SKILL
    Skill skill(0);
    skill.LoadFrom(file, "fuzz.skl");
#else
    SubSkill subSkill(0);
    if (subSkill.LoadFrom(file, "fuzz.ssl") == 0) {
        for (const SubSkill::StepList* list : {&subSkill.m_First, &subSkill.m_Second}) {
            for (const ValueList<int32_t>& thresholds : list->thresholds) {
                if (thresholds.Count() != list->steps.Count()) {
                    __builtin_trap();
                }
            }
        }
    }
#endif
    return 0;
}
