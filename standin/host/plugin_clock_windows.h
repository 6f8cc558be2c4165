#pragma once

#include <string>

namespace standin {

// Points the clock reads of a loaded plugin at the stand-in's clock: the slots of its imports
// that read the wall clock, and its lookups of those functions by name, which the C++ runtime
// built into a DLL makes on its first reading. Local time stays the C runtime's, in the
// machine's zone. Then reads through each moved slot and checks that the answer is the
// stand-in's. `module` is the plugin's HMODULE, loaded and attached.
//
// Empty when the plugin's clock follows the stand-in's (a library that imports no clock
// function reads none); otherwise why not: a read through a clock function the stand-in
// cannot answer, or a moved slot that does not give the stand-in's clock.
std::string MovePluginClock(void* module);

}  // namespace standin
