/*
 * Builds one outgoing frame in a single buffer, writing each field in order and appending the
 * checksum last, once every byte it covers is in place.
 */
#include "device/frame.h"

#include <stdexcept>

#include "device/checksum.h"

namespace corvane::device {

Bytes encodeFrame(FrameType type, ByteView payload) {
    if (payload.size() > kMaxPayloadSize) {
        throw std::length_error("frame payload of " + std::to_string(payload.size()) +
                                " bytes is too long");
    }
    Bytes frame;
    frame.reserve(payload.size() + kFrameOverhead);
    ByteWriter writer(frame);
    writer.u8(kSync0);
    writer.u8(kSync1);
    writer.u8(static_cast<std::uint8_t>(type));
    writer.u16(static_cast<std::uint16_t>(payload.size()));
    writer.bytes(payload);
    // Skipping the two sync bytes makes the CRC cover type, length and payload only.
    writer.u16(crc16(ByteView(frame).subspan(2)));
    return frame;
}

}  // namespace corvane::device
