#pragma once
// The client's version: shown in the window title ("V1.22") and sent at log-in ("1.22").

#include <string>

constexpr double kClientVersion = 1.22;

// The version with two decimals and always a full stop, whatever the locale ("1.22").
std::string formatClientVersion(double version = kClientVersion);
