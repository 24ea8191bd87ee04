/*
 * Checks, in child processes, how write_list_directed cuts a text into records and what a refused
 * write leads to. The cutting tests give the child a packet-mode pipe as descriptor 1 and compare
 * the packets read back with the expected records, so the boundaries between writes count as well
 * as the bytes. The refusal test looks at the exit status and standard error instead.
 */
#include "trace_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using namespace test_support;

// Characters that differ from position to position, so a cut in the wrong place shows.
std::string sample_text(std::size_t length) {
  std::string text;
  // The 90 characters from '!' to 'z' repeat: position 79 holds 'p', and position 90 is '!' again.
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('!' + i % 90);
  return text;
}

struct cutting_case {
  const char* name;
  std::string text;
  std::vector<std::string> records;  // exactly as each write should hand them over
};

std::vector<cutting_case> cutting_cases() {
  std::string t79 = sample_text(79), t80 = sample_text(80), t158 = sample_text(158),
              t159 = sample_text(159);
  std::string blank_79th = sample_text(100);
  // Index 78 is the last character that fits behind the leading blank; trimming a record's end
  // would lose it.
  blank_79th[78] = ' ';
  // A record takes 79 characters of text: 159 = 79 + 79 + 1 leaves one for the third. The text
  // with a NUL needs its length given, since a plain literal would stop there.
  return {
      {"an empty text gives one record holding a single blank", "", {" \r\n"}},
      {"a 20-character text gives one record of 21", "UPPER_ROUTINE called",
       {" UPPER_ROUTINE called\r\n"}},
      {"a 79-character text gives one record of 80", t79, {record(t79)}},
      {"an 80-character text gives records of 80 and 2", t80,
       {record(t80.substr(0, 79)), record(t80.substr(79))}},
      {"a 158-character text gives two full records and no empty third", t158,
       {record(t158.substr(0, 79)), record(t158.substr(79))}},
      {"a 159-character text gives records of 80, 80 and 2", t159,
       {record(t159.substr(0, 79)), record(t159.substr(79, 79)),
        record(t159.substr(158))}},
      {"a blank as 79th character stays at the end of the first record", blank_79th,
       {record(blank_79th.substr(0, 79)), record(blank_79th.substr(79))}},
      {"bytes are copied unchanged: no escaping, no translation", std::string("a\tb\n\"\xff\0z", 8),
       {std::string(" a\tb\n\"\xff\0z\r\n", 11)}},
  };
}

TEST(WriteListDirected, CutsTextIntoRecordsWrittenOneAtATime) {
  for (const cutting_case& c : cutting_cases()) {
    SCOPED_TRACE(c.name);
    pipe_ends out = make_pipe(/*packets=*/true);
    outcome result = run_in_child([&] { write_list_directed(c.text); }, out.write_fd);
    // The pipe reports its end only when no write end is open. The child has already ended, so its
    // records must fit in the pipe's buffer.
    close(out.write_fd);
    EXPECT_EQ(read_packets(out.read_fd), c.records);
    close(out.read_fd);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "");
  }
}

TEST(WriteListDirected, EachStatementStartsAFreshRecord) {
  pipe_ends out = make_pipe(true);
  outcome result = run_in_child(
      [] {
        write_list_directed("one");
        write_list_directed("");
        // Spills one character into a second record, which "two" must not join.
        write_list_directed(sample_text(80));
        write_list_directed("two");
      },
      out.write_fd);
  close(out.write_fd);
  std::string t80 = sample_text(80);
  EXPECT_EQ(read_packets(out.read_fd),
            (std::vector<std::string>{" one\r\n", " \r\n", record(t80.substr(0, 79)),
                                      record(t80.substr(79)), " two\r\n"}));
  close(out.read_fd);
  EXPECT_EQ(result.exit_status, 0);
}

TEST(WriteListDirected, RefusedWriteEndsTheRunWithReportAndStatus38) {
  // Opening /dev/full succeeds, but a write to it fails with ENOSPC.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  outcome result = run_in_child(
      [] {
        write_list_directed("never written");
        (void)!write(STDERR_FILENO, "returned\n", 9);
      },
      full);
  close(full);
  EXPECT_EQ(result.exit_status, 38);
  std::vector<std::string> lines = lines_of(result.standard_error);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "forrtl: No space left on device");
  EXPECT_EQ(lines[1], "forrtl: severe (38): error during write, unit -1, file CONOUT$");
  EXPECT_EQ(words_of(lines[2]),
            (std::vector<std::string>{"Image", "PC", "Routine", "Line", "Source"}));
  EXPECT_EQ(result.standard_error.find("returned"), std::string::npos);
}

}  // namespace
