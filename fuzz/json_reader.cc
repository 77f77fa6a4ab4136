// SPDX-License-Identifier: MIT
// The service's JSON reader against nlohmann's parser, whose values and refusals it must give:
// the same answer for every text, and for a text both read, the same values of the same kinds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/JsonReader.h"

namespace {

using app::Json;
using app::JsonRead;

constexpr int kDepth = 8;  // low, so that texts the fuzzer makes reach it

// Equal values of equal kinds all the way down: nlohmann's == takes 1, 1u and 1.0 for equal.
bool same(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_array() || a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if ((a.is_object() && i.key() != j.key()) || !same(*i, *j)) return false;
    }
    return true;
  }
  return a.dump() == b.dump();  // doubles round trip in 17 digits, -0.0 apart from 0.0
}

int depth(const Json& j) {
  int most = 0;
  if (j.is_array() || j.is_object()) {
    for (const Json& item : j) most = std::max(most, depth(item));
    return most + 1;
  }
  return 0;
}

[[noreturn]] void fail(const char* why, std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", why, static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json read;
  const JsonRead answer = app::readJson(text, read, kDepth);
  if (answer != JsonRead::ok && !read.is_null()) fail("a refused text left a value", text);
  Json parsed;
  JsonRead expected = JsonRead::ok;
  try {
    parsed = Json::parse(text);
  } catch (const Json::out_of_range&) {
    expected = JsonRead::out_of_range;
  } catch (const Json::exception&) {
    expected = JsonRead::malformed;
  }
  // nlohmann takes a NUL byte for the text's end and ignores what follows; no JSON holds one.
  if (expected == JsonRead::ok && text.find('\0') != std::string_view::npos) {
    expected = JsonRead::malformed;
  }
  if (expected == JsonRead::ok && depth(parsed) > kDepth) expected = JsonRead::too_deep;
  // Nested too deep before its first fault, a text nlohmann refuses may be answered too_deep.
  if (answer == JsonRead::too_deep && expected != JsonRead::ok) return 0;
  if (answer != expected) fail("not nlohmann's answer", text);
  if (answer == JsonRead::ok && !same(read, parsed)) fail("not nlohmann's values", text);
  return 0;
}
