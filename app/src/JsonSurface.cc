// SPDX-License-Identifier: MIT
#include "app/JsonSurface.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "app/AnswerRecords.h"
#include "app/ArgumentReaders.h"
#include "app/Operations.h"

namespace app {
namespace {

// Stands between JSON and the typed calculation: it checks argument lists, finds and runs the
// operation asked for, and turns results, errors and the tables of settings, figures and verdicts
// into JSON. Arguments are checked from the outside in, first that they are an array, then their
// depth, then for a grid their count, so later steps can index and recurse without asking again.
// What these checks refuse is thrown as a CallError of the kind for arguments. Single results have
// two ways out, as a JSON value or as text appended directly to a string.
void checkCount(std::string_view op, const Json& args, std::size_t expected) {
  if (args.size() != expected) {
    throw CallError(ErrorKind::arguments,
                    fmt::format("{} takes {} arguments ({} given)", op, expected, args.size()));
  }
}

// Deeper than `limit` levels of arrays and objects? The recursion stops at the limit, so a list
// nested any deeper costs no more than one at the limit.
bool deeperThan(const Json& value, std::size_t limit) {
  // An empty array or object counts as a level as well: with a limit of 1, `[1]` passes, but in
  // `[[]]` the inner list arrives with limit 0 and is too deep.
  if (!value.is_structured()) return false;
  if (limit == 0) return true;
  for (const Json& element : value) {
    if (deeperThan(element, limit - 1)) return true;
  }
  return false;
}

}  // namespace

// Belongs before any code that walks the arguments recursively. A plain number or string passes,
// so it does not replace requireArray.
void requireShallow(std::string_view op, const Json& args) {
  // The list itself is the first level.
  if (deeperThan(args, kMaxArgumentDepth)) {
    throw CallError(ErrorKind::arguments, fmt::format("{}: arguments nested deeper than {} levels",
                                                      op, kMaxArgumentDepth));
  }
}

std::string_view toString(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::value:
      return "value";
    case ErrorKind::zero_division:
      return "zero_division";
    case ErrorKind::missing_key:
      return "missing_key";
    case ErrorKind::arguments:
      return "arguments";
  }
  // Reached only by a value outside the enumerators; the function is noexcept and must return
  // something. With no default case above, a compiler can still warn of an enumerator left out.
  return "value";
}

void requireArray(std::string_view op, const Json& args) {
  if (!args.is_array()) {
    throw CallError(ErrorKind::arguments, fmt::format("{}: arguments must be a JSON array, not {}",
                                                      op, args.type_name()));
  }
}

// The caller provides `storage` and should keep it until the settings have been used, as
// gridRequest does by holding it across settingsOf.
GivenSettings readSettings(std::string_view op, const Json& array, SettingsForm form,
                           std::array<std::string, kSettingCount>& storage) {
  return readSettingsOf(op, JsonView(array), form, storage);
}

// Takes one of three ways by the operation's table row: a JSON value that is then written out, the
// row's own text writer, or its encoder. An operation that exists but is not offered everywhere
// gets the same message as an unknown one.
Answer answer(const Api& api, const Analysis& analysis, std::string_view op, const Json& args) {
  const OperationInfo* row = findOperation(op);
  // The page is offered its operations only.
  if (row == nullptr || row->offered != Offered::everywhere) {
    throw CallError(ErrorKind::arguments, fmt::format("unknown operation '{}'", op));
  }
  if (row->form == AnswerForm::json && row->text == nullptr) {
    return {jsonText(call(api, analysis, op, args))};
  }
  requireArray(op, args);
  requireShallow(op, args);
  // A text writer wins whatever the row's form, which is why the JSON branch above asks for its
  // absence.
  if (row->text != nullptr) {
    return {translatingFailures([&] { return row->text(api, analysis, args); })};
  }
  // Called without a check: a row whose form is not JSON and which has no text writer must have an
  // encoder. The flag beside the bytes is true only for the binary form.
  return {translatingFailures([&] { return row->encoded(analysis, args); }),
          row->form == AnswerForm::binary};
}

namespace {

// Being noreturn, it ends the path for the compiler too: callers go on to use an iterator or
// optional that it has just ruled out as empty.
[[noreturn]] void badGrid(const std::string& why) {
  throw CallError(ErrorKind::arguments, "grid: " + why);
}

// Integers are accepted and converted to double; booleans and numbers in quotes such as "5" are
// refused.
double gridNumber(const Json& value, std::string_view what) {
  if (!value.is_number()) badGrid(fmt::format("{} must be a number", what));
  return value.get<double>();
}

Axis gridAxis(const Json& value, std::string_view which, std::uint32_t most) {
  if (!value.is_object()) badGrid(fmt::format("axis {} must be an object", which));
  // Spaced values from their ends, or the values themselves.
  static constexpr std::string_view kSpaced[] = {"quantity", "from", "to", "count", "scale"};
  static constexpr std::string_view kGiven[] = {"quantity", "values"};
  // The presence of 'values' alone decides the form, so a 'from' beside it counts as unknown
  // instead of being ignored.
  const bool given = value.contains("values");
  const std::span<const std::string_view> members =
      given ? std::span<const std::string_view>(kGiven) : kSpaced;
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (std::find(members.begin(), members.end(), member.key()) == members.end()) {
      badGrid(fmt::format("axis {} has an unknown member '{}'{}", which, member.key(),
                          given ? " (beside 'values' only 'quantity')" : ""));
    }
  }
  // Has to come before the lookups below: on a const object, operator[] with a missing key is
  // undefined behaviour, not an error.
  for (std::string_view member : members) {
    if (!value.contains(member)) badGrid(fmt::format("axis {} needs '{}'", which, member));
  }
  Axis axis;
  const Json& quantity = value["quantity"];
  static constexpr std::pair<std::string_view, Quantity> kQuantities[] = {
      {"impedance", Quantity::impedance},
      {"frequency", Quantity::frequency},
      {"level", Quantity::level},
      {"temperature", Quantity::temperature}};
  // The type is asked first because get_ref throws nlohmann's own exception for anything but a
  // string; a quantity of 5 thus matches nothing and gets the message below.
  const auto known = std::find_if(std::begin(kQuantities), std::end(kQuantities), [&](auto& q) {
    return quantity.is_string() && quantity.get_ref<const std::string&>() == q.first;
  });
  if (known == std::end(kQuantities)) {
    badGrid(
        fmt::format("axis {}: quantity must be impedance, frequency, level or temperature", which));
  }
  axis.quantity = known->second;
  if (given) {
    const Json& values = value["values"];
    // The count first: nothing is kept of a list beyond the limit.
    if (!values.is_array() || values.empty() || values.size() > most) {
      badGrid(fmt::format("axis {}: values must be an array of 1 to {} numbers", which, most));
    }
    axis.values.reserve(values.size());
    for (const Json& v : values) {
      axis.values.push_back(gridNumber(v, fmt::format("axis {}: each value", which)));
    }
    return axis;  // the grid checks them as it checks any request
  }
  axis.from = gridNumber(value["from"], fmt::format("axis {}: from", which));
  axis.to = gridNumber(value["to"], fmt::format("axis {}: to", which));
  const double count = gridNumber(value["count"], fmt::format("axis {}: count", which));
  // Written as what must hold, so that NaN fails as well. 3.0 passes and 2.5 does not, and the
  // bound by `most`, itself 32 bits, keeps the cast below in range.
  if (!(count >= 1 && count <= most && count == std::floor(count))) {
    badGrid(fmt::format("axis {}: count must be a whole number from 1 to {}", which, most));
  }
  axis.count = static_cast<std::uint32_t>(count);
  // Comparing with a value of another type is simply false, so a number or null here ends in the
  // last branch.
  const Json& scale = value["scale"];
  if (scale == "log") {
    axis.log = true;
  } else if (scale == "linear") {
    axis.log = false;
  } else {
    badGrid(fmt::format("axis {}: scale must be log or linear", which));
  }
  return axis;
}

}  // namespace

// The four arguments are the settings, the x axis, the y axis or null, and the figure names. A
// null y leaves request.y empty, which makes the request a curve along x rather than a map.
GridRequest gridRequest(const Json& args) {
  constexpr std::string_view op = "grid";
  requireArray(op, args);
  requireShallow(op, args);
  checkCount(op, args, 4);
  const Json& settings = args[0];
  if (!settings.is_array())
    badGrid(fmt::format("settings must be an array of the {} settings", kSettingCount));
  GridRequest request;
  std::array<std::string, kSettingCount> storage;
  // A setting that no number reads from gives cells without figures, as calculation would.
  request.settings =
      settingsOf(readSettings("grid: settings", settings, SettingsForm::strict, storage));
  // Curves may be longer than the axes of a map.
  request.x = gridAxis(args[1], "x", args[2].is_null() ? kMaxCurveCount : kMaxAxisCount);
  if (!args[2].is_null()) request.y = gridAxis(args[2], "y", kMaxAxisCount);
  const Json& figures = args[3];
  if (!figures.is_array()) badGrid("figures must be an array of figure names");
  // Figures keep the order in which they were asked for. An empty list passes, and a repeated name
  // is refused, not dropped.
  for (const Json& name : figures) {
    const auto field =
        name.is_string() ? fieldNamed(name.get_ref<const std::string&>()) : std::nullopt;
    if (!field) {
      std::string known;
      for (const FieldInfo& f : kResultFields)
        known += (known.empty() ? "" : ", ") + std::string(f.name);
      // The offending value may be of any type, so it is quoted as JSON; the replace handler keeps
      // bytes that are not UTF-8 from making dump throw in place of this message.
      badGrid(fmt::format("unknown figure {} (one of {})",
                          name.dump(-1, ' ', false, Json::error_handler_t::replace), known));
    }
    if (std::find(request.figures.begin(), request.figures.end(), *field) !=
        request.figures.end()) {
      badGrid(fmt::format("figure {} is asked for twice", info(*field).name));
    }
    request.figures.push_back(*field);
  }
  return request;
}

namespace {

Json texts(std::span<const std::string_view> list) {
  // Made an array explicitly: a default Json is null, and an empty list has to come out as `[]`.
  Json out = Json::array();
  for (std::string_view text : list) out.push_back(text);
  return out;
}

}  // namespace

// Built from the same tables that the rest of the program reads, so a setting, figure or verdict
// added there appears here without a change.
Json describe() {
  Json settings = Json::array();
  for (const SettingInfo& s : kSettings) {
    Json row = {{"name", s.name}, {"label", s.label}, {"defaultText", s.default_text}};
    // The unit is dereferenced in the other branch only; a choice row gets neither a unit nor
    // limits.
    if (s.kind == SettingKind::choice) {
      row["kind"] = "choice";
      row["choices"] = texts(s.choices);
    } else {
      row["kind"] = "number";
      row["unit"] = s.unit->symbol;
      row["spellings"] = texts(s.unit->spellings);
      row["default"] = s.default_number;
      row["min"] = s.min;
      // The table says whether the minimum is allowed, the member whether it is excluded, hence
      // the negation.
      row["minExclusive"] = !s.min_included;
      row["belowMin"] = s.below_min;
    }
    settings.push_back(std::move(row));
  }
  Json figures = Json::array();
  for (const FieldInfo& f : kResultFields) {
    figures.push_back(
        {{"name", f.name}, {"unit", f.unit}, {"decimals", f.decimals}, {"meaning", f.meaning}});
  }
  Json verdicts = Json::array();
  for (const VerdictInfo& v : kVerdicts) {
    verdicts.push_back({{"name", v.name}, {"title", v.title}, {"words", v.words}});
  }
  return {{"settings", std::move(settings)},
          {"figures", std::move(figures)},
          {"verdicts", std::move(verdicts)}};
}

Json errorObject(const CallError& error) {
  Json out = Json::object();
  out["kind"] = toString(error.kind());
  out["message"] = error.what();
  return out;
}

Json toJson(const CalculationResult& r) {
  JsonRecords records;
  return records::result(records, r);
}

// Appends the record without building a Json: the texts between the numbers are prepared once and
// only the numbers are written each time.
void writeRecordJson(const CalculationResult& r, std::string& out) {
  // The texts before each number, `{"imp_acc":`, `,"abs_acc":`, ...; and the failure record.
  struct Texts {
    std::array<std::string, kFieldCount> keys;
    std::string undefined = jsonText(toJson(CalculationResult{}));
    Texts() {
      std::string members;
      JsonMembers record(members);
      for (const FieldInfo& f : kResultFields) {
        // Only what this member added is kept, so the first text carries the opening brace and the
        // later ones a leading comma. They fit together only in the order of kResultFields.
        const std::size_t start = members.size();
        record.member(f.name);
        keys[static_cast<std::size_t>(f.field)] = members.substr(start);
      }
    }
  };
  // Built on the first call and then shared; the language makes this initialisation run once even
  // when threads arrive together.
  static const Texts texts;
  if (!r.defined) {
    out += texts.undefined;
    return;
  }
  // Must walk the same table in the same order as the constructor above, or the brace and commas
  // would land in the wrong places.
  for (const FieldInfo& f : kResultFields) {
    out += texts.keys[static_cast<std::size_t>(f.field)];
    // Trailing zeros go, so 1.5 at two decimals is written `1.5`; a figure that is not finite
    // becomes `null`, which keeps the record valid JSON.
    writeRoundedJsonNumber(r.*f.member, f.decimals, out);
  }
  out += '}';
}

Json toJson(const Assessment& a) {
  JsonRecords records;
  return assessmentRecord(records, a);
}

}  // namespace app
