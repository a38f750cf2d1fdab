/*
 * Makes the local player a new character of its race and keeps the account of creation points
 * spent on it. Reload copies the race's start values into this object and onto the player: the
 * point pools live here, the bonuses they buy live on the model. Adjust moves points between the
 * two and Get reads the model's total, both through parameterValue. Reload has to run before
 * Adjust, as it fills the pools and clears old bonuses.
 */
#include "logic/StartRaceParameters.h"

#include "engine/Log.h"
#include "logic/Model.h"
#include "platform/sys/CrtRand.h"

#include <cstdio>
#include <memory>

CStartRaceParameters* g_pStartRaceParameters = nullptr;

namespace {

std::unique_ptr<CStartRaceParameters> g_Owned;

// A weight may rise while its bonus is at most this share of the weight points to give out.
constexpr float kWeightShare = 0.33333334f;

// The statistic a parameter stands for on the model; null outside 0 to 13.
StatValue* parameterValue(Model& model, int parameter) {
    if (parameter >= 0 && parameter < CStartRaceParameters::kAttributeParameters) {
        return &model.m_aAttributes[parameter];
    }
    if (parameter >= CStartRaceParameters::kAttributeParameters &&
        parameter < CStartRaceParameters::kParameters) {
        // Experience weights follow the seven attributes, so parameter 9 is entry 9 - 7 = 2.
        return &model.m_aAttributeExperience[parameter - CStartRaceParameters::kAttributeParameters].weight;
    }
    return nullptr;
}

// Everything the previous appearance left on the player: its effect entries, held meshes and body
// parts.
void clearShownBody(Model& player) {
    player.m_Effects.ClearAndDelete();
    player.m_dSimTime = 0.0;
    player.m_Appearance = SmallRecord{};
    player.m_Composition.Clear();
    for (int i = 0; i < Model::kHeldItems; ++i) {
        player.m_apHeldMesh[i] = nullptr;
        player.m_aHeldItems[i].iMeshId = 0;
    }
}

} // namespace

int CStartRaceParameters::Reload() {
    Model* player = g_pPlayer;
    Race* race = player != nullptr ? raceOfType(player->m_iType) : nullptr;
    if (race == nullptr) {
        logDebug("Bad Race\n");
        return 1;
    }
    logDebug("CStartRaceParameters::Reload\n");
    player->m_Appearance = SmallRecord{};
    // The mask keeps the shift count within 0 to 31, where the shift is defined; type 3 gives 8.
    player->m_uClassBit = static_cast<uint8_t>(1u << (static_cast<uint32_t>(player->m_iType) & 31));
    player->m_pRace = race;
    // Separate statements fix the order of the two draws; within one expression the compiler could
    // take either first, and the same seed could give another number.
    const auto high = static_cast<uint32_t>(crtRand());
    m_uRandom = high * 64000u + static_cast<uint32_t>(crtRand());

    const StartParameters& start = race->m_Start;
    for (int i = 0; i < kAttributeParameters; ++i) {
        afBases[i] = start.afBases[i];
        player->m_aAttributes[i].fBase = start.afBases[i];
        afWeights[i] = start.afWeights[i];
        player->m_aAttributeExperience[i].weight.fBase = start.afWeights[i];
    }
    FirstSkills = start.FirstSkills;
    SecondSkills = start.SecondSkills;
    iCopied = start.iCopied;
    Text = start.Text;
    fAttributePoints = fAttributePointsLeft = start.fAttributePoints;
    fWeightPoints = fWeightPointsLeft = start.fWeightPoints;
    // Bonuses of an earlier choice must go before the stats are recomputed, or they would stay on
    // top of the refilled pools.
    for (int i = 0; i < kAttributeParameters; ++i) {
        player->m_aAttributes[i].fBonus = 0.0f;
        player->m_aAttributeExperience[i].weight.fBonus = 0.0f;
    }
    player->UpdateDerivedStats();

    player->m_pMesh = race->m_pBaseCreature;
    player->m_iAnim = 0;
    player->m_iPrevAnim = 0;
    player->m_iNextAnim = 0;
    std::printf("CStartRaceParameters::Reload Set Gracz m_pCreature %lx\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(player->m_pMesh)));
    std::fflush(stdout);
    clearShownBody(*player);
    player->ReloadMesh();
    return 0;
}

void CStartRaceParameters::Apply() {
    if (g_pPlayer != nullptr) {
        g_pPlayer->ReloadMesh();
    }
}

void CStartRaceParameters::Adjust(int parameter, float amount) {
    Model* player = g_pPlayer;
    if (player == nullptr) {
        return;
    }
    StatValue* value = parameterValue(*player, parameter);
    const bool attribute = parameter < kAttributeParameters;
    float& left = attribute ? fAttributePointsLeft : fWeightPointsLeft;
    if (value != nullptr && amount > 0.0f) {
        // The share is tested before the amount is added, so one step may pass it: with 30 weight
        // points a bonus of 9 can still grow by 5 to reach 14, and is then closed until points are
        // given back.
        const bool open = attribute || value->fBonus <= kWeightShare * fWeightPoints;
        if (amount <= left && open) {
            left -= amount;
            value->fBonus += amount;
        }
    } else if (value != nullptr && -amount <= value->fBonus) {
        // Giving back 3 from a bonus of 5 leaves 2 and returns 3 to the pool the points came from.
        value->fBonus -= -amount;
        left += -amount;
    }
    player->UpdateDerivedStats();
}

float CStartRaceParameters::Get(int parameter) const {
    StatValue* value = g_pPlayer != nullptr ? parameterValue(*g_pPlayer, parameter) : nullptr;
    return value != nullptr ? value->fTotal : -1.0f;
}

void loadStartRaceParameters() {
    g_Owned = std::make_unique<CStartRaceParameters>();
    g_pStartRaceParameters = g_Owned.get();
    g_pStartRaceParameters->Reload();
}
