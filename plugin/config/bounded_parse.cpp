/*
 * Parses JSON from a stream into a document while limiting how deep it nests. The parser reports
 * each value and bracket to BoundedDom, which passes the event on to the library's document
 * builder; the starts and ends of objects and arrays adjust the depth count first.
 */
#include "config/bounded_parse.h"

#include <stdexcept>
#include <string>

namespace {

using Json = nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

// The library's own document builder, with a count of the levels open.
class BoundedDom {
 public:
  // True lets the builder throw the library's parse errors instead of merely marking the document
  // as discarded.
  explicit BoundedDom(Json& document) : dom_(document, true) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) { return Open() && dom_.start_object(size); }
  bool key(Json::string_t& value) { return dom_.key(value); }
  bool end_object() { return Close() && dom_.end_object(); }
  bool start_array(std::size_t size) { return Open() && dom_.start_array(size); }
  bool end_array() { return Close() && dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

 private:
  bool Open() {
    // Counted before the builder sees the bracket: the 64th open level passes and the 65th throws.
    // Siblings do not add up, as Close takes each finished level off again.
    if (++depth_ > kMaxConfigDepth) {
      throw std::runtime_error("config.json nests arrays and objects deeper than " +
                               std::to_string(kMaxConfigDepth) + " levels");
    }
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  DomParser dom_;
  std::size_t depth_ = 0;
};

}  // namespace

void ParseBounded(std::istream& in, nlohmann::json& document) {
  BoundedDom sax(document);
  Json::sax_parse(in, &sax, Json::input_format_t::json, false);
}
