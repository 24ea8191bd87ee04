// Folders of thousands of files (a generator's last output) removed beside the work, not before
// it: moved aside at once, then removed on a thread of their own.
#pragma once

#include <filesystem>

namespace removal {

// Moves `path` aside, to "<path>.removing-<process>-<n>", and removes it on a thread, with what
// an earlier run left moved aside there and never removed; where it cannot be moved, removes it
// now. `path` is gone when this returns.
void remove_later(const std::filesystem::path& path);

// Waits for every removal begun; the program's end waits for them too.
void wait();

}  // namespace removal
