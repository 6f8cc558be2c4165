#pragma once

#include "devserver/record/write_voice.h"
#include "standin/host.h"

#include <string>
#include <string_view>

namespace devserver::console {

// An authenticated RCON body, on the game thread, as a real server answers it: its own
// commands, `status` and `help`, beside the plugin's, which the host dispatches. The answer is
// the response's body, lines apart by "\n" and printed by a client as they are: empty when
// the plugin took the command (it answers nothing).
class RconAnswers {
 public:
  // `voice` tells when the policies act next; it outlives these answers.
  RconAnswers(standin::Host& host, double speed, const record::WriteVoice& voice)
      : host_(host), speed_(speed), voice_(voice) {}

  std::string Run(std::string_view body);

 private:
  std::string Help(std::string_view topic);

  standin::Host& host_;
  double speed_;
  const record::WriteVoice& voice_;
};

}  // namespace devserver::console
