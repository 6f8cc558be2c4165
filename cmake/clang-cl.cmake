# clang-cl and lld-link from Debian's LLVM, in place of Microsoft's cl and link, targeting
# 64-bit Windows with Microsoft's ABI. Microsoft's headers and libraries (the Windows SDK, the
# C runtime, the standard library) are not on a Debian machine, so nothing can be compiled
# here: this configures the plugin's build as Microsoft's compiler would see it, so that its
# compile commands can be read. CMake's checks of the compiler build a static library, which
# needs no C runtime to link.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

# Debian names LLVM's tools with their version (clang-cl-14); the unversioned names first.
find_program(HOROLANE_CLANG_CL NAMES clang-cl clang-cl-14 REQUIRED)
find_program(CMAKE_LINKER NAMES lld-link lld-link-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-lib llvm-lib-14 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(CMAKE_MT NAMES llvm-mt llvm-mt-14 REQUIRED)
find_program(CMAKE_OBJDUMP NAMES llvm-objdump llvm-objdump-14 REQUIRED)

set(CMAKE_CXX_COMPILER ${HOROLANE_CLANG_CL})
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
