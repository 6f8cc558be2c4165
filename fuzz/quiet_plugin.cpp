/*
 * Loads the plugin from a temporary server directory named after the process id, so that processes
 * running side by side do not share one.
 */
#include "fuzz/quiet_plugin.h"

#include "fuzz/fuzz_check.h"
#include "testing/config_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

void LoadQuietPlugin(standin::Host& host) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("horolane-fuzz-" + std::to_string(getpid()));
  const std::filesystem::path config = testing_support::ConfigPathIn(dir);
  std::filesystem::create_directories(config.parent_path());
  // The unnamed stream is destroyed with this statement, so the file is flushed and closed before
  // the plugin loads.
  std::ofstream(config) << testing_support::QuietConfig();
  host.SetCurrentDir(dir.string());
  const standin::LoadOutcome outcome = host.LoadPlugin(HOROLANE_PLUGIN_PATH);
  FUZZ_CHECK(outcome.loaded, "the plugin did not load: " + outcome.error);
  std::filesystem::remove_all(dir);
}

}  // namespace fuzz
