#pragma once
// The pieces of the step protocol that every handler family shares: the choice of attack type and
// animation (ComputeHit), the step timer of an animation, turning to face a point, the request left
// for the server and the noise of a yes/no answer.

#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class ActionStep;
class Model;

// Chooses the step's attack type for the model (bits 4 to 6 of params[0]; bits 0 to 3 and 8 to 11 are
// kept, bit 7 and 12 and up cleared) and starts the matching animation. The local player and step id 0
// draw the type from the action's weight table with the 15-bit generator; another creature replays the
// type that came with the step; steps of actions 64 and up always use type 0.
void ComputeHit(Model* model, ActionStep* step, int32_t* params);

// The step timer of an animation: (its length / 100, in whole numbers) x 0.1 seconds; 0 without a
// mesh or an animation of that id.
float animationSteps(const Model& model, int32_t animation);

// Plays column k of the step's animation row for the model's type (animation 0 without an action),
// blended over `blend` seconds, and sets the step timer to its length less the trim.
void playColumn(Model& model, const ActionStep& step, int column, float trim, float blend = 0.0f);

// The signed angle from the model's heading to the point on the ground (x and z): acos of the cosine,
// clamped to -0.999 to 0.999, negative when the point lies on the side heading - pi/2 looks to. The
// cosine is given back too. A point on the model's own position counts as faced (cosine 1, angle 0).
float facingAngle(const Model& model, const D3DXVECTOR3& point, float& cosine);

// Sets the model's turning speed so that it faces the point (on the ground, x and z) when its step
// timer runs out. A point on the model's own position, or no time left, leaves the turning speed.
void turnToFace(Model& model, const D3DXVECTOR3& point);

// The owner's game time, the "now" of the steps a handler runs; 0 without an owner.
double worldTime(const Model& model);

// The distance of two points on the ground (x and z).
float groundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// The creature of exactly that id (findCreatureById), or null: none, no service, or the map's sentinel.
Model* creatureWithId(int32_t id);

// Whether the model has a party and the id is one of its members (the party service).
bool isPartyMember(const Model& model, int32_t id);

// Leaves a request for step 0 of an action with one parameter in the model's request slot: the step
// id shifted left by 11 in bytes 4 to 6, the parameter at 7 to 10, length 11, pending.
void leaveRequest(Model& model, int action, int32_t parameter);

// Stops the model's horizontal movement and its turning.
void stopMoving(Model& model);

// The retry a waiting request's answer asks for: runs the model's instance of the step again at the
// owner's game time with the parameter of the request slot (its low byte unless whole) and, when the
// step is accepted, sends it with that parameter. Nothing when the model has no instance of the step.
void retryStep(Model& model, int32_t stepId, bool whole);

// The parameter of a yes/no answer: bit 0 the answer, with noise from the 15-bit generator in bits 8
// to 19 and 20 to 31.
int32_t answerParameter(int answer);
