/*
 * The verdict travels in the id alone; the type and the empty body stay the same.
 */
#include "devserver/server/rcon_auth_answer.h"

namespace devserver::rcon {

Packet AuthAnswer(std::int32_t request_id, bool accepted) {
  return {accepted ? request_id : kAuthFailedId, kAuthResponse, ""};
}

}  // namespace devserver::rcon
