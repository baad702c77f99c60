#include "geotag/photo_metadata.h"

#include <exiv2/exiv2.hpp>

#include <memory>

#include "exif_fields.h"
#include "exiv2_messages.h"
#include "exiv2_setup.h"
#include "geotag/photo_formats.h"
#include "photo_file.h"

namespace corvane {

namespace {

// The library names the file by the descriptor's path; the user knows it by its own.
std::string withPhotoName(std::string text, const std::string& descriptorPath,
                          const std::filesystem::path& photo) {
    for (std::size_t at = text.find(descriptorPath); at != std::string::npos;
         at = text.find(descriptorPath, at + photo.string().size())) {
        text.replace(at, descriptorPath.size(), photo.string());
    }
    return text;
}

// The library hands its images over in a deprecated smart pointer; ours takes them at once.
using ImagePointer = std::unique_ptr<Exiv2::Image>;

// The photo's metadata as the library reads it from the open file.
ImagePointer readWithLibrary(const PhotoFile& file, const std::filesystem::path& photo) {
    prepareExiv2();
    const std::string path = file.descriptorPath().string();
    try {
        ImagePointer image(Exiv2::ImageFactory::open(path).release());
        image->readMetadata();
        return image;
    } catch (const std::exception& error) {
        throw PhotoReadError(
            "Cannot read photo \"" + photo.string() +
            "\". exiv2 cannot read its metadata: " + withPhotoName(error.what(), path, photo));
    }
}

bool isJpeg(const Exiv2::DataBuf& bytes) {
    return bytes.size_ > 2 && bytes.pData_[0] == 0xFF && bytes.pData_[1] == 0xD8;
}

std::optional<std::string> largestJpegPreview(const std::filesystem::path& photo) {
    try {
        const PhotoFile file(photo);
        const ImagePointer image = readWithLibrary(file, photo);
        const Exiv2::PreviewManager previews(*image);
        std::optional<Exiv2::PreviewProperties> largest;
        for (const Exiv2::PreviewProperties& preview : previews.getPreviewProperties()) {
            if (preview.mimeType_ == "image/jpeg" &&
                (!largest ||
                 preview.width_ * preview.height_ > largest->width_ * largest->height_)) {
                largest = preview;
            }
        }
        if (!largest) {
            return std::nullopt;
        }
        const Exiv2::DataBuf bytes = previews.getPreviewImage(*largest).copy();
        if (!isJpeg(bytes)) {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(bytes.pData_),
                           static_cast<std::size_t>(bytes.size_));
    } catch (const std::exception&) {
        // A photo without a usable preview simply has none to show or to pack.
        return std::nullopt;
    }
}

}  // namespace

PhotoExif readPhotoMetadata(const std::filesystem::path& photo) {
    if (!isSidecarOnlyPhoto(photo)) {
        return readPhotoExif(photo);
    }
    const Exiv2MessageCapture messages(photo.string());
    const PhotoFile file(photo);
    const ImagePointer image = readWithLibrary(file, photo);
    if (image->exifData().empty()) {
        return {};
    }
    return photoExifOf(image->exifData());
}

std::optional<std::string> embeddedJpegPreview(const std::filesystem::path& photo) {
    Exiv2MessageCapture messages(photo.string());
    std::optional<std::string> preview = largestJpegPreview(photo);
    // A preview is a convenience: what the library says of a photo without one is no news.
    messages.take();
    return preview;
}

std::optional<std::string> exifThumbnailJpeg(std::string_view tiffData, const std::string& photo) {
    prepareExiv2();
    Exiv2MessageCapture messages(photo);
    std::optional<std::string> thumbnail;
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiffData.data()),
                                  static_cast<std::uint32_t>(tiffData.size()));
        const Exiv2::DataBuf data = Exiv2::ExifThumbC(exif).copy();
        if (data.size_ > 0) {
            thumbnail.emplace(reinterpret_cast<const char*>(data.pData_),
                              static_cast<std::size_t>(data.size_));
        }
    } catch (const Exiv2::AnyError&) {
        thumbnail.reset();
    }
    messages.take();
    return thumbnail;
}

}  // namespace corvane
