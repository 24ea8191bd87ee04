// zib.exe as a Windows user runs it: its exact output to a file and a pipe, a longer file cut to
// the output, a failed write, and the three ends by a console event.
#include <windows.h>
#include <dbghelp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string records =
    " This FORTRAN90 program was designed to show a bug in the creation of call and c\r\n"
    " aller graphs in DOXYGEN.\r\n"
    " UPPER_ROUTINE called\r\n"
    " LOWER_ROUTINE called\r\n"
    " LEVEL2INLOWER called\r\n"
    " ANOTHERLEVEL2 called\r\n"
    " LEVEL2INLOWER called\r\n"
    " LEVEL2INUPPER called\r\n"
    " If you let DOXYGEN make a call/caller graph of the program ZIB, some calls are \r\n"
    " ignored.\r\n";

struct outcome {
  DWORD exit_code = 0;
  std::string standard_error;
};

std::string read_all(HANDLE from) {
  std::string all;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) all.append(buffer, n);
  return all;
}

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

struct started {
  PROCESS_INFORMATION process{};
  HANDLE error_read = nullptr;
  bool running = false;
};

// Starts `command` with standard output on `output` and standard error on a pipe, in
// `directory` (null: this one).
started start(std::string command, HANDLE output, DWORD creation_flags = 0,
              const char* directory = nullptr) {
  started child;
  HANDLE error_write;
  EXPECT_TRUE(CreatePipe(&child.error_read, &error_write, &inheritable, 0));
  SetHandleInformation(child.error_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = output;
  startup.hStdError = error_write;
  // Wine now and then fails a start with ERROR_INTERNAL_ERROR (seen once in a CI run); the child
  // never ran, so starting it again tests the same.
  DWORD error = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    child.running = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, creation_flags,
                                   nullptr, directory, &startup, &child.process);
    if (child.running || (error = GetLastError()) != ERROR_INTERNAL_ERROR) break;
    Sleep(100);
  }
  if (!child.running) ADD_FAILURE() << "cannot start " << command << ": " << error;
  CloseHandle(error_write);
  return child;
}

// Reads its standard error to the end and waits for it to exit.
outcome finish(started& child) {
  outcome result;
  result.standard_error = read_all(child.error_read);
  CloseHandle(child.error_read);
  if (!child.running) return result;
  WaitForSingleObject(child.process.hProcess, INFINITE);
  GetExitCodeProcess(child.process.hProcess, &result.exit_code);
  CloseHandle(child.process.hProcess);
  CloseHandle(child.process.hThread);
  return result;
}

// Runs `command` with standard output on `output` and standard error captured.
outcome run(std::string command, HANDLE output, DWORD creation_flags = 0) {
  started child = start(std::move(command), output, creation_flags);
  return finish(child);
}

std::string temporary_file(const char* name) {
  char directory[MAX_PATH];
  GetTempPathA(sizeof directory, directory);
  return std::string(directory) + "zib_test_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

std::string contents_of(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  std::string all = read_all(file);
  CloseHandle(file);
  return all;
}

HANDLE open_for_writing(const std::string& path, DWORD disposition) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = line.find_first_not_of(' ', start)) != std::string::npos) {
    std::size_t end = line.find(' ', start);
    words.push_back(line.substr(start, end - start));
    start = end;
  }
  return words;
}

TEST(ZibExe, WritesTheTenRecordsToAFile) {
  std::string path = temporary_file("new");
  HANDLE file = open_for_writing(path, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  outcome result = run(ZIB_PATH, file);
  CloseHandle(file);
  EXPECT_EQ(contents_of(path), records);
  EXPECT_EQ(result.exit_code, 0u);
  EXPECT_EQ(result.standard_error, "");
  DeleteFileA(path.c_str());
}

TEST(ZibExe, WritesTheSameBytesToAPipe) {
  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 4096));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  outcome result = run(ZIB_PATH, write_end);
  CloseHandle(write_end);
  EXPECT_EQ(read_all(read_end), records);
  CloseHandle(read_end);
  EXPECT_EQ(result.exit_code, 0u);
}

TEST(ZibExe, CutsALongerFileAfterItsOutput) {
  const std::string old(1000, 'x');
  struct file_case {
    const char* name;
    LONG position;
    std::string expected;
  } cases[] = {
      {"opened at its start: exactly the output", 0, records},
      {"positioned part-way: the bytes before stay", 100, old.substr(0, 100) + records},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = temporary_file("existing");
    HANDLE file = open_for_writing(path, CREATE_ALWAYS);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, old.data(), static_cast<DWORD>(old.size()), &written, nullptr));
    SetFilePointer(file, c.position, nullptr, FILE_BEGIN);
    outcome result = run(ZIB_PATH, file);
    CloseHandle(file);
    EXPECT_EQ(contents_of(path), c.expected);
    EXPECT_EQ(result.exit_code, 0u);
    DeleteFileA(path.c_str());
  }
}

TEST(ZibExe, AWriteToAClosedPipeEndsWithTheReportAndTheFullErrorCode) {
  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
  CloseHandle(read_end);
  outcome result = run(ZIB_PATH, write_end);
  CloseHandle(write_end);
  EXPECT_EQ(result.exit_code, 0xC0000026u);
  std::vector<std::string> lines = lines_of(result.standard_error);
  ASSERT_GE(lines.size(), 4u) << result.standard_error;
  char system_text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, ERROR_NO_DATA, 0, system_text, sizeof system_text,
                                nullptr);
  while (length > 0 && (system_text[length - 1] == '\r' || system_text[length - 1] == '\n'))
    system_text[--length] = '\0';
  EXPECT_EQ(lines[0], std::string("forrtl: ") + system_text);
  EXPECT_EQ(lines[1], "forrtl: severe (38): error during write, unit -1, file CONOUT$");
  EXPECT_EQ(lines[2].substr(0, 5), "Image");
  for (const char* column : {"PC", "Routine", "Line", "Source"})
    EXPECT_NE(lines[2].find(column), std::string::npos) << column;
  EXPECT_EQ(lines[3].substr(0, 7), "zib.exe") << "traceback rows name the image";
  EXPECT_EQ(result.standard_error.substr(result.standard_error.size() - 2), "\r\n");
}

// With no standard-output handle zib turns to the console; a process without one cannot open it
// either, and the first write fails with the report.
TEST(ZibExe, NoStandardOutputAndNoConsoleEndsWithTheWriteErrorReport) {
  outcome result = run(ZIB_PATH, INVALID_HANDLE_VALUE, DETACHED_PROCESS);
  EXPECT_EQ(result.exit_code, 0xC0000026u);
  std::vector<std::string> lines = lines_of(result.standard_error);
  ASSERT_GE(lines.size(), 2u) << result.standard_error;
  EXPECT_EQ(lines[1], "forrtl: severe (38): error during write, unit -1, file CONOUT$");
}

TEST(ZibExe, AConsoleEventEndsTheRunWithItsReportAndCode) {
  struct event_case {
    const char* event;
    DWORD exit_code;
  } cases[] = {
      {"control-C", 0xC000013A},  // the platform's own code for a run ended by control-C
      {"control-BREAK", 1},
      {"window-CLOSE", 2},
  };
  for (const event_case& c : cases) {
    SCOPED_TRACE(c.event);
    HANDLE read_end, write_end;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    outcome result = run(std::string(CONSOLE_EVENT_CHILD_PATH) + " " + c.event, write_end);
    CloseHandle(write_end);
    EXPECT_EQ(read_all(read_end), " before the event\r\n");
    CloseHandle(read_end);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.standard_error,
              std::string("forrtl: error (200): program aborting due to ") + c.event +
                  " event\r\n");
  }
}

TEST(ZibExe, OtherConsoleEventsAreLeftToTheSystem) {
  HANDLE read_end, write_end;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inheritable, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  outcome result = run(std::string(CONSOLE_EVENT_CHILD_PATH) + " logoff", write_end);
  CloseHandle(write_end);
  EXPECT_EQ(read_all(read_end), " before the event\r\n not handled, went on\r\n");
  CloseHandle(read_end);
  EXPECT_EQ(result.exit_code, 0u);
  EXPECT_EQ(result.standard_error, "");
}

// The k-th write of a run made to fail: zib's standard output is a named pipe with no buffer, so
// each write waits until it is read; the test reads the records before the k-th, then closes the
// pipe under the write that waits.
outcome run_failing_at_record(const std::string& command, std::size_t k,
                              const char* directory = nullptr) {
  static int pipes = 0;
  std::string name = "\\\\.\\pipe\\zib_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                     std::to_string(++pipes);
  HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   1, 0, 0, 0, nullptr);
  EXPECT_NE(server, INVALID_HANDLE_VALUE);
  HANDLE client = CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0,
                              nullptr);
  EXPECT_NE(client, INVALID_HANDLE_VALUE);
  ConnectNamedPipe(server, nullptr);
  started child = start(command, client, 0, directory);
  CloseHandle(client);

  std::size_t before = 0, at = 0;
  for (std::size_t record = 1; record < k; ++record) before = records.find("\r\n", before) + 2;
  std::string seen;
  char buffer[512];
  while (at < before) {
    DWORD n = 0;
    if (!ReadFile(server, buffer, static_cast<DWORD>(std::min(sizeof buffer, before - at)), &n,
                  nullptr) || n == 0)
      break;
    seen.append(buffer, n);
    at += n;
  }
  CloseHandle(server);
  outcome result = finish(child);
  EXPECT_EQ(seen, records.substr(0, before));
  return result;
}

struct frame {
  std::string image, routine, line, source;
};

// The rows of the traceback that belong to `image`, in order.
std::vector<frame> frames_of(const outcome& result, const std::string& image) {
  std::vector<std::string> lines = lines_of(result.standard_error);
  std::vector<frame> frames;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::vector<std::string> columns = words_of(lines[i]);  // image, PC, routine, line, source
    if (columns.size() == 5 && columns[0] == image)
      frames.push_back({columns[0], columns[2], columns[3], columns[4]});
  }
  return frames;
}

std::vector<std::string> source_lines(const std::string& file) {
  std::string text = contents_of(std::string(ZIB_SOURCE_DIR "/src/") + file);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Names, lines and source files come from the PDB beside zib.exe: its own units carry no other
// debug information. Each row's line is where its routine calls the row above it.
TEST(ZibExe, TheTracebackOfAFailedWriteNamesTheChainFromThePdb) {
  struct failure_case {
    std::size_t record;
    std::vector<std::string> routines;  // below write_list_directed, out to main
  } cases[] = {
      {1, {"ZIB", "main"}},
      {3, {"UPPER_ROUTINE", "ZIB", "main"}},
      {5, {"LEVEL2INLOWER", "LOWER_ROUTINE", "UPPER_ROUTINE", "ZIB", "main"}},
      {7, {"LEVEL2INLOWER", "ANOTHERLEVEL2", "LOWER_ROUTINE", "UPPER_ROUTINE", "ZIB", "main"}},
      {8, {"LEVEL2INUPPER", "UPPER_ROUTINE", "ZIB", "main"}},
      {10, {"UPPER_ROUTINE", "ZIB", "main"}},
  };
  auto source_of = [](const std::string& routine) -> std::string {
    if (routine == "write_list_directed") return "trace_output.cpp";
    if (routine == "main") return "main.cpp";
    if (routine.find("LOWER") != std::string::npos || routine == "ANOTHERLEVEL2") return "lower.cpp";
    return "upper.cpp";
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.record));
    outcome result = run_failing_at_record(ZIB_PATH, c.record);
    EXPECT_EQ(result.exit_code, 0xC0000026u);
    EXPECT_EQ(lines_of(result.standard_error).at(1),
              "forrtl: severe (38): error during write, unit -1, file CONOUT$");
    std::vector<frame> frames = frames_of(result, "zib.exe");
    std::vector<std::string> expected = {"write_list_directed"};
    expected.insert(expected.end(), c.routines.begin(), c.routines.end());
    ASSERT_GE(frames.size(), expected.size()) << result.standard_error;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i]);
      EXPECT_EQ(frames[i].routine, expected[i]) << result.standard_error;
      EXPECT_EQ(frames[i].source, source_of(expected[i]));
      // The line makes the call of the row above: write_list_directed's makes the report's.
      std::string callee = i == 0 ? "fail_write" : expected[i - 1];
      std::vector<std::string> lines = source_lines(frames[i].source);
      std::size_t line = std::strtoul(frames[i].line.c_str(), nullptr, 10);
      ASSERT_TRUE(line >= 1 && line <= lines.size())
          << frames[i].line << " of " << lines.size() << " lines in " << frames[i].source;
      EXPECT_NE(lines[line - 1].find(callee), std::string::npos)
          << frames[i].source << ":" << line << ": " << lines[line - 1];
    }
  }
}

// Without the PDB beside it (nor in the folder it runs in, where the symbol services look too),
// zib.exe still runs and reports; its own rows say Unknown.
TEST(ZibExe, WithoutItsPdbTheTracebackSaysUnknown) {
  std::string directory = temporary_file("no_pdb");
  CreateDirectoryA(directory.c_str(), nullptr);
  std::string copy = directory + "\\zib.exe";
  ASSERT_TRUE(CopyFileA(ZIB_PATH, copy.c_str(), FALSE));
  outcome result = run_failing_at_record(copy, 5, directory.c_str());
  EXPECT_EQ(result.exit_code, 0xC0000026u);
  std::vector<frame> frames = frames_of(result, "zib.exe");
  ASSERT_GE(frames.size(), 6u) << result.standard_error;
  for (const frame& f : frames) {
    EXPECT_EQ(f.routine, "Unknown") << result.standard_error;
    EXPECT_EQ(f.line, "Unknown");
    EXPECT_EQ(f.source, "Unknown");
  }
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(directory.c_str());
}

// The image's own hardening, read off zib.exe: the loader may place it anywhere, high, with its
// data not executable, and the stack protector's check is linked in.
TEST(ZibExe, TheImageIsHardened) {
  std::string image = contents_of(ZIB_PATH);
  ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, image.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS64 nt;
  ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof nt, image.size());
  std::memcpy(&nt, image.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  WORD characteristics = nt.OptionalHeader.DllCharacteristics;
  EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA);
  EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);

  HANDLE process = GetCurrentProcess();
  ASSERT_TRUE(SymInitialize(process, nullptr, FALSE));
  DWORD64 base = SymLoadModuleEx(process, nullptr, ZIB_PATH, nullptr, 0, 0, nullptr, 0);
  ASSERT_NE(base, 0u);
  alignas(SYMBOL_INFO) char storage[sizeof(SYMBOL_INFO) + 256];
  auto* symbol = reinterpret_cast<SYMBOL_INFO*>(storage);
  symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
  symbol->MaxNameLen = 256;
  EXPECT_TRUE(SymFromName(process, "zib!__stack_chk_fail", symbol));
  SymCleanup(process);
}

}  // namespace
