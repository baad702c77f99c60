#pragma once

namespace corvane {

// The named temporary files of unfinished writes in this process. A program that may be ended by
// a signal removes them from its handler, so that an interrupted write leaves nothing beside the
// user's file. Register and unregister are called by the writers; both are cheap and thread-safe.
void registerPendingTemporary(const char* path) noexcept;
void unregisterPendingTemporary(const char* path) noexcept;

// Unlinks every pending temporary. Async-signal-safe: meant for signal handlers.
void removePendingTemporaries() noexcept;

// For programs without a signal handler of their own: SIGINT and SIGTERM remove the pending
// temporaries, then end the process by the same signal as before.
void removeTemporariesOnTermination();

}  // namespace corvane
