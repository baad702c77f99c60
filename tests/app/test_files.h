/*
 * Shared test helpers: a sample log in the program's comma-separated line format, each line ending
 * in CR LF, and helpers that write or read a whole file in binary mode so those line endings pass
 * to and from the disk unchanged.
 */
#pragma once

#include <QString>

#include <fstream>
#include <iterator>
#include <string>

namespace corvane::app::test {

// The window tests' log: kinds 1 and 2, journeys 1 to 3, and a landmark.
inline constexpr const char* kLog =
    "2008/03/15 10:00:00,113.90,E,22.50,N,10,5,1,1,,,\r\n"
    "2008/03/15 10:00:10,113.91,E,22.50,N,20,15,1,1,,,\r\n"
    "2008/03/15 10:00:20,113.92,E,22.50,N,30,25,1,1,,,\r\n"
    "2008/03/15 10:30:00,113.93,E,22.50,N,40,12,1,2,,,\r\n"
    "2008/03/15 10:30:10,113.94,E,22.50,N,50,18,1,2,,,\r\n"
    "2008/03/15 11:00:00,113.95,E,22.50,N,60,40,2,3,,,\r\n"
    "2008/03/15 11:00:10,113.96,E,22.50,N,70,45,2,3,,,\r\n"
    "2008/03/15 11:10:00,113.97,E,22.50,N,80,0,-1,3,,,\r\n";

inline void writeFile(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

inline std::string readFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    // Copies every byte up to end of file; if the file cannot be opened, the result is an empty
    // string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace corvane::app::test
