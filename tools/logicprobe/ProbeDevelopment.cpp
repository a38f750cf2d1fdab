/*
 * Changes or recalculates one creature's development and prints the result. The creature is looked
 * up first, which leaves the word stream just behind its id; each command then reads what else it
 * needs. Inputs go into base values, totals or ids on the model, and the model's own update
 * methods derive the rest, so the order of assignment, update and print matters in each branch.
 */
#include "tools/logicprobe/ProbeDevelopment.h"

#include "logic/ModelPreset.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeCommand.h"

namespace {

void printDerived(FILE* out, const Model& model) {
    std::fprintf(out, "creature %d level %.2f attributes", model.m_iId, model.m_Level.fTotal);
    for (const StatValue& attribute : model.m_aAttributes) {
        std::fprintf(out, " %.2f", attribute.fTotal);
    }
    std::fprintf(
        out,
        "\n  health %.2f (+%.3f/s) physical %.2f (+%.3f/s) mental %.2f (+%.3f/s) load %.2f walk %.2f "
        "run %.2f\n  armour",
        model.m_Health.Maximum(), model.m_Health.Rate(), model.m_PhysicalFatigue.Maximum(),
        model.m_PhysicalFatigue.Rate(), model.m_MentalFatigue.Maximum(), model.m_MentalFatigue.Rate(),
        model.m_Load.fTotal, model.m_WalkSpeed.fFirst, model.m_RunSpeed.fFirst);
    for (const ArmourValue& armour : model.m_aArmours) {
        std::fprintf(out, " %.2f", armour.fTotal);
    }
    std::fprintf(out, " resistances");
    for (const StatValueInverse& resistance : model.m_aResistances) {
        std::fprintf(out, " %.2f", resistance.fTotal);
    }
    std::fprintf(out, " dex-per %.3f %.3f %.3f\n", model.m_aDexPerStats[0].fTotal,
                 model.m_aDexPerStats[1].fTotal, model.m_aDexPerStats[2].fTotal);
}

bool setWeights(Model& model, std::istream& words) {
    // All weights are read before one is stored, so a line that is too short leaves the creature
    // unchanged.
    float weights[Model::kAttributes] = {};
    for (float& weight : weights) {
        if (!(words >> weight)) {
            return false;
        }
    }
    for (int i = 0; i < Model::kAttributes; ++i) {
        model.m_aAttributeExperience[i].weight.fBase = weights[i];
        model.m_aAttributeExperience[i].weight.UpdateTotal();
    }
    return true;
}

void printExperience(FILE* out, const Model& model) {
    // Level and attributes are shown by their base values here, while printDerived shows the
    // totals.
    std::fprintf(out, "creature %d experience %d level %.0f left %d attributes", model.m_iId,
                 model.m_iExperienceTotal, model.m_Level.fBase, model.m_aiLevelRecord[1]);
    for (int i = 0; i < Model::kAttributes; ++i) {
        std::fprintf(out, " %.0f (left %d)", model.m_aAttributes[i].fBase,
                     model.m_aAttributeExperience[i].iLeft);
    }
    std::fprintf(out, "\n");
}

} // namespace

bool runDevelopmentCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words) {
    // Null stands for a command of another family as well as for a missing or unknown creature, so
    // the caller can't tell these apart from the result.
    Model* model =
        commandCreature(world, command, {"weights", "experience", "derived", "load", "preset"}, words);
    if (model == nullptr) {
        return false;
    }
    if (command == "weights") {
        return setWeights(*model, words);
    }
    if (command == "derived") {
        printDerived(out, *model);
        return true;
    }
    if (command == "load") {
        // As the local player's 20-second cycle does when it restarts.
        model->m_bOverloadTextArmed = 1;
        // The update comes before the print, so the speed factor shown belongs to the load carried
        // now.
        model->UpdateLoad();
        std::fprintf(out, "creature %d carries %d of %.2f: speed factor %.3f\n", model->m_iId,
                     model->CarriedWeight(), model->m_Load.fTotal, model->m_fSpeedFactor);
        return true;
    }
    // Two commands are left here, and both take one whole number: a total of experience or a model
    // preset id.
    int32_t value = 0;
    if (!(words >> value)) {
        return false;
    }
    if (command == "experience") {
        // The value replaces the total and isn't added to it. AddExperience takes no argument, so
        // the total must stand before the call, and the derived stats follow once the gains are
        // in.
        model->m_iExperienceTotal = value;
        model->AddExperience();
        model->UpdateDerivedStats();
        printExperience(out, *model);
        return true;
    }
    // ApplyModelPreset is given the model alone, so the preset id has to be on it beforehand. The
    // variation printed is asked for by the creature's id, not by the preset.
    model->m_iModelPresetId = value;
    ApplyModelPreset(*model);
    std::fprintf(out, "creature %d preset %d \"%s\" variation %.3f\n", model->m_iId, value,
                 modelPresetOf(*model).m_szName, modelPresetVariation(model->m_iId));
    printDerived(out, *model);
    return true;
}
