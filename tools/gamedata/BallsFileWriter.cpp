/*
 * Formats balls as text with three decimals, so a radius of 1.23456 becomes 1.235, and copies the
 * demo's table into the vector form that ballsFileText takes.
 */
#include "tools/gamedata/BallsFileWriter.h"

#include <cstdio>
#include <iterator>

std::string ballsFileText(const std::vector<demo::BallPlace>& balls) {
    std::string text;
    for (const demo::BallPlace& ball : balls) {
        char line[160];
        std::snprintf(line, sizeof(line), "%.3f %.3f %.3f %.3f %d %d\r\n", ball.centre.x, ball.centre.y,
                      ball.centre.z, ball.radius, ball.id, ball.type);
        text += line;
    }
    return text;
}

std::vector<demo::BallPlace> demoBalls() {
    return {std::begin(demo::kBalls), std::end(demo::kBalls)};
}
