// The report for scripts: a fixed header line, then one row per configuration and call.
#pragma once

#include <string>

#include "report.h"

namespace tsv_writer {

inline constexpr char header[] = "configuration\tcaller\tcallee\tcall_graph\tcaller_graph\n";

std::string write(const report::report& r);

}  // namespace tsv_writer
