/*
 * Demangles a type's name and cuts it down to the bare class name, falling back to the raw name
 * when demangling fails.
 */
#include "ui/WindowClass.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string ShortClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // "ns::Foo<ns::Bar>" is "Foo": drop template arguments, then the namespaces.
  if (const auto lt = name.find('<'); lt != std::string::npos) name.resize(lt);
  // With the arguments still on, the last "::" of "ns::Foo<ns::Bar>" would lie inside them and
  // leave "Bar>".
  if (const auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return name;
}
