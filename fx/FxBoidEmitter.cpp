/*
 * Keeps a list of moving points and lends each one a particle from a second emitter to be seen by.
 * createBoid makes a boid and has the particle emitter emit; bindBoid, hooked into that emitter's
 * init, ties the new particle to the boid through two shared "current" pointers. Each Tick runs
 * the due script commands, then UpdateBoid moves and steers each boid. drawParticles copies the
 * positions to the particles and deletes the boids whose particle has died, so a boid lives as
 * long as its particle. Loading reads the settings, the script and finally the nested particle
 * emitter, in the order SaveTypeSettings writes them.
 */
#include "fx/FxBoidEmitter.h"

#include "engine/Log.h"
#include "fx/FxManager.h"
#include "fx/FxRandom.h"
#include "fx/FxStream.h"
#include "platform/sys/SysClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Each row has to be exactly FX_BOID_PICTURE_COLUMNS characters, trailing spaces included, because
// nextDot indexes any column from 0 to 40 without checking the string's length.
const char* const g_apFxBoidPicture[FX_BOID_PICTURE_ROWS] = {
    " ***   ***     **  *   *  **  *  *  * * *", "*     *   *   *  * *   * *  * *  *  * * *",
    "*  ** *   *   **** * * * ****  ***  * * *", "*   * *   *   *  * ** ** *  *   *        ",
    " ****  ***    *  * *   * *  *  *    * * *",
};

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The boid emitter whose boid is being created, while its particle emitter makes the boid's particle.
FxBoidEmitter* g_pCurrentBoidEmitter = nullptr;
// Boid type parts being read, one inside the other.
int g_iBoidNesting = 0;

// The particle emitter's init hook while it belongs to a boid emitter: its own hook first, then the
// particle becomes the boid's, which hears of its death through the back reference.
void bindBoid(FxParticle* particle) {
    FxBoidEmitter* boids = g_pCurrentBoidEmitter;
    // Outside createBoid there is no current boid emitter, so a particle made then is left unbound
    // and the saved hook is not run for it either.
    if (boids == nullptr) {
        return;
    }
    if (boids->m_pfnPreviousInit != nullptr) {
        boids->m_pfnPreviousInit(particle);
    }
    if (FxBoid* boid = boids->m_pCurrentBoid) {
        boid->particle = particle;
        // The particle keeps the address of the boid's own field, so a boid must stay where it was
        // allocated while its particle lives, and must clear this reference if it goes first.
        particle->m_ppBackReference = &boid->particle;
    }
}

// The velocity turned to point along the direction, keeping its length; unchanged for no direction.
void pointAlong(D3DXVECTOR3& velocity, const D3DXVECTOR3& direction) {
    const float length = D3DXVec3Length(&direction);
    // The test avoids dividing by zero. Velocity (3, 0, 4) has length 5; along direction (0, 2, 0)
    // of length 2 the factor is 2.5 and the result (0, 5, 0). A zero velocity stays zero.
    if (length > 0.0f) {
        velocity = direction * (D3DXVec3Length(&velocity) / length);
    }
}

// The column of the dot nearest at or after the column in the row, wrapping at the row's end.
int nextDot(int row, int column) {
    // At most one full turn round the row, so a row without dots ends the loop and gives the
    // column back. In row 3 the last dot is at column 32, so a start at 35 wraps to the dot at
    // column 0.
    for (int step = 0; step < FX_BOID_PICTURE_COLUMNS; ++step) {
        const int at = (column + step) % FX_BOID_PICTURE_COLUMNS;
        if (g_apFxBoidPicture[row][at] == '*') {
            return at;
        }
    }
    return column;
}

// Target, start, start time, duration: the order in which SaveTypeSettings writes the turn angle.
bool readFade(FxStream& in, FxFadeValue& fade) {
    return in.ReadFloat(fade.target) && in.ReadFloat(fade.start) && in.ReadInt32(fade.startTime) &&
           in.ReadInt32(fade.duration);
}

} // namespace

FxBoidEmitter::FxBoidEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    // UpdateBoid moves a boid by this share of its velocity each tick: speed 5 gives 0.5 units.
    m_fTimeStep = 0.1f;
    m_fAge = 0.0f;
    m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_TurnAngle.set(0.1f);
}

FxBoidEmitter::~FxBoidEmitter() {
    for (auto* node = m_Boids.Head(); node != nullptr; node = node->next) {
        if (node->value->particle != nullptr) {
            // The particle can outlive its boid. Without this its death would write through the
            // back reference into the deleted boid.
            node->value->particle->m_ppBackReference = nullptr;
        }
        delete node->value;
    }
    m_Boids.Clear();
    // Comes after the boids are gone, so nothing that happens to the particles during the
    // hand-over can reach a boid.
    giveUpParticleEmitter();
}

void FxBoidEmitter::giveUpParticleEmitter() {
    FxEmitter* emitter = m_pParticleEmitter;
    m_pParticleEmitter = nullptr;
    if (emitter == nullptr) {
        return;
    }
    // The emitter gets its own init hook back, since bindBoid must not stay on an emitter that no
    // longer serves boids.
    emitter->m_pfnParticleInit = m_pfnPreviousInit;
    m_pfnPreviousInit = nullptr;
    // Lifts the ownership claimed in setParticleEmitter, so that the manager may now delete the
    // emitter.
    emitter->m_bSelfOwned = 1;
    // One the manager no longer holds is this emitter's alone.
    if (!emitter->m_bRegistered || m_pManager == nullptr) {
        delete emitter;
    } else {
        m_pManager->ReleaseEmitter(emitter, 1);
    }
}

void FxBoidEmitter::setParticleEmitter(FxManager* manager, FxEmitter* emitter) {
    if (FxEmitter* previous = m_pParticleEmitter) {
        m_pParticleEmitter = nullptr;
        previous->m_pfnParticleInit = m_pfnPreviousInit;
        previous->m_bSelfOwned = 1;
        if (previous->m_bRegistered && manager != nullptr) {
            manager->RemoveEmitter(previous);
        } else {
            delete previous;
        }
    }
    m_pParticleEmitter = emitter;
    m_pfnPreviousInit = nullptr;
    if (emitter == nullptr) {
        return;
    }
    m_pfnPreviousInit = emitter->m_pfnParticleInit;
    // The emitter's own hook was saved the line before, because bindBoid runs it first for each
    // boid's particle.
    emitter->m_pfnParticleInit = bindBoid;
    // The particle emitter is kept running but emits nothing by itself: its particles come from
    // createBoid calling EmitParticle directly.
    emitter->m_iParticlesPerEmission = 0;
    emitter->m_bEmitting = 1;
    // The boid decides where its particle is, and drawParticles writes the position. Movement by
    // the emitter as well would work against that.
    emitter->m_bMove = 0;
    emitter->m_bAccelerate = 0;
    emitter->m_bReserved2 = 0;
    emitter->m_bGroundTest = m_bGroundTest;
    // The boid emitter owns it: the manager must not delete it on its own.
    emitter->m_bSelfOwned = 0;
}

void FxBoidEmitter::setParticleEmitterFromPath(FxManager* manager, const char* path, int fromArchive) {
    FxEmitter* emitter =
        fromArchive ? manager->LoadEmitterFromArchive(path, nullptr) : manager->loadEmitterFile(path);
    // A loader result of null is passed on too: the previous particle emitter is still removed,
    // and createBoid then does nothing. The manager itself must not be null.
    setParticleEmitter(manager, emitter);
}

void FxBoidEmitter::SetTarget(const D3DXVECTOR3* target, int style) {
    if (style == 0) {
        // The pointer is kept and read again at each update, so the boids follow a moving point;
        // the vector must live as long as it is the target. With null, UpdateBoid falls back to
        // the last m_vTargetPoint.
        m_pTarget = target;
        if (target != nullptr) {
            m_vTargetPoint = *target;
        }
        m_bTargetOn = 1;
    } else if (style == 2) {
        m_bTargetOn = 0;
    }
}

int FxBoidEmitter::runScript() {
    if (m_Script.m_iCursor >= m_Script.m_Commands.size()) {
        return 0;
    }
    const DWORD now = timeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps. A wait of 500 begun at
    // 1000 holds through 1499 and ends at 1500.
    if (static_cast<int32_t>(now - m_dwWaitStart) < m_iWaitDuration) {
        return 0;
    }
    // The cursor moves on before the command runs and no command moves it back, so a loop over
    // runScript ends at the latest with the last command.
    const FxScriptCommand command = m_Script.m_Commands[m_Script.m_iCursor++];
    return runCommand(command, now);
}

int FxBoidEmitter::runCommand(const FxScriptCommand& c, DWORD now) {
    auto fade = [this](FxFadeValue& value, float to) {
        value.fadeTo(to);
        // Set after fadeTo, so the fade takes the time in force when the command runs. A script
        // therefore has to give FX_SCRIPT_FADE before the commands it should slow down; until then
        // fades last 0.
        value.duration = m_iFadeTime;
    };
    auto fadeVector = [this](FxFadeVector& value, const D3DXVECTOR3& to) {
        value.fadeTo(to);
        value.duration = m_iFadeTime;
    };
    switch (c.keyword) {
    case FX_SCRIPT_WAIT:
        m_dwWaitStart = now;
        m_iWaitDuration = c.value;
        // Returning 0 ends this tick's run of commands, so even a wait of 0 puts the next command
        // off to a later tick.
        return 0;
    case FX_SCRIPT_ANGLE:
        fade(m_TurnAngle, c.a);
        return 1;
    case FX_SCRIPT_DRIVE_STYLE:
        m_iDriveStyle = c.value;
        return 1;
    case FX_SCRIPT_TARGET:
        m_vTargetPoint = D3DXVECTOR3(c.a, c.b, c.c);
        // Points at the emitter's own copy, which replaces a pointer given through SetTarget: from
        // here the boids no longer follow that outside point.
        m_pTarget = &m_vTargetPoint;
        m_bTargetOn = 1;
        return 1;
    case FX_SCRIPT_TARGET_STYLE:
        m_iTargetStyle = c.value;
        return 1;
    case FX_SCRIPT_GEN_ENABLE:
        // Also the moment from which generator style 0 measures the glide of living boids to their
        // orbit places.
        m_dwGeneratorStart = now;
        m_bGeneratorOn = c.value;
        return 1;
    case FX_SCRIPT_GEN_STYLE:
        m_iGeneratorStyle = c.value;
        return 1;
    case FX_SCRIPT_GEN_PARAM:
        // An index out of range lands on the nearest slot: 20 sets parameter 15, and -1 sets
        // parameter 0.
        fade(m_aGeneratorParameters[std::clamp(c.value, 0, 15)], c.a);
        return 1;
    case FX_SCRIPT_PARTICLES_PER_FRAME:
        // Set on this emitter, so it counts boids per emission; the particle emitter's own count
        // stays 0.
        m_iParticlesPerEmission = c.value;
        return 1;
    case FX_SCRIPT_FRAMES_PER_PARTICLE:
        m_iEmissionInterval = c.value;
        return 1;
    case FX_SCRIPT_VELOCITY:
        fadeVector(m_VelocityFade, D3DXVECTOR3(c.a, c.b, c.c));
        return 1;
    case FX_SCRIPT_ACCELERATION:
        fadeVector(m_AccelerationFade, D3DXVECTOR3(c.a, c.b, c.c));
        return 1;
    case FX_SCRIPT_MAX_RANGE:
        fade(m_MaximumRange, c.a);
        return 1;
    case FX_SCRIPT_MIN_RANGE:
        fade(m_MinimumRange, c.a);
        return 1;
    case FX_SCRIPT_RANGE:
        fade(m_MinimumRange, c.a);
        fade(m_MaximumRange, c.b);
        return 1;
    case FX_SCRIPT_FADE:
        m_iFadeTime = c.value;
        return 1;
    case FX_SCRIPT_OFF:
        // Stops the emission but not the script: the commands after it still run.
        stop();
        return 1;
    case FX_SCRIPT_CLEAN:
        if (m_pParticleEmitter != nullptr && m_pManager != nullptr) {
            // The boids are not deleted here. Each goes in drawParticles once its particle is
            // gone.
            m_pManager->MarkClear(m_pParticleEmitter);
        }
        return 1;
    case FX_SCRIPT_MAX_LIFE:
        if (m_pParticleEmitter != nullptr) {
            // This also sets how long new boids live, since a boid ends with its particle.
            m_pParticleEmitter->m_fParticleLifetime = c.a;
        }
        return 1;
    case FX_SCRIPT_G_TARGET:
        m_bPlayerTarget = c.value;
        return 1;
    case FX_SCRIPT_KILL_RANGE:
        // Copied into a boid at birth, so living boids keep their old range, while the kill switch
        // below is read at each update and acts on them at once.
        m_fKillRange = c.a;
        return 1;
    case FX_SCRIPT_KILL_ENABLE:
        m_bKillEnable = c.value;
        return 1;
    case FX_SCRIPT_POSITION:
        fadeVector(m_PositionOffset, D3DXVECTOR3(c.a, c.b, c.c));
        // Returns 0 unlike the other settings, so the command after a position waits for the next
        // tick.
        return 0;
    default:
        return 0;
    }
}

void FxBoidEmitter::restartScript() {
    for (FxFadeValue& parameter : m_aGeneratorParameters) {
        parameter.set(0.0f);
    }
    // The generator goes off even if the loaded settings had it on; a script that wants it has to
    // enable it again.
    m_bGeneratorOn = 0;
    m_iGeneratorStyle = 0;
    if (m_pParticleEmitter != nullptr && m_pManager != nullptr) {
        m_pManager->MarkClear(m_pParticleEmitter);
    }
    m_dwWaitStart = timeGetTime();
    m_iWaitDuration = 0;
    m_iFadeTime = 0;
    m_Script.m_iCursor = 0;
    // Reset before the commands run, so a script's first range fade starts from the emitter's
    // configured ranges.
    m_MaximumRange.set(m_fRangeMaximum);
    m_MinimumRange.set(m_fRangeMinimum);
    m_PositionOffset.set(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    m_fKillRange = 0.0f;
    m_bKillEnable = 0;
    if (m_pParticleEmitter != nullptr) {
        m_pParticleEmitter->Start();
    }
    // Runs the opening commands now, up to the first one that returns 0, so they are in force
    // before the next boid is born.
    while (runScript() == 1) {
    }
}

void FxBoidEmitter::EmitParticle() {
    const float angle = fxUniform() * 2.0f * kPi;
    crtRand(); // drawn and not used
    const float side = (crtRand() & 2) != 0 ? 1.0f : -1.0f;
    const DWORD now = timeGetTime();
    const float minimum = m_MinimumRange.value(now);
    const float maximum = m_MaximumRange.value(now);
    // The start lies on a ring of the minimum range, at a height of up to the maximum range above
    // or below. With ranges 2 and 5 that is 2 units out sideways and between -5 and 5 in height,
    // before the offset.
    D3DXVECTOR3 start = m_vPosition + D3DXVECTOR3(std::sin(angle) * minimum, side * fxUniform() * maximum,
                                                  std::cos(angle) * minimum);
    start += m_PositionOffset.value(now);
    createBoid(start, m_vVelocity, m_iTargetStyle);
}

void FxBoidEmitter::createBoid(const D3DXVECTOR3& start, const D3DXVECTOR3& velocity, int targetStyle) {
    if (m_pParticleEmitter == nullptr) {
        return;
    }
    const DWORD now = timeGetTime();
    auto* boid = new FxBoid;
    boid->position = start;
    boid->velocity = velocity;
    // Both pointers must be set before EmitParticle, because bindBoid reads them from inside that
    // call. If no particle is made, boid->particle stays null and the next drawParticles pass
    // deletes the boid.
    g_pCurrentBoidEmitter = this;
    m_pCurrentBoid = boid;
    m_pParticleEmitter->EmitParticle();
    for (float& u : boid->random) {
        u = fxUniform();
    }
    boid->emitter = this;
    boid->targetStyle = targetStyle;
    boid->driveStyle = m_iDriveStyle;
    boid->maximumTurn = m_TurnAngle.value(now);
    boid->birthTime = now;
    boid->killRange = m_fKillRange;
    // Tells generatePosition that this is the birth call: styles 1 to 3 place a boid only then.
    // The birth time and the random numbers must be set by now, as the generator reads them.
    boid->justBorn = 1;
    if (boid->targetStyle == 0) {
        if (m_bTargetOn && m_pTarget != nullptr) {
            pointAlong(boid->velocity, *m_pTarget - boid->position);
        }
    } else if (boid->targetStyle == 1) {
        if (m_Boids.Tail() != nullptr) {
            // The new boid is not in the list yet, so the tail is the one born before it and a
            // boid can't lead itself.
            boid->leader = m_Boids.Tail()->value;
            pointAlong(boid->velocity, boid->leader->position - boid->position);
        } else {
            // The first boid of a flock has nobody to follow. Its leader stays null, and
            // UpdateBoid steers it at the target point instead.
            boid->targetStyle = 0;
        }
    }
    if (m_bGeneratorOn) {
        generatePosition(boid);
    }
    boid->justBorn = 0;
    m_Boids.Append(boid);
    ++m_iLiveParticles;
    m_pCurrentBoid = nullptr;
    g_pCurrentBoidEmitter = nullptr;
}

int FxBoidEmitter::generatePosition(FxBoid* boid) {
    const DWORD now = timeGetTime();
    const float maximum = m_MaximumRange.value(now);
    const float minimum = m_MinimumRange.value(now);
    // Fixed at birth, so an orbiting boid keeps its own radius, starting angle and height phase
    // from tick to tick.
    const float* r = boid->random;
    const D3DXVECTOR3& e = m_vPosition;
    switch (m_iGeneratorStyle) {
    case 0: {
        auto parameter = [&](int i) { return m_aGeneratorParameters[i].value(now); };
        // Parameter 0 is radians per millisecond: at 0.001 a boid 1570 ms old has gone 1.57
        // radians, a quarter turn. Parameter 1 spreads the radii outward from the minimum range, 3
        // sets the rate of bobbing relative to the orbit, and 4 its height.
        const float phase = static_cast<float>(now - boid->birthTime) * parameter(0);
        const float radius = parameter(1) * r[1] + minimum;
        const float angle = r[2] * 2.0f * kPi + phase;
        const float height = parameter(4) * std::sin(r[3] * 2.0f * kPi + parameter(3) * phase);
        const D3DXVECTOR3 goal = e + D3DXVECTOR3(std::sin(angle) * radius, height, std::cos(angle) * radius);
        // A newborn goes straight to its place. So does an older boid when there is no fade time,
        // which also keeps the division below from dividing by zero.
        if (boid->justBorn || m_iFadeTime == 0) {
            boid->position = goal;
            return 1;
        }
        const float x = static_cast<float>(now - m_dwGeneratorStart) / static_cast<float>(m_iFadeTime);
        if (x > 1.0f) {
            boid->position = goal;
        }
        const float w = fxFadeWeight(x);
        boid->position = (1.0f - w) * boid->position + w * goal;
        return 1;
    }
    case 1: {
        if (!boid->justBorn) {
            return 0;
        }
        const float angle = fxUniform() * 2.0f * kPi;
        // With ranges 2 and 6 and a draw of 0.5 the radius is 4. The offset from the centre also
        // serves as the horizontal velocity, so the boid heads outward, and faster the farther out
        // it starts.
        const float radius = minimum + fxUniform() * (maximum - minimum);
        const float x = std::sin(angle) * radius;
        const float z = std::cos(angle) * radius;
        boid->position = D3DXVECTOR3(e.x + x, m_fGroundHeight, e.z + z);
        boid->velocity = D3DXVECTOR3(x, m_fGroundHeight, z);
        return 1;
    }
    case 2: {
        if (!boid->justBorn) {
            return 0;
        }
        const auto t = static_cast<float>(now - boid->birthTime);
        boid->position = D3DXVECTOR3(e.x + std::sin(t) * maximum, e.y + 2.0f, e.z + std::cos(t) * maximum);
        boid->velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        // Returning 0 leaves the movement to the velocity, so the boid rests until something gives
        // it one: turning or scaling a zero velocity leaves it zero.
        return 0;
    }
    case 3: {
        if (!boid->justBorn) {
            return 0;
        }
        // r = 1 would name a sixth row or a 42nd column: both stay inside the picture.
        const int row = std::min(FX_BOID_PICTURE_ROWS - 1, static_cast<int>(std::floor(5.0f * r[1])));
        // With r[1] = 0.5 the row is 2, and r[0] = 0.5 gives column 20, a blank, so the dot at 21
        // is taken. Columns and rows are 0.1 apart, which puts the boid about 2.1 along x and 2.8
        // above the emitter.
        const int column =
            nextDot(row, std::min(FX_BOID_PICTURE_COLUMNS - 1, static_cast<int>(std::floor(41.0f * r[0]))));
        const float jitterX = fxUniform() * 0.05f - 0.05f;
        const float jitterY = fxUniform() * 0.05f - 0.05f;
        boid->position = D3DXVECTOR3(e.x + static_cast<float>(column) * 0.1f + jitterX,
                                     e.y + 3.0f - (static_cast<float>(row) * 0.1f + jitterY), e.z + 2.0f);
        boid->velocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return 0;
    }
    default:
        return 0;
    }
}

void FxBoidEmitter::UpdateBoid(FxBoid* boid) {
    // A result of 1 means the generator has already placed the boid for this tick; adding the
    // velocity too would push it off its orbit.
    if (!(m_bGeneratorOn && generatePosition(boid) == 1)) {
        boid->position += m_fTimeStep * boid->velocity;
    }
    D3DXVECTOR3 target;
    // A leader takes precedence over the target settings. When it dies, DeleteBoid clears this
    // pointer and the boid turns to the target point from then on.
    if (boid->leader != nullptr) {
        target = boid->leader->position;
    } else if (m_bPlayerTarget) {
        // There is no player position to steer at.
        return;
    } else if (m_bTargetOn) {
        target = m_pTarget != nullptr ? *m_pTarget : m_vTargetPoint;
    } else {
        return;
    }
    const D3DXVECTOR3 toTarget = target - boid->position;
    const float distance = D3DXVec3Length(&toTarget);
    // The distance is to whatever the boid steers at, so a follower dies on coming near its
    // leader. Only the particle is marked; the boid follows once the particle is gone.
    if (m_bKillEnable && distance < boid->killRange && boid->particle != nullptr) {
        boid->particle->m_bKill = 1;
    }
    D3DXVECTOR3 d, t;
    D3DXVec3Normalize(&d, &boid->velocity);
    D3DXVec3Normalize(&t, &toTarget);
    float angle = 0.0f;
    switch (boid->driveStyle) {
    case 0:
        angle = fxUniform() * boid->maximumTurn;
        break;
    case 1:
        // Here maximumTurn is a share of the angle still to turn: 90 degrees off with 0.1 turns
        // 0.157 radians, about 9 degrees, in this tick. The clamp keeps rounding from taking acos
        // outside its domain, which would give NaN.
        angle = std::fabs(std::acos(std::clamp(D3DXVec3Dot(&d, &t), -1.0f, 1.0f))) * boid->maximumTurn;
        break;
    case 2:
        break;
    default:
        // Any other style turns by the distance itself, taken as radians.
        angle = distance;
        break;
    }
    D3DXVECTOR3 axis;
    // Crossing heading with target direction gives an axis about which a positive angle turns the
    // heading toward the target. A boid at rest has a zero heading and so no axis.
    D3DXVec3Cross(&axis, &d, &t);
    // Along the target or away from it there is no axis to turn about.
    if (angle != 0.0f && D3DXVec3Length(&axis) > 0.0f) {
        D3DXMATRIX turn;
        D3DXMatrixRotationAxis(&turn, &axis, angle);
        D3DXVec3TransformNormal(&boid->velocity, &boid->velocity, &turn);
    }
    // Only the length of the acceleration counts, as a factor applied each tick: 0.9 takes a tenth
    // off the speed, above 1 speeds the boid up, and 0 leaves it alone.
    const float factor = D3DXVec3Length(&m_vAcceleration);
    if (factor != 0.0f) {
        boid->velocity *= factor;
    }
}

void FxBoidEmitter::DeleteBoid(typename PtrList<FxBoid>::Node* node) {
    FxBoid* boid = node->value;
    // Clears the followers' pointers before the delete, since UpdateBoid reads the leader's
    // position every tick.
    for (auto* other = m_Boids.Head(); other != nullptr; other = other->next) {
        if (other->value->leader == boid) {
            other->value->leader = nullptr;
        }
    }
    m_Boids.Remove(node);
    delete boid;
    --m_iLiveParticles;
}

int FxBoidEmitter::drawParticles(FxParticle* particle) {
    if (particle != nullptr) {
        return FxEmitter::drawParticles(particle);
    }
    for (auto* node = m_Boids.Head(); node != nullptr;) {
        // Taken before DeleteBoid, which removes the node from the list.
        auto* next = node->next;
        FxBoid* boid = node->value;
        if (boid->particle != nullptr) {
            boid->particle->m_vPosition = boid->position;
        } else {
            DeleteBoid(node);
        }
        node = next;
    }
    return 0;
}

void FxBoidEmitter::Tick() {
    // The script goes first, so a command due now already affects this tick's movement.
    while (runScript() == 1) {
    }
    for (auto* node = m_Boids.Head(); node != nullptr; node = node->next) {
        UpdateBoid(node->value);
    }
    FxEmitter::Tick();
}

int FxBoidEmitter::Start() {
    const int started = FxEmitter::Start();
    if (m_pParticleEmitter != nullptr) {
        m_pParticleEmitter->Start();
    }
    restartScript();
    return started;
}

void FxBoidEmitter::stop() {
    // Living boids stay in the list and end with their particles. With the generator parameters at
    // zero, those on style 0 draw in to a still ring at the minimum range.
    FxEmitter::stop();
    m_MaximumRange.set(m_fRangeMaximum);
    m_MinimumRange.set(m_fRangeMinimum);
    for (FxFadeValue& parameter : m_aGeneratorParameters) {
        parameter.set(0.0f);
    }
    if (m_pParticleEmitter != nullptr) {
        m_pParticleEmitter->stop();
    }
}

void FxBoidEmitter::RegisterChildren() {
    RegisterChild(m_pParticleEmitter);
}

int FxBoidEmitter::OnRemoved() {
    if (m_pParticleEmitter != nullptr && m_pManager != nullptr) {
        m_pManager->ReleaseEmitter(m_pParticleEmitter, 1);
        m_pParticleEmitter->m_bSelfOwned = 0;
    }
    return 1;
}

void FxBoidEmitter::setPosition(float x, float y, float z) {
    FxEmitter::setPosition(x, y, z);
    if (m_pParticleEmitter != nullptr) {
        // Boids already flying keep their positions, except on generator style 0, whose orbit
        // centre is read from the emitter at each update.
        m_pParticleEmitter->setPosition(x, y, z);
    }
}

void FxBoidEmitter::Action(int) {
    // The action's value is ignored: any action starts the script over.
    restartScript();
}

bool FxBoidEmitter::readCommands(FxStream& in) {
    int32_t count = 0;
    if (!in.ReadInt32(count)) {
        return false;
    }
    const long left = in.Remaining();
    if (count < 0 || static_cast<long>(count) * FX_SCRIPT_COMMAND_SIZE > left) {
        logDebug("FxBoidEmitter: %d script commands but %ld bytes left, type part refused\n", count, left);
        return false;
    }
    std::vector<FxScriptCommand> commands(static_cast<size_t>(count));
    for (FxScriptCommand& c : commands) {
        if (!in.ReadInt32(c.value) || !in.ReadInt32(c.unused[0]) || !in.ReadInt32(c.unused[1]) ||
            !in.ReadFloat(c.a) || !in.ReadFloat(c.b) || !in.ReadFloat(c.c) || !in.ReadInt32(c.keyword)) {
            return false;
        }
    }
    // Replaced only after the last command has been read, so a stream that ends early leaves the
    // old script whole.
    m_Script.m_Commands = std::move(commands);
    m_Script.m_iCursor = 0;
    return true;
}

int FxBoidEmitter::LoadTypeSettings(FxStream& in) {
    // The count is raised around CreateByType, which can come back here for a nested boid emitter.
    // Depths 0 to 3 load and the fifth level is refused, so a file can't drive the recursion
    // without end.
    if (g_iBoidNesting >= kMaximumNesting) {
        logDebug("FxBoidEmitter: particle emitters nested deeper than %d, type part refused\n",
                 kMaximumNesting);
        return 0;
    }
    int32_t fields[10] = {};
    for (int32_t& field : fields) {
        if (!in.ReadInt32(field)) {
            return 0;
        }
    }
    FxFadeValue turn;
    // The last reads that can refuse the part. The settings are assigned after them, so a refusal
    // leaves the members as they were.
    if (!readFade(in, turn) || !readCommands(in)) {
        return 0;
    }
    // Must be set before setParticleEmitter, which copies it to the new particle emitter.
    m_bGroundTest = fields[0];
    m_bTargetOn = fields[1];
    // The styles and the generator flag are stored twice; the second copy is the one kept.
    m_iTargetStyle = fields[6];
    m_iDriveStyle = fields[7];
    m_iGeneratorStyle = fields[8];
    m_bGeneratorOn = fields[9];
    m_TurnAngle = turn;
    ++g_iBoidNesting;
    FxEmitter* particles = m_pManager != nullptr ? m_pManager->CreateByType(in) : nullptr;
    --g_iBoidNesting;
    // Null is accepted here: the old particle emitter goes, and the load still succeeds with a
    // boid emitter that makes no boids.
    setParticleEmitter(m_pManager, particles);
    return 1;
}

int FxBoidEmitter::SaveTypeSettings(FxStream& out) {
    // LoadTypeSettings picks these by index, 0 and 1 and then 6 to 9, so the order and both copies
    // of the styles must stay.
    const int32_t fields[10] = {m_bGroundTest,     m_bTargetOn,    m_iTargetStyle, m_iDriveStyle,
                                m_iGeneratorStyle, m_bGeneratorOn, m_iTargetStyle, m_iDriveStyle,
                                m_iGeneratorStyle, m_bGeneratorOn};
    for (int32_t field : fields) {
        out.WriteInt32(field);
    }
    out.WriteFloat(m_TurnAngle.target);
    out.WriteFloat(m_TurnAngle.start);
    out.WriteInt32(m_TurnAngle.startTime);
    out.WriteInt32(m_TurnAngle.duration);
    out.WriteInt32(static_cast<int32_t>(m_Script.m_Commands.size()));
    for (const FxScriptCommand& c : m_Script.m_Commands) {
        out.WriteInt32(c.value);
        out.WriteInt32(c.unused[0]);
        out.WriteInt32(c.unused[1]);
        out.WriteFloat(c.a);
        out.WriteFloat(c.b);
        out.WriteFloat(c.c);
        out.WriteInt32(c.keyword);
    }
    if (m_pParticleEmitter != nullptr) {
        m_pParticleEmitter->SaveToStream(out);
    }
    return 1;
}
