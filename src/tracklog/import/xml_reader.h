#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "byte_source.h"
#include "xml_handler.h"

namespace corvane::import {

// Where the plain-run scanner may take over from expat, and how.
struct PlainRuns {
    // Tags that start a run ("<trkpt"), where the handler accepts runs; none: expat reads all.
    std::span<const std::string_view> tags;
    // Read and scan the bytes on a thread of their own, ahead of expat and the handler: worth a
    // thread for large inputs only.
    bool scanAhead = false;
};

// Streams an XML document from source through expat into handler, with namespaces. Where the
// handler accepts plain runs, the plain-run scanner reads them instead of expat, which is
// several times faster on the points of a large track. Throws TrackImportError naming file and
// line when the XML is not well-formed or the handler throws a ContentError; the handler's and
// the source's other exceptions pass through.
void readXml(ByteSource& source, const std::filesystem::path& file, XmlHandler& handler,
             const PlainRuns& plainRuns = {});

}  // namespace corvane::import
