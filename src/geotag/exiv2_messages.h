#pragma once

#include <string>
#include <vector>

namespace corvane {

// Collects the EXIF library's messages on this thread while it lives, so that each one reaches
// the outcome of the photo it is about instead of standard error. Mapping runs work on a worker
// thread while the window may read a photo of its own, hence one collector per thread. Captures
// nest: when an inner one ends, what it holds passes to the one around it; what the outermost one
// holds when it ends, nobody took, and goes to standard error labelled with its photo.
class Exiv2MessageCapture {
public:
    explicit Exiv2MessageCapture(std::string photo);
    ~Exiv2MessageCapture();
    Exiv2MessageCapture(const Exiv2MessageCapture&) = delete;
    Exiv2MessageCapture& operator=(const Exiv2MessageCapture&) = delete;

    // Each distinct message once, in the order they came, such as "exiv2 warning: Directory
    // Canon with 3 entries considered invalid; not read.".
    const std::vector<std::string>& messages() const { return messages_; }
    // The messages, which this capture then no longer holds.
    std::vector<std::string> take();

    // Called by the library's handler: keeps the message in the innermost capture of the thread.
    void add(std::string message);

private:
    std::string photo_;
    std::vector<std::string> messages_;
    Exiv2MessageCapture* outer_;
};

}  // namespace corvane
