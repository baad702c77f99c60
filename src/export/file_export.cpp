#include "export/file_export.h"

#include <algorithm>
#include <future>
#include <stdexcept>

#include "export/thinning.h"
#include "fileio/safe_replace.h"
#include "tracklog/text_encoding.h"

namespace corvane {

std::filesystem::path withExtension(const std::filesystem::path& fileName,
                                    std::string_view extension) {
    const std::string name = fileName.string();
    if (name.size() >= extension.size() &&
        equalsIgnoringCase(std::string_view(name).substr(name.size() - extension.size()),
                           extension)) {
        return fileName;
    }
    return name + std::string(extension);
}

namespace {

// The view's rows [begin, end) that the export writes, with the thinning rule.
void writeRows(RecordWriter& writer, const LogStore& store, const FileFormat& format,
               int recordInterval, std::size_t begin, std::size_t end) {
    const std::size_t count = store.recordCount();
    for (std::size_t row = begin; row < end; ++row) {
        const TrackPoint& fix = store.viewFix(row);
        const std::size_t position = row + 1;
        const bool lastRecord = format.keepsLastRecord && position == count;
        if (isOnInterval(position, recordInterval) || lastRecord ||
            namesPhoto(fix.fileName.view())) {
            writer.add(fix, lastRecord);
        }
    }
}

// Fills text with the records of rows [begin, end), as they stand in the middle of the document.
// The string is reused from block to block, so its memory is taken once.
void writeRowsInto(std::string& text, const LogStore& store, const FileFormat& format,
                   int recordInterval, std::size_t begin, std::size_t end) {
    text.clear();
    const auto writer = format.openRecords(text);
    writeRows(*writer, store, format, recordInterval, begin, end);
    writer->finish();
}

// Formatting the records is nearly all the work of an export, and each record stands alone in
// most formats: there, a second thread writes every other block of rows while this one writes
// the rest and adds both to the document in view order.
constexpr std::size_t kRowsPerBlock = 16384;

void writeAllRows(RecordWriter& writer, const LogStore& store, const FileFormat& format,
                  int recordInterval) {
    const std::size_t count = store.recordCount();
    if (format.openRecords == nullptr || count < 2 * kRowsPerBlock) {
        writeRows(writer, store, format, recordInterval, 0, count);
        return;
    }
    const auto writeBlock = [&store, &format, recordInterval, count](std::string& text,
                                                                     std::size_t block) {
        const std::size_t begin = block * kRowsPerBlock;
        writeRowsInto(text, store, format, recordInterval, begin,
                      std::min(begin + kRowsPerBlock, count));
    };
    const std::size_t blocks = (count + kRowsPerBlock - 1) / kRowsPerBlock;
    // The other thread works one block ahead, into the buffer not being added to the document.
    std::string mine;
    std::string theirs[2];
    std::future<void> odd =
        std::async(std::launch::async, writeBlock, std::ref(theirs[0]), std::size_t{1});
    for (std::size_t even = 0, round = 0; even < blocks; even += 2, ++round) {
        writeBlock(mine, even);
        std::string* const ready = odd.valid() ? &theirs[round % 2] : nullptr;
        if (ready != nullptr) {
            odd.get();
        }
        if (even + 3 < blocks) {
            odd = std::async(std::launch::async, writeBlock, std::ref(theirs[(round + 1) % 2]),
                             even + 3);
        }
        writer.addWritten(mine);
        if (ready != nullptr) {
            writer.addWritten(*ready);
        }
    }
}

}  // namespace

std::filesystem::path exportViewToFile(const LogStore& store, const FileFormat& format,
                                       const std::filesystem::path& fileName, int recordInterval) {
    if (store.empty()) {
        throw std::runtime_error("Nothing to export: the view holds no fixes");
    }
    const std::filesystem::path target = withExtension(fileName, format.extension);
    SafeReplace file(target);
    const std::string documentName = fileName.string();
    const auto writer = format.open(file.stream(), ExportDocument{documentName, store.viewFix(0)});
    writeAllRows(*writer, store, format, recordInterval);
    writer->finish();
    file.commit();
    return target;
}

}  // namespace corvane
