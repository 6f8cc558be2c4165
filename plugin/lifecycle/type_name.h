#pragma once

#include <string>
#include <typeinfo>

// GCC's and Clang's type names are mangled (the Itanium C++ ABI) and their runtime demangles
// them; Microsoft's type_info::name() is already readable, and a compiler without the Itanium
// runtime's header gives its names as they are.
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

namespace platform {

// The readable name of an exception's type, for the loader's report of a failed entry.
inline std::string TypeName(const std::type_info& type) {
#if __has_include(<cxxabi.h>)
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : type.name();
#else
  return type.name();
#endif
}

}  // namespace platform
