#pragma once
// Type 22, the boid emitter: a flock of boids, each shown by one particle of a second emitter it owns
// (its particle emitter), steering toward a target (a point, the boid born just before, or nothing),
// dying near it when asked, or placed by a position generator (an orbit, a ring on the ground, a
// circle, or the dots of a built-in picture). An effect script drives its settings over time.

#include "engine/PtrList.h"
#include "fx/FxEmitter.h"
#include "fx/FxFade.h"
#include "fx/FxScript.h"

class FxBoidEmitter;

struct FxBoid {
    FxBoidEmitter* emitter = nullptr;
    // Cleared through the particle's back reference when the particle dies.
    FxParticle* particle = nullptr;
    FxBoid* leader = nullptr;
    float maximumTurn = 0.0f;
    // Random numbers u fixed at birth.
    float random[16] = {};
    int32_t justBorn = 0;
    int32_t targetStyle = 0;
    int32_t driveStyle = 0;
    float killRange = 0.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
    DWORD birthTime = 0;
};

// Rows of the generator's dot picture (style 3), row 0 first; '*' is a dot.
constexpr int FX_BOID_PICTURE_ROWS = 5;
constexpr int FX_BOID_PICTURE_COLUMNS = 41;
extern const char* const g_apFxBoidPicture[FX_BOID_PICTURE_ROWS];

class FxBoidEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 22;
    // Boid emitters nested as particle emitters of boid emitters: deeper files are refused.
    static constexpr int kMaximumNesting = 4;

    explicit FxBoidEmitter(FxManager* manager);
    // Deletes the boids and the script; hands the particle emitter back to the manager.
    ~FxBoidEmitter() override;

    // Takes the emitter (or none) as particle emitter, removing the previous one.
    void setParticleEmitter(FxManager* manager, FxEmitter* emitter);
    // The same with an emitter read from an FX file on disk or in the game archive.
    void setParticleEmitterFromPath(FxManager* manager, const char* path, int fromArchive);
    // Style 0 follows the pointed-to point and switches the target on, style 2 switches it off.
    void SetTarget(const D3DXVECTOR3* target, int style);
    void SetTargetOff() { m_bTargetOn = 0; }
    int BoidCount() const { return m_Boids.Count(); }

    // One script step: 1 when the next may run at once.
    int runScript();
    // From the first command, with the generator, ranges, offset and kill settings reset.
    void restartScript();
    void createBoid(const D3DXVECTOR3& start, const D3DXVECTOR3& velocity, int targetStyle);
    // 1 when the boid's position was set.
    int generatePosition(FxBoid* boid);
    void UpdateBoid(FxBoid* boid);

    void EmitParticle() override;
    int Start() override;
    void stop() override;
    int OnRemoved() override;
    void RegisterChildren() override;
    // Without a particle: moves every boid's particle to its boid and deletes the boids whose particle
    // is gone.
    int drawParticles(FxParticle* particle) override;
    void Tick() override;
    void setPosition(float x, float y, float z) override;
    void Action(int value) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    PtrList<FxBoid> m_Boids;
    const D3DXVECTOR3* m_pTarget = nullptr;
    D3DXVECTOR3 m_vTargetPoint{0.0f, 0.0f, 0.0f};
    int32_t m_bTargetOn = 0;
    // Steer at the player (there is no player position here, so boids then do not steer).
    int32_t m_bPlayerTarget = 0;
    float m_fKillRange = 0.0f;
    int32_t m_bKillEnable = 0;
    int32_t m_iTargetStyle = 2;
    int32_t m_iDriveStyle = 1;
    int32_t m_iGeneratorStyle = 0;
    DWORD m_dwGeneratorStart = 0;
    int32_t m_bGeneratorOn = 1;
    FxFadeValue m_aGeneratorParameters[16];
    FxFadeValue m_TurnAngle;
    FxScript m_Script;
    FxEmitter* m_pParticleEmitter = nullptr;
    FxParticleHook m_pfnPreviousInit = nullptr;
    DWORD m_dwWaitStart = 0;
    int32_t m_iWaitDuration = 0;
    int32_t m_iFadeTime = 0;
    FxFadeVector m_PositionOffset;
    FxFadeVector m_VelocityFade;
    FxFadeVector m_AccelerationFade;
    FxFadeValue m_MaximumRange;
    FxFadeValue m_MinimumRange;
    // The boid being created, while its particle is made.
    FxBoid* m_pCurrentBoid = nullptr;

private:
    int runCommand(const FxScriptCommand& command, DWORD now);
    void DeleteBoid(typename PtrList<FxBoid>::Node* node);
    void giveUpParticleEmitter();
    bool readCommands(FxStream& in);
};
