// Arbitrary UTF-16 text for day.set, through the console and the RCON command of the loaded
// plugin, by id and through the host's matching: every call must store what the model says,
// request one forced update when it stores, and hand every buffer back to the game's allocator.
#include "fuzz/day_set_model.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/quiet_plugin.h"
#include "standin/host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::int32_t kUntouched = 0x5EED;

// The process's one host, alive for the whole run.
standin::Host host;

std::u16string AsUtf16(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return text;
}

template <typename Call>
void CheckCall(const char* via, std::u16string_view text, Call call) {
  host.Game().SetDayNumber(kUntouched);
  host.Game().ClearForcedUpdates();
  const auto before = host.Allocator().GetCounts();
  FUZZ_CHECK(call(), std::string(via) + ": the command did not reach the plugin");
  const auto after = host.Allocator().GetCounts();
  FUZZ_CHECK(after.live_blocks == before.live_blocks,
             std::string(via) + ": the game allocator holds more blocks than before");
  FUZZ_CHECK(after.refused_frees == before.refused_frees,
             std::string(via) + ": a block the game allocator never gave was freed");
  const std::optional<std::int32_t> expected = fuzz::ExpectedDay(text);
  const auto& updates = host.Game().ForcedUpdates();
  FUZZ_CHECK(updates.size() == (expected ? 1u : 0u), std::string(via) + ": forced updates");
  const std::int32_t day = host.Game().DayNumber();
  FUZZ_CHECK(day == expected.value_or(kUntouched),
             std::string(via) + ": stored " + std::to_string(day) + ", expected " +
                 (expected ? std::to_string(*expected) : "nothing"));
}

void LoadPlugin() { fuzz::LoadQuietPlugin(host); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  LoadPlugin();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = AsUtf16(data, size);
  auto& registry = host.Registry();
  CheckCall("console", text, [&] { return registry.InvokeConsole(u"day.set", text); });
  CheckCall("rcon", text,
            [&] { return registry.InvokeRcon(u"day.set", text, host.Game().World()); });
  // Through the host's matching of the first word, the text becomes the argument.
  const std::u16string line = u"day.set " + text;
  CheckCall("console dispatch", line, [&] { return host.RunConsole(line); });
  CheckCall("rcon dispatch", line, [&] { return host.RunRcon(line); });
  return 0;
}
