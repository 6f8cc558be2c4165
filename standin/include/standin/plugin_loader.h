#pragma once

#include <string>

namespace standin {

struct LoadOutcome {
  bool loaded = false;
  std::string error;       // the reason, verbatim: the exception's message at attach
  std::string error_type;  // the exception's type when the attach raised
};

// Loads a plugin library as the host's LoadLibrary and FreeLibrary do: the library's entry
// point runs at load and unload, and a load whose attach raised fails and is unloaded again.
//
// On Linux each load maps a private copy of the file, taken at the load, never the file itself:
// a new build copied over the library while it is loaded (which rewrites the pages the process
// runs from) cannot touch the running code, and the next load reads the file as it is then.
// The copy is an anonymous in-memory file, one per load, gone once the library is unloaded.
// On Windows the loader maps the file itself, and Windows refuses to rewrite a DLL that a
// process has loaded, so the copy over it fails instead.
class PluginLoader {
 public:
  PluginLoader() = default;
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;
  ~PluginLoader() {
    Unload();
    DropPrepared();
  }

  // Makes the next load's private copy of the library at `path` and checks it, without
  // mapping or running anything of it: why it cannot be loaded (not a regular file, not a
  // whole library), or empty when the load may go ahead. A reload asks this before it unloads
  // the plugin that runs. On Windows only the file's kind is checked.
  std::string Prepare(const std::string& path);
  // Loads the copy prepared for `path`, or prepares one first.
  LoadOutcome Load(const std::string& path);
  // What the detach raised, if anything; empty otherwise.
  std::string Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  // The path given to the load, not that of the private copy.
  const std::string& Path() const { return path_; }

  // Whether the library of the last load is still mapped into the process, loaded or not.
  bool LastLibraryMapped() const;

  // On Windows, why the loaded plugin's clock reads could not be moved onto the stand-in's
  // clock; empty when they were (and always on Linux, where both share one C runtime). A
  // simulated clock then refuses the load.
  const std::string& ClockUnfollowed() const { return clock_unfollowed_; }

 private:
  void* handle_ = nullptr;
  std::string path_;
  std::string mapped_name_;  // the name the system loader knows the last library by
  std::string clock_unfollowed_;
  int copy_fd_ = -1;
  std::string prepared_path_;
  int prepared_fd_ = -1;

  void DropPrepared();
};

}  // namespace standin
