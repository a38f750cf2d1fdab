#pragma once
// What an action step runs on: a creature, or the projectile for the steps that a shot runs.

class Model;
class Shoot;

class ActionSubject {
public:
    virtual ~ActionSubject() = default;
    virtual Model* AsModel() { return nullptr; }
    virtual Shoot* AsShoot() { return nullptr; }
};
