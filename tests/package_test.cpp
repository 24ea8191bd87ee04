// The audit where C and C++ projects already are: installed as a CMake package whose
// callgraph_add_docs() a project's own build calls, and packaged for Debian.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Both programs are asked for because the project's Doxyfile turns on graphs, which doxygen has
// dot draw.
bool generator_installed() { return on_path("doxygen") && on_path("dot"); }

// A C library that documents itself in its header, built with CMake, its docs target the audit's.
struct cmake_project {
  // Members are initialised in the order they are declared, so top has to come first: the other
  // paths are built from it. The install prefix lies under it too, and goes when the project is
  // removed.
  std::string top = temporary_path("cmake_package");
  std::string prefix = top + "/prefix", project = top + "/shelf", build = top + "/shelf/build";
  // Writes the whole project to disk; docs_call, the end of its CMakeLists.txt, is all that
  // differs between the tests.
  explicit cmake_project(const std::string& docs_call) {
    // Clears what an earlier run may have left, so that the first build of a test cannot find an
    // old build tree or results in it.
    fs::remove_all(top);
    fs::create_directories(project + "/include");
    fs::create_directories(project + "/src");
    write_file(project + "/include/shelf.h",
               "/** @file shelf.h A shelf. */\n/** Opens it. */\nvoid shelf_open(void);\n/** Opens it twice. */\n"
               "void shelf_twice(void);\n");
    // The one call between the project's functions is shelf_twice to shelf_open, made twice in the
    // same body.
    write_file(project + "/src/shelf.c",
               "#include \"shelf.h\"\nstatic int opened;\nvoid shelf_open(void) { ++opened; }\n"
               "void shelf_twice(void) { shelf_open(); shelf_open(); }\n");
    write_file(project + "/Doxyfile",
               "INPUT = include src\nHAVE_DOT = YES\nCALL_GRAPH = YES\nCALLER_GRAPH = YES\nGENERATE_LATEX = NO\n");
    // docs_call comes after the compile database is switched on and after the package is found, so
    // it can use the package's function and can also switch the database off again, as a case
    // below does.
    write_file(project + "/CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.25)\nproject(shelf C)\nset(CMAKE_EXPORT_COMPILE_COMMANDS ON)\n"
               "add_library(shelf src/shelf.c)\ntarget_include_directories(shelf PUBLIC include)\n"
               "find_package(CallgraphReport 1 REQUIRED)\n" + docs_call + "\n");
  }
  // Runs on each way out of a test, a failed ASSERT included, since that returns from the test's
  // function.
  ~cmake_project() { fs::remove_all(top); }
  captured run(const std::vector<std::string>& command) const { return run_capturing(command); }
  // The prefix path is how find_package comes to the copy installed for this test, so install_into
  // must have filled p.prefix before this is called.
  captured configure() const {
    return run({"cmake", "-S", project, "-B", build, "-DCMAKE_PREFIX_PATH=" + prefix});
  }
  // Needs a build tree that configure has already made.
  captured docs() const { return run({"cmake", "--build", build, "--target", "docs"}); }
};

// Installs from the build tree of zib itself, which must have been built, and takes only the
// callgraph component.
captured install_into(const std::string& prefix) {
  return run_capturing({"cmake", "--install", ZIB_BUILD_DIR, "--prefix", prefix, "--component", "callgraph"});
}

// find_package(CallgraphReport) and callgraph_add_docs(): building the docs target writes the
// corrected documentation into the build tree, and a build again compiles no unit for the truth.
TEST(CmakePackage, TheDocsTargetWritesTheCorrectedDocumentationAndItsTruthIsKept) {
  if (!generator_installed()) GTEST_SKIP() << "doxygen or graphviz is not installed";
  cmake_project p("callgraph_add_docs(docs DOXYFILE Doxyfile CORRECT FAIL_UNDER 0.9)");
  captured installed = install_into(p.prefix);
  ASSERT_EQ(installed.result.exit_status, 0) << installed.result.standard_error;
  // The project asks for version 1 of the package, and CMake accepts a package for a requested
  // version only if a version file beside its configuration says that it fits.
  ASSERT_TRUE(fs::exists(p.prefix + "/lib/cmake/CallgraphReport/CallgraphReportConfigVersion.cmake"));
  captured configured = p.configure();
  ASSERT_EQ(configured.result.exit_status, 0) << configured.result.standard_error << configured.standard_output;
  captured first = p.docs();
  ASSERT_EQ(first.result.exit_status, 0) << first.result.standard_error << first.standard_output;
  // The one unit is shelf.c, and the two functions are shelf_open and shelf_twice.
  EXPECT_NE(first.standard_output.find("1 units of the truth; 2 functions judged"), std::string::npos)
      << first.standard_output;
  // Doxygen writes the dot of shelf.h as _8 in the page's name.
  EXPECT_TRUE(fs::exists(p.build + "/docs/doxyfile/corrected/shelf_8h.html"));
  EXPECT_TRUE(fs::exists(p.build + "/docs/summary.json"));
  // Nothing has changed since the first build, yet the target runs again and prints its report.
  // The unit is still counted, but its truth must now come from the cache.
  captured again = p.docs();
  ASSERT_EQ(again.result.exit_status, 0) << again.result.standard_error << again.standard_output;
  EXPECT_NE(again.standard_output.find("1 units of the truth (1 of them read from the cache, not compiled again)"),
            std::string::npos)
      << again.standard_output;
}

// Where the build writes no compile database, or the out folder is in the source tree, the
// project's configure says so.
TEST(CmakePackage, AConfigureThatCannotAuditSaysWhy) {
  // Each case is the end of the project's CMakeLists.txt and a piece of the message that configure
  // must then give. The project's build folder also lies under its source folder, and the test
  // above writes its results there, so being under the source folder is not by itself enough for a
  // refusal.
  struct setup {
    const char* call;
    const char* said;
  } cases[] = {
      {"set(CMAKE_EXPORT_COMPILE_COMMANDS OFF)\ncallgraph_add_docs(docs DOXYFILE Doxyfile)",
       "set CMAKE_EXPORT_COMPILE_COMMANDS to ON"},
      {"callgraph_add_docs(docs DOXYFILE Doxyfile OUT ${CMAKE_SOURCE_DIR}/audit)", "is in the source tree"},
  };
  for (const setup& c : cases) {
    SCOPED_TRACE(c.call);
    // Each case has a project of its own, removed at the end of its turn with the prefix inside
    // it, so the package is installed again for each.
    cmake_project p(c.call);
    ASSERT_EQ(install_into(p.prefix).result.exit_status, 0);
    captured configured = p.configure();
    EXPECT_NE(configured.result.exit_status, 0);
    // CMake wraps its messages.
    std::string said;
    // Turns each run of blanks and line breaks into one space and drops those at the start, so a
    // message wrapped in mid-sentence still matches. The character c hides the case c only within
    // this loop; c.said below is the case's again.
    for (char c : configured.result.standard_error)
      if (!std::isspace(static_cast<unsigned char>(c))) said += c;
      else if (!said.empty() && said.back() != ' ') said += ' ';
    EXPECT_NE(said.find(c.said), std::string::npos) << configured.result.standard_error;
  }
}

// cpack -G DEB makes callgraph-report_<version>_<arch>.deb, which depends on what the program
// runs and on the libraries it links.
TEST(DebianPackage, ItsControlFieldsNameThePackageAndWhatItNeeds) {
  if (!on_path("cpack") || !on_path("dpkg-deb") || !on_path("dpkg-shlibdeps"))
    GTEST_SKIP() << "cpack, dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed";
  std::string top = temporary_path("debian_package");
  fs::remove_all(top);
  // The -B option puts the package under top, so removing that folder at the end clears it away.
  captured made = run_capturing({"cpack", "-G", "DEB", "--config", std::string(ZIB_BUILD_DIR) + "/CPackConfig.cmake", "-B", top});
  ASSERT_EQ(made.result.exit_status, 0) << made.standard_output << made.result.standard_error;
  std::string deb;
  // Looks only at the top level of the folder, where the finished package is expected, and not
  // into folders below it.
  for (const auto& entry : fs::directory_iterator(top))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << made.standard_output;
  // The command's output ends in a newline, which has to go before the name is used in the file
  // name and the field below.
  std::string arch = run_capturing({"dpkg", "--print-architecture"}).standard_output;
  while (!arch.empty() && arch.back() == '\n') arch.pop_back();
  // Only the start and the end of the name are checked, so a new version number does not break the
  // test.
  EXPECT_EQ(fs::path(deb).filename().string().rfind("callgraph-report_", 0), 0u) << deb;
  EXPECT_TRUE(deb.ends_with("_" + arch + ".deb")) << deb;
  captured info = run_capturing({"dpkg-deb", "-f", deb, "Package", "Architecture", "Depends"});
  ASSERT_EQ(info.result.exit_status, 0) << info.result.standard_error;
  // The newline in the text makes this the whole value, where a longer package name would
  // otherwise match too.
  EXPECT_NE(info.standard_output.find("Package: callgraph-report\n"), std::string::npos) << info.standard_output;
  EXPECT_NE(info.standard_output.find("Architecture: " + arch + "\n"), std::string::npos);
  // These are looked for as parts of the text, so a version condition after a name, or a longer
  // name that begins with it, still matches.
  for (const char* needed : {"doxygen", "graphviz", "g++", "libxml2", "libcgraph6", "libstdc++6"})
    EXPECT_NE(info.standard_output.find(needed), std::string::npos) << needed << " in " << info.standard_output;
  captured listed = run_capturing({"dpkg-deb", "-c", deb});
  // The last path has no beginning, as the library folder it is installed in is not fixed here.
  for (const char* file : {"./usr/bin/callgraph_report", "./usr/share/man/man1/callgraph_report.1",
                           "/cmake/CallgraphReport/CallgraphReportConfig.cmake"})
    EXPECT_NE(listed.standard_output.find(file), std::string::npos) << file;
  // The package carries the audit and not zib; the newline keeps a longer name that starts with
  // zib from matching.
  EXPECT_EQ(listed.standard_output.find("./usr/bin/zib\n"), std::string::npos);
  // Its man page is the whole manual, where the build could render it: the verdicts and causes.
  if (std::string(ZIB_MAN_PAGE_PATH).ends_with("/man/callgraph_report.1")) {
    // Listing a package shows only names, so it is unpacked under top to read the page's text.
    captured unpacked = run_capturing({"dpkg-deb", "-x", deb, top + "/unpacked"});
    ASSERT_EQ(unpacked.result.exit_status, 0) << unpacked.result.standard_error;
    std::string page = file_contents(top + "/unpacked/usr/share/man/man1/callgraph_report.1");
    for (const char* section : {".SH NAME", ".SH Verdicts", ".SH Causes, and what to do", ".SH Exit status"})
      EXPECT_NE(page.find(section), std::string::npos) << section;
  }
  // What a compile farm's machines run for --truth-launcher, where the plugin was built.
  if (!std::string(CALLGRAPH_TRUTH_WRAPPER_PATH).empty()) {
    for (const char* file : {"./usr/bin/callgraph-truth-g++", "/callgraph_report/callgraph_truth.so"})
      EXPECT_NE(listed.standard_output.find(file), std::string::npos) << file;
  }
  fs::remove_all(top);
}

}  // namespace
