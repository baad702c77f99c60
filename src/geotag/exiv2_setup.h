#pragma once

namespace corvane {

// Readies the EXIF library once per process, from whichever thread comes first: its XMP toolkit
// with a lock, since capture times are read on several threads at once, and its reader of the
// ISO media formats (HEIF, AVIF, CR3), which the library leaves off until asked.
void prepareExiv2();

}  // namespace corvane
