// The shipped binary is hardened: PIE, full RELRO, a stack that cannot run code, the stack
// protector and _FORTIFY_SOURCE. Read off the binary itself with binutils.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

std::string output_of(const std::string& command) {
  std::string all;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return all;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) all.append(buffer, n);
  pclose(pipe);
  return all;
}

const std::string zib = ZIB_PATH;

// The words of the first line of `text` that contains `key`.
std::vector<std::string> line_with(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(key) != std::string::npos) return test_support::words_of(line);
  return {};
}

bool contains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

TEST(Hardening, TheBinaryIsPositionIndependent) {
  EXPECT_NE(output_of("readelf -hW " + zib).find("DYN (Position-Independent Executable file)"),
            std::string::npos);
  EXPECT_TRUE(contains(line_with(output_of("readelf -dW " + zib), "(FLAGS_1)"), "PIE"));
}

TEST(Hardening, RelocationsAreReadOnlyAfterStartUp) {
  std::string dynamic = output_of("readelf -dW " + zib);
  EXPECT_TRUE(contains(line_with(dynamic, "(FLAGS)"), "BIND_NOW")) << dynamic;
  EXPECT_TRUE(contains(line_with(dynamic, "(FLAGS_1)"), "NOW")) << dynamic;
  EXPECT_FALSE(line_with(output_of("readelf -lW " + zib), "GNU_RELRO").empty());
}

TEST(Hardening, TheStackIsNotExecutable) {
  // GNU_STACK offset vaddr paddr filesz memsz flags align
  std::vector<std::string> stack = line_with(output_of("readelf -lW " + zib), "GNU_STACK");
  ASSERT_EQ(stack.size(), 8u);
  EXPECT_EQ(stack[6], "RW");
}

// Writing an error line copies into a stack buffer: the function must carry a canary, and the
// copy must be the checked one.
TEST(Hardening, StackProtectorAndFortifyGuardTheProgramsOwnCode) {
  const std::string function = "_ZN8platform16write_error_lineESt17basic_string_viewIcSt11char_traitsIcEE";
  std::string code =
      output_of("objdump -d --no-show-raw-insn --disassemble=" + function + " " + zib);
  ASSERT_NE(code.find("<" + function + ">:"), std::string::npos) << code;
  EXPECT_NE(code.find("%fs:0x28"), std::string::npos) << "no stack canary\n" << code;
  EXPECT_NE(code.find("<__stack_chk_fail"), std::string::npos) << code;
  EXPECT_NE(code.find("<__memcpy_chk"), std::string::npos) << "not fortified\n" << code;
}

}  // namespace
