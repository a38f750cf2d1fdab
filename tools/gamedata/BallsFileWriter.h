#pragma once
// Our writer of the balls file of the sector grid (the "BallManager" entry of the game-logic archive):
// six blank-separated words per ball, x y z radius id type, one ball a line.

#include "tools/gamedata/DemoContent.h"

#include <string>
#include <vector>

std::string ballsFileText(const std::vector<demo::BallPlace>& balls);
// The demo's balls (DemoContent.h).
std::vector<demo::BallPlace> demoBalls();
