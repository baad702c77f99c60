// Any bytes as the text of a log file: the reader returns fixes or throws its read error, and
// nothing else may happen (a crash, a sanitizer report, another exception, a leak).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tracklog/log_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        corvane::parseLogText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const corvane::LogReadError&) {
    }
    return 0;
}
