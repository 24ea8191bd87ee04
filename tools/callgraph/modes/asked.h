// What the command line asks for, made whole: the folders, the configurations file and the
// number of processes, where the options leave them to the tool.
#pragma once

#include <filesystem>
#include <string>

#include "options.h"

namespace modes {

// The out folder asked for, absolute.
std::filesystem::path out_path(const options::options& o);

// Where each unit's truth is kept between runs: as asked, or the out folder's cache/.
std::filesystem::path cache_path(const options::options& o);

// The configurations file the options name, or the one the tool ships.
std::string configurations_path(const options::options& o);

// The processes run at once: as asked, or one per processor.
int jobs_for(const options::options& o);

}  // namespace modes
