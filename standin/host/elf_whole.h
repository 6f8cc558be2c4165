#pragma once

#include <cstdint>
#include <string>

namespace standin {

// Why the ELF library in the file `fd`, of `size` bytes, is not whole, or empty when its
// headers hold together: the ELF header, the program and section header tables, every
// segment's and every section's bytes in the file, each lying within `size`. The system
// loader maps a library's segments without such a look, and a segment that reaches past the
// end of its file is a page that faults (SIGBUS) when the library's code or data is touched,
// which kills the process rather than failing the load. Reads the file with pread only.
std::string ElfDamage(int fd, std::uint64_t size);

}  // namespace standin
