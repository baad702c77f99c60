#include "export/file_export.h"

#include <algorithm>
#include <future>
#include <sstream>
#include <stdexcept>

#include "export/atomic_output_file.h"
#include "export/thinning.h"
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

// The text of the records of rows [begin, end), as they stand in the middle of the document.
std::string writtenRows(const LogStore& store, const FileFormat& format, int recordInterval,
                        std::size_t begin, std::size_t end) {
    std::ostringstream text;
    const auto writer = format.openRecords(text);
    writeRows(*writer, store, format, recordInterval, begin, end);
    writer->finish();
    return std::move(text).str();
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
    const auto blockText = [&store, &format, recordInterval, count](std::size_t block) {
        const std::size_t begin = std::min(block * kRowsPerBlock, count);
        const std::size_t end = std::min(begin + kRowsPerBlock, count);
        return writtenRows(store, format, recordInterval, begin, end);
    };
    const std::size_t blocks = (count + kRowsPerBlock - 1) / kRowsPerBlock;
    std::future<std::string> odd = std::async(std::launch::async, blockText, 1);
    for (std::size_t even = 0; even < blocks; even += 2) {
        const std::string mine = blockText(even);
        const std::string theirs = odd.valid() ? odd.get() : std::string();
        if (even + 3 < blocks) {
            odd = std::async(std::launch::async, blockText, even + 3);
        }
        writer.addWritten(mine);
        writer.addWritten(theirs);
    }
}

}  // namespace

std::filesystem::path exportViewToFile(const LogStore& store, const FileFormat& format,
                                       const std::filesystem::path& fileName, int recordInterval) {
    if (store.empty()) {
        throw std::runtime_error("Nothing to export: the view holds no fixes");
    }
    const std::filesystem::path target = withExtension(fileName, format.extension);
    AtomicOutputFile file(target);
    const std::string documentName = fileName.string();
    const auto writer = format.open(file.stream(), ExportDocument{documentName, store.viewFix(0)});
    writeAllRows(*writer, store, format, recordInterval);
    writer->finish();
    file.commit();
    return target;
}

}  // namespace corvane
