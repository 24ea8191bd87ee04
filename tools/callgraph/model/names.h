// Names of functions as the compiler's symbols give them and as the documentation generator
// writes them, brought to one form so that the two can be compared: scopes kept, template
// arguments, parameters and return types dropped, anonymous namespaces named after their file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_brackets.h"

namespace names {

// The generator's name for the function behind a symbol: "_ZN2ns3BoxIiE3setEi" ->
// "ns::Box::set"; "(anonymous namespace)" becomes "anonymous_namespace{FILE}" after the file
// that holds it. A C symbol is its own name; a symbol that does not demangle falls back to GCC's
// `signature` of it.
std::string generator_name(const std::string& symbol, const std::string& signature,
                           const std::string& file);

// The parameter list and qualifiers of a symbol, as demangled: "(int const&) const"; empty for
// a C symbol.
std::string parameters_of(const std::string& symbol);

// The parameter list and qualifiers in GCC's signature of a function, as the source declares
// them (a template's own, not an instance's): "void f(char (&)[size]) [with size = 4]" ->
// "(char (&)[size])"; empty where it has none.
std::string parameters_in_signature(const std::string& signature);

// How many parameters a parameter list holds: "(char*, unsigned long)" -> 2, "()" -> 0.
int parameter_count(const std::string& parameters);

// A parameter list in a form both the generator's and the compiler's spelling reduce to: no
// parameter names, default values, scopes or blanks, qualifiers after it kept:
// "(const ::std::string &str, int n=0) const" and "(const std::string&, int) const" ->
// "(conststring&,int)const".
std::string comparable_parameters(const std::string& parameters);

// The walk over a name's brackets that every reading of one shares.
using name_brackets::operator_length;
using name_brackets::outside_brackets;

// `name` from its last blank outside brackets before its parameters, past a return type: "auto
// f<int>(int)" -> "f<int>(int)"; an operator's blank ("operator bool") is its own.
std::string without_return_type(const std::string& name);

// `name` without any template argument list: "ns::Box< T >::set" -> "ns::Box::set". The
// brackets of an operator's own name ("operator<<", "operator->") stay.
std::string without_template_arguments(const std::string& name);

// `name` up to its parameter list, outside template arguments and an operator's own name:
// "ns::operator<<(std::ostream&, const A&)" -> "ns::operator<<", "ns::f<int>(int) const" ->
// "ns::f<int>".
std::string without_parameters(const std::string& name);

// The last component of a qualified name: "ns::Box::operator<" -> "operator<"; scopes inside
// braces or brackets ("anonymous_namespace{a::cpp}") do not count.
std::string last_component(const std::string& name);

// The explicit instantiations that would emit the function behind a symbol, where it is a
// template's or a class template's member: "_ZN2ns5twiceIiEET_S1_" -> {"template int
// ns::twice<int>(int);"}, "_ZN2ns3BoxIiE3setEi" -> {"template class ns::Box<int>;"}. None for
// other functions, or where the name cannot be written (an anonymous namespace, a lambda).
std::vector<std::string> explicit_instantiations(const std::string& symbol);

}  // namespace names
