#include "xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "import_error.h"
#include "plain_run_scanner.h"

namespace corvane::import {

namespace {

// Between a name's namespace and its local part in expat's names: no namespace name holds it.
constexpr char kNamespaceSeparator = '\x01';
constexpr std::size_t kBlockBytes = 1 << 19;
// Blocks scanned ahead of the reader, at most.
constexpr std::size_t kBlocksAhead = 2;

// A stretch of a block: bytes for expat, or a run of plain elements the scanner read.
struct Piece {
    std::size_t begin;
    std::size_t end;
    bool plainRun;
    std::size_t firstElement;  // plain runs: their elements in the block's
    std::size_t elementCount;
    std::size_t lineEnds;
};

// The next part of the stream, cut into pieces.
struct Block {
    std::vector<char> bytes;
    std::size_t size = 0;
    std::vector<Piece> pieces;
    PlainElements elements;
    bool last = false;
    std::exception_ptr error;  // what stopped the scanning; the reader throws it in turn
};

// Reads the stream and cuts it into blocks of pieces: a plain run at each run tag (on as long as
// plain elements follow), and bytes for expat between.
class BlockScanner {
public:
    BlockScanner(ByteSource& source, std::span<const std::string_view> tags)
        : source_(source), tags_(tags) {}

    // Fills block with the next part of the stream; block.last tells the end.
    void next(Block& block);

private:
    bool startsRun(const Block& block, std::size_t at) const;
    std::size_t nextRun(const Block& block, std::size_t from) const;
    void fill(Block& block);

    ByteSource& source_;
    std::span<const std::string_view> tags_;
    PlainRunScanner scanner_;
    std::vector<char> carry_;  // the start of an element the last block cut
    bool endOfInput_ = false;
};

void BlockScanner::fill(Block& block) {
    block.bytes.resize(kBlockBytes);
    std::copy(carry_.begin(), carry_.end(), block.bytes.begin());
    block.size = carry_.size();
    carry_.clear();
    // Pipes give little at a time; a block is worth cutting once it is half full.
    while (!endOfInput_ && block.size < kBlockBytes / 2) {
        const std::size_t count =
            source_.read(block.bytes.data() + block.size, kBlockBytes - block.size);
        block.size += count;
        endOfInput_ = count == 0;
    }
}

bool BlockScanner::startsRun(const Block& block, std::size_t at) const {
    const std::string_view rest(block.bytes.data() + at, block.size - at);
    return std::any_of(tags_.begin(), tags_.end(), [&](std::string_view tag) {
        return rest.size() >= tag.size() && sameText(rest.substr(0, tag.size()), tag);
    });
}

// The first place at or after from where a run may start; the block's size when none.
std::size_t BlockScanner::nextRun(const Block& block, std::size_t from) const {
    const char* const data = block.bytes.data();
    for (std::size_t at = from; at < block.size; ++at) {
        const void* found = std::memchr(data + at, '<', block.size - at);
        if (found == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (startsRun(block, at)) {
            return at;
        }
    }
    return block.size;
}

void BlockScanner::next(Block& block) {
    const bool continuesRun = !carry_.empty();
    block.pieces.clear();
    block.elements.clear();
    fill(block);
    std::size_t at = 0;
    bool runMayStart = continuesRun;
    while (at < block.size) {
        if (!tags_.empty() && (runMayStart || startsRun(block, at))) {
            const std::size_t firstElement = block.elements.size();
            const auto run =
                scanner_.scan(std::string_view(block.bytes.data() + at, block.size - at),
                              endOfInput_, block.elements);
            if (run.consumed > 0) {
                block.pieces.push_back({at, at + run.consumed, true, firstElement,
                                        block.elements.size() - firstElement, run.lineEnds});
                at += run.consumed;
            }
            if (run.needsMoreInput) {
                carry_.assign(block.bytes.data() + at, block.bytes.data() + block.size);
                block.size = at;
                break;
            }
            runMayStart = false;
            if (run.consumed > 0) {
                continue;
            }
        }
        const std::size_t end =
            tags_.empty() ? block.size : nextRun(block, startsRun(block, at) ? at + 1 : at);
        block.pieces.push_back({at, end, false, 0, 0, 0});
        at = end;
    }
    block.last = endOfInput_ && carry_.empty();
}

// Hands blocks from a BlockScanner to the reader: on a thread that scans ahead, or in turn.
class BlockPipe {
public:
    BlockPipe(ByteSource& source, std::span<const std::string_view> tags, bool scanAhead);
    ~BlockPipe();
    BlockPipe(const BlockPipe&) = delete;
    BlockPipe& operator=(const BlockPipe&) = delete;

    // The next block; throws what stopped the scanning.
    Block& take();
    // Returns the block take() gave last, for reuse.
    void giveBack();

private:
    void scanAhead(std::stop_token stop);

    BlockScanner scanner_;
    std::deque<std::unique_ptr<Block>> free_;
    std::deque<std::unique_ptr<Block>> full_;
    std::unique_ptr<Block> taken_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::jthread thread_;
};

BlockPipe::BlockPipe(ByteSource& source, std::span<const std::string_view> tags, bool scanAhead)
    : scanner_(source, tags) {
    for (std::size_t i = 0; i < (scanAhead ? kBlocksAhead + 1 : 1); ++i) {
        free_.push_back(std::make_unique<Block>());
    }
    if (scanAhead) {
        thread_ = std::jthread([this](std::stop_token stop) { this->scanAhead(stop); });
    }
}

BlockPipe::~BlockPipe() {
    if (thread_.joinable()) {
        thread_.request_stop();
        changed_.notify_all();
        thread_.join();
    }
}

void BlockPipe::scanAhead(std::stop_token stop) {
    for (;;) {
        std::unique_ptr<Block> block;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [&] { return !free_.empty(); })) {
                return;
            }
            block = std::move(free_.front());
            free_.pop_front();
        }
        try {
            scanner_.next(*block);
        } catch (...) {
            block->error = std::current_exception();
            block->last = true;
        }
        const bool last = block->last;
        {
            std::lock_guard lock(mutex_);
            full_.push_back(std::move(block));
        }
        changed_.notify_all();
        if (last) {
            return;
        }
    }
}

Block& BlockPipe::take() {
    if (!thread_.joinable()) {
        taken_ = std::move(free_.front());
        free_.pop_front();
        scanner_.next(*taken_);
        return *taken_;
    }
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty(); });
        taken_ = std::move(full_.front());
        full_.pop_front();
    }
    if (taken_->error) {
        std::rethrow_exception(taken_->error);
    }
    return *taken_;
}

void BlockPipe::giveBack() {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(taken_));
    }
    changed_.notify_all();
}

// One copy of each namespace name of a document, so that handlers compare namespaces by address.
class Namespaces {
public:
    std::string_view intern(std::string_view space) {
        for (const auto& known : known_) {
            if (*known == space) {
                return *known;
            }
        }
        return *known_.emplace_back(std::make_unique<std::string>(space));
    }

private:
    std::vector<std::unique_ptr<std::string>> known_;
};

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

class XmlReader {
public:
    XmlReader(ByteSource& source, const std::filesystem::path& file, XmlHandler& handler,
              const PlainRuns& plainRuns)
        : source_(source),
          file_(file),
          handler_(handler),
          pipe_(source, plainRuns.tags, plainRuns.scanAhead),
          parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
        if (!parser_) {
            throw std::bad_alloc();
        }
        XML_Parser parser = parser_.get();
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &XmlReader::onStart, &XmlReader::onEnd);
        XML_SetCharacterDataHandler(parser, &XmlReader::onCharacters);
        XML_SetNamespaceDeclHandler(parser, &XmlReader::onNamespaceStart,
                                    &XmlReader::onNamespaceEnd);
        XML_SetCdataSectionHandler(parser, &XmlReader::onCdataStart, &XmlReader::onCdataEnd);
        XML_SetStartDoctypeDeclHandler(parser, &XmlReader::onDoctype);
    }

    void run();

private:
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL onEnd(void* self, const XML_Char* name);
    static void XMLCALL onCharacters(void* self, const XML_Char* text, int length);
    static void XMLCALL onNamespaceStart(void* self, const XML_Char* prefix, const XML_Char* uri);
    static void XMLCALL onNamespaceEnd(void* self, const XML_Char* prefix);
    static void XMLCALL onCdataStart(void* self);
    static void XMLCALL onCdataEnd(void* self);
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int);

    // Runs a handler call from inside expat: an exception must not cross expat's C frames, so it
    // stops the parser and waits for feed() to throw it.
    template <typename Call>
    void guarded(Call&& call);

    XmlName splitName(const char* expatName) {
        const std::string_view name(expatName);
        const std::size_t separator = name.find(kNamespaceSeparator);
        if (separator == std::string_view::npos) {
            return {{}, name};
        }
        return {namespaces_.intern(name.substr(0, separator)), name.substr(separator + 1)};
    }
    std::size_t currentLine() const {
        return static_cast<std::size_t>(XML_GetCurrentLineNumber(parser_.get())) + skippedLines_;
    }
    [[noreturn]] void throwContentError(const ContentError& error, std::size_t line) const {
        throw TrackImportError(file_, line, error.what());
    }
    void feed(const char* bytes, std::size_t size, bool final);
    bool atPlainRunBoundary() const;
    void tellPlainRun(const Block& block, const Piece& piece);

    ByteSource& source_;
    const std::filesystem::path& file_;
    XmlHandler& handler_;
    BlockPipe pipe_;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;

    XML_Index fedBytes_ = 0;
    std::size_t skippedLines_ = 0;  // line ends in the runs the scanner read instead of expat

    std::vector<XmlAttribute> attributes_;
    Namespaces namespaces_;
    std::vector<std::string_view> defaultNamespaces_{std::string_view()};
    bool inCdata_ = false;
    bool plainRunsAllowed_ = true;
    std::exception_ptr handlerError_;
    std::size_t handlerErrorLine_ = 0;
};

template <typename Call>
void XmlReader::guarded(Call&& call) {
    try {
        call();
    } catch (...) {
        handlerError_ = std::current_exception();
        handlerErrorLine_ = currentLine();
        XML_StopParser(parser_.get(), XML_FALSE);
    }
}

void XMLCALL XmlReader::onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto& reader = *static_cast<XmlReader*>(self);
    reader.guarded([&] {
        reader.attributes_.clear();
        for (const XML_Char** at = attributes; *at != nullptr; at += 2) {
            reader.attributes_.push_back({reader.splitName(at[0]), at[1]});
        }
        reader.handler_.startElement(reader.splitName(name), reader.attributes_);
    });
}

void XMLCALL XmlReader::onEnd(void* self, const XML_Char* name) {
    auto& reader = *static_cast<XmlReader*>(self);
    reader.guarded([&] { reader.handler_.endElement(reader.splitName(name)); });
}

void XMLCALL XmlReader::onCharacters(void* self, const XML_Char* text, int length) {
    auto& reader = *static_cast<XmlReader*>(self);
    reader.guarded([&] {
        reader.handler_.characters(std::string_view(text, static_cast<std::size_t>(length)));
    });
}

// The default namespace in scope is what the scanner's elements are in.
void XMLCALL XmlReader::onNamespaceStart(void* self, const XML_Char* prefix, const XML_Char* uri) {
    auto& reader = *static_cast<XmlReader*>(self);
    if (prefix == nullptr) {
        // xmlns="" leaves elements without a namespace, as no declaration does.
        const bool none = uri == nullptr || *uri == '\0';
        reader.defaultNamespaces_.push_back(none ? std::string_view()
                                                 : reader.namespaces_.intern(uri));
    }
}

void XMLCALL XmlReader::onNamespaceEnd(void* self, const XML_Char* prefix) {
    auto& reader = *static_cast<XmlReader*>(self);
    if (prefix == nullptr && reader.defaultNamespaces_.size() > 1) {
        reader.defaultNamespaces_.pop_back();
    }
}

void XMLCALL XmlReader::onCdataStart(void* self) {
    static_cast<XmlReader*>(self)->inCdata_ = true;
}

void XMLCALL XmlReader::onCdataEnd(void* self) {
    static_cast<XmlReader*>(self)->inCdata_ = false;
}

// A document type may give elements default attributes, which only expat knows of.
void XMLCALL XmlReader::onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
    static_cast<XmlReader*>(self)->plainRunsAllowed_ = false;
}

void XmlReader::feed(const char* bytes, std::size_t size, bool final) {
    const XML_Status status = XML_Parse(parser_.get(), bytes, static_cast<int>(size), final);
    fedBytes_ += static_cast<XML_Index>(size);
    if (handlerError_) {
        try {
            std::rethrow_exception(handlerError_);
        } catch (const ContentError& error) {
            throwContentError(error, handlerErrorLine_);
        }
    }
    if (status == XML_STATUS_ERROR) {
        const XML_Error code = XML_GetErrorCode(parser_.get());
        std::string message = std::string("the XML is not well-formed: ") + XML_ErrorString(code);
        if (final && (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                      code == XML_ERROR_PARTIAL_CHAR || code == XML_ERROR_UNCLOSED_CDATA_SECTION)) {
            message += " (the file ends in the middle of its XML: is it cut short?)";
        }
        throw TrackImportError(file_, currentLine(), message);
    }
}

// Expat has taken every byte fed to it (no half token waits inside it), is in element content
// outside CDATA, and the handler takes plain elements there.
bool XmlReader::atPlainRunBoundary() const {
    return plainRunsAllowed_ && !inCdata_ && fedBytes_ > 0 &&
           XML_GetCurrentByteIndex(parser_.get()) == fedBytes_ && handler_.acceptsPlainRuns();
}

void XmlReader::tellPlainRun(const Block& block, const Piece& piece) {
    const std::size_t lineAtStart = currentLine();
    const std::string_view space = defaultNamespaces_.back();
    for (std::size_t i = piece.firstElement; i < piece.firstElement + piece.elementCount; ++i) {
        try {
            block.elements.tell(i, space, handler_);
        } catch (const ContentError& error) {
            throwContentError(error, lineAtStart + block.elements.lineEndsBefore(i) +
                                         block.elements.lineEndsIntoFailedElement());
        }
    }
    skippedLines_ += piece.lineEnds;
}

void XmlReader::run() {
    for (;;) {
        Block& block = pipe_.take();
        for (const Piece& piece : block.pieces) {
            if (piece.plainRun && atPlainRunBoundary()) {
                tellPlainRun(block, piece);
            } else {
                feed(block.bytes.data() + piece.begin, piece.end - piece.begin, false);
            }
        }
        source_.reportProgress();
        const bool last = block.last;
        pipe_.giveBack();
        if (last) {
            feed(nullptr, 0, true);
            return;
        }
    }
}

}  // namespace

void readXml(ByteSource& source, const std::filesystem::path& file, XmlHandler& handler,
             const PlainRuns& plainRuns) {
    XmlReader(source, file, handler, plainRuns).run();
}

}  // namespace corvane::import
