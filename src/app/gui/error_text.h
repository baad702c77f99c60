#pragma once

#include <QString>

#include <exception>

namespace corvane::app {

// The text of the error box: the message, with a full stop added when its last character sorts
// after "." (so "File not found" gets one and "Disk full!" does not).
QString errorBoxText(const QString& message);

// The class of an exception as a readable name ("LogReadError"), for the worker's error box.
QString exceptionKind(const std::exception& error);

}  // namespace corvane::app
