/*
 * Turns an RCON body into a host command and its outcome into a short answer.
 */
#include "devserver/rcon/dispatch.h"

#include "devserver/text/log_text.h"
#include "standin/host/text.h"

#include <exception>

namespace devserver {

std::string RunRconBody(standin::Host& host, std::string_view body) {
  const std::u16string text = standin::FromUtf8(body);
  try {
    if (host.RunRcon(text)) return "";
  } catch (const std::exception& error) {
    // The exception's text goes to the log alone; the peer gets a fixed answer.
    host.Log().error("rcon command \"{}\" raised: {}", Printable(body), error.what());
    return "command failed";
  }
  return "unknown command: " + Printable(standin::ToUtf8(standin::FirstWord(text)), 64);
}

}  // namespace devserver
