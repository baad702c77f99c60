#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::device {

// The serial ports the system lists (tty devices backed by hardware: USB adapters, on-board
// UARTs that are really present), by name ("ttyACM0", "ttyS0", "ttyUSB0"), sorted, each once.
// An empty list when the device database cannot be read.
std::vector<std::string> listSerialPorts();

// Orders names as people count: "ttyS2" before "ttyS10".
bool portNameLess(std::string_view a, std::string_view b);
// Sorts with portNameLess and drops repeats.
void sortUniquePortNames(std::vector<std::string>& names);

}  // namespace corvane::device
