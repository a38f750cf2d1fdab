#pragma once
// Type 28, the glow sphere: no particles; its own drawing runs a bright, bulging band up a sphere
// ("geosphere.vtf" of the archive), white at the top, and the emitter stops itself once the band has
// passed. Registered at its first Start.

#include "fx/FxEmitter.h"

class FxPrimitive;
class FxTimedMesh;

class FxGlowSphereEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 28;

    explicit FxGlowSphereEmitter(FxManager* manager);
    ~FxGlowSphereEmitter() override;

    // Keeps the name; the drawn sphere takes the texture (the spheres are made when missing).
    void setTexture(const char* name) override;
    // The band starts again at the next drawing.
    int Start() override;
    void render() override;
    // The band's height d = elapsed ms x time step x 0.01 (it ends past pi/2).
    float BandHeight() const;

    // Drawn, and the unit sphere it is drawn from.
    FxTimedMesh* m_pSphere = nullptr;
    FxPrimitive* m_pTemplate = nullptr;

private:
    void takeManagerDevice();
    void createSpheres();
    // The drawn sphere's vertices for the band at height d.
    void shapeBand(float d);
};
