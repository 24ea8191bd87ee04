// Running zib, or a piece of it, in a child process with standard output wired to a real pipe,
// file or terminal, and reading back exactly what it wrote and how it ended.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct outcome {
  int exit_status = -1;  // set when the child exited
  int signal = 0;        // set when a signal ended it
  std::string standard_error;
};

// The ten records of a complete run, each a blank, the text and CR LF.
const std::vector<std::string>& expected_records();
std::string join(const std::vector<std::string>& records);
std::string record(const std::string& text);  // " " + text + "\r\n"

// Starts a child whose descriptor 1 is `standard_output` (-1: closed) and whose standard error
// goes to a pipe; every signal is back at its default. The child runs `body` and exits 0.
struct child {
  pid_t pid;
  int standard_error_fd;
};
child start_child(const std::function<void()>& body, int standard_output);
outcome wait_for(child started);

outcome run_in_child(const std::function<void()>& body, int standard_output);

// Runs a program found on PATH or by path; `environment` entries are added to the child's, and
// `before_exec` sets up what else a parent hands it (ignored signals, limits).
child start_program(const std::vector<std::string>& arguments, int standard_output,
                    int standard_input = -1, const std::vector<std::string>& environment = {},
                    const std::function<void()>& before_exec = {});
outcome run_program(const std::vector<std::string>& arguments, int standard_output,
                    int standard_input = -1, const std::vector<std::string>& environment = {},
                    const std::function<void()>& before_exec = {});

// Runs a program with its standard output read into a string as well as its standard error.
struct captured {
  outcome result;
  std::string standard_output;
};
captured run_capturing(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {});

// strace, when it is installed and may trace here.
bool strace_usable();

struct pipe_ends {
  int read_fd;
  int write_fd;
};
// In packet mode every write(2) arrives as one read, so write boundaries can be seen.
pipe_ends make_pipe(bool packets = false);
std::vector<std::string> read_packets(int fd);
std::string read_all(int fd);

std::string temporary_path(const std::string& name);
std::string file_contents(const std::string& path);
void write_file(const std::string& path, const std::string& contents);
bool on_path(const std::string& program);

// One row of a traceback, split into its five columns.
struct traceback_row {
  std::string image, pc, routine, line, source;
};
// The rows under the traceback's header; a line that is not a row fails the current test.
std::vector<traceback_row> traceback_rows(const std::string& standard_error);

// Runs `program` under strace with its k-th write(2), the write of record k, failing with EIO.
outcome fail_at_record(const std::string& program, std::size_t k);

std::vector<std::string> lines_of(const std::string& text);

// Each value that follows `opening` in `text`, up to the next double quote: the links of a page
// (opening `href="`). std::regex is not used: GCC 12 warns inside it under the sanitizers.
std::vector<std::string> quoted_after(const std::string& text, const std::string& opening);
std::vector<std::string> words_of(const std::string& line);

}  // namespace test_support
