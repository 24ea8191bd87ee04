// The generator's XML made to follow the true calls: each function member's <references> and
// <referencedby>, the lists its pages and graphs are drawn from, the rest of each file as it is.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/step.h"

namespace corrected_xml {

// The members a function calls and is called by, each by its anchor ("a49ef...").
struct member_calls {
  std::vector<std::string> references, referenced_by;
};

// Rewrites the compound files of the XML folder `folder` in place: each function member whose
// anchor `calls` holds lists those members, each linked to its member in the XML and written as
// the generator wrote a reference to it where it wrote one; every other member as it is. How many
// files changed, through `changed`; why not, where a file cannot be read or written.
step::status correct(const std::filesystem::path& folder, const std::map<std::string, member_calls>& calls,
                     std::size_t& changed);

}  // namespace corrected_xml
