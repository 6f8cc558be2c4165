/*
 * Measures nesting by running the JSON library's event parser over the text and building no value.
 * The parser calls DepthProbe for each event; opening and closing brackets move a counter, and
 * returning false ends the parse. NestsDeeperThan then reads only the probe's flag.
 */
#include "devserver/check/nesting_depth.h"

#include <nlohmann/json.hpp>

namespace devserver::check {
namespace {

using Json = nlohmann::json;

// Goes through the value as the library's parse does, counting the levels open; it stops the
// parse at the first level too many.
class DepthProbe {
 public:
  explicit DepthProbe(std::size_t levels) : levels_(levels) {}

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool key(Json::string_t&) { return true; }
  bool start_object(std::size_t) { return Open(); }
  bool start_array(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

  bool TooDeep() const { return too_deep_; }

 private:
  bool Open() {
    // With 2 levels, the third '[' of "[[[" makes the depth 3 and stops the parse. No later call
    // can reset the flag, since nothing is opened after that.
    too_deep_ = ++depth_ > levels_;
    return !too_deep_;
  }
  bool Close() {
    --depth_;
    return true;
  }

  std::size_t levels_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

bool NestsDeeperThan(std::string_view text, std::size_t levels) {
  DepthProbe probe(levels);
  // The last argument lets text follow the first value without an error. The result is dropped
  // because it is false for a syntax error too.
  Json::sax_parse(text, &probe, Json::input_format_t::json, false);
  return probe.TooDeep();
}

}  // namespace devserver::check
