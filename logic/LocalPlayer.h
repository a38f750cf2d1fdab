#pragma once
// The local player (g_pPlayer) as the frame, the input, the music and the log-in scene read it. Every
// accessor is safe while there is no local player.

#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class CameraSubject;
class CCreatureParams;
class CreatureMesh;
class Model;

// The local player as the camera follows it; null while there is none.
CameraSubject* localPlayerSubject();
// 0 while the local player is dead (or missing).
int localPlayerAlive();
// The local player's position; false (position unchanged) while there is none.
bool localPlayerPosition(D3DXVECTOR3* position);
// The local player's may-run flag.
bool localPlayerMayRun();
// The local player's combat flag (the battle music's question).
bool localPlayerInCombat();
// Puts the model at rest at the position facing the heading (radians, any turn): its previous, sub-step
// and last valid positions go with it and the camera starts over (the server's position message).
void placeModelAt(Model& model, const D3DXVECTOR3& position, float heading);
// Takes the local player to the position (its feet) facing the heading, at rest; false while there is
// none.
bool teleportLocalPlayer(const D3DXVECTOR3& position, float heading);
// The frame writes the camera's pitch into the local player.
void setLocalPlayerLookPitch(float pitch);

// What the log-in scene shows of the local player: its creature model, composite body, type and
// scale; and the reset of its motion before the scene poses it.
CreatureMesh* localPlayerMesh();
CCreatureParams* localPlayerBody();
int32_t localPlayerType();
float localPlayerScale();
void resetLocalPlayerMotion();
