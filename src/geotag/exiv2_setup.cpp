/*
 * Readies the EXIF library once per process: its XMP toolkit guarded by a single mutex, and its
 * reader of ISO media formats switched on.
 */
#include "exiv2_setup.h"

#include <mutex>

#include <exiv2/bmffimage.hpp>
#include <exiv2/xmp_exiv2.hpp>

namespace corvane {

namespace {

std::mutex xmpToolkitLock;

// The toolkit calls this with acquire true to lock and false to unlock the mutex it was given at
// initialisation.
void lockXmpToolkit(void* lock, bool acquire) {
    auto* mutex = static_cast<std::mutex*>(lock);
    if (acquire) {
        mutex->lock();
    } else {
        mutex->unlock();
    }
}

}  // namespace

void prepareExiv2() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        Exiv2::XmpParser::initialize(lockXmpToolkit, &xmpToolkitLock);
        Exiv2::enableBMFF(true);
    });
}

}  // namespace corvane
