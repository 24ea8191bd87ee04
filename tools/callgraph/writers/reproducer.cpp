/*
 * Turns one case into a folder and a tar.gz that reproduce it elsewhere: the sources, a Doxyfile,
 * a README and a shell script. `write` fills the folder and calls `pack` last, since the archive
 * must hold the finished files. The script is joined from pieces that run in one shell, so the
 * later ones depend on the variables, working folder and files set up by those before. The
 * compiler's calls are written into the script as data, which lets it judge the graphs without a
 * compiler.
 */
#include "writers/reproducer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/atomic_file.h"
#include "model/doxyfile_cut.h"
#include "model/names.h"
#include "readers/file_text.h"
#include "runs/processes.h"

namespace reproducer {

namespace {

namespace fs = std::filesystem;
using call_judge::edge_verdict;

// The compiler's calls between the case's functions, each pair once with its first call site.
std::map<std::pair<std::size_t, std::size_t>, std::string> calls_of(const truth::program& truth) {
  // Keyed by the functions' indices, so the pairs come out sorted by caller and then callee,
  // whatever order the calls were found in. The site keeps only the file's name, as in "a.cpp:12".
  std::map<std::pair<std::size_t, std::size_t>, std::string> calls;
  // Only direct calls, because the script reports each pair listed here as missing when a graph
  // lacks it. Virtual calls go to its "allowed" list instead.
  for (const truth::call& c : truth.calls)
    if (c.kind == truth::call_kind::direct)
      calls.emplace(std::make_pair(c.caller, c.callee),
                    fs::path(c.file).filename().string() + ":" + std::to_string(c.line));
  return calls;
}

std::string display_name(const truth::function& f) { return f.name + f.parameters; }

// A line for a here-document: no tab or line break inside a field.
std::string field(std::string text) {
  // awk splits the lines at tabs, so a tab inside a name would shift the later fields and a line
  // break would start a new record.
  for (char& c : text)
    if (c == '\t' || c == '\n') c = ' ';
  return text;
}

const char* graph_name(dot_graph::graph_kind k) {
  return k == dot_graph::graph_kind::call ? "call graphs" : "caller graphs";
}


// The script's own checks: the generator and graphviz on the path, a work folder removed on exit.
std::string script_preamble(const suite_cases::case_folder& folder, const report::row& row) {
  // `field` keeps `folder.shows` on one line; a line break in it would end the shell comment and
  // turn the rest into commands. On a signal the second trap exits with 2, which in turn runs the
  // EXIT trap that removes the work folder. That folder is made fresh on each run, so the reader's
  // copy of the case stays untouched.
  return "#!/bin/sh\n"
         "# Reproduces " + folder.category + "/" + folder.name + " under " + row.configuration + ": " +
         field(folder.shows) + "\n"
         "# Runs the generator on a copy of this folder and prints the calls the compiler makes that\n"
         "# its call and caller graphs leave out, and those they draw that the code does not make.\n"
         "# Exit status: 0 the fault shows, 1 the graphs match the compiler's calls, 2 it cannot run.\n"
         "# DOXYGEN names the generator to run (default: doxygen).\n"
         "DOXYGEN=${DOXYGEN:-doxygen}\n"
         "if ! command -v \"$DOXYGEN\" >/dev/null 2>&1 || ! command -v dot >/dev/null 2>&1; then\n"
         "  echo \"reproduce: needs the generator ($DOXYGEN) and graphviz's dot on the path\" >&2\n"
         "  exit 2\n"
         "fi\n"
         "here=$(cd \"$(dirname \"$0\")\" && pwd) || exit 2\n"
         "work=$(mktemp -d \"${TMPDIR:-/tmp}/reproduce.XXXXXX\") || exit 2\n"
         "trap 'rm -rf \"$work\"' EXIT\n"
         "trap 'exit 2' HUP INT TERM\n"
         "mkdir \"$work/src\" || exit 2\n";
}

// The case's files copied into the work folder. Files in folders of their own (a project's
// headers) keep them: where the generator finds an #include can be the fault.
std::string script_copies(const suite_cases::case_folder& folder, bool& folders) {
  std::string text;
  // Set for the caller: true once a file lies in a folder of its own, which makes
  // `script_generator_run` turn on RECURSIVE so that the generator looks below src.
  folders = false;
  for (const std::string& file : folder.files) {
    std::string in = fs::path(file).parent_path().generic_string();
    if (!in.empty()) {
      folders = true;
      // "inc/a.h" gives a mkdir of "$work/src/inc" and a copy into it, while "a.cpp" goes straight
      // into "$work/src/". With -p, a folder shared by several files may be made again without an
      // error.
      text += "mkdir -p \"$work/src/" + in + "\" || exit 2\n";
    }
    text += "cp \"$here/" + file + "\" \"$work/src/" + (in.empty() ? "" : in + "/") + "\" || exit 2\n";
  }
  return text;
}

// The generator run on the copy, its XML and HTML checked for.
std::string script_generator_run(const report::row& row, bool folders) {
  // The settings are printed after the case's Doxyfile because a later assignment replaces an
  // earlier one, so the script's input and output folders win. The combined file is written to the
  // work folder, not beside the original. The judge reads the .dot files left in out/html, so the
  // case's settings must not have the generator delete them. The folders are tested as well as the
  // exit status, since without them there would be nothing to judge.
  return "cd \"$work\" || exit 2\n"
         "{ cat \"$here/Doxyfile\"; printf '%s\\n' 'INPUT = src' " +
         std::string(folders ? "'RECURSIVE = YES' " : "") +
         "'OUTPUT_DIRECTORY = out' "
         "'GENERATE_XML = YES' 'GENERATE_LATEX = NO' 'QUIET = YES' 'WARNINGS = NO'; } > Doxyfile\n"
         "if ! \"$DOXYGEN\" Doxyfile > log 2>&1; then\n"
         "  echo \"reproduce: $DOXYGEN failed:\" >&2\n"
         "  tail -n 5 log >&2\n"
         "  exit 2\n"
         "fi\n"
         "[ -d out/xml ] && [ -d out/html ] || { echo \"reproduce: $DOXYGEN wrote no XML or HTML\" >&2; exit 2; }\n"
         "echo \"doxygen $(\"$DOXYGEN\" --version 2>/dev/null | head -n 1), configuration " + row.configuration +
         "\"\n\n";
}

// The compiler's functions (index, file, line, name, name shown), its calls between them (caller,
// callee, call site), the calls it makes through a pointer that the graphs may draw (virtual
// calls), and the case's macros, as here-documents.
std::string script_truth(const report::row& row, const truth::program& truth) {
  // The delimiter is quoted as 'END' so that the shell copies the lines as they are and does not
  // expand a '$' or a backquote in them.
  std::string text =
      "# The compiler's functions (index, file, line, name, name shown), its calls between them\n"
      "# (caller, callee, call site), the calls it makes through a pointer that the graphs may draw\n"
      "# (virtual calls), and the case's macros, as the compiler saw them when this was made.\n"
      "cat > functions <<'END'\n";
  // The index is the function's position in `truth.functions`; the "calls" and "allowed" lists
  // refer to functions by the same number.
  for (std::size_t i = 0; i < truth.functions.size(); ++i) {
    const truth::function& f = truth.functions[i];
    // Only the file's name and the last part of the function's name are matched, because the judge
    // strips folders from the XML's paths and the XML gives a member's unqualified name. The last
    // field is for printing and keeps the full name with its parameters.
    text += std::to_string(i) + "\t" + fs::path(f.file).filename().string() + "\t" + std::to_string(f.line) + "\t" +
            field(names::last_component(f.name)) + "\t" + field(display_name(f)) + "\n";
  }
  text += "END\ncat > calls <<'END'\n";
  for (const auto& [pair, site] : calls_of(truth))
    text += std::to_string(pair.first) + "\t" + std::to_string(pair.second) + "\t" + site + "\n";
  text += "END\ncat > allowed <<'END'\n";
  // An edge listed here may be drawn without counting as wrong, but is not reported when it is
  // absent.
  for (const auto& [a, b] : row.calls.virtual_calls) text += std::to_string(a) + "\t" + std::to_string(b) + "\n";
  text += "END\ncat > macros <<'END'\n";
  // A member whose name is listed here and which matches no function is taken for a macro, and the
  // edges drawn to or from it are reported as not made.
  for (const std::string& m : row.macros) text += field(m) + "\n";
  text += "END\n\n";
  return text;
}

// The script's judge, in awk so that the example needs nothing but a shell: the generator's
// members matched to the compiler's functions as the call judge matches a definition (its file,
// its name, its line in the member's body; a macro's name where none is), then every edge of
// every graph held against the calls written above. The suite's test runs it on a case and finds
// the C++ judge's verdicts.
constexpr char graphs_against_calls[] = R"AWK(# The generator's functions from its XML: id, file, first and last line of the body, name.
awk '
function attr(k) { return match($0, k "=\"[^\"]*\"") ? substr($0, RSTART + length(k) + 2, RLENGTH - length(k) - 3) : "" }
/<memberdef / { id = ($0 ~ /kind="function"/) ? attr("id") : ""; name = ""; next }
id != "" && /<name>/ {
  name = $0; sub(/.*<name>/, "", name); sub(/<\/name>.*/, "", name)
  gsub(/&lt;/, "<", name); gsub(/&gt;/, ">", name); gsub(/&quot;/, "\"", name); gsub(/&amp;/, "\\&", name)
}
id != "" && /<location / {
  file = attr("bodyfile"); start = attr("bodystart"); end = attr("bodyend")
  if (file == "") { file = attr("file"); start = attr("line"); end = start }
  sub(/.*\//, "", file)
  if (end + 0 < start + 0) end = start
  print id "\t" file "\t" start "\t" end "\t" name
  id = ""
}' out/xml/*.xml > members

# Every edge of every call and caller graph, against the compiler's calls.
ls out/html | grep -e '_cgraph\.dot$' -e '_icgraph\.dot$' | sed 's|^|out/html/|' > graphs
awk -F '\t' '
function plain(s) { gsub(/ /, "", s); return s }
function resolve(g, n,   u) {
  if (n == "Node1") return root[g]
  u = url[g, n]
  if (u == "") return ""
  sub(/^\$/, "", u); sub(/\.html#/, "_1", u)
  return u
}
function end_name(x, a) { return x ~ /^macro:/ ? substr(x, 7) : x != "" ? shown[x] : named[a] }
function record(g, a, b,   x, y) {
  x = member[a]; y = member[b]
  # Of a macro read as a function every edge is not made, whatever the generator has at its other end.
  if (x ~ /^macro:/ || y ~ /^macro:/) {
    if ((a in named) && (b in named)) extra[kind[g] SUBSEP end_name(x, a) " -> " end_name(y, b)] = 1
    return
  }
  if (x == "" || y == "") return
  drawn[kind[g], x, y] = 1
}
FILENAME == "functions" { shown[$1] = $5; fn_file[$1] = $2; fn_line[$1] = $3; fn_name[$1] = plain($4); n_fn = $1 + 1; next }
FILENAME == "calls" { call[$1, $2] = 1; site[$1, $2] = $3; calls[++n_calls] = $1 SUBSEP $2; next }
FILENAME == "allowed" { allowed[$1, $2] = 1; next }
FILENAME == "macros" { macro[$1] = 1; next }
FILENAME == "members" {
  named[$1] = $5
  for (i = 0; i < n_fn; ++i)
    if (fn_file[i] == $2 && fn_line[i] + 0 >= $3 + 0 && fn_line[i] + 0 <= $4 + 0 && fn_name[i] == plain($5)) { member[$1] = i; next }
  if ($5 in macro) member[$1] = "macro:" $5
  next
}
FILENAME == "graphs" { file[++n_graphs] = $0; next }
END {
  for (g = 1; g <= n_graphs; ++g) {
    base = file[g]; sub(/.*\//, "", base)
    kind[g] = base ~ /_icgraph\.dot$/ ? "caller" : "call"
    sub(/_i?cgraph\.dot$/, "", base)
    root[g] = substr(base, 1, length(base) - 34) "_1" substr(base, length(base) - 32)
    n_edges = 0
    while ((getline line < file[g]) > 0) {
      if (line ~ /^ *Node[0-9]+ \[/) {
        split(line, w, " "); node = w[1]; sub(/^ */, "", node)
        if (match(line, /URL="[^"]*"/)) url[g, node] = substr(line, RSTART + 5, RLENGTH - 6)
      } else if (line ~ /^ *Node[0-9]+ -> Node[0-9]+/) {
        split(line, w, " "); tail[++n_edges] = w[1]; head[n_edges] = w[3]; sub(/\[.*/, "", head[n_edges])
        back[n_edges] = line ~ /dir="back"/
      }
    }
    close(file[g])
    for (e = 1; e <= n_edges; ++e) {
      a = resolve(g, tail[e]); b = resolve(g, head[e])
      if (back[e]) record(g, b, a); else record(g, a, b)
    }
  }
  wrong = 0
  for (i = 1; i <= n_calls; ++i) {
    split(calls[i], p, SUBSEP)
    for (k = 1; k <= 2; ++k) {
      kd = k == 1 ? "call" : "caller"
      if (!((kd, p[1], p[2]) in drawn)) { print "missing from the " kd " graphs: " shown[p[1]] " -> " shown[p[2]] " (called at " site[p[1], p[2]] ")"; ++wrong }
    }
  }
  for (key in drawn) {
    split(key, p, SUBSEP)
    if (!((p[2], p[3]) in call) && !((p[2], p[3]) in allowed)) { print "drawn in the " p[1] " graphs, not made: " shown[p[2]] " -> " shown[p[3]]; ++wrong }
  }
  for (key in extra) { split(key, p, SUBSEP); print "drawn in the " p[1] " graphs, not made: " p[2] " (no function of the code)"; ++wrong }
  exit (wrong > 0 ? 0 : 1)
}' functions calls allowed macros members graphs > found
status=$?
sort found
if [ "$status" -eq 0 ]; then
  echo "The fault shows."
elif [ "$status" -eq 1 ]; then
  echo "The graphs match the compiler's calls: the fault is gone in this generator."
else
  exit 2
fi
exit "$status"
)AWK";

}  // namespace

// The judge at the end rebuilds ids from file names and links. The last 33 characters of a graph's
// base name are the anchor, so "classC_" followed by the anchor becomes "classC_1" and the anchor,
// the id of the graph's root node. Other nodes get theirs from the URL, where "$classC.html#a12"
// becomes "classC_1a12". An edge with dir="back" is turned round, so that pairs are stored as
// caller and callee for both kinds of graph. A call must appear in both kinds: one absent from
// both is reported twice.
std::string script(const suite_cases::case_folder& folder, const report::row& row,
                   const truth::program& truth) {
  bool folders = false;
  // Called in a statement of its own because it sets `folders`, which `script_generator_run`
  // needs; within one expression C++ does not fix which of the calls runs first.
  std::string copies = script_copies(folder, folders);
  // The judge comes last, as it reads the files the earlier pieces leave behind. awk takes them in
  // the order functions, calls, allowed, macros, members, graphs: a member is matched as it is
  // read, so the functions and macros must be loaded by then. The graphs are only listed at first
  // and opened at the end, when the members are known.
  return script_preamble(folder, row) + copies + script_generator_run(row, folders) + script_truth(row, truth) +
         graphs_against_calls;
}

std::string readme(const suite_cases::case_folder& folder, const report::row& row,
                   const truth::program& truth, const std::string& generator) {
  std::string text = "# " + folder.category + "/" + folder.name + ": " + folder.shows + "\n\n" +
                     "Found with " + generator + " in the configuration `" + row.configuration +
                     "` (its settings away from the generator's defaults are in `Doxyfile`), by "
                     "holding the call and caller graphs against GCC's own call graph "
                     "(`-fcallgraph-info`) of the sources here.\n\n"
                     "## What the compiler says is called\n\n"
                     "| caller | callee | file | line |\n|---|---|---|---|\n";
  for (const auto& [pair, site] : calls_of(truth)) {
    // The last colon separates the line number, so "a.cpp:12" fills the two columns "a.cpp" and
    // "12". `calls_of` puts a colon in each site.
    std::size_t colon = site.rfind(':');
    text += "| `" + display_name(truth.functions[pair.first]) + "` | `" +
            display_name(truth.functions[pair.second]) + "` | " + site.substr(0, colon) + " | " +
            site.substr(colon + 1) + " |\n";
  }
  text += "\n## What the graphs draw instead\n\n";
  for (const call_judge::edge& e : row.calls.edges) {
    // Stays null for a verdict that is not a fault to report, and the edge is then skipped.
    const char* what = nullptr;
    switch (e.verdict) {
      case edge_verdict::missed: what = "left out of the "; break;
      case edge_verdict::no_graph: what = "in none of the "; break;
      case edge_verdict::reference: what = "drawn for a taken address in the "; break;
      case edge_verdict::invented: what = "drawn, and not made, in the "; break;
      default: break;
    }
    if (!what) continue;
    // The place is cut to the file's name: "src/a.cpp:12" gives "a.cpp:12". Without a slash
    // `rfind` returns npos, and npos + 1 is 0, so the text is kept whole.
    text += "- " + std::string(what) + graph_name(e.graph) + ": `" + e.caller + "` -> `" + e.callee +
            "`" + (e.where.empty() ? "" : " (" + e.where.substr(e.where.rfind('/') + 1) + ")") +
            (e.cause == call_judge::edge_cause::none ? "" : "; " + std::string(call_judge::text_of(e.cause))) + "\n";
  }
  text += "\n## Reproduce\n\n    sh reproduce\n\nIt runs the generator on a copy of this folder "
          "in a temporary folder and prints the calls missing from the graphs and those drawn but "
          "not made. Exit status 0: the fault shows; 1: the graphs match the compiler's calls; 2: "
          "it cannot run (no generator or no graphviz). To run another build of the generator: "
          "`DOXYGEN=/path/to/doxygen sh reproduce`.\n";
  return text;
}

step::status write(const suite_cases::case_folder& folder, const report::row& row, const truth::program& truth,
                      const configuration::setting_map& settings, const std::string& generator,
                      const std::string& directory) {
  std::error_code failed;
  fs::path to(directory);
  // What the folder held before is deleted, so that files from an earlier run do not end up in the
  // archive. `directory` must therefore be a folder used for nothing else.
  fs::remove_all(to, failed);
  fs::create_directories(to, failed);
  for (const std::string& file : folder.files) {
    // Makes the subfolder of a file such as "inc/a.h"; a folder that already exists is no error.
    // The copy is tried only if this worked, so that the message gives the first failure and not
    // one that follows from it.
    fs::create_directories((to / file).parent_path(), failed);
    if (!failed)
      fs::copy_file(fs::path(folder.directory) / file, to / file, fs::copy_options::overwrite_existing, failed);
    if (failed) return step::status::failed("cannot write " + (to / file).string() + ": " + failed.message());
  }
  step::status written = atomic_file::write_all(
      to, {{"Doxyfile", configuration::doxyfile_text(doxyfile_cut::example_settings(settings, row.changed_settings))},
           {"README.md", readme(folder, row, truth, generator)},
           {"reproduce", script(folder, row, truth)}});
  if (!written) return written;
  // Mode 755, so that the script can be started directly. It has to be set before packing, because
  // tar records the mode in the archive.
  fs::permissions(to / "reproduce", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec,
                  failed);
  if (failed) return step::status::failed((to / "reproduce").string() + ": " + failed.message());
  return pack(directory);
}

// The archive lies beside the folder: "out/case" gives "out/case.tar.gz". `directory` must not end
// in a slash, which would leave `filename()` empty and put the archive's name inside the folder.
step::status pack(const std::string& directory) {
  fs::path to = fs::path(directory);
  std::error_code failed;
  std::string archive = directory + ".tar.gz";
  // Kept beside the folder rather than in it, or tar would pack its own log.
  fs::path log = to.parent_path() / ".tar.log";
  // Sorted names, a fixed time and fixed owners, with `gzip -n` leaving out the name and time,
  // make the archive depend on the files and not on when or by whom it was packed. Changing to the
  // parent with -C makes the entries start with the folder's own name, so that unpacking gives one
  // folder.
  std::vector<processes::finished> packed = processes::run_all(
      {{{"tar", "--sort=name", "--mtime=@0", "--owner=0", "--group=0", "--numeric-owner",
         "--use-compress-program=gzip -n", "-cf", archive, "-C", to.parent_path().string(), to.filename().string()},
        to.parent_path().string(),
        log.string(),
        "",
        {}}},
      1);
  // Read before the log is removed, for the message below.
  std::string said = file_text(log.string());
  fs::remove(log, failed);
  if (!packed.front().ran) {
    // A failed run may leave part of an archive, which could be taken for a whole one.
    fs::remove(archive, failed);
    // Only tar's first line goes into the message; with no line break `find` returns npos and the
    // whole text is taken.
    std::string first = said.substr(0, said.find('\n'));
    return step::status::failed("cannot pack " + archive + ": tar " + packed.front().why +
                                   (first.empty() ? "" : " (" + first + ")"));
  }
  return step::done();
}

}  // namespace reproducer
