// Any bytes as what a serial line delivers to the host. The first byte sets the size of the pieces
// the line hands over (1 to 256 bytes); the rest is the line's traffic. Beyond crashes and
// sanitizer reports this checks what the download relies on:
// - the frames and faults found do not depend on how the traffic was cut into pieces;
// - every frame found encodes back into a frame that reads as itself;
// - the message decoders take any payload with a result or a MalformedPayload, nothing else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/frame_parser.h"
#include "device/messages.h"

namespace {

using namespace corvane::device;

bool sameEvent(const FrameParser::Event& a, const FrameParser::Event& b) {
    return a.outcome == b.outcome && a.frame.type == b.frame.type &&
           a.frame.payload == b.frame.payload;
}

void drain(FrameParser& parser, std::vector<FrameParser::Event>& events) {
    while (auto event = parser.next()) {
        events.push_back(std::move(*event));
    }
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void decode(const Frame& frame) {
    try {
        switch (frame.type) {
            case FrameType::Ident:
                decodeIdent(frame.payload);
                break;
            case FrameType::Chunk:
                decodeChunk(frame.payload);
                break;
            case FrameType::EraseDone:
                decodeEraseDone(frame.payload);
                break;
            case FrameType::ReadChunk:
                decodeReadChunk(frame.payload);
                break;
            case FrameType::Erase:
                isEraseConfirmed(frame.payload);
                break;
            default:
                break;
        }
    } catch (const MalformedPayload&) {
    }
}

void requireReadsBackAsItself(const Frame& frame) {
    FrameParser parser;
    parser.feed(encodeFrame(frame.type, frame.payload));
    std::vector<FrameParser::Event> events;
    drain(parser, events);
    require(events.size() == 1 && sameEvent(events[0], {FrameParser::Outcome::Frame, frame}) &&
            parser.buffered() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t pieceSize = std::size_t{data[0]} + 1;
    const ByteView traffic(data + 1, size - 1);

    FrameParser atOnce;
    atOnce.feed(traffic);
    std::vector<FrameParser::Event> expected;
    drain(atOnce, expected);

    FrameParser inPieces;
    std::vector<FrameParser::Event> found;
    for (std::size_t at = 0; at < traffic.size(); at += pieceSize) {
        inPieces.feed(traffic.subspan(at, std::min(pieceSize, traffic.size() - at)));
        drain(inPieces, found);
    }
    require(found.size() == expected.size() &&
            std::equal(found.begin(), found.end(), expected.begin(), sameEvent));
    require(inPieces.buffered() == atOnce.buffered());

    for (const FrameParser::Event& event : found) {
        if (event.outcome == FrameParser::Outcome::Frame) {
            requireReadsBackAsItself(event.frame);
            decode(event.frame);
        }
    }
    return 0;
}
