/*
 * Routes the EXIF library's log messages to the innermost Exiv2MessageCapture of the calling
 * thread, falling back to standard error. The handler is installed once per process by the first
 * capture made. Captures form a per-thread stack through outer_, so they must end in the reverse
 * order they began.
 */
#include "exiv2_messages.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include <exiv2/error.hpp>

namespace corvane {

namespace {

thread_local Exiv2MessageCapture* innermost = nullptr;

std::string labelled(int level, const char* text) {
    // Messages at the library's error level or above are labelled as errors; everything below is
    // labelled as a warning.
    std::string message = level >= Exiv2::LogMsg::error ? "exiv2 error: " : "exiv2 warning: ";
    message += text;
    // Trailing newlines and spaces from the library are trimmed so each message prints on one
    // line.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

void report(const std::string& photo, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", photo.c_str(), message.c_str());
}

// The library calls this on whichever thread it works on.
void collect(int level, const char* text) {
    const std::string message = labelled(level, text);
    if (innermost != nullptr) {
        innermost->add(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

}  // namespace

Exiv2MessageCapture::Exiv2MessageCapture(std::string photo)
    : photo_(std::move(photo)), outer_(innermost) {
    static std::once_flag installed;
    std::call_once(installed, [] { Exiv2::LogMsg::setHandler(collect); });
    innermost = this;
}

Exiv2MessageCapture::~Exiv2MessageCapture() {
    // The outer capture becomes innermost again before forwarding, so later library messages on
    // this thread reach it.
    innermost = outer_;
    for (std::string& message : messages_) {
        if (outer_ != nullptr) {
            outer_->add(std::move(message));
        } else {
            report(photo_, message);
        }
    }
}

std::vector<std::string> Exiv2MessageCapture::take() {
    return std::exchange(messages_, {});
}

void Exiv2MessageCapture::add(std::string message) {
    // Duplicates are dropped by a linear search, keeping the first arrival's position.
    if (std::find(messages_.begin(), messages_.end(), message) == messages_.end()) {
        messages_.push_back(std::move(message));
    }
}

}  // namespace corvane
