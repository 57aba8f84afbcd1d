// An open serial port as the connection record carries it.
#pragma once

#include <cstdint>

using TPortHandle = int32_t;
constexpr TPortHandle NoPort = -1;  // no port open
