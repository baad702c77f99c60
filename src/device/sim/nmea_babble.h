#pragma once

#include "device/byte_order.h"

namespace corvane::device::sim {

// What a GPS receiver sharing the port would send every second: NMEA sentences with their
// checksums, valid-looking text that holds no frame of the logger protocol.
Bytes nmeaSentences();

}  // namespace corvane::device::sim
