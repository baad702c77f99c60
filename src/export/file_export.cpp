#include "export/file_export.h"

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

std::filesystem::path exportViewToFile(const LogStore& store, const FileFormat& format,
                                       const std::filesystem::path& fileName, int recordInterval) {
    if (store.empty()) {
        throw std::runtime_error("Nothing to export: the view holds no fixes");
    }
    const std::filesystem::path target = withExtension(fileName, format.extension);
    AtomicOutputFile file(target);
    const std::string documentName = fileName.string();
    const auto writer = format.open(file.stream(), ExportDocument{documentName, store.viewFix(0)});
    const std::size_t count = store.recordCount();
    for (std::size_t row = 0; row < count; ++row) {
        const TrackPoint& fix = store.viewFix(row);
        const std::size_t position = row + 1;
        const bool lastRecord = format.keepsLastRecord && position == count;
        if (isOnInterval(position, recordInterval) || lastRecord ||
            namesPhoto(fix.fileName.view())) {
            writer->add(fix, lastRecord);
        }
    }
    writer->finish();
    file.commit();
    return target;
}

}  // namespace corvane
