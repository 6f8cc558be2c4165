#pragma once

#include <cstdint>

// Every heap allocation made through the global operator new in this process, the loaded
// plugin's included: the plugin imports operator new, and this executable defines it.
namespace bench {

std::uint64_t HeapAllocations();

}  // namespace bench
