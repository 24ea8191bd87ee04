// Result files written whole or not at all: a full disk, a write error or an interrupt never
// leaves one empty or half-written where a reader would take it for finished.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/step.h"

namespace atomic_file {

// Writes `text` as `path`, through a file beside it renamed over it; why not, with the system's
// words.
step::status write(const std::filesystem::path& path, const std::string& text);

// The same, the text made a part at a time by `make` and written as it comes: a table of tens
// of megabytes is never whole in memory.
using sink = std::function<void(std::string_view)>;
step::status write_streamed(const std::filesystem::path& path, const std::function<void(const sink&)>& make);

// The same, without waiting for the disk to hold it: for the many files of a folder that is
// whole only once all of them are written, where a wait for each would cost more than the work.
step::status write_unsynced(const std::filesystem::path& path, const std::string& text);

// `text` added at the end of `path` (made where it is not there), the whole file written again.
step::status append(const std::filesystem::path& path, const std::string& text);

// Writes each (name, text) into `folder`, in order, up to the first that fails.
step::status write_all(const std::filesystem::path& folder,
                          const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace atomic_file
