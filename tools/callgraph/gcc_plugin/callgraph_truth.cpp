// A GCC plugin that writes a unit's call graph as -fcallgraph-info does, but from each function's
// last GIMPLE, and switches off every pass that would generate its code: the truth needs no
// code, which takes more than half of a compile at -O0. Its file is -fcallgraph-info's, written
// with GCC's own names for the functions, so the audit reads either alike.
//
// gcc -fplugin=callgraph_truth.so -fplugin-arg-callgraph_truth-out=FILE ...
//
// With -fplugin-arg-callgraph_truth-dump=FILE (or stderr) it also writes what the audit reads of
// -fdump-ipa-cgraph, in that dump's own form, in its stead: each function's address references,
// whether the compiler made it, and its indirect calls, as the call graph has them before code
// would be generated (and for a function dropped earlier, as it was when dropped): a fortieth of
// GCC's dump on googletest's largest unit, which lists every symbol several times over.
//
// The standard library before GCC's headers, which poison some of its names and take its stdio
// names unqualified, as GCC's own code calls them; GCC's in the order they need one another.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gcc-plugin.h"
#include "plugin-version.h"
#include "tree.h"
#include "tree-pass.h"
#include "context.h"
#include "function.h"
#include "basic-block.h"
#include "tree-ssa-alias.h"
#include "gimple-expr.h"
#include "gimple.h"
#include "gimple-iterator.h"
#include "tree-eh.h"
#include "tree-cfg.h"
#include "cgraph.h"
#include "input.h"
#include "print-tree.h"
#include "tree-pretty-print.h"
#include "stringpool.h"
#include "attribs.h"
#include "target.h"

int plugin_is_GPL_compatible;

namespace {

const char* output_path = nullptr;
FILE* output = nullptr;
const char* dump_path = nullptr;
FILE* dump = nullptr;
cgraph_node_hook_list* removal_hook = nullptr;
std::set<unsigned> external_printed;  // the callees' nodes written, by declaration

// As -fcallgraph-info starts a node: its unique name, and its name and place.
void node_start(FILE* f, tree decl) {
  fputs("node: { title: \"", f);
  if (decl) {
    print_decl_identifier(f, decl, PRINT_DECL_UNIQUE_NAME);
    fputs("\" label: \"", f);
    print_decl_identifier(f, decl, PRINT_DECL_NAME);
    fputs("\\n", f);
    print_decl_identifier(f, decl, PRINT_DECL_ORIGIN);
  } else {
    fputs("__indirect_call\" label: \"Indirect Call Placeholder", f);
  }
}

bool starts(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// A call GCC emits as one: not an internal function, nor a builtin it expands in place (its
// own, the atomics and the __sync ones, and some of the mathematical ones).
bool emitted_as_call(const gimple* stmt) {
  if (gimple_call_internal_p(stmt)) return false;
  tree callee = gimple_call_fndecl(stmt);
  if (!callee || !fndecl_built_in_p(callee)) return true;
  const char* name = IDENTIFIER_POINTER(DECL_ASSEMBLER_NAME(callee));
  for (const char* expanded : {"__builtin_", "__atomic_", "__sync_"})
    if (starts(name, expanded)) return false;
  if (!fndecl_built_in_p(callee, BUILT_IN_NORMAL)) return true;
  switch (DECL_FUNCTION_CODE(callee)) {
    case BUILT_IN_ALLOCA:
    case BUILT_IN_ALLOCA_WITH_ALIGN:
    case BUILT_IN_ALLOCA_WITH_ALIGN_AND_MAX:
      return false;
    default:
      break;
  }
  // Called by their __builtin_ names: the rounding and the sign of a floating-point number,
  // written in place on x86-64, and a block copied or cleared of a known size; called by their
  // own, as calls.
  if (!starts(IDENTIFIER_POINTER(DECL_NAME(callee)), "__builtin_")) return true;
  switch (DECL_FUNCTION_CODE(callee)) {
    CASE_FLT_FN(BUILT_IN_CEIL):
    CASE_FLT_FN(BUILT_IN_FLOOR):
    CASE_FLT_FN(BUILT_IN_SIGNBIT):
      return false;
    case BUILT_IN_MEMCPY:
    case BUILT_IN_MEMSET:
      return gimple_call_num_args(stmt) < 3 || TREE_CODE(gimple_call_arg(stmt, 2)) != INTEGER_CST;
    default:
      return true;
  }
}

void write_edge(FILE* f, tree caller, tree callee, location_t location) {
  if ((!callee || DECL_EXTERNAL(callee)) && external_printed.insert(callee ? DECL_UID(callee) : 0).second) {
    node_start(f, callee);
    fputs("\" shape : ellipse }\n", f);
  }
  fputs("edge: { sourcename: \"", f);
  print_decl_identifier(f, caller, PRINT_DECL_UNIQUE_NAME);
  fputs("\" targetname: \"", f);
  if (callee) print_decl_identifier(f, callee, PRINT_DECL_UNIQUE_NAME);
  else fputs("__indirect_call", f);
  if (LOCATION_LOCUS(location) != UNKNOWN_LOCATION) {
    expanded_location at = expand_location(location);
    fprintf(f, "\" label: \"%s:%d:%d", at.file, at.line, at.column);
  }
  fputs("\" }\n", f);
}

// A call GCC writes with no place: the resumption of an exception, and the block copy and the
// clearing written as its builtins, which it calls through the library where it does not write
// them in place.
bool placeless(const gimple* call, tree callee) {
  if (!callee) return false;
  if (fndecl_built_in_p(callee, BUILT_IN_UNWIND_RESUME)) return true;
  if (!starts(IDENTIFIER_POINTER(DECL_NAME(callee)), "__builtin_")) return false;
  return fndecl_built_in_p(callee, BUILT_IN_MEMCPY) ||
         (fndecl_built_in_p(callee, BUILT_IN_MEMSET) && gimple_call_num_args(call) > 1 &&
          integer_zerop(gimple_call_arg(call, 1)));
}

// The blocks a path from the entry reaches, as generating code leaves them: an exception edge
// counts only from a statement that can still throw, since the functions expanded before may
// have been found not to (a cleanup nothing before it can throw to goes, its calls with it).
std::vector<bool> reachable(function* fn) {
  std::vector<bool> reached(last_basic_block_for_fn(fn), false);
  std::vector<basic_block> to_visit = {ENTRY_BLOCK_PTR_FOR_FN(fn)};
  while (!to_visit.empty()) {
    basic_block at = to_visit.back();
    to_visit.pop_back();
    if (reached[at->index]) continue;
    reached[at->index] = true;
    gimple* last = last_stmt(at);
    edge e;
    edge_iterator ei;
    FOR_EACH_EDGE(e, ei, at->succs)
    if (!(e->flags & EDGE_EH) || (last && stmt_could_throw_p(fn, last))) to_visit.push_back(e->dest);
  }
  return reached;
}

// As generating code does: a function no statement of which can throw to its caller is marked
// not to throw, for the functions expanded after it.
void mark_nothrow(function* fn, const std::vector<bool>& reached) {
  tree decl = fn->decl;
  if (TREE_NOTHROW(decl) || !flag_exceptions) return;
  basic_block bb;
  FOR_EACH_BB_FN(bb, fn) {
    if (!reached[bb->index]) continue;
    for (gimple_stmt_iterator gsi = gsi_start_bb(bb); !gsi_end_p(gsi); gsi_next(&gsi))
      if (stmt_can_throw_external(fn, gsi_stmt(gsi))) return;
  }
  cgraph_node* node = cgraph_node::get(decl);
  if (!node || node->get_availability() < AVAIL_AVAILABLE) return;
  for (cgraph_edge* e = node->callers; e; e = e->next_caller) e->can_throw_external = false;
  node->set_nothrow_flag(true);
}

bool has_array(tree type) {
  if (TREE_CODE(type) == ARRAY_TYPE) return true;
  if (!RECORD_OR_UNION_TYPE_P(type)) return false;
  for (tree field = TYPE_FIELDS(type); field; field = DECL_CHAIN(field))
    if (TREE_CODE(field) == FIELD_DECL && has_array(TREE_TYPE(field))) return true;
  return false;
}

// Whether generating its code would guard the function's stack with a check that calls
// __stack_chk_fail, as -fstack-protector, -strong, -all and -explicit choose the functions.
bool stack_guarded(function* fn) {
  tree attributes = DECL_ATTRIBUTES(fn->decl);
  if (!flag_stack_protect || lookup_attribute("no_stack_protector", attributes)) return false;
  bool asked = lookup_attribute("stack_protect", attributes) != NULL_TREE;
  if (flag_stack_protect == SPCT_FLAG_ALL || asked) return true;
  if (flag_stack_protect == SPCT_FLAG_EXPLICIT) return false;
  if (fn->calls_alloca) return true;
  unsigned i;
  tree var;
  FOR_EACH_LOCAL_DECL(fn, i, var) {
    // One that lives elsewhere (a named return value, in the caller's slot) is not on this stack.
    if (!VAR_P(var) || is_global_var(var) || DECL_HAS_VALUE_EXPR_P(var)) continue;
    tree type = TREE_TYPE(var);
    if (flag_stack_protect == SPCT_FLAG_STRONG && (TREE_ADDRESSABLE(var) || has_array(type))) return true;
    // -fstack-protector: a character array of ssp-buffer-size bytes or more.
    if (TREE_CODE(type) == ARRAY_TYPE && TYPE_MAIN_VARIANT(TREE_TYPE(type)) == char_type_node &&
        TYPE_SIZE_UNIT(type) && tree_fits_uhwi_p(TYPE_SIZE_UNIT(type)) &&
        tree_to_uhwi(TYPE_SIZE_UNIT(type)) >= static_cast<unsigned HOST_WIDE_INT>(param_ssp_buffer_size))
      return true;
  }
  // -strong: a call that returns its aggregate in memory.
  if (flag_stack_protect != SPCT_FLAG_STRONG) return false;
  basic_block bb;
  FOR_ALL_BB_FN(bb, fn)
  for (gimple_stmt_iterator gsi = gsi_start_bb(bb); !gsi_end_p(gsi); gsi_next(&gsi)) {
    gimple* stmt = gsi_stmt(gsi);
    if (is_gimple_call(stmt) && !gimple_call_internal_p(stmt) &&
        aggregate_value_p(TREE_TYPE(gimple_call_fntype(stmt)), gimple_call_fndecl(stmt)))
      return true;
  }
  return false;
}

// The function's node and its calls, from its GIMPLE as it is when code would be generated.
void write_function(FILE* f, function* fn) {
  tree decl = fn->decl;
  node_start(f, decl);
  fputs("\" }\n", f);
  std::vector<bool> reached = reachable(fn);
  basic_block bb;
  FOR_EACH_BB_FN(bb, fn) {
    if (!reached[bb->index]) continue;
    for (gimple_stmt_iterator gsi = gsi_start_bb(bb); !gsi_end_p(gsi); gsi_next(&gsi)) {
      gimple* stmt = gsi_stmt(gsi);
      if (!is_gimple_call(stmt) || !emitted_as_call(stmt)) continue;
      tree callee = gimple_call_fndecl(stmt);
      write_edge(f, decl, callee, placeless(stmt, callee) ? UNKNOWN_LOCATION : gimple_location(stmt));
    }
  }
  if (stack_guarded(fn))
    if (tree fail = get_callee_fndecl(targetm.stack_protect_fail()))
      write_edge(f, decl, fail, UNKNOWN_LOCATION);
  mark_nothrow(fn, reached);
}

const pass_data recording_data = {
    GIMPLE_PASS, "callgraph_truth", OPTGROUP_NONE, TV_NONE, PROP_cfg, 0, 0, 0, 0,
};

// Records each function after its last GIMPLE pass.
class recording : public gimple_opt_pass {
 public:
  explicit recording(gcc::context* context) : gimple_opt_pass(recording_data, context) {}
  unsigned int execute(function* fn) final {
    if (!output) {
      output = fopen(output_path, "w");
      if (!output) {
        fprintf(stderr, "callgraph_truth: cannot write %s\n", output_path);
        exit(1);
      }
      fprintf(output, "graph: { title: \"%s\"\n", main_input_filename);
    }
    write_function(output, fn);
    // As if its code were written: what comes after asks that it be.
    TREE_ASM_WRITTEN(fn->decl) = 1;
    return 0;
  }
};

// A function's entry as -fdump-ipa-cgraph lists it, with only the lines the audit reads: its
// name, that it is a function, whether the compiler made it, the functions whose addresses it
// takes, and its indirect calls in the call graph's order.
void dump_function(cgraph_node* node) {
  if (!dump) return;
  fprintf(dump, "%s () @0x0\n  Type: function\n  Visibility:%s\n  References:", node->dump_asm_name(),
          DECL_ARTIFICIAL(node->decl) ? " artificial" : "");
  ipa_ref* ref = nullptr;
  for (unsigned i = 0; node->iterate_reference(i, ref); ++i)
    if (ref->use == IPA_REF_ADDR && is_a<cgraph_node*>(ref->referred))
      fprintf(dump, " %s (addr)", ref->referred->dump_asm_name());
  fputs(" \n", dump);
  for (cgraph_edge* e = node->indirect_calls; e; e = e->next_callee) {
    if (e->indirect_info->polymorphic) {
      fputs("   Polymorphic indirect call of type ", dump);
      print_generic_expr(dump, e->indirect_info->otr_type, TDF_SLIM);
      fprintf(dump, " token:%i\n", static_cast<int>(e->indirect_info->otr_token));
    } else {
      fputs("   Indirect call\n", dump);
    }
  }
}

// A function the compiler drops before code would be generated, as it was.
void dropped(cgraph_node* node, void*) { dump_function(node); }

// "stderr" writes after what GCC writes there itself (a launched compile's dumps).
bool dump_to_stderr() { return strcmp(dump_path, "stderr") == 0; }

void open_dump(void*, void*) {
  dump = dump_to_stderr() ? stderr : fopen(dump_path, "w");
  if (!dump) {
    fprintf(stderr, "callgraph_truth: cannot write %s\n", dump_path);
    exit(1);
  }
  removal_hook = symtab->add_cgraph_removal_hook(dropped, nullptr);
}

// Every function once the interprocedural passes are done: after them, generating code (which
// is switched off) would drop each one's references as it went.
void write_dump(void*, void*) {
  if (!dump) return;
  symtab->remove_cgraph_removal_hook(removal_hook);
  cgraph_node* node;
  FOR_EACH_FUNCTION(node) dump_function(node);
  bool failed = ferror(dump) != 0;
  failed |= (dump_to_stderr() ? fflush(dump) : fclose(dump)) != 0;
  dump = nullptr;
  if (failed) {
    fprintf(stderr, "callgraph_truth: cannot write %s\n", dump_path);
    exit(1);
  }
}

// The passes that generate code are switched off: those of RTL, and the expansion into it.
void gate(void* gate_status, void*) {
  if (current_pass && current_pass->type == RTL_PASS) *static_cast<bool*>(gate_status) = false;
}

void finish(void*, void*) {
  if (!output) {
    output = fopen(output_path, "w");
    if (output) fprintf(output, "graph: { title: \"%s\"\n", main_input_filename);
  }
  bool failed = !output;
  if (output) {
    fputs("}\n", output);
    failed |= ferror(output) != 0;
    failed |= fclose(output) != 0;
  }
  if (failed) {
    fprintf(stderr, "callgraph_truth: cannot write %s\n", output_path);
    exit(1);
  }
}

}  // namespace

int plugin_init(plugin_name_args* info, plugin_gcc_version* version) {
  if (!plugin_default_version_check(version, &gcc_version)) {
    fprintf(stderr, "callgraph_truth: built for GCC %s, loaded by %s\n", gcc_version.basever, version->basever);
    return 1;
  }
  for (int i = 0; i < info->argc; ++i)
    if (strcmp(info->argv[i].key, "out") == 0) output_path = info->argv[i].value;
    else if (strcmp(info->argv[i].key, "dump") == 0) dump_path = info->argv[i].value;
  if (!output_path) {
    fprintf(stderr, "callgraph_truth: -fplugin-arg-%s-out=FILE is needed\n", info->base_name);
    return 1;
  }
  register_pass_info after_last = {new recording(g), "optimized", 1, PASS_POS_INSERT_AFTER};
  register_callback(info->base_name, PLUGIN_PASS_MANAGER_SETUP, nullptr, &after_last);
  register_callback(info->base_name, PLUGIN_OVERRIDE_GATE, gate, nullptr);
  register_callback(info->base_name, PLUGIN_FINISH_UNIT, finish, nullptr);
  if (dump_path) {
    register_callback(info->base_name, PLUGIN_START_UNIT, open_dump, nullptr);
    register_callback(info->base_name, PLUGIN_ALL_IPA_PASSES_END, write_dump, nullptr);
  }
  return 0;
}
