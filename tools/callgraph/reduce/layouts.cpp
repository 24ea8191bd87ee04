#include "reduce/layouts.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "base/atomic_file.h"
#include "base/paths.h"
#include "base/source_files.h"
#include "readers/file_text.h"
#include "runs/truth_compile.h"
#include "runs/unit_sources.h"

namespace reduction {

namespace fs = std::filesystem;

// What the checks need of the graphs is their sources, which the generator writes itself before it
// calls dot to draw them; drawing takes most of a small unit's check, and no check looks at a
// picture. So C-Vise's checks are given a dot that draws an empty picture of each, and the cut
// example is judged once more with graphviz's own.
namespace {

const char dot_stand_in[] = R"(#!/bin/sh
# Draws nothing: an empty picture in each file asked for, in its format.
format=
while [ $# -gt 0 ]; do
  case $1 in
    -V) exec dot -V ;;
    -T*) format=${1#-T} ;;
    -o) shift; out=$1 ;;
    -o*) out=${1#-o} ;;
  esac
  if [ -n "${out-}" ]; then
    if [ "$format" = svg ]; then
      echo '<svg xmlns="http://www.w3.org/2000/svg" width="1pt" height="1pt"></svg>' > "$out"
    else
      : > "$out"
    fi
    out=
  fi
  shift
done
)";

// The files other than the unit's own in which the generator has the edge's caller.
std::set<std::string> callers_files(const callgraph_xml::functions& documented, const chosen_edge& p,
                                    const compile_database::entry& unit) {
  std::set<std::string> files;
  for (const callgraph_xml::function& f : documented.list)
    if ((f.qualified_name == p.caller || f.qualified_name + f.arguments == p.caller) &&
        fs::path(f.file).lexically_normal() != fs::path(unit.file).lexically_normal())
      files.insert(fs::path(f.file).lexically_normal().string());
  return files;
}

// Where the unit is made of other sources (a unity build's `-all.cpp`), the one of them that
// defines the edge's end, as an entry of its own with the unit's options: a fault of one source
// is cut from that source alone, not from the library made one unit. Empty where the end is
// defined in the unit's own file, in a header, or in a source the unit does not read. `read`: the
// files the unit reads.
std::optional<compile_database::entry> own_source(const audit_folder& a, const truth::function& end,
                                                  const compile_database::entry& unit, std::vector<std::string>& read) {
  if (!source_files::is_source(end.file)) return std::nullopt;
  fs::path source = (a.root / end.file).lexically_normal();
  fs::path own = (fs::path(unit.directory) / unit.file).lexically_normal();
  if (source == own || !unit_sources::files_read(unit, a.root, read)) return std::nullopt;
  if (std::none_of(read.begin(), read.end(), [&](const std::string& f) { return fs::path(f).lexically_normal() == source; }))
    return std::nullopt;
  compile_database::entry alone = unit;
  alone.file = source.string();
  return alone;
}

}  // namespace

// The caller's unit in the work folder, laid out as asked (files apart under their paths below the
// root), with the entry's options, and the check written beside it; why not, where it
// cannot be.
namespace {

// The unit the edge's fault is cut from, as `part` asks (the whole unit, one source it includes,
// or that source kept and the others left out), and where the example comes from.
step::status unit_of_edge(const context& x, const chosen_edge& p, example::layout layout, part_of_unit part,
                          example_work& c, compile_database::entry& entry, std::set<std::string>& other_sources) {
  const audit_folder& a = x.a;
  const definitions& d = x.d;
  std::size_t unit = unit_for(d, p);
  if (unit >= a.entries.size()) {
    return step::status::failed("the compiler has no function " + p.caller + " or " + p.callee + " that a unit defines");
  }
  // Where no call is made, the place of the caller (or of the callee, where the caller is none).
  auto known = d.by_name.find(p.caller);
  if (known == d.by_name.end()) known = d.by_name.find(p.callee);
  const truth::function& end = d.truth.functions[known->second.first];
  c.ex.origin = p.call_site.empty()
                    ? end.file + ":" + std::to_string(end.line)
                    : p.call_site;
  entry = a.entries[unit];
  // Its files apart would keep the other sources' #includes: only made one file.
  if (part == part_of_unit::source_in_unit && layout == example::layout::apart)
    return step::status::failed("the unit's files apart keep all its sources");
  if (part != part_of_unit::whole) {
    std::vector<std::string> read;
    std::optional<compile_database::entry> source = own_source(a, end, entry, read);
    if (!source) return step::status::failed(end.file + " is the unit's own file or a header, not a source it includes");
    if (part == part_of_unit::source_alone) {
      c.ex.within = paths::shown_path(entry.file, a.root.string());
      entry = *source;
    } else {
      for (const std::string& f : read)
        if (std::string file = fs::path(f).lexically_normal().string();
            source_files::is_source(file) && file != source->file &&
            file != fs::path(entry.file).lexically_normal().string())
          other_sources.insert(file);
      c.ex.kept_source = paths::shown_path(source->file, a.root.string());
    }
  }
  c.ex.unit = paths::shown_path(entry.file, a.root.string());
  return step::done();
}

// The unit's files written into the example's cut/ folder as `layout` asks, and the options
// they compile with there.
step::status lay_out(const context& x, const chosen_edge& p, example::layout layout,
                     const compile_database::entry& entry, const std::set<std::string>& other_sources,
                     example_work& c, std::vector<std::string>& options) {
  const audit_folder& a = x.a;
  check_case& wanted = c.wanted;
  if (layout == example::layout::apart) {
    std::vector<std::string> files, paths;
    if (step::status listed = unit_sources::files_read(entry, a.root, files); !listed) {
      return listed;
    }
    std::map<std::string, std::string> source_of;  // a path under the root -> the project's file
    for (const std::string& file : files) {
      paths.push_back(paths::under(file, a.root) ? fs::path(file).lexically_relative(a.root).generic_string()
                                                 : fs::path(file).filename().string());
      source_of[paths.back()] = file;
    }
    wanted.tree = unit_sources::names_in_one_folder(paths);
    for (const auto& [name, path] : wanted.tree) {
      if (path == paths.front()) c.name = name;
      if (step::status written = atomic_file::write(c.work / "cut" / name, file_text(source_of[path])); !written) {
        return written;
      }
    }
    options = unit_sources::options_under(options, entry.directory, a.root);
    c.ex.lines_before = lines_in(wanted, c.work / "cut");
    return step::done();
  }
  c.name = fs::path(entry.file).filename().string();
  std::map<std::string, std::string> apart;  // the caller's files, by name
  std::set<std::string> callers;
  if (layout == example::layout::callers_file_apart) {
    callers = callers_files(a.documented(), p, entry);
    if (callers.empty()) {
      return step::status::failed("the generator has " + p.caller + " in no header");
    }
  }
  std::string text = unit_sources::one_file(entry, a.root, callers, &apart, other_sources);
  apart[c.name] = text;
  c.ex.lines_before = 0;
  for (const auto& [name, file_text] : apart) {
    if (layout == example::layout::callers_file_apart) wanted.tree[name] = name;
    c.ex.lines_before += unit_sources::lines_of_code(file_text);
    if (step::status written = atomic_file::write(c.work / "cut" / name, file_text); !written) {
      return written;
    }
  }
  return step::done();
}

}  // namespace

step::status prepare(const context& x, const chosen_edge& p, example::layout layout, part_of_unit part,
                     example_work& c) {
  const audit_folder& a = x.a;
  compile_database::entry entry;
  std::set<std::string> other_sources;  // of the unit, where only one is kept
  if (step::status found = unit_of_edge(x, p, layout, part, c, entry, other_sources); !found) return found;

  c.work = a.from / "reduce" / a.configuration / c.ex.name;
  std::error_code failed;
  fs::remove_all(c.work, failed);
  fs::create_directories(c.work / "cut", failed);
  check_case& wanted = c.wanted;
  wanted.compiler = {truth_compile::arguments_for(entry, "").front()};
  std::vector<std::string> options = truth_compile::kept_options(entry);
  c.ex.laid_out = layout;
  if (step::status laid = lay_out(x, p, layout, entry, other_sources, c, options); !laid) return laid;
  wanted.file = c.name;
  wanted.compiler.insert(wanted.compiler.end(), options.begin(), options.end());
  wanted.settings = a.settings;
  wanted.doxygen = x.doxygen;
  wanted.graph = p.graph;
  wanted.caller = p.caller;
  wanted.callee = p.callee;
  wanted.verdict = p.verdict;
  wanted.cause = p.cause;
  fs::path stand_in = c.work / "dot" / "dot";
  fs::create_directories(stand_in.parent_path(), failed);
  if (step::status written = written_program(stand_in, dot_stand_in); !written) {
    return written;
  }
  wanted.dot_stand_in = stand_in.parent_path().string();
  return write_check(c);
}

}  // namespace reduction
