// Text made safe for the tool's pages: escaped for HTML, and names made into URL paths.
#pragma once

#include <string>

namespace html_text {

// `text` with &, <, >, " and ' escaped.
std::string escaped(const std::string& text);

// A name as part of a URL path: a configuration's name is also its folder, and '+' and '=' are
// fine in a path but not everywhere in a URL. '/' stays, separating folders.
std::string path_part(const std::string& name);

}  // namespace html_text
