// SPDX-License-Identifier: MIT
// spans(settings, path, figure, limit) through the JSON surface: read, validated, answered.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/JsonSurface.h"
#include "app/Spans.h"

namespace app {
namespace {

// Turns the four JSON arguments of a call into a SpanRequest, runs the analysis and encodes its
// answer as JSON. The arguments are read in order, and the first problem ends the call through
// `bad`, so later ones go unread. Shape, types and names are checked here; rules between values,
// such as from being less than to, are left to the analysis, whose SpanError comes out as the same
// kind of CallError.
constexpr std::string_view kOp = "spans";

[[noreturn]] void bad(const std::string& why) {
  throw CallError(ErrorKind::arguments, fmt::format("{}: {}", kOp, why));
}

double number(const Json& value, std::string_view what) {
  if (!value.is_number()) bad(fmt::format("{} must be a number, not {}", what, value.type_name()));
  return value.get<double>();
}

// `readPath` finds a kind by searching this list, so a PathKind left out of it is refused as an
// 'along'.
constexpr PathKind kPaths[] = {PathKind::impedance, PathKind::inductance, PathKind::capacitance,
                               PathKind::level, PathKind::temperature};

void readPath(const Json& value, SpanRequest& r) {
  if (!value.is_object()) bad(fmt::format("the path must be an object, not {}", value.type_name()));
  static constexpr std::string_view kMembers[] = {"along", "value", "from", "to"};
  // Unknown members are looked for before missing ones, so a misspelt 'form' is reported by its
  // own name and not as a missing 'from'.
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (std::find(std::begin(kMembers), std::end(kMembers), member.key()) == std::end(kMembers)) {
      bad(fmt::format("the path has an unknown member '{}'", member.key()));
    }
  }
  // Must precede the reads below: `value` is const, and operator[] on a const object is undefined
  // for a missing key.
  for (std::string_view member : {"along", "from", "to"}) {
    if (!value.contains(member)) bad(fmt::format("the path needs '{}'", member));
  }
  const Json& along = value["along"];
  const auto known = std::find_if(std::begin(kPaths), std::end(kPaths), [&](PathKind k) {
    // Testing is_string first keeps get_ref from throwing, so an 'along' of 5 gets the same
    // message as an unknown name.
    return along.is_string() && along.get_ref<const std::string&>() == toString(k);
  });
  if (known == std::end(kPaths)) {
    bad("the path's 'along' must be impedance, inductance, capacitance, level or temperature");
  }
  r.path = *known;
  const bool part = r.path == PathKind::inductance || r.path == PathKind::capacitance;
  if (part && !value.contains("value")) {
    bad(fmt::format("a path along an {} needs its 'value'", toString(r.path)));
  }
  if (!part && value.contains("value")) {
    bad(fmt::format("a path along {} takes no 'value' (the settings hold it)", toString(r.path)));
  }
  if (part) r.part = number(value["value"], "the path's value");
  r.from = number(value["from"], "the path's from");
  r.to = number(value["to"], "the path's to");
}

SpanRequest spanRequest(const Json& args) {
  if (args.size() != 4) {
    bad(fmt::format("takes 4 arguments (settings, path, figure, limit), {} given", args.size()));
  }
  SpanRequest r;
  const Json& settings = args[0];
  if (!settings.is_array()) {
    bad(fmt::format("settings must be an array of the {} settings", kSettingCount));
  }
  std::array<std::string, kSettingCount> storage;
  r.settings = settingsOf(readSettings("spans: settings", settings, SettingsForm::strict, storage));
  readPath(args[1], r);
  const Json& figure = args[2];
  const auto field =
      figure.is_string() ? fieldNamed(figure.get_ref<const std::string&>()) : std::nullopt;
  if (!field) {
    // The replace handler substitutes invalid UTF-8; the default one would throw the JSON
    // library's own error instead of this CallError.
    bad(fmt::format("unknown figure {}",
                    figure.dump(-1, ' ', false, Json::error_handler_t::replace)));
  }
  r.figure = *field;
  r.limit = number(args[3], "the limit");
  return r;
}

// A single point has from equal to to with both ends included, as when only the value at a border
// has its verdict.
Json interval(double from, double to, bool fromIn, bool toIn) {
  Json out = Json::object();
  out["from"] = from;
  out["to"] = to;
  out["from_included"] = fromIn;
  out["to_included"] = toIn;
  return out;
}

}  // namespace

Json toJson(const Spans& spans) {
  // Starting from an array makes an empty list encode as [], where a default value would give
  // null.
  Json pieces = Json::array();
  for (const SpanPiece& p : spans.pieces) {
    Json piece = interval(p.from, p.to, p.from_included, p.to_included);
    piece["verdict"] = toString(p.verdict);
    piece["within"] = p.within;
    pieces.push_back(std::move(piece));
  }
  Json within = Json::array();
  for (const SpanInterval& i : spans.within) {
    within.push_back(interval(i.from, i.to, i.from_included, i.to_included));
  }
  Json borders = Json::array();
  for (const PathBorder& b : spans.borders) {
    Json changes = Json::array();
    for (const BorderChange& c : b.changes) {
      changes.push_back({{"table", c.table}, {"before", c.before}, {"after", c.after}});
    }
    borders.push_back({{"at", b.at}, {"changes", std::move(changes)}});
  }
  Json out = Json::object();
  out["pieces"] = std::move(pieces);
  out["within"] = std::move(within);
  out["borders"] = std::move(borders);
  return out;
}

Json callSpans(const Analysis& analysis, const Json& args) {
  const SpanRequest request = spanRequest(args);
  try {
    return toJson(analysis.spans(request));
  } catch (const SpanError& e) {
    // The text already begins with "spans: ", so it is passed on without the prefix that `bad`
    // would add.
    throw CallError(ErrorKind::arguments, e.what());
  }
}

}  // namespace app
