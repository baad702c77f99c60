/*
 * Serialises fix records field by field through ByteWriter and reads them back through ByteReader.
 * A run of fixes is checksummed by serialising each fix and feeding its bytes into Crc32.
 */
#include "device/fix_record.h"

#include "device/checksum.h"

namespace corvane::device {

void appendFixRecord(Bytes& out, const FixRecord& fix) {
    ByteWriter writer(out);
    writer.u32(fix.utcSeconds);
    writer.i32(fix.latitudeE7);
    writer.i32(fix.longitudeE7);
    writer.i32(fix.altitudeCm);
    writer.u16(fix.speedDeciKmh);
    writer.u16(fix.journey);
    writer.u8(static_cast<std::uint8_t>(fix.mode));
    // A padding byte, which readFixRecord reads and drops; the field order there must match this
    // one.
    writer.u8(0);
}

FixRecord readFixRecord(ByteReader& reader) {
    FixRecord fix;
    fix.utcSeconds = reader.u32();
    fix.latitudeE7 = reader.i32();
    fix.longitudeE7 = reader.i32();
    fix.altitudeCm = reader.i32();
    fix.speedDeciKmh = reader.u16();
    fix.journey = reader.u16();
    fix.mode = static_cast<std::int8_t>(reader.u8());
    reader.u8();
    return fix;
}

std::uint32_t memoryChecksum(std::span<const FixRecord> fixes) {
    Crc32 crc;
    Bytes record;
    for (const FixRecord& fix : fixes) {
        // One buffer is reused and holds only the current fix. Chaining update() over the fixes
        // checksums the records as if they were laid end to end.
        record.clear();
        appendFixRecord(record, fix);
        crc.update(record);
    }
    return crc.value();
}

}  // namespace corvane::device
