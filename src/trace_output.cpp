/*
 * Splits each message into records and hands every one to the platform layer as soon as it is
 * built. The first call connects standard output and keeps the target in one static unit that
 * later calls reuse. Nothing guards that unit, so calls must not overlap. A refused write or
 * truncation goes to runtime::fail_write, which ends the process.
 */
#include "trace_output.h"

#include <cstddef>
#include <cstring>

#include "platform.h"
#include "runtime.h"

namespace {

constexpr std::size_t list_record_length = 80;  // the leading blank included
constexpr char record_terminator[] = {'\r', '\n'};

struct default_output_unit {
  bool connected;
  platform::standard_output target;
  // True only until the first record has gone to a disk file.
  bool truncate_after_write;
  bool leading_blank_owed;
  std::size_t length;
  char record[list_record_length + sizeof record_terminator];
};

// Constant-initialized, so it is ready without start-up code.
constinit default_output_unit unit{};

}  // namespace

// Kept as one flat function, so that a traceback from a failed write starts right here.
[[gnu::noinline]] void write_list_directed(std::string_view text) {
  if (!unit.connected) {
    unit.target = platform::connect_standard_output();
    unit.truncate_after_write = unit.target.is_disk_file;
    unit.connected = true;
  }

  unit.length = 0;
  unit.leading_blank_owed = true;
  std::size_t done = 0;
  // Runs at least once, so an empty text still gives a blank record; 80 characters give records of
  // 79 and 1.
  do {
    if (unit.leading_blank_owed) {
      unit.record[unit.length++] = ' ';
      unit.leading_blank_owed = false;
    }
    std::size_t piece = text.size() - done;
    if (piece > list_record_length - unit.length) piece = list_record_length - unit.length;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (piece > 0) std::memcpy(unit.record + unit.length, text.data() + done, piece);
    unit.length += piece;
    done += piece;
    std::memcpy(unit.record + unit.length, record_terminator, sizeof record_terminator);
    unit.length += sizeof record_terminator;

    platform::error_code error = 0;
    bool written = platform::write_block(unit.target.handle, unit.record, unit.length, error);
    // Cutting after the first record drops older content beyond it; later records then extend the
    // file.
    if (written && unit.truncate_after_write) {
      written = platform::truncate_at_current_position(unit.target.handle, error);
      unit.truncate_after_write = false;
    }
    if (!written) runtime::fail_write(error);

    unit.length = 0;
    unit.leading_blank_owed = true;
  } while (done < text.size());
}
