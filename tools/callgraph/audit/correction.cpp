/*
 * Compares the call and caller graphs in a generator run's HTML with the judged calls, and writes
 * a copy of that HTML in which the graphs that differ are drawn again, added or taken out. One
 * corrector object goes through fixed stages, and each leaves in its members what later stages
 * need: the reading and node list, then the plan, the drawn pictures, the changed pages and lists,
 * and the new judgement. The stages therefore cannot change places. The first stage to fail stops
 * those after it, and its reason becomes the row's.
 */
#include "audit/correction.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>
#include <system_error>

#include "audit/progress.h"
#include "base/atomic_file.h"
#include "base/removal.h"
#include "model/corrected_graphs.h"
#include "readers/file_text.h"
#include "runs/graphviz_batches.h"
#include "writers/corrected_pages.h"
#include "writers/corrected_xml.h"
#include "writers/html_text.h"

namespace audit {

namespace fs = std::filesystem;
using dot_graph::graph_kind;

namespace {

// Signs, spaces and letters make the whole value count as unset: "50" gives 50, while "-1", "5 0"
// and "" give `otherwise`.
int number(const doxyfile_settings::values& s, const std::string& name, int otherwise) {
  std::string text = doxyfile_settings::first(s, name);
  return text.empty() || text.find_first_not_of("0123456789") != std::string::npos ? otherwise : std::stoi(text);
}

// A member's graph's files are named after its page and anchor: "d9/de5/classA.html#a1b..." ->
// "d9/de5/classA_a1b..._cgraph" (without an extension).
std::string graph_stem(const std::string& page, const std::string& extension, graph_kind kind) {
  // Without a '#', substr(0, npos) takes the whole page and the anchor stays empty, so "x.html"
  // gives "x__cgraph", with both underscores.
  std::size_t hash = page.find('#');
  std::string file = page.substr(0, hash), anchor = hash == std::string::npos ? "" : page.substr(hash + 1);
  if (file.ends_with(extension)) file.resize(file.size() - extension.size());
  return file + "_" + anchor + (kind == graph_kind::call ? "_cgraph" : "_icgraph");
}

// The way from the folder of page `page` up to the HTML folder: "" or "../../".
std::string prefix_of(const std::string& page) {
  std::string prefix;
  // Slashes after the '#' are not counted: "d9/de5/classA.html#a1b" has two before it and gives
  // "../../", and a page at the top gives "".
  for (char c : page.substr(0, page.find('#')))
    if (c == '/') prefix += "../";
  return prefix;
}

std::string page_file(const std::string& page) { return page.substr(0, page.find('#')); }
std::string anchor_of(const std::string& page) {
  return page.find('#') == std::string::npos ? "" : page.substr(page.find('#') + 1);
}
std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// Copies the HTML folder, all but `skip` (the corrected folder, where it is inside).
step::status copy_folder(const fs::path& from, const fs::path& to) {
  std::error_code failed;
  // What an earlier correction left in the target goes first, so that its pictures and pages do
  // not mix with the fresh copy.
  removal::remove_later(to);
  fs::create_directories(to, failed);
  for (fs::directory_iterator it(from, failed), end; !failed && it != end; it.increment(failed)) {
    // The target may stand directly inside the source, as "html/corrected" does; without this test
    // the copy would take itself in.
    if (it->path() == to) continue;
    fs::copy(it->path(), to / it->path().filename(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    if (failed) return step::status::failed(to.string() + ": " + failed.message());
  }
  // An iterator that fails to open or advance ends the loop and leaves its error in `failed`, so
  // the listing is judged complete only here.
  if (failed) return step::status::failed(from.string() + ": " + failed.message());
  return step::done();
}

// One graph that has to change, as plan_one() decides it. Its index in plan_ is also the name of
// its working file, which ties the plan to what Graphviz draws. With neither `is_new` nor
// `removed` set, the generator's graph is replaced by another; the two are not set together,
// because a trivial graph that was not there before is never planned.
struct planned {
  graph_kind kind;
  std::size_t function;  // documented
  std::string stem;      // its files, under the HTML folder, without extension
  bool is_new = false, removed = false;
  std::size_t added_calls = 0, removed_edges = 0;
  std::size_t weight = 0;  // nodes and edges: what drawing it costs
};

// The counts choose their own noun: 1 and 2 give "1 call added, 2 drawn edges removed". Both can
// be 0 where a graph was drawn again just for a link to a page that was not written.
std::string note_of(const planned& p, const std::string& audit_link) {
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string said = p.is_new ? "Drawn from the compiler's call graph, where the generator drew none: "
                              : "Drawn from the compiler's call graph: ";
  return "<p class=\"corrected\"><small>" + said + counted(p.added_calls, "call", "calls") + " added, " +
         counted(p.removed_edges, "drawn edge", "drawn edges") + " removed (<a href=\"" + audit_link +
         "\">the audit</a>).</small></p>";
}

}  // namespace

namespace {

// One correction, stage by stage: the run read and judged, its HTML copied, each graph that is
// wrong drawn again, the pages changed to show them, the result judged.
class corrector {
 public:
  // The request, the judging and the clock are held by reference and must outlive the corrector.
  corrector(const correction_request& asked, const judging& by, stage_clock& clock)
      : asked_(asked), by_(by), clock_(clock) {
    result_.row.configuration = asked.name + "+corrected";
  }

  // Runs the stages in order while `done` holds. It can be called once on an object, since the
  // result is moved out at the end.
  correction run() {
    clock_type::time_point start = clock_type::now();
    step::status done = read();
    if (done) done = copy_folder(html_, corrected_);
    if (done) done = plan();
    if (done) done = draw();
    if (done) done = change_pages();
    if (done) done = change_lists();
    if (done && asked_.xml) done = change_xml();
    // The working folder goes after a failure too, and before the judging, which needs just the
    // corrected folder. A failure to remove it does not fail the correction.
    std::error_code failed;
    fs::remove_all(work_, failed);
    if (done) done = judge();
    if (!done) {
      result_.row.ran = false;
      result_.row.not_run = done.why();
    }
    result_.seconds = seconds_since(start);
    return std::move(result_);
  }

 private:
  // The run's output and settings, and the true calls between the functions it documents.
  step::status read() {
    // A reading without its judgement, or the reverse, is not used: both are then made afresh, so
    // that the judgement is of the same functions and graphs that read_ holds.
    bool kept = asked_.read && asked_.judged;
    read_ = kept ? *asked_.read
                 : read_output(asked_.name, asked_.directory, {}, doxygen_run::outcome{true, "", 0}, asked_.run_in,
                               asked_.xml_output);
    if (!read_.row.ran) return step::status::failed(read_.row.not_run);
    fs::path run_in = asked_.run_in.empty() ? asked_.directory : fs::path(asked_.run_in);
    step::result<callgraph_xml::settings> read =
        callgraph_xml::read_settings((asked_.directory / asked_.xml_output).lexically_normal().string());
    if (!read) return read.state();
    const callgraph_xml::settings& used = *read;
    generator_input::output_layout layout = generator_input::layout_of(used.values, run_in);
    html_ = layout.html;
    extension_ = layout.extension;
    // The corrected folder stays within the run's folder when the HTML is that folder itself:
    // "run/html" gives "run/corrected", and HTML straight in "run" gives "run/corrected" as well.
    // HTML that is already in "run/corrected" would be its own target, so it gets
    // "run/corrected-html".
    corrected_ = html_ == asked_.directory ? html_ / "corrected" : html_.parent_path() / "corrected";
    if (corrected_ == html_) corrected_ = html_.parent_path() / "corrected-html";
    result_.folder = corrected_;
    work_ = asked_.directory / ".correcting";
    format_ = doxyfile_settings::first(used.values, "DOT_IMAGE_FORMAT", "png");
    // The setting may name a renderer after the format: "svg:cairo" becomes "svg". What is not svg
    // after that is drawn as png, so the later stages have two formats to handle.
    format_ = format_.substr(0, format_.find(':'));
    if (format_ != "svg") format_ = "png";
    limits_ = {number(used.values, "MAX_DOT_GRAPH_DEPTH", 0), number(used.values, "DOT_GRAPH_MAX_NODES", 50)};
    asked_for_ = {{graph_kind::call, doxyfile_settings::first(used.values, "CALL_GRAPH", "NO") == "YES"},
                  {graph_kind::caller, doxyfile_settings::first(used.values, "CALLER_GRAPH", "NO") == "YES"}};
    lists_ = {{graph_kind::call, doxyfile_settings::first(used.values, "REFERENCES_RELATION", "NO") == "YES"},
              {graph_kind::caller, doxyfile_settings::first(used.values, "REFERENCED_BY_RELATION", "NO") == "YES"}};
    // judge_output() takes its reading by value and empties it, so it gets a copy here: read_ is
    // needed by every later stage.
    judged_ = kept ? *asked_.judged : judge_output(read_, by_, false, clock_).calls;
    // nodes_ gets one entry for each documented function, in the same order, so one index serves
    // both lists and the calls between them. Where two functions share a page link, member_at_
    // keeps the first.
    for (const callgraph_xml::function& f : read_.documented) {
      member_at_.emplace(f.page, nodes_.size());
      nodes_.push_back({f.page, f.qualified_name, f.page_written});
    }
    return step::done();
  }

  // Each graph that differs from the generator's, its source written where it is drawn.
  step::status plan() {
    std::vector<corrected_pages::source> sources;
    for (const dot_graph::graph& g : read_.graphs.graphs) {
      // These are pointers into read_.graphs, which must therefore stay unchanged for as long as
      // drawn_ is used.
      drawn_[{g.kind, g.page}] = &g;
      sources.push_back({g.kind, g.page, file_text((html_ / (graph_stem(g.page, extension_, g.kind) + ".dot")).string())});
    }
    // The look of the new graphs is worked out from the sources the generator left in its HTML
    // folder, before any graph is planned.
    look_ = corrected_pages::look_of(sources);
    sources.clear();
    calls_ = corrected_graphs::calls(judged_, read_.documented.size());
    const corrected_graphs::calls& calls = calls_;
    std::error_code failed;
    // Working files are named by number, so files left by an interrupted correction could pass for
    // those of this one.
    fs::remove_all(work_, failed);
    fs::create_directories(work_, failed);
    if (failed) return step::status::failed(work_.string() + ": " + failed.message());
    for (std::size_t m = 0; m < read_.documented.size(); ++m)
      for (graph_kind k : {graph_kind::call, graph_kind::caller})
        if (step::status planned = plan_one(k, m, calls); !planned) return planned;
    return step::done();
  }

  // The page of the member that stands on every graph for the one `page` links to; `page` where
  // it links none. Sets `dead_link` where `page` is one the generator never wrote.
  std::string standing_page(const std::string& page, bool& dead_link) const {
    auto m = member_at_.find(page);
    if (m == member_at_.end()) return page;
    dead_link |= !nodes_[m->second].linked;
    std::size_t s = calls_.stand_in(m->second);
    return s == calls_.none() ? page : nodes_[s].page;
  }

  // Decides what happens to one member's graph of one kind: nothing, kept, drawn again, added or
  // removed. The generator's edges and the true ones are both turned into pairs of pages and
  // compared as sets, so neither the order of the edges nor a repeated edge makes a difference.
  step::status plan_one(graph_kind k, std::size_t m, const corrected_graphs::calls& calls) {
    // A member on no page the generator wrote has no graph to draw there.
    if (!nodes_[m].linked) return step::done();
    const std::string& page = read_.documented[m].page;
    auto existing = drawn_.find({k, page});
    bool had = existing != drawn_.end();
    // The setting matters just for graphs that are missing: one the generator did draw is
    // corrected even where the setting is off.
    if (!had && !asked_for_[k]) return step::done();
    corrected_graphs::graph g = corrected_graphs::draw(k, m, calls, limits_);
    if (!had && g.trivial()) return step::done();
    // The generator's edges by the members that stand for their ends; one that links a page it
    // never wrote is drawn again, to link one that is there.
    std::set<std::pair<std::string, std::string>> before, after;
    bool dead_link = false;
    if (had)
      for (const dot_graph::call& c : existing->second->calls) {
        before.insert({standing_page(c.caller_page, dead_link), standing_page(c.callee_page, dead_link)});
      }
    // The ends of an edge index g.nodes, whose entries in turn index nodes_, hence the two steps
    // to a page.
    for (const auto& [a, b] : g.edges) after.insert({nodes_[g.nodes[a]].page, nodes_[g.nodes[b]].page});
    if (had && before == after && !dead_link) {
      ++result_.kept;
      return step::done();
    }
    planned p{k, m, graph_stem(page, extension_, k)};
    p.is_new = !had;
    p.removed = g.trivial();
    // With edges A-B and A-C before and A-B and B-D after, B-D counts as one call added and A-C as
    // one edge removed.
    for (const auto& e : after) p.added_calls += !before.count(e);
    for (const auto& e : before) p.removed_edges += !after.count(e);
    p.weight = g.nodes.size() + g.edges.size();
    std::error_code failed;
    // The copied files of this graph go whatever its new form, so that no old picture, map or
    // checksum stays beside the new source, or stays at all for a graph that is removed. A file
    // that is not there is no error.
    for (const char* old : {".dot", ".md5", ".map", ".svg", ".png"}) fs::remove(corrected_ / (p.stem + old), failed);
    if (!p.removed) {
      std::string source = corrected_pages::graph_source(g, nodes_, look_);
      step::status written = atomic_file::write_unsynced(corrected_ / (p.stem + ".dot"), source);
      // The name is the index this graph gets from the push_back below, and draw() turns it back
      // into that index, so nothing may be added to plan_ in between. The .dot file beside the
      // page keeps the plain source; for svg, the copy to draw is first adapted with the way up
      // from the page's folder.
      if (written)
        written = atomic_file::write_unsynced(work_ / std::to_string(plan_.size()),
                                     format_ == "svg" ? corrected_pages::for_drawing(source, prefix_of(page)) : source);
      if (!written) return step::status::failed("the corrected documentation cannot be written: " + written.why());
    }
    plan_.push_back(p);
    return step::done();
  }

  // Graphviz draws them, `jobs` at once.
  step::status draw() {
    std::vector<graphviz_batches::graph> graphs;
    // Removed graphs have no working file, but they still take an index, so the names passed on
    // can have gaps.
    for (std::size_t i = 0; i < plan_.size(); ++i)
      if (!plan_[i].removed) graphs.push_back({std::to_string(i), plan_[i].weight});
    std::vector<std::string> formats = {format_};
    // A png carries no links, so Graphviz also writes an image map for the page to hold; the svg
    // needs none.
    if (format_ == "png") formats.push_back("cmapx");
    if (step::status drawn = graphviz_batches::draw(work_, graphs, formats, asked_.jobs); !drawn) return drawn;
    std::error_code failed;
    for (const graphviz_batches::graph& g : graphs) {
      // The name is read back as the index in plan_, which leads from the numbered output to the
      // stem the page refers to. Pictures and maps move to their final names here, and changed()
      // reads them from there.
      const planned& p = plan_[std::stoul(g.source)];
      fs::path from = work_ / g.source;
      fs::rename(from.string() + "." + format_, corrected_ / (p.stem + "." + format_), failed);
      if (!failed && format_ == "png") fs::rename(from.string() + ".cmapx", corrected_ / (p.stem + ".map"), failed);
      if (failed) return step::status::failed(corrected_.string() + ": " + failed.message());
    }
    return step::done();
  }

  // Each page changed once for all its graphs.
  step::status change_pages() {
    // A page is read and written once however many graphs it shows: each change works on the text
    // the one before returned. The pointers stay good because plan_ no longer grows.
    std::map<std::string, std::vector<const planned*>> by_page;
    for (const planned& p : plan_) by_page[page_file(read_.documented[p.function].page)].push_back(&p);
    for (const auto& [page, graphs] : by_page) {
      fs::path path = corrected_ / page;
      std::string text = file_text(path.string());
      // The link has to lead from the folder of this page: from "/out/run/corrected/d9/a.html" to
      // "/out/audit.html" it is "../../../audit.html", followed by the part for this
      // configuration.
      std::string audit_link = fs::absolute(asked_.audit_page).lexically_relative(fs::absolute(path).parent_path()).generic_string() +
                               "#" + html_text::path_part(asked_.name);
      for (const planned* p : graphs) text = changed(text, *p, audit_link);
      if (step::status written = atomic_file::write_unsynced(path, text); !written)
        return step::status::failed("the corrected documentation cannot be written: " + written.why());
    }
    return step::done();
  }

  // Returns the page's text with one planned graph put in, replaced or taken out, and adds to the
  // result's counts. Counting waits until here because a new graph may find no place on its page,
  // and then nothing is counted for it.
  std::string changed(const std::string& text, const planned& p, const std::string& audit_link) {
    std::string picture = file_name(p.stem + "." + format_);
    const std::string& page = read_.documented[p.function].page;
    if (p.removed) {
      ++result_.removed;
      result_.edges_removed += p.removed_edges;
      return corrected_pages::without(text, picture);
    }
    std::string map = format_ == "png" ? file_text((corrected_ / (p.stem + ".map")).string()) : "";
    auto [width, height] = format_ == "svg" ? corrected_pages::svg_size(file_text((corrected_ / (p.stem + ".svg")).string()))
                                            : std::pair<int, int>{0, 0};
    std::string with;
    if (p.is_new) {
      corrected_pages::block_request block{p.kind, picture, format_, "a" + file_name(p.stem), map, prefix_of(page),
                                           width, height};
      with = corrected_pages::with_graph(text, page.substr(page.find('#') + 1), p.kind, corrected_pages::block_for(block));
      if (with == text) {
        // No place where the generator would show it: its files go.
        std::error_code failed;
        for (const char* drawn : {".dot", ".map", ".svg", ".png"}) fs::remove(corrected_ / (p.stem + drawn), failed);
        return text;
      }
      ++result_.added;
    } else {
      with = format_ == "svg" ? corrected_pages::sized(text, picture, width, height)
                              : corrected_pages::mapped(text, picture, map, prefix_of(page));
      ++result_.redrawn;
    }
    result_.calls_added += p.added_calls;
    result_.edges_removed += p.removed_edges;
    return corrected_pages::noted(with, picture, note_of(p, audit_link));
  }

  // The members' "References" and "Referenced by" lines, where the Doxyfile asks for them, made to
  // list the true calls: the functions the generator listed that are not called go, those called
  // that it left out come in, and what is no function (a variable) stays.
  step::status change_lists() {
    if (!lists_[graph_kind::call] && !lists_[graph_kind::caller]) return step::done();
    // The key has the form of an entry's text in the lists, "name()". Overloads share a key, so it
    // leads to several members. function_of() reads this map, so it must be complete before the
    // first list is looked at.
    for (std::size_t m = 0; m < nodes_.size(); ++m) named_[nodes_[m].name + "()"].push_back(m);
    std::map<std::string, std::vector<std::size_t>> by_page;
    for (std::size_t m = 0; m < nodes_.size(); ++m) by_page[page_file(nodes_[m].page)].push_back(m);
    // How the generator links each function in its lists (its source line, where it shows the
    // sources), from the lists it wrote.
    std::map<std::string, std::string> texts;
    // This pass changes nothing: it reads all the pages and gathers the links first, because an
    // entry added on one page may need a link that is seen only on another. The texts come from
    // the corrected folder and so already hold the changed graphs.
    for (const auto& [page, members] : by_page) {
      std::string& text = texts[page] = file_text((corrected_ / page).string());
      for (std::size_t m : members)
        for (bool referenced_by : {false, true})
          for (const corrected_pages::listed& e :
               corrected_pages::list_of(text, anchor_of(nodes_[m].page), referenced_by, prefix_of(nodes_[m].page)))
            if (std::size_t f = function_of(e); f != nodes_.size()) linked_.emplace(calls_.stand_in(f), e.href);
    }
    for (auto& [page, text] : texts) {
      std::string before = text;
      for (std::size_t m : by_page[page])
        for (graph_kind k : {graph_kind::call, graph_kind::caller})
          if (lists_[k]) text = listed_truly(text, m, k);
      // A page whose lists were already true is neither written nor counted.
      if (text == before) continue;
      if (step::status written = atomic_file::write_unsynced(corrected_ / page, text); !written)
        return step::status::failed("the corrected documentation cannot be written: " + written.why());
      ++result_.lists_changed;
    }
    return step::done();
  }

  // The documented function an entry links, by its name and its page or the line of the source
  // it links; nodes_.size() where it is no function (a variable, a type).
  std::size_t function_of(const corrected_pages::listed& e) const {
    auto named = named_.find(e.text);
    if (named == named_.end()) return nodes_.size();
    std::size_t hash = e.href.find("#l");
    int line = hash == std::string::npos ? 0 : std::atoi(e.href.c_str() + hash + 2);
    for (std::size_t m : named->second) {
      const callgraph_xml::function& f = read_.documented[m];
      if (e.href == nodes_[m].page || (line > 0 && (line == f.line || line == f.declaration_line))) return m;
    }
    return named->second.size() == 1 ? named->second.front() : nodes_.size();
  }

  // Makes one list of one member true. If it shows f, g and a variable x, and the true calls are g
  // and h, then f goes, g and x keep their places, and h is put at the end.
  std::string listed_truly(const std::string& text, std::size_t m, graph_kind k) const {
    std::size_t standing = calls_.stand_in(m);
    // Without a member that stands for this one its calls are not known, so the list is left as it
    // is.
    if (standing == calls_.none()) return text;
    std::string anchor = anchor_of(nodes_[m].page), prefix = prefix_of(nodes_[m].page);
    bool referenced_by = k == graph_kind::caller;
    std::vector<corrected_pages::listed> listed = corrected_pages::list_of(text, anchor, referenced_by, prefix);
    const std::vector<std::size_t>& called = calls_.of(k, standing);
    std::vector<corrected_pages::listed> entries;
    std::set<std::size_t> present;
    for (const corrected_pages::listed& e : listed) {
      std::size_t f = function_of(e);
      if (f == nodes_.size() && named_.count(e.text)) continue;  // a function of that name, none called
      if (f != nodes_.size()) {
        f = calls_.stand_in(f);
        // Entries are compared by the member that stands for them, so two that lead to the same
        // member become one, the first.
        if (std::find(called.begin(), called.end(), f) == called.end() || !present.insert(f).second) continue;
      }
      entries.push_back(e);
    }
    for (std::size_t f : called) {
      if (!present.insert(f).second) continue;
      // An added entry takes the link the generator used elsewhere for that function, and the
      // member's own page where it used none.
      auto linked = linked_.find(f);
      entries.push_back({nodes_[f].name + "()", linked != linked_.end() ? linked->second : nodes_[f].page});
    }
    // Equal lists return the very text that came in, so change_lists() sees no difference. The
    // sizes are compared first because this form of std::equal reads as many entries from `listed`
    // as `entries` has.
    if (entries.size() == listed.size() &&
        std::equal(entries.begin(), entries.end(), listed.begin(),
                   [](const auto& a, const auto& b) { return a.text == b.text && a.href == b.href; }))
      return text;
    return corrected_pages::with_list(text, anchor, referenced_by, entries, prefix);
  }

  // The XML, where the user asked for it, beside its own folder: each function's lists of the
  // members it calls and that call it follow the true calls.
  step::status change_xml() {
    fs::path xml = (asked_.directory / asked_.xml_output).lexically_normal();
    result_.xml_folder = xml.parent_path() / "corrected-xml";
    if (step::status copied = copy_folder(xml, result_.xml_folder); !copied) return copied;
    std::map<std::string, corrected_xml::member_calls> calls;
    for (std::size_t m = 0; m < nodes_.size(); ++m) {
      std::size_t standing = calls_.stand_in(m);
      if (standing == calls_.none()) continue;
      corrected_xml::member_calls& listed = calls[anchor_of(nodes_[m].page)];
      for (std::size_t f : calls_.of(graph_kind::call, standing)) listed.references.push_back(anchor_of(nodes_[f].page));
      for (std::size_t f : calls_.of(graph_kind::caller, standing)) listed.referenced_by.push_back(anchor_of(nodes_[f].page));
    }
    return corrected_xml::correct(result_.xml_folder, calls, result_.xml_changed);
  }

  // The corrected documentation judged as the generator's is.
  step::status judge() {
    // A copy, because drawn_ points into read_. The functions and pages stay as they were read,
    // and just the graphs are read again, from the corrected folder.
    generator_output again = read_;
    step::result<dot_graph::directory> graphs = dot_graph::read_directory(corrected_.string(), extension_);
    if (!graphs) return step::status::failed("the corrected graphs cannot be read: " + graphs.why());
    again.graphs = std::move(*graphs);
    again.row.configuration = result_.row.configuration;
    // The complaints belong to the generator's own run. Clearing the log also keeps graphs it
    // reported as skipped out of this judgement.
    again.row.generator_errors = again.row.generator_warnings = 0;
    again.row.generator_said.clear();
    again.log.clear();
    result_.row = judge_output(std::move(again), by_, asked_.has_structure, clock_);
    result_.row.description = asked_.name + ", every call and caller graph drawn again from the compiler's call graph";
    // Its folder holds only its pictures: the pages are beside the run it corrects.
    result_.row.html_folder =
        corrected_.lexically_relative(asked_.directory.parent_path() / result_.row.configuration).generic_string();
    if (!asked_.keep_sources) {
      std::error_code failed;
      // The paths are gathered before any is removed, so the folder does not change while it is
      // being walked. This comes after the judging, which reads the graphs from this folder.
      std::vector<fs::path> sources;
      for (fs::recursive_directory_iterator it(corrected_, failed), end; !failed && it != end; it.increment(failed))
        if (it->path().extension() == ".dot") sources.push_back(it->path());
      for (const fs::path& p : sources) fs::remove(p, failed);
    }
    return step::done();
  }

  const correction_request& asked_;
  const judging& by_;
  stage_clock& clock_;
  correction result_;
  generator_output read_;
  call_judge::judgement judged_;
  fs::path html_, corrected_, work_;
  std::string extension_, format_;
  corrected_graphs::limits limits_;
  std::map<graph_kind, bool> asked_for_, lists_;  // graphs and lists, by kind
  corrected_graphs::calls calls_;
  std::map<std::string, std::vector<std::size_t>> named_;  // documented functions by "name()"
  // The key is the index of the member that stands for the function, not of the function listed.
  std::map<std::size_t, std::string> linked_;               // where the generator's lists link each
  // Parallel to read_.documented: index m means the same function in both, in calls_ and in
  // planned::function.
  std::vector<corrected_pages::node> nodes_;
  std::map<std::string, std::size_t> member_at_;  // nodes_ by page
  std::map<std::pair<graph_kind, std::string>, const dot_graph::graph*> drawn_;
  corrected_pages::look look_;
  // Its order fixes the names of the working files, so entries are appended and not moved.
  std::vector<planned> plan_;
};

}  // namespace

correction correct(const correction_request& asked, const judging& by, stage_clock& clock) {
  return corrector(asked, by, clock).run();
}

// A correction that did not run gets just its reason; the XML is mentioned where a folder for it
// was set.
std::string said_of(const correction& c) {
  if (!c.row.ran) return c.row.configuration + ": not written: " + c.row.not_run + "\n";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", c.seconds);
  return c.row.configuration + ": " + c.folder.string() + ": " + std::to_string(c.redrawn) + " graphs drawn again, " +
         std::to_string(c.added) + " added, " + std::to_string(c.removed) + " taken out, " + std::to_string(c.kept) +
         " as the generator drew them; " + std::to_string(c.calls_added) + " calls added, " +
         std::to_string(c.edges_removed) + " drawn edges removed; " + std::to_string(c.lists_changed) +
         " pages' lists of references made to follow the calls" +
         (c.xml_folder.empty() ? std::string()
                               : "; the XML in " + c.xml_folder.string() + ", " + std::to_string(c.xml_changed) + " files changed") +
         "; " + seconds + " s\n";
}

}  // namespace audit
