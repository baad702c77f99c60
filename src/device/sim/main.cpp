// corvane-logger-sim: a logger on a pseudo-terminal, for tests and for trying the application
// without hardware. The first line of stdout is the port to open; SIGTERM or SIGINT end it.
#include <signal.h>

#include <csignal>
#include <exception>
#include <iostream>

#include "logger_device.h"
#include "nmea_babble.h"
#include "pty_line.h"
#include "sim_options.h"

namespace {

using namespace corvane::device;
using namespace corvane::device::sim;

void ignoreSignal(int) {}

// Termination signals stay blocked except inside the line's waits, where they end the wait; so
// the process always stops between two steps, with its pseudo-terminal closed properly.
sigset_t blockTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    sigset_t termination;
    sigemptyset(&termination);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&termination, signal);
    }
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &termination, &previous);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigdelset(&previous, signal);
    }
    return previous;
}

// Sends the same bytes over and over until a signal ends the simulator: a line that never stops
// talking.
void sendForever(PtyLine& line, ByteView bytes) {
    while (line.send(bytes, 0)) {
    }
}

// Serves requests until a signal arrives or a hang-up fault drops the line.
void serve(PtyLine& line, LoggerDevice& logger) {
    if (logger.babbles()) {
        sendForever(line, nmeaSentences());
        return;
    }
    Bytes request;
    while (line.receive(request)) {
        const std::size_t requestBytes = request.size();
        for (const Reply& reply : logger.receive(request)) {
            if (!line.pause(reply.delay)) {
                return;
            }
            const ByteView bytes(reply.bytes);
            if (reply.hangUpAfter < bytes.size()) {
                line.send(bytes.first(reply.hangUpAfter), requestBytes);
                line.hangUp();
                std::cerr << "corvane-logger-sim: hung up as asked\n";
                return;
            }
            if (reply.forever) {
                sendForever(line, bytes);
                return;
            }
            if (!line.send(bytes, requestBytes)) {
                return;
            }
        }
        request.clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        SimOptions options = parseSimOptions({argv + 1, argv + argc});
        std::vector<FixRecord> memory =
            options.navFile.empty() ? generateMemory(options.track) : loadMemory(options.navFile);
        LoggerDevice logger(std::move(memory), options.device, std::move(options.faults));
        const sigset_t waitMask = blockTerminationSignals();
        PtyLine line(options.baudRate, waitMask);
        std::cout << line.hostPath() << std::endl;
        std::cerr << "corvane-logger-sim: " << logger.fixCount() << " fixes on " << line.hostPath()
                  << '\n';
        serve(line, logger);
        return 0;
    } catch (const std::invalid_argument& error) {
        std::cerr << "corvane-logger-sim: " << error.what() << '\n' << kSimUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "corvane-logger-sim: " << error.what() << '\n';
        return 1;
    }
}
