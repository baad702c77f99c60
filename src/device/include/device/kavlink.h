#ifndef CORVANE_KAVLINK_H
#define CORVANE_KAVLINK_H

/* The device library's C interface (libkavlink.so). docs/logger-protocol.md describes the line
 * protocol and the log file it writes.
 *
 * Ports are names: "ttyUSB0" (meaning /dev/ttyUSB0) or a full path such as "/dev/pts/3". NULL or
 * "" means: try the ports KavListPorts lists, one after the other, and use the first that answers.
 *
 * Error texts: a call that fails leaves its reason in KavLastError, per thread, so a worker thread
 * reads the reason of its own call. */

#ifdef __cplusplus
extern "C" {
#endif

#define KAVLINK_API __attribute__((visibility("default")))

/* Download results besides the fix count: */
#define KAV_FAILED 0    /* see KavLastError */
#define KAV_CANCELLED 1 /* KavCancel stopped the call */

/* Reads the logger's memory into gps_log.nav in the working directory. daylightSaving: whole hours
 * (-12 to 12) added to the logger's UTC times. unit: 0 (or -1) metres and km/h, 1 feet and mph.
 * Returns the number of fixes + 2 (capped at INT_MAX) on success, so any success is > 1;
 * KAV_CANCELLED or KAV_FAILED otherwise. gps_log.nav is replaced only after the whole memory
 * arrived and matched the logger's checksum: a failed or cancelled call leaves it as it was. */
KAVLINK_API int Download(const char* port, int daylightSaving, int unit);

/* As Download, writing gps_log.nav into folder (NULL or "": the working directory). */
KAVLINK_API int DownloadTo(const char* port, int daylightSaving, int unit, const char* folder);

/* Erases the logger's memory. Returns 1 when the logger confirmed the erase, 0 otherwise (also
 * when cancelled). */
KAVLINK_API int Purge(const char* port);

/* Called on the thread running Download after the handshake and after every chunk, with the fixes
 * received so far and the fixes the logger holds. Process-wide; NULL removes it. */
typedef void (*KavProgressCallback)(void* context, long long received, long long held);
KAVLINK_API void KavSetProgressCallback(KavProgressCallback callback, void* context);

/* Safe from any thread: makes the Download or Purge running now return KAV_CANCELLED within about
 * 50 ms, leaving gps_log.nav as it was. A cancel while no call runs is forgotten: each call starts
 * uncancelled. */
KAVLINK_API void KavCancel(void);

/* The longest silence on the line while an answer is due, in milliseconds (default 1000). Values
 * below 1 restore the default. Process-wide. A line that talks without answering is given up at
 * an overall deadline that follows from this timeout and the protocol's largest frame (2424 ms by
 * default); see docs/logger-protocol.md. */
KAVLINK_API void KavSetTimeout(int milliseconds);

/* The reason the calling thread's last failed call failed, "" after a success. Valid until the
 * thread's next call into this library. */
KAVLINK_API const char* KavLastError(void);

/* The serial ports the system lists, as names ("ttyS0\nttyUSB0"), sorted, each once, separated by
 * '\n'; "" when there are none. Valid until the calling thread's next call into this library. */
KAVLINK_API const char* KavListPorts(void);

#ifdef __cplusplus
}
#endif

#endif
