// zib.exe as a Windows user runs it: its exact output to a file and a pipe, a longer file cut to
// the output, a failed write, and the three ends by a console event.
#include <windows.h>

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

// Runs `command` with standard output on `output` and standard error captured.
outcome run(std::string command, HANDLE output, DWORD creation_flags = 0) {
  HANDLE error_read, error_write;
  EXPECT_TRUE(CreatePipe(&error_read, &error_write, &inheritable, 0));
  SetHandleInformation(error_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = output;
  startup.hStdError = error_write;
  PROCESS_INFORMATION process{};
  outcome result;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, creation_flags, nullptr,
                      nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
    CloseHandle(error_read);
    CloseHandle(error_write);
    return result;
  }
  CloseHandle(error_write);
  result.standard_error = read_all(error_read);
  CloseHandle(error_read);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return result;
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
  // Wine's symbol services read the DWARF debug information; Windows' own would need a PDB.
  if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
    std::vector<std::string> routines;
    for (std::size_t i = 3; i < lines.size() && i < 6; ++i) {
      std::vector<std::string> columns = words_of(lines[i]);  // image, PC, routine, ...
      routines.push_back(columns.size() > 2 ? columns[2] : "");
    }
    EXPECT_EQ(routines, (std::vector<std::string>{"write_list_directed", "ZIB", "main"}))
        << result.standard_error;
  }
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

}  // namespace
