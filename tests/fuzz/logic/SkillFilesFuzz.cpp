// Feeds arbitrary bytes to the readers of ".ssl" sub-skills (fuzz_subskill_load) or ".skl" skills
// (fuzz_skill_load): every list stays in step with its thresholds, and nothing is read past the entry.

#include "logic/Skill.h"
#include "tests/fuzz/logic/FuzzEntry.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEntry entry(data, size);
#ifdef VR_FUZZ_SKILL
    Skill skill(0);
    skill.LoadFrom(entry.File(), "fuzz.skl");
#else
    SubSkill subSkill(0);
    if (subSkill.LoadFrom(entry.File(), "fuzz.ssl") == 0) {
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
