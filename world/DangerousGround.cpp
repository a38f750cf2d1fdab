/*
 * Takes health from a body for each hazard bit set on a terrain face and warns the local player in
 * words. ApplyDangerousFace walks the kHazards table, lowers the health, then hands the hazard's
 * code to dangerousGroundText, which gets the text from hazardText and sends it to the sink or the
 * debug log. The last code and the countdown that hold back repeats live in the body. No row of
 * the table has code 0, so the all-clear needs a separate call with it.
 */
#include "world/DangerousGround.h"

#include "engine/Log.h"
#include "world/MapBoxes.h"

namespace {

constexpr int kHazardStyle = 13;
constexpr int32_t kCountdown = 100;
constexpr uint32_t kFireMilliseconds = 10000;

HazardTextSink g_pHazardTextSink = nullptr;

// The texts by class (0x10 radiation, 0x20 gas, 0x30 heat) and level 1 to 4, in the game's code page.
const char* const kTexts[3][4] = {
    {"You don't feel so good - your vision just went a bit fuzzy, and you're getting a killer headache.\n",
     ("There's something seriously wrong - you feel naseous, your headache has gotten worse - you feel "
      "really weak. What\xE5s affecting you?\n"),
     ("You're in big trouble - you can feel something spreading through your body, your tissues dying, your "
      "vision growing dim...radiation poisoning...the area...radioactivity...\n"),
     "You're dead - you couldn't get away from the rad source in time...\n"},
    {"You suddenly realize that the air is very dense here...hard to draw breath. Makes you feel...tired.\n",
     ("Your mouth has dried up. There's a faint sickly smell in the air. A wave of nausea comes over you. "
      "Something is seriously wrong.\n"),
     ("Waves of nausea coming faster and fatser...gas - you\xE5ve been poisoned...dizzy...got "
      "to...scape...no air...oxy...\n"),
     "You fall to the ground, suffocated by the poisonous air...\n"},
    {"OWW!! That ground is hot! Feels like active cookplate steel.\n",
     ("Your skin has started to blister, and if you don't move off this hot ground soon, you're going to "
      "look like a roast Vuduvovo!\n"),
     ("Your vision is wavering...so hot...so much pain - blazing needles running through you, every step is "
      "agony...burning up...\n"),
     "The heat overcame you. Your body falls, sizzling, to the burning ground.\n"},
};

const char* const kAllClear[3] = {
    "Your head is pounding, but the feeling that was creeping through you is gone. You're safe.\n",
    ("The air is fresher. It's easier to breathe ... your lungs still burn, your chest still hurts, but the "
     "nausea is passing.\n"),
    "The flesh on your feet will be tender for days, but the ground is cold - you're safe.\n",
};

// The class row 0 to 2 of a code, or -1.
int hazardClass(int32_t code) {
    // The mask leaves a multiple of 0x10, so 0x32 gives 0x30 / 0x10 - 1 = row 2. A code with bits
    // above the low byte is refused even when this nibble looks valid.
    const int32_t high = code & 0xF0;
    return high >= 0x10 && high <= 0x30 && (code & ~0xFF) == 0 ? high / 0x10 - 1 : -1;
}

void sendHazardText(const char* text) {
    if (g_pHazardTextSink) {
        g_pHazardTextSink(text, kHazardStyle, 0);
    } else {
        logDebug("%s", text);
    }
}

// One hazard of a face: the damage by level over (resistance + 2), its text, and for heat the fire
// effects of a body that died of it.
struct Hazard {
    uint32_t bit;
    float damage;
    int resistance;
    int32_t code;
    bool burns;
};

constexpr Hazard kHazards[] = {
    {0x10000000u, 0.5f, MovingBody::kFireResistance, 0x31, true},
    {0x08000000u, 1.0f, MovingBody::kFireResistance, 0x32, true},
    {0x04000000u, 4.0f, MovingBody::kFireResistance, 0x33, true},
    {0x02000000u, 0.5f, MovingBody::kPoisonResistance, 0x21, false},
    {0x01000000u, 1.0f, MovingBody::kPoisonResistance, 0x22, false},
    {0x00800000u, 4.0f, MovingBody::kPoisonResistance, 0x23, false},
    {0x00400000u, 0.5f, MovingBody::kRadiationResistance, 0x11, false},
    {0x00200000u, 1.0f, MovingBody::kRadiationResistance, 0x12, false},
    {0x00100000u, 4.0f, MovingBody::kRadiationResistance, 0x13, false},
};

} // namespace

void setHazardTextSink(HazardTextSink sink) {
    g_pHazardTextSink = sink;
}

const char* hazardText(int32_t code, int32_t lastCode) {
    if (code == 0) {
        const int row = hazardClass(lastCode);
        return row < 0 ? nullptr : kAllClear[row];
    }
    const int row = hazardClass(code);
    const int32_t level = code & 0x0F;
    return row < 0 || level < 1 || level > 4 ? nullptr : kTexts[row][level - 1];
}

int32_t dangerousGroundText(int32_t code, MovingBody& body) {
    if (!body.IsLocal()) {
        return 0;
    }
    // The countdown starts at 100 and is tested with >= 0, so 101 repeats of the same code stay
    // silent and the next one shows the text again. A different code skips the wait.
    if (body.m_iHazardTextCountdown >= 0 && code == body.m_iHazardTextCode) {
        --body.m_iHazardTextCountdown;
        return 0;
    }
    if (code != 0) {
        logDebug("Dangerous Face\n");
    }
    // Must run before the body's code is overwritten, because for code 0 the previous code chooses
    // the all-clear. After 0x31, code 0 gives row 2, the cold ground text; further zeros send
    // nothing, as 0 has no class.
    const char* text = hazardText(code, body.m_iHazardTextCode);
    body.m_iHazardTextCountdown = kCountdown;
    body.m_iHazardTextCode = code;
    if (!text) {
        return 0;
    }
    sendHazardText(text);
    return 1;
}

void setDangerousFaceFX(MovingBody& body) {
    // Looks at the face the body stands on, not at the one passed to ApplyDangerousFace, so a body
    // without a ground face starts no fire.
    const CollisionFace* ground = body.m_pGroundFace.Get();
    if (!ground || !(ground->flags & FACE_HEAT_MASK)) {
        return;
    }
    const int started = body.StartFireEffects(kFireMilliseconds);
    for (int i = 0; i < started; ++i) {
        logDebug("Set FX \n");
    }
}

void CMapBoxes::ApplyDangerousFace(MovingBody& body, const CollisionFace& face) {
    for (const Hazard& hazard : kHazards) {
        if (!(face.flags & hazard.bit)) {
            continue;
        }
        // With resistance 0 the damage of 4.0 costs 4 / 2 = 2 health, with resistance 2 only 4 / 4
        // = 1. Several bits on one face each take their share, because the loop goes on after a
        // match.
        body.SetHealth(body.Health() - hazard.damage / (body.Resistance(hazard.resistance) + 2.0f));
        dangerousGroundText(hazard.code, body);
        if (hazard.burns && body.Health() < 0.0f) {
            setDangerousFaceFX(body);
        }
    }
}
