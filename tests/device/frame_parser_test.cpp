/*
 * Exercises the logger link's wire layer: CRC helpers, message encoders and decoders, and
 * FrameParser. FrameParser is fed raw bytes with feed(), and each call of next() yields one event
 * (a frame, a bad checksum or an oversized length) until it has nothing complete. buffered() tells
 * how many bytes it keeps while it waits for the rest of a frame. The tests cover resynchronising
 * after damaged input, byte-at-a-time assembly, reset(), and round trips of every message type.
 */
#include "device/frame_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/checksum.h"
#include "device/messages.h"

namespace corvane::device {
namespace {

using Outcome = FrameParser::Outcome;

// What the parser made of some bytes, one letter per event: F frame, C bad checksum, O oversized.
std::string parseAll(FrameParser& parser) {
    std::string events;
    // Drains the parser: next() returns an empty optional once no complete frame or error is left
    // in the buffer.
    while (auto event = parser.next()) {
        events += event->outcome == Outcome::Frame         ? 'F'
                  : event->outcome == Outcome::BadChecksum ? 'C'
                                                           : 'O';
    }
    return events;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes withFlippedByte(Bytes frame, std::size_t at) {
    // XOR with 0x01 changes only the lowest bit, so a frame differs from a good one by exactly one
    // bit.
    frame[at] ^= 0x01;
    return frame;
}

TEST(ChecksumTest, MatchesTheStandardCheckValues) {
    const std::string check = "123456789";
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(check.data()), check.size());
    EXPECT_EQ(crc16(bytes), 0x29B1);
    Crc32 crc;
    // Feeding the check string in two parts must give the same CRC-32 as one pass, so update()
    // carries its state between calls.
    crc.update(bytes.first(4));
    crc.update(bytes.subspan(4));
    EXPECT_EQ(crc.value(), 0xCBF43926u);
}

TEST(FrameParserTest, EncodesTheDocumentedLayout) {
    const Bytes frame = encodeReadChunk(0x0102);
    const Bytes expectedHead{0xA5, 0x5A, 0x02, 0x04, 0x00, 0x02, 0x01, 0x00, 0x00};
    ASSERT_EQ(frame.size(), expectedHead.size() + 2);
    EXPECT_TRUE(std::equal(expectedHead.begin(), expectedHead.end(), frame.begin()));
    // The checksum covers the seven bytes after the first two and is stored low byte first at
    // index 9, high byte at index 10.
    const std::uint16_t crc = crc16(ByteView(frame).subspan(2, 7));
    EXPECT_EQ(frame[9], crc & 0xFF);
    EXPECT_EQ(frame[10], crc >> 8);
}

struct MalformedCase {
    const char* name;
    Bytes bytes;
    std::string events;  // what the parser reports
    // Bytes the parser still holds after the last event, while it waits for more input.
    std::size_t leftOver;
};

TEST(FrameParserTest, ReportsMalformedFramesAndFindsTheGoodOnesBehindThem) {
    const Bytes good = encodeReadChunk(7);
    const Bytes hello = encodeHello();
    const Bytes oversizedHeader{0xA5, 0x5A, 0x82, 0xFF, 0xFF};
    // A flipped type byte counts as a bad checksum because the checksum covers index 2. After a
    // bad checksum or an impossible length the parser goes on and finds the next good frame. An
    // incomplete frame is kept whole rather than dropped. Leading noise is discarded except a
    // trailing first sync byte. "CF" for a frame inside a short frame's body shows that after a
    // checksum failure the parser searches again inside the rejected bytes.
    const MalformedCase cases[] = {
        {"clean frame", good, "F", 0},
        {"noise before a frame", concat({{0x00, 0xA5, 0x13, 0x5A}, good}), "F", 0},
        {"flipped payload byte", withFlippedByte(good, 6), "C", 0},
        {"flipped checksum byte", withFlippedByte(good, good.size() - 1), "C", 0},
        {"flipped type byte", withFlippedByte(good, 2), "C", 0},
        {"corrupt frame then good", concat({withFlippedByte(good, 7), hello}), "CF", 0},
        {"impossible length", concat({oversizedHeader, hello}), "OF", 0},
        {"truncated frame waits", Bytes(good.begin(), good.end() - 1), "", good.size() - 1},
        {"header alone waits", Bytes(good.begin(), good.begin() + 4), "", 4},
        {"lone first sync byte waits", {0x11, 0xA5}, "", 1},
        {"frame inside a short frame's body", concat({{0xA5, 0x5A, 0x01, 0x05, 0x00}, hello}),
         "C"
         "F",
         0},
        {"two frames back to back", concat({hello, good}), "FF", 0},
    };
    for (const auto& c : cases) {
        // A fresh parser per case, so one case's leftovers cannot shift the next case's events.
        FrameParser parser;
        parser.feed(c.bytes);
        EXPECT_EQ(parseAll(parser), c.events) << c.name;
        EXPECT_EQ(parser.buffered(), c.leftOver) << c.name;
    }
}

TEST(FrameParserTest, AssemblesFramesFedOneByteAtATime) {
    // Negative fields check that signed values survive encodeChunk and decodeChunk.
    const std::vector<FixRecord> fixes(5, FixRecord{1, -2, 3, -4, 5, 6, -1});
    const Bytes stream = concat({encodeHello(), encodeChunk(3, fixes.data(), fixes.size())});
    FrameParser parser;
    std::vector<Frame> frames;
    for (const std::uint8_t byte : stream) {
        parser.feed(ByteView(&byte, 1));
        // Draining after every single byte proves that a frame completes exactly on its last byte
        // and that partial input never produces a spurious error event.
        while (auto event = parser.next()) {
            ASSERT_EQ(event->outcome, Outcome::Frame);
            frames.push_back(event->frame);
        }
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, FrameType::Hello);
    ASSERT_EQ(frames[1].type, FrameType::Chunk);
    const ChunkPayload chunk = decodeChunk(frames[1].payload);
    EXPECT_EQ(chunk.index, 3u);
    EXPECT_EQ(chunk.fixes, fixes);
    EXPECT_EQ(parser.buffered(), 0u);
}

TEST(FrameParserTest, ResetForgetsAPartialFrame) {
    const Bytes good = encodeHello();
    FrameParser parser;
    parser.feed(ByteView(good).first(4));
    // Without reset the four head bytes would remain, and the full frame fed next would be parsed
    // behind them.
    parser.reset();
    parser.feed(good);
    EXPECT_EQ(parseAll(parser), "F");
}

TEST(MessagesTest, RoundTripEveryMessage) {
    LoggerIdent ident;
    ident.fixCount = 1000;
    ident.fixesPerChunk = 128;
    ident.memoryCrc = 0xDEADBEEF;
    ident.model = "KL-200";
    ident.firmware = "2.1b";
    FrameParser parser;
    parser.feed(encodeIdent(ident));
    // One parser serves all three messages; each encoded message completes a frame, which lets the
    // later next() calls be dereferenced unchecked.
    const auto frame = parser.next();
    ASSERT_TRUE(frame && frame->outcome == Outcome::Frame);
    EXPECT_EQ(decodeIdent(frame->frame.payload), ident);
    // 1000 fixes at 128 per chunk round up to 8 chunks. The last chunk, index 7, holds 1000 − 896
    // = 104, and an index past the end holds 0.
    EXPECT_EQ(ident.chunkCount(), 8u);
    EXPECT_EQ(ident.fixesInChunk(7), 1000 - 7 * 128);
    EXPECT_EQ(ident.fixesInChunk(8), 0);

    parser.feed(encodeEraseDone(EraseStatus::Refused));
    EXPECT_EQ(decodeEraseDone(parser.next()->frame.payload), EraseStatus::Refused);
    parser.feed(encodeErase());
    EXPECT_TRUE(isEraseConfirmed(parser.next()->frame.payload));
}

TEST(MessagesTest, RejectsPayloadsOfTheWrongShape) {
    const Bytes shortChunk{1, 0, 0, 0, 2, 0, 1, 2, 3};  // announces 2 fixes, carries 3 bytes
    EXPECT_THROW(decodeChunk(shortChunk), MalformedPayload);
    const Bytes longRequest{1, 0, 0, 0, 9};
    EXPECT_THROW(decodeReadChunk(longRequest), MalformedPayload);
    const Bytes unknownStatus{7};
    EXPECT_THROW(decodeEraseDone(unknownStatus), MalformedPayload);
    const Bytes wrongCode{1, 2, 3, 4};
    // A wrong erase code is a plain false, not a MalformedPayload.
    EXPECT_FALSE(isEraseConfirmed(wrongCode));
    EXPECT_THROW(decodeIdent(Bytes{1, 2, 3}), MalformedPayload);
}

}  // namespace
}  // namespace corvane::device
