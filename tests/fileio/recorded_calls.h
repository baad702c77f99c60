#pragma once

#include <string>
#include <vector>

namespace corvane::test {

// The test binary defines the file system calls that the safe-replace component makes, so that
// the tests see their order (and may refuse unnamed temporaries) while every call still reaches
// the system. Each entry: the call's name and the file it concerns.
struct RecordedCall {
    std::string name;
    // For fsync and writeback (sync_file_range), the inode of the descriptor; for link and rename,
    // the inode of the file moved.
    unsigned long long inode = 0;
};

void startRecording();
std::vector<RecordedCall> stopRecording();
// While set, asking for an unnamed temporary fails as on a file system that has none.
void refuseUnnamedTemporaries(bool refuse);

}  // namespace corvane::test
