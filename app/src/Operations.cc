// SPDX-License-Identifier: MIT
#include "app/Operations.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/Annotation.h"
#include "app/Component.h"
#include "calcmod/CalcMod.h"

namespace app {
namespace {

// Positional arguments read by the names of the operation's row, of which the trailing optional
// ones may be left out.
class Arguments {
 public:
  // Checks only the count, so that number(), text() and wholeNumber() can index the required
  // positions without a bounds check of their own. getAccuracy has 13 rows, 2 of them optional, so
  // 11 to 13 arguments pass and 10 throw with "takes 11 to 13 arguments (10 given)". With no
  // optional row the message names a single count.
  Arguments(std::string_view op, std::span<const ArgumentInfo> info, const Json& args)
      : op_(op), info_(info), args_(args) {
    // Optional rows are counted, not located. This works only while they stand at the end of the
    // row, because a missing argument is always the last one.
    const auto required = static_cast<std::size_t>(
        std::count_if(info.begin(), info.end(), [](const ArgumentInfo& a) { return !a.optional; }));
    if (args.size() < required || args.size() > info.size()) {
      const std::string count = required == info.size()
                                    ? fmt::format("{}", required)
                                    : fmt::format("{} to {}", required, info.size());
      throw CallError(ErrorKind::arguments,
                      fmt::format("{} takes {} arguments ({} given)", op, count, args.size()));
    }
  }

  // Integers and fractions are both taken as a double. A boolean, a null or a numeric text such as
  // "100" is refused, unlike in the settings, whose schema admits numeric texts.
  double number(std::size_t i) const {
    if (!args_[i].is_number()) wrongForm(i, "a number");
    return args_[i].get<double>();
  }

  // The view points into the string held by the JSON arguments; nothing is copied. It is valid
  // only while that Json lives and is not changed.
  std::string_view text(std::size_t i) const {
    if (!args_[i].is_string()) wrongForm(i, "a text");
    return args_[i].get_ref<const std::string&>();
  }

  // `absent` stands in only for an argument left off the end. An explicit null is present, so it
  // is refused as a wrong form and does not select the default.
  bool flag(std::size_t i, bool absent) const {
    if (i >= args_.size()) return absent;
    if (!args_[i].is_boolean()) wrongForm(i, "a boolean");
    return args_[i].get<bool>();
  }

  // Goes through double so that the JSON spelling does not matter. 2.5 fails the trunc comparison,
  // and 3e9 is whole but above the int maximum. Both end in wrongForm.
  int wholeNumber(std::size_t i) const {
    if (args_[i].is_number()) {
      const double value = args_[i].get<double>();  // 100 and 100.0 alike
      // The range is tested before the cast because converting a double outside int's range is
      // undefined behaviour. NaN fails the equality, and an infinity, which equals its own trunc,
      // fails the limits.
      if (value == std::trunc(value) && value >= std::numeric_limits<int>::min() &&
          value <= std::numeric_limits<int>::max()) {
        return static_cast<int>(value);
      }
    }
    // Reached both for a non-number and for a number that is not a whole int. Since wrongForm is
    // [[noreturn]], no return value is needed here.
    wrongForm(i, "a whole number");
  }

 private:
  // Positions are counted from 1 in the message, from 0 in the code. A text given as z yields
  // "isValidMeasurementPoint: argument 1 (z) must be a number, not string".
  [[noreturn]] void wrongForm(std::size_t i, std::string_view form) const {
    throw CallError(ErrorKind::arguments,
                    fmt::format("{}: argument {} ({}) must be {}, not {}", op_, i + 1,
                                info_[i].name, form, args_[i].type_name()));
  }

  // All three members borrow what the constructor was given. An Arguments object is therefore a
  // local of one call and must not outlive the `args` passed to it.
  std::string_view op_;
  std::span<const ArgumentInfo> info_;
  const Json& args_;
};

// --- the arguments of each operation

constexpr std::string_view kNumber = R"({"type": "number"})";
constexpr std::string_view kText = R"({"type": "string"})";
constexpr std::string_view kBoolean = R"({"type": "boolean"})";

// The position of a row is its meaning: the call functions below read arguments by index, and the
// schema and the help list them in this order. Moving or inserting a row requires the indices in
// the matching function to change with it.
constexpr ArgumentInfo kReactanceCap[] = {{"f", "frequency, hertz", kNumber},
                                          {"C", "capacitance, farads", kNumber},
                                          {"unit", "not used (any text)", kText}};
constexpr ArgumentInfo kReactanceInd[] = {{"f", "frequency, hertz", kNumber},
                                          {"L", "inductance, henries", kNumber},
                                          {"unit", "not used (any text)", kText}};
constexpr ArgumentInfo kBackCap[] = {
    {"f", "frequency, hertz", kNumber},
    {"imp_low", "lower impedance limit, ohms", kNumber},
    {"imp_up", "upper impedance limit, ohms", kNumber},
    {"unit", "\"mF\", \"\u00b5F\", \"nF\" or \"pF\" (3 decimals); any other: farads", kText},
    {"pha_acc", "phase accuracy, degrees", kNumber}};
constexpr ArgumentInfo kBackInd[] = {
    {"f", "frequency, hertz", kNumber},
    {"imp_low", "lower impedance limit, ohms", kNumber},
    {"imp_up", "upper impedance limit, ohms", kNumber},
    {"unit", "\"\u00b5H\", \"mH\", \"H\" or \"nH\" (3 decimals); any other: henries", kText},
    {"pha_acc", "phase accuracy, degrees", kNumber}};

// Shared by component, budget and advise. Only value and unit are required; phase, d and q are
// separate nullable members, and the schema does not express that they are alternatives, which
// only the help text shows with its bars.
constexpr std::string_view kPartSchema = R"({"type": "object",
  "properties": {"value": {"type": "number"}, "unit": {"type": "string"},
    "circuit": {"enum": ["auto", "series", "parallel", null]},
    "phase": {"type": ["number", "null"]}, "d": {"type": ["number", "null"]},
    "q": {"type": ["number", "null"]}},
  "required": ["value", "unit"], "additionalProperties": false})";
constexpr std::string_view kPartHelp =
    "{value, unit (pF ... F, nH ... H, m\u03a9 ... M\u03a9), circuit (auto, series or parallel), "
    "phase (degrees) | d | q}";
constexpr std::string_view kPartSettingsHelp = "the settings of a point (imp is ignored)";

// None of these rows is optional, so the schema asks for all four. A single row of points is
// requested with an explicit null for y, not by leaving y out.
constexpr ArgumentInfo kGrid[] = {
    {"settings", "the settings of a point", R"({"$ref": "#/$defs/settings"})"},
    {"x",
     "axis {quantity (impedance, frequency, level or temperature), from, to, count (1 to 400; "
     "to 100000 without y), scale (log or linear)}, or {quantity, values (as many numbers, "
     "ascending, each a value of the quantity: positive, a temperature from -273.15)}",
     R"({"$ref": "#/$defs/axis"})"},
    {"y", "an axis as x, or null for one row", R"({"oneOf": [{"$ref": "#/$defs/axis"},
      {"type": "null"}]})"},
    {"figures", "figure names, each once", R"({"type": "array", "items":
      {"$ref": "#/$defs/figure"}, "uniqueItems": true})"}};

// A part without a tolerance is given as null in the third place. The row is not marked optional,
// so the generated schema has minItems 3.
constexpr ArgumentInfo kComponent[] = {
    {"settings", kPartSettingsHelp, R"({"$ref": "#/$defs/part_settings"})"},
    {"part", kPartHelp, kPartSchema},
    {"tolerance", "{percent, reading} or null", R"({"oneOf": [{"type": "null"},
      {"type": "object", "properties": {"percent": {"type": "number"},
        "reading": {"type": ["number", "null"]}},
       "required": ["percent"], "additionalProperties": false}]})"}};

constexpr ArgumentInfo kBudget[] = {
    {"settings", kPartSettingsHelp, R"({"$ref": "#/$defs/part_settings"})"},
    {"part", kPartHelp, kPartSchema},
    {"rows",
     "the user's contributions [{name, kind (readings, resolution, compensation, temperature or "
     "free), target (impedance, phase or quantity), distribution (normal, rectangular, "
     "triangular or u_shaped), divisor, dof, value, readings, short_impedance, open_admittance, "
     "coefficient, delta_t}]",
     R"({"type": "array", "items": {"type": "object", "properties": {
       "name": {"type": "string"},
       "kind": {"enum": ["readings", "resolution", "compensation", "temperature", "free"]},
       "target": {"enum": ["impedance", "phase", "quantity"]},
       "distribution": {"enum": ["normal", "rectangular", "triangular", "u_shaped"]},
       "divisor": {"type": ["number", "null"]}, "dof": {"type": ["number", "null"]},
       "value": {"type": ["number", "null"]},
       "readings": {"type": ["array", "null"], "items": {"type": "number"}},
       "short_impedance": {"type": ["number", "null"]},
       "open_admittance": {"type": ["number", "null"]},
       "coefficient": {"type": ["number", "null"]}, "delta_t": {"type": ["number", "null"]}},
      "additionalProperties": false}})"},
    {"options",
     "{quantity (Z, theta, Cs, Cp, Ls, Lp, ESR, Rp, D or Q), coverage, monte_carlo, trials, "
     "decision} or null",
     R"({"oneOf": [{"type": "null"}, {"type": "object", "properties": {
       "quantity": {"enum": ["Z", "theta", "Cs", "Cp", "Ls", "Lp", "ESR", "Rp", "D", "Q", null]},
       "coverage": {"type": "number"}, "monte_carlo": {"type": "boolean"},
       "trials": {"type": "number"}, "decision": {"type": ["object", "null"]}}}]})"}};

// `value` is not among the required members because the help ties it to a part's path, that is,
// along inductance or capacitance. The schema itself does not enforce that link.
constexpr ArgumentInfo kSpans[] = {
    {"settings", "the settings of a point", R"({"$ref": "#/$defs/settings"})"},
    {"path",
     "{along (impedance, inductance, capacitance, level or temperature), value (H or F, for a "
     "part's path only), from, to}",
     R"({"type": "object", "properties": {
       "along": {"enum": ["impedance", "inductance", "capacitance", "level", "temperature"]},
       "value": {"type": "number"}, "from": {"type": "number"}, "to": {"type": "number"}},
      "required": ["along", "from", "to"], "additionalProperties": false})"},
    {"figure", "the figure's name", R"({"$ref": "#/$defs/figure"})"},
    {"limit", "the limit on the figure, in its unit", kNumber}};

// The schemas of target and frequency fix only `kind`. Which further members go with each kind is
// stated in the help text alone, so a change to a kind has to be made there too.
constexpr ArgumentInfo kAdvise[] = {
    {"settings", "the settings of a point (model, cable, bias, temperature kept; imp ignored)",
     R"({"$ref": "#/$defs/part_settings"})"},
    {"part", kPartHelp, kPartSchema},
    {"target",
     "{kind: accuracy, percent}, {kind: resolvable, quantity (ESR, Rs, D, Q or Rp)}, {kind: "
     "ratio, tolerance, ratio} or {kind: uncertainty, percent, quantity, coverage}",
     R"({"type": "object", "properties": {"kind": {"enum": ["accuracy", "resolvable", "ratio",
       "uncertainty"]}}, "required": ["kind"]})"},
    {"frequency", "{kind: fixed}, {kind: band, from, to, count}, {kind: preset, preset} or null",
     R"({"oneOf": [{"type": "null"}, {"type": "object", "properties":
       {"kind": {"enum": ["fixed", "band", "preset"]}}, "required": ["kind"]}]})"},
    {"pins", "names of settings kept as given (src_imp, speed, test_volt, freq) or null",
     R"({"oneOf": [{"type": "null"}, {"type": "array", "items": {"type": "string"}}]})"}};

constexpr std::string_view kFileHelp =
    "{name, text (at most 56 KiB; a longer file in pieces of whole lines), prefix (the lines "
    "before the data, for a piece after the first), first_line}";
// Used by annotate and lot alike. The size limit named in the help text has no maxLength here, so
// a schema validator will not report a text that is too long.
constexpr std::string_view kFileSchema = R"({"type": "object", "properties": {
  "name": {"type": "string"}, "text": {"type": "string"}, "prefix": {"type": "string"},
  "first_line": {"type": "number"}}, "required": ["name", "text"],
  "additionalProperties": false})";
constexpr ArgumentInfo kAnnotate[] = {
    {"settings", "the settings of a point (imp and freq come from each point)",
     R"({"$ref": "#/$defs/part_settings"})"},
    {"file", kFileHelp, kFileSchema},
    {"options", "{map: {column: meaning}, separator, part, circuit} or null",
     R"({"oneOf": [{"type": "null"}, {"type": "object", "properties": {
       "map": {"type": "object"}, "separator": {"type": "string"},
       "part": {"type": "string"}, "circuit": {"type": "string"}},
      "additionalProperties": false}]})"}};
constexpr ArgumentInfo kLot[] = {
    {"settings", "the settings of a point (imp comes from each part)",
     R"({"$ref": "#/$defs/part_settings"})"},
    {"file", kFileHelp, kFileSchema},
    {"options",
     "{map: {column: meaning}, separator, circuit, rule (simple, guard_banded or non_binary), "
     "ratio} or null",
     R"({"oneOf": [{"type": "null"}, {"type": "object", "properties": {
       "map": {"type": "object"}, "separator": {"type": "string"},
       "circuit": {"type": "string"},
       "rule": {"enum": ["simple", "guard_banded", "non_binary"]},
       "ratio": {"type": "number"}}, "additionalProperties": false}]})"}};

// The last two rows carry the optional flag, the rest are required. getAccuracy below reads them
// at indices 11 and 12, and the defaults named in these help texts must agree with the ones it
// passes to flag().
constexpr ArgumentInfo kGetAccuracy[] = {
    {"z", "impedance, ohms", kNumber},
    {"f", "frequency, hertz", kNumber},
    {"v", "level, volts", kNumber},
    {"r_source", "10R or 100R", R"({"enum": ["10R", "100R"]})"},
    {"range", "measurement range designation (300R, 1K, 10MEG ...)", kText},
    {"speed", "slow, medium or fast", R"({"enum": ["slow", "medium", "fast"]})"},
    {"temperature", "degrees Celsius", kNumber},
    {"cable", "0m or 1m", R"({"enum": ["0m", "1m"]})"},
    {"bias", "Off, Voltage or Current", R"({"enum": ["Off", "Voltage", "Current"]})"},
    {"device", "PELKAR or QUORIN", R"({"enum": ["PELKAR", "QUORIN"]})"},
    {"mode", "AC or RDC", R"({"enum": ["AC", "RDC"]})"},
    {"generous", "false by default", kBoolean, true},
    {"useKf", "true by default", kBoolean, true}};
// Here range comes before r_source, the reverse of kGetAccuracy. Both are texts, so swapping them
// would pass the form checks unnoticed.
constexpr ArgumentInfo kIsValid[] = {{"z", "impedance, ohms", kNumber},
                                     {"f", "frequency, hertz", kNumber},
                                     {"v", "level, volts", kNumber},
                                     {"range", "not consulted (any text)", kText},
                                     {"r_source", "10R or 100R", kText}};
constexpr ArgumentInfo kVoltageRange[] = {{"r_source", "10R or 100R", kText},
                                          {"z", "impedance, ohms", kNumber},
                                          {"f", "frequency, hertz (0: the DC rows)", kNumber}};
// r_source is a number in this row, 10 or 100, where the other rows take the text "10R" or "100R".
// The schema says only integer; the two permitted values stand in the help.
constexpr ArgumentInfo kSweep[] = {{"voltage", "volts", kNumber},
                                   {"impedance", "ohms", kNumber},
                                   {"r_source", "the number 10 or 100", R"({"type": "integer"})"},
                                   {"generous", "true by default", kBoolean, true}};
constexpr ArgumentInfo kRangeToFloat[] = {{"designation", "300R, 1K, 10MEG ...", kText}};
constexpr ArgumentInfo kFloatToRange[] = {{"value", "ohms", kNumber}};

// --- the calls, each reading its arguments in order so that the first wrong one is reported

Json calculation(const Api& api, const Analysis&, const Json& args) {
  // Declared ahead of the call so that whatever readSettings places in it lives until calculate
  // has finished. The same holds in calculationText and assessment.
  std::array<std::string, kSettingCount> storage;
  return toJson(calculate(api, readSettings("calculation", args, SettingsForm::lenient, storage)));
}

// Gives the same record as calculation, but written straight to text without building a Json tree.
// Both read the settings in the lenient form under the same name. The two must stay in step,
// because the table offers them as two forms of one operation.
std::string calculationText(const Api& api, const Analysis&, const Json& args) {
  std::array<std::string, kSettingCount> storage;
  std::string out;
  // The longest record's text at once (seven figures of at most 24 characters and their keys)
  // rather than growing it four times.
  constexpr std::size_t kMostRecordBytes = 256;
  out.reserve(kMostRecordBytes);
  writeRecordJson(calculate(api, readSettings("calculation", args, SettingsForm::lenient, storage)),
                  out);
  return out;
}

// Reads the settings in the strict form, while calculation and calculationText use the lenient
// one. The Api is not needed here; the parameter is there to fit the signature shared by the
// table's json functions.
Json assessment(const Api&, const Analysis& analysis, const Json& args) {
  std::array<std::string, kSettingCount> storage;
  return toJson(
      analysis.assessment(readSettings("assessment", args, SettingsForm::strict, storage)));
}

// The text in the third place is checked and handed on, though its help calls it unused. The
// result converts directly to a JSON number, matching the kNumber answer schema.
Json reactanceCap(const Api& api, const Analysis&, const Json& args) {
  const Arguments a("calc_imp_cap", kReactanceCap, args);
  return api.calc_imp_cap(a.number(0), a.number(1), a.text(2));
}

Json reactanceInd(const Api& api, const Analysis&, const Json& args) {
  const Arguments a("calc_imp_ind", kReactanceInd, args);
  return api.calc_imp_ind(a.number(0), a.number(1), a.text(2));
}

// The limits come back as a ComponentLimits-style answer, an object with lower and upper as
// kLimitsAnswer describes, not as the two-element array used by getAccuracy.
Json backCap(const Api& api, const Analysis&, const Json& args) {
  const Arguments a("calc_back_cap", kBackCap, args);
  return toJson(api.calc_back_cap(a.number(0), a.number(1), a.number(2), a.text(3), a.number(4)));
}

Json backInd(const Api& api, const Analysis&, const Json& args) {
  const Arguments a("calc_back_ind", kBackInd, args);
  return toJson(api.calc_back_ind(a.number(0), a.number(1), a.number(2), a.text(3), a.number(4)));
}

// Returns encoded bytes, not a Json, so it goes into the table's `encoded` member. The request is
// read outside the try block: only a GridError from computing or encoding the grid is recast here
// as an arguments error.
std::string grid(const Analysis& analysis, const Json& args) {
  const GridRequest request = gridRequest(args);
  try {
    return encodeGrid(analysis.grid(request));
  } catch (const GridError& e) {
    throw CallError(ErrorKind::arguments, e.what());
  }
}

// This and the next three functions only adapt the signature: the table's json member passes an
// Api that these operations do not use.
Json component(const Api&, const Analysis& analysis, const Json& args) {
  return callComponent(analysis, args);
}
Json budget(const Api&, const Analysis& analysis, const Json& args) {
  return callBudget(analysis, args);
}
Json spans(const Api&, const Analysis& analysis, const Json& args) {
  return callSpans(analysis, args);
}
Json advise(const Api&, const Analysis& analysis, const Json& args) {
  return callAdvise(analysis, args);
}

// annotate and lot share callAnnotate, and the name given as second argument tells it which of the
// two is wanted. Both return JSON text, so their rows use AnswerForm::json_text with `encoded`.
std::string annotate(const Analysis& analysis, const Json& args) {
  return callAnnotate(analysis, "annotate", args);
}
std::string lot(const Analysis& analysis, const Json& args) {
  return callAnnotate(analysis, "lot", args);
}

Json getAccuracy(const Api&, const Analysis&, const Json& args) {
  const Arguments a("getAccuracy", kGetAccuracy, args);
  // Each argument is read in a statement of its own because C++ leaves the evaluation order of a
  // call's arguments unspecified. With both z and mode wrong, this order makes z the one reported.
  const double z = a.number(0);
  const double f = a.number(1);
  const double v = a.number(2);
  const std::string_view r_source = a.text(3);
  const std::string_view range = a.text(4);
  const std::string_view speed = a.text(5);
  const double temperature = a.number(6);
  const std::string_view cable = a.text(7);
  const std::string_view bias = a.text(8);
  const std::string_view device = a.text(9);
  const std::string_view mode = a.text(10);
  // Left out, generous is false and useKf is true. Passing useKf requires generous to be given as
  // well, since arguments are known by position only.
  const bool generous = a.flag(11, false);
  const bool useKf = a.flag(12, true);
  return toJson(calcmod::getAccuracy(z, f, v, r_source, range, speed, temperature, cable, bias,
                                     device, mode, generous, useKf));
}

Json isValidMeasurementPoint(const Api&, const Analysis&, const Json& args) {
  const Arguments a("isValidMeasurementPoint", kIsValid, args);
  const double z = a.number(0);
  const double f = a.number(1);
  const double v = a.number(2);
  // The order follows kIsValid, with range at 3 and r_source at 4. range must still be a text,
  // although the help says it is not consulted.
  const std::string_view range = a.text(3);
  const std::string_view r_source = a.text(4);
  return calcmod::isValidMeasurementPoint(z, f, v, range, r_source);
}

Json getVoltageRange(const Api&, const Analysis&, const Json& args) {
  const Arguments a("getVoltageRange", kVoltageRange, args);
  const std::string_view r_source = a.text(0);
  const double z = a.number(1);
  const double f = a.number(2);
  // The result may be empty. When it holds a row, get() reaches the referenced range; when it does
  // not, the answer is JSON null, which the answer schema allows as its first alternative.
  const auto row = calcmod::getVoltageRange(r_source, z, f);
  return row ? toJson(row->get()) : Json(nullptr);
}

Json sweepFrequencies(const Api&, const Analysis&, const Json& args) {
  const Arguments a("getMinMaxFrequencyForSweepSettings", kSweep, args);
  const double voltage = a.number(0);
  const double impedance = a.number(1);
  // wholeNumber rather than number because the model takes an int here: 100 and 100.0 pass, 10.5
  // and the text "100R" are refused.
  const int r_source = a.wholeNumber(2);
  // Left out, generous is true here, the opposite of its default in getAccuracy.
  const bool generous = a.flag(3, true);
  // The pair goes through finitePair on its way to JSON, so a non-finite frequency ends in a
  // ValueError and not in an answer.
  return toJson(
      calcmod::getMinMaxFrequencyForSweepSettings(voltage, impedance, r_source, generous));
}

Json rangeToFloat(const Api&, const Analysis&, const Json& args) {
  const Arguments a("RangeToFloat", kRangeToFloat, args);
  return calcmod::RangeToFloat(a.text(0));
}

Json floatToRange(const Api&, const Analysis&, const Json& args) {
  const Arguments a("FloatToRange", kFloatToRange, args);
  return calcmod::FloatToRange(a.number(0));
}

// --- the table

constexpr std::string_view kLimitsAnswer = R"({"type": "object", "properties":
  {"lower": {"type": "number"}, "upper": {"type": "number"}},
  "required": ["lower", "upper"], "additionalProperties": false})";
// prefixItems alone would accept a shorter array, since it only describes the elements that are
// present. minItems 2 demands both, and items false forbids a third.
constexpr std::string_view kPairAnswer = R"({"type": "array", "prefixItems":
  [{"type": "number"}, {"type": "number"}], "minItems": 2, "items": false})";

// The one list that lookup, dispatch, JSON Schema, OpenAPI and help text are all built from, so a
// new operation is added here. A row that names no form fills `json`; a binary or json_text row
// fills `encoded`, because call() picks the function pointer by form without testing it for null.
// Initializers must follow the order in which OperationInfo declares its members. An answer schema
// must parse as a JSON object, and its "$ref" names must exist in operationSchema.
constexpr OperationInfo kTable[] = {
    {.name = "calc_imp_cap",
     .help = "Capacitive reactance magnitude in ohms (3 decimals).",
     .arguments = kReactanceCap,
     .answer_schema = kNumber,
     .json = &reactanceCap},
    {.name = "calc_imp_ind",
     .help = "Inductive reactance magnitude in ohms (3 decimals).",
     .arguments = kReactanceInd,
     .answer_schema = kNumber,
     .json = &reactanceInd},
    {.name = "calc_back_cap",
     .help = "Capacitances of the impedance limits with the phase accuracy: {lower, upper}.",
     .arguments = kBackCap,
     .answer_schema = kLimitsAnswer,
     .json = &backCap},
    {.name = "calc_back_ind",
     .help = "Inductances of the impedance limits with the phase accuracy: {lower, upper}.",
     .arguments = kBackInd,
     .answer_schema = kLimitsAnswer,
     .json = &backInd},
    {.name = "calculation",
     .help = "The seven figures of the record, or \"undefined\" in every member where the "
             "settings lie outside the specified range or do not read (assessment says why).",
     .takes_settings = true,
     .answer_schema = R"({"$ref": "#/$defs/record"})",
     .json = &calculation,
     .text = &calculationText},
    {.name = "assessment",
     .help = "What the data sheet promises at the point: verdict, reasons, permitted_level, "
             "at_setting (each setting out of its span with its reason), result, instead, "
             "breakdown.",
     .takes_settings = true,
     .answer_schema = R"({"type": "object", "properties": {
       "verdict": {"$ref": "#/$defs/verdict"},
       "reasons": {"type": "array", "items": {"type": "string"}},
       "permitted_level": {"oneOf": [{"type": "null"}, {"type": "object", "properties":
         {"min": {"type": "number"}, "max": {"type": "number"}}, "required": ["min", "max"]}]},
       "at_setting": {"type": "object", "additionalProperties": {"type": "string"}},
       "result": {"$ref": "#/$defs/record"},
       "instead": {"type": "object", "additionalProperties": {"type": "string"}},
       "breakdown": {"type": ["object", "null"]}},
      "required": ["verdict", "reasons", "permitted_level", "at_setting", "result", "instead",
                   "breakdown"],
      "additionalProperties": false})",
     .json = &assessment},
    {.name = "grid",
     .help = "The chosen figures over one or two axes, as binary data (the grid subcommand "
             "writes it as CSV or JSON Lines; batch does not answer it).",
     .arguments = kGrid,
     .form = AnswerForm::binary,
     .encoded = &grid},
    {.name = "component",
     .help = "A part's quantities as intervals at the settings, the record and assessment of "
             "its |Z|, and the tolerance outcome.",
     .arguments = kComponent,
     .answer_schema = R"({"type": "object", "properties": {
       "part": {"type": "object"}, "result": {"$ref": "#/$defs/record"},
       "defined": {"type": "boolean"}, "assessment": {"type": "object"},
       "quantities": {"type": ["object", "null"]}, "tolerance": {"type": ["object", "null"]}},
      "required": ["part", "result", "defined", "assessment", "quantities", "tolerance"]})",
     .json = &component},
    {.name = "budget",
     .help = "The uncertainty budget of a part's measurement: rows, combined, dof, k, "
             "expanded, monte_carlo, decision.",
     .arguments = kBudget,
     .answer_schema = R"({"type": "object", "properties": {
       "rows": {"type": "array", "items": {"type": "object"}},
       "combined": {"type": ["number", "null"]}, "k": {"type": ["number", "null"]},
       "expanded": {"type": ["number", "null"]}, "verdict": {"$ref": "#/$defs/verdict"},
       "reasons": {"type": "array", "items": {"type": "string"}}},
      "required": ["part", "quantity", "unit", "rows", "combined", "dof", "coverage", "k",
                   "expanded", "monte_carlo", "decision"]})",
     .json = &budget},
    {.name = "spans",
     .help = "The exact pieces of a path where a figure is within a limit: pieces, within, "
             "borders.",
     .arguments = kSpans,
     .answer_schema = R"({"type": "object", "properties": {
       "pieces": {"type": "array", "items": {"type": "object"}},
       "within": {"type": "array", "items": {"type": "object"}},
       "borders": {"type": "array", "items": {"type": "object"}}},
      "required": ["pieces", "within", "borders"], "additionalProperties": false})",
     .json = &spans},
    {.name = "advise",
     .help = "The fastest settings that meet a part's target, as a Pareto list: proposals, "
             "searched, condition, best, limit.",
     .arguments = kAdvise,
     .answer_schema = R"({"type": "object", "properties": {
       "proposals": {"type": "array", "items": {"type": "object"}},
       "searched": {"type": "integer"}},
      "required": ["proposals", "searched", "condition", "best", "limit"]})",
     .json = &advise},
    {.name = "annotate",
     .help = "A measured sweep's points, each with its figures and verdict: mapping, "
             "description, data_line, points, error.",
     .arguments = kAnnotate,
     .answer_schema = R"({"type": "object", "properties": {
       "points": {"type": "array", "items": {"type": "object"}},
       "error": {"type": ["object", "null"]}},
      "required": ["mapping", "points", "error"]})",
     .form = AnswerForm::json_text,
     .encoded = &annotate},
    {.name = "lot",
     .help = "A lot of parts, each judged against its tolerance, and the counts: mapping, "
             "description, data_line, parts, counts, error.",
     .arguments = kLot,
     .answer_schema = R"({"type": "object", "properties": {
       "parts": {"type": "array", "items": {"type": "object"}},
       "counts": {"type": "object"}, "error": {"type": ["object", "null"]}},
      "required": ["mapping", "parts", "counts", "error"]})",
     .form = AnswerForm::json_text,
     .encoded = &lot},
    {.name = "getAccuracy",
     .help = "The model's accuracy: [|Z| accuracy as a fraction, phase accuracy in degrees].",
     .arguments = kGetAccuracy,
     .answer_schema = kPairAnswer,
     .offered = Offered::batch,
     .json = &getAccuracy},
    {.name = "isValidMeasurementPoint",
     .help = "Whether the point lies in an accuracy range and its level in the voltage range.",
     .arguments = kIsValid,
     .answer_schema = kBoolean,
     .offered = Offered::batch,
     .json = &isValidMeasurementPoint},
    {.name = "getVoltageRange",
     .help = "The first voltage range holding the point, or null.",
     .arguments = kVoltageRange,
     .answer_schema = R"({"oneOf": [{"type": "null"}, {"type": "object", "properties": {
       "name": {"type": "string"}, "imp_l": {"type": "number"}, "imp_h": {"type": "number"},
       "freq_l": {"type": "number"}, "freq_h": {"type": "number"},
       "voltage_l": {"type": "number"}, "voltage_h": {"type": "number"},
       "guaranteed": {"type": "boolean"}},
      "required": ["name", "imp_l", "imp_h", "freq_l", "freq_h", "voltage_l", "voltage_h",
                   "guaranteed"], "additionalProperties": false}]})",
     .offered = Offered::batch,
     .json = &getVoltageRange},
    {.name = "getMinMaxFrequencyForSweepSettings",
     .help = "The lowest and highest frequency of a sweep, hertz.",
     .arguments = kSweep,
     .answer_schema = kPairAnswer,
     .offered = Offered::batch,
     .json = &sweepFrequencies},
    {.name = "RangeToFloat",
     .help = "The value in ohms of a range designation.",
     .arguments = kRangeToFloat,
     .answer_schema = kNumber,
     .offered = Offered::batch,
     .json = &rangeToFloat},
    {.name = "FloatToRange",
     .help = "The range designation of a value in ohms.",
     .arguments = kFloatToRange,
     .answer_schema = kText,
     .offered = Offered::batch,
     .json = &floatToRange},
};

// The settings of a point as JSON Schema: a choice one of its texts, a number a number or a
// numeric text; `impMayBeNull` for the part operations, which ignore imp.
Json settingsSchema(bool impMayBeNull) {
  // One entry per setting, in the order of kSettings, since the settings are an array known by
  // position.
  Json items = Json::array();
  for (const SettingInfo& s : kSettings) {
    Json item = {{"title", s.name}, {"description", s.label}};
    if (s.kind == SettingKind::choice) {
      item["enum"] = Json(std::vector<std::string_view>(s.choices.begin(), s.choices.end()));
    } else if (impMayBeNull && s.setting == Setting::imp) {
      // Null is admitted only in this one place, so that a part operation can keep the positions
      // of the other settings without making up an impedance.
      item["type"] = {"number", "string", "null"};
    } else {
      // Any string satisfies this. That the text must read as a number is beyond the schema and is
      // left to the reading of the settings.
      item["type"] = {"number", "string"};
    }
    items.push_back(std::move(item));
  }
  // The two counts make the settings after the first kCalculationSettingCount optional, and items
  // false refuses anything beyond kSettingCount.
  return {{"type", "array"},
          {"prefixItems", std::move(items)},
          {"minItems", kCalculationSettingCount},
          {"maxItems", kSettingCount},
          {"items", false}};
}

// Describes a record as one of two whole shapes: every figure a number, or every figure the text
// "undefined". A mixture matches neither. Both shapes are built from kResultFields, so a new field
// enters both, and the required list, at once.
Json recordSchema() {
  Json numbers = Json::object(), undefined = Json::object(), names = Json::array();
  for (const FieldInfo& f : kResultFields) {
    numbers[std::string(f.name)] = {{"type", "number"}, {"description", f.meaning}};
    undefined[std::string(f.name)] = {{"const", "undefined"}};
    names.push_back(f.name);
  }
  // `names` is captured by reference and copied into each record, because both shapes need it. The
  // properties are used once and can be moved.
  const auto record = [&names](Json properties) {
    return Json{{"type", "object"},
                {"properties", std::move(properties)},
                {"required", names},
                {"additionalProperties", false}};
  };
  return {{"oneOf", {record(std::move(numbers)), record(std::move(undefined))}}};
}

// Turns the table's row into a tuple schema. Operations that take the settings directly refer to
// the shared definition; the others get one entry per argument. For getAccuracy that gives
// minItems 11 and maxItems 13.
Json argumentsSchema(const OperationInfo& op) {
  if (op.takes_settings) return {{"$ref", "#/$defs/settings"}};
  Json items = Json::array();
  std::size_t required = 0;
  for (const ArgumentInfo& a : op.arguments) {
    // The row's schema text must be a JSON object, because title and description are added to it.
    // Malformed text throws here, when the schema is built, not at compile time. Where the text is
    // only a "$ref", the added members stand beside it, which draft 2020-12 permits.
    Json item = Json::parse(a.schema);
    item["title"] = a.name;
    item["description"] = a.help;
    items.push_back(std::move(item));
    if (!a.optional) ++required;
  }
  return {{"type", "array"},
          {"prefixItems", std::move(items)},
          {"minItems", required},
          {"maxItems", op.arguments.size()},
          {"items", false}};
}

// Breaks `text` into lines of at most `width` columns: the first after `indent` spaces, the
// others after `indent + hang`.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t hang = 2,
                    std::size_t width = 79) {
  // Characters, not bytes: a UTF-8 continuation byte takes no column.
  const auto columns = [](std::string_view t) {
    return static_cast<std::size_t>(
        std::count_if(t.begin(), t.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::string out, line;
  std::size_t margin = indent;
  // The margin starts at `indent` and is changed only after a line is written, so the hanging
  // indent takes effect from the second line on.
  const auto flush = [&] {
    out += std::string(margin, ' ') + line + '\n';
    line.clear();
    margin = indent + hang;
  };
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The 1 is the space that would join the word to the line. At margin 6 with 70 columns filled,
    // a 2-column word gives 79 and stays, while a 3-column word gives 80 and starts a new line. A
    // word wider than the room is not split: an empty line accepts it whole and runs over.
    if (!line.empty() && margin + columns(line) + 1 + columns(word) > width) flush();
    line += (line.empty() ? "" : " ") + std::string(word);
    // Without a further space the rest has been taken as the last word, and the empty view ends
    // the loop. Otherwise exactly one space is dropped.
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  }
  // Writes the unfinished last line. An empty text produces no line at all, not a blank one.
  if (!line.empty()) flush();
  return out;
}

}  // namespace

// The span refers to the constexpr table, so it stays valid for the whole run.
std::span<const OperationInfo> operations() noexcept { return kTable; }

// An exact, case-sensitive match by linear search. The pointer leads into the constexpr table and
// needs no release; an unknown name gives nullptr, which the caller must test.
const OperationInfo* findOperation(std::string_view name) noexcept {
  for (const OperationInfo& op : kTable) {
    if (op.name == name) return &op;
  }
  return nullptr;
}

// Runs one operation and returns its answer as Json. The name is looked up first, then the shape
// of the arguments is checked, and only then is the handler chosen by the row's form. A json_text
// operation is run through `encoded` and its text parsed back, so callers see no difference from a
// json one. The row's `text` member plays no part here.
Json call(const Api& api, const Analysis& analysis, std::string_view op, const Json& args) {
  const OperationInfo* row = findOperation(op);
  if (row == nullptr)
    throw CallError(ErrorKind::arguments, fmt::format("unknown operation '{}'", op));
  // Comes before any handler because the handlers index the arguments by position and count them,
  // which has meaning only for an array.
  requireArray(op, args);
  requireShallow(op, args);
  // The bytes of a binary answer are not JSON text, so they must not reach the Json::parse below.
  if (row->form == AnswerForm::binary) {
    throw CallError(ErrorKind::arguments,
                    fmt::format("{} answers binary data: call it through answer()", op));
  }
  // Both the handler and the parsing of its text run inside the wrapper. The two CallErrors thrown
  // above are outside it and reach the caller as they are.
  return translatingFailures([&] {
    return row->form == AnswerForm::json ? row->json(api, analysis, args)
                                         : Json::parse(row->encoded(analysis, args));
  });
}

// Builds one document with all shared definitions under $defs, then two per operation,
// NAME.arguments and NAME.answer. The table's schema texts refer to the shared ones by name, such
// as "#/$defs/part_settings", so renaming an entry here breaks those references without any
// compile error.
Json operationSchema() {
  Json defs = Json::object();
  defs["settings"] = settingsSchema(false);
  defs["part_settings"] = settingsSchema(true);
  defs["record"] = recordSchema();
  Json verdicts = Json::array(), figures = Json::array();
  // Verdict and figure names are taken from the same tables the rest of the program uses, so the
  // schema follows when an entry is added.
  for (const VerdictInfo& v : kVerdicts) verdicts.push_back(v.name);
  for (const FieldInfo& f : kResultFields) figures.push_back(f.name);
  defs["verdict"] = {{"enum", std::move(verdicts)}};
  defs["figure"] = {{"enum", std::move(figures)}};
  // The text passes through fmt::format, so every literal brace is doubled, and only {0}, {1} and
  // {2} are filled in. A single brace added to the schema would be taken as a replacement field.
  // The schema enforces just the larger limit, {0}; the smaller one for maps depends on whether y
  // is given, which an axis alone cannot show, so it is in the description only.
  defs["axis"] = Json::parse(fmt::format(
      R"({{"oneOf": [{{"type": "object", "properties": {{
        "quantity": {{"$ref": "#/$defs/quantity"}},
        "from": {{"type": "number"}}, "to": {{"type": "number"}},
        "count": {{"type": "integer", "minimum": 1, "maximum": {0},
          "description": "at most {1} on a map, with y"}},
        "scale": {{"enum": ["log", "linear"]}}}},
       "required": ["quantity", "from", "to", "count", "scale"], "additionalProperties": false}},
      {{"type": "object", "properties": {{
        "quantity": {{"$ref": "#/$defs/quantity"}},
        "values": {{"type": "array", "items": {{"type": "number"}}, "minItems": 1,
          "maxItems": {0}, "description":
            "ascending; at most {1} on a map; each positive, a temperature from {2}"}}}},
       "required": ["quantity", "values"], "additionalProperties": false}}]}})",
      kMaxCurveCount, kMaxAxisCount, calcmod::kAbsoluteZero));
  defs["quantity"] = Json::parse(R"({"enum": ["impedance", "frequency", "level", "temperature"]})");
  defs["error"] = Json::parse(R"({"type": "object", "properties": {
      "kind": {"enum": ["value", "zero_division", "missing_key", "arguments", "input"]},
      "message": {"type": "string"}}, "required": ["kind", "message"],
      "additionalProperties": false})");
  Json requests = Json::array(), answers = Json::array();
  for (const OperationInfo& op : kTable) {
    const std::string name(op.name);
    defs[name + ".arguments"] = argumentsSchema(op);
    // A binary answer has no JSON form and its row carries no answer_schema, so parsing one would
    // throw. Such an operation gets an arguments entry but no answer entry.
    if (op.form != AnswerForm::binary) {
      defs[name + ".answer"] = Json::parse(op.answer_schema);
      defs[name + ".answer"]["description"] = op.help;
    }
    // The constant op name ties each request to its own arguments. As the names differ, at most
    // one alternative can match, which oneOf requires.
    requests.push_back(
        {{"type", "object"},
         {"properties",
          {{"op", {{"const", name}}}, {"args", {{"$ref", "#/$defs/" + name + ".arguments"}}}}},
         {"required", {"op", "args"}}});
  }
  // The schema `true` accepts any value, so result may also be null or false. With
  // additionalProperties false on both sides, a line carries either result or error, not both.
  defs["answer_line"] = Json::parse(R"({"oneOf": [
      {"type": "object", "properties": {"result": true}, "required": ["result"],
       "additionalProperties": false},
      {"type": "object", "properties": {"error": {"$ref": "#/$defs/error"}},
       "required": ["error"], "additionalProperties": false}]})");
  // The dialect matters to the tuples above: prefixItems with items false is the 2020-12 form, and
  // earlier drafts wrote tuples in another way.
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "lcr-accuracy operations"},
          {"description",
           "A request line {\"op\": NAME, \"args\": [...]}; $defs holds each operation's "
           "NAME.arguments and NAME.answer, and answer_line the line batch answers with."},
          {"oneOf", std::move(requests)},
          {"$defs", std::move(defs)}};
}

namespace {

// `value` with each "#/$defs/NAME" reference made "#/components/schemas/NAME".
Json asComponents(Json value) {
  // Walks the whole tree, moving each child out and assigning the rewritten one back, so subtrees
  // are not copied. Scalars fall through unchanged.
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (key == "$ref" && member.is_string()) {
        std::string ref = member.get<std::string>();
        // 8 is the length of "#/$defs/": "#/$defs/axis" becomes "#/components/schemas/axis". A
        // reference with any other beginning is kept as it is.
        if (ref.starts_with("#/$defs/")) ref = "#/components/schemas/" + ref.substr(8);
        member = ref;
      } else {
        member = asComponents(std::move(member));
      }
    }
  } else if (value.is_array()) {
    for (Json& element : value) element = asComponents(std::move(element));
  }
  return value;
}

}  // namespace

// Describes the operations as an OpenAPI document, one POST path for each operation offered
// everywhere. The schemas are those of operationSchema with their references redirected, so the
// two descriptions cannot drift apart; only the failure answer and the HTTP parts are written out
// here.
Json operationOpenApi(std::string_view version) {
  Json schemas = asComponents(operationSchema()["$defs"]);
  // answer_line describes a line of the batch output. No path refers to it, and failures over HTTP
  // use the `failure` schema added next.
  schemas.erase("answer_line");
  schemas["failure"] = {
      {"type", "object"},
      {"properties",
       {{"error",
         {{"type", "object"},
          {"properties", {{"kind", {{"type", "string"}}}, {"message", {{"type", "string"}}}}},
          {"required", {"kind", "message"}}}}}},
      {"required", {"error"}}};
  // A template without a description: each status below takes a copy and adds its own.
  const Json failure = {
      {"content",
       {{"application/json", {{"schema", {{"$ref", "#/components/schemas/failure"}}}}}}}};
  Json paths = Json::object();
  for (const OperationInfo& op : kTable) {
    // The six model functions at the end of the table are offered to batch only and get no path,
    // although their schemas remain among the components.
    if (op.offered != Offered::everywhere) continue;
    const std::string name(op.name);
    Json ok = {{"description", std::string(op.help)}};
    // The binary case needs its own branch because operationSchema defines no NAME.answer for it,
    // and a reference to one would lead nowhere.
    if (op.form == AnswerForm::binary) {
      ok["content"] = {
          {"application/octet-stream",
           {{"schema", {{"type", "string"}, {"contentMediaType", "application/octet-stream"}}}}}};
    } else {
      ok["content"] = {{"application/json",
                        {{"schema", {{"$ref", "#/components/schemas/" + name + ".answer"}}}}}};
    }
    Json responses = {{"200", std::move(ok)}};
    for (const auto& [status, why] :
         {std::pair{"400", "the arguments are wrong, or the model refuses them (its kind)"},
          {"403", "no token, a foreign Host or Origin"},
          {"404", "no such operation"},
          {"413", "a body over 64 KiB"}}) {
      Json answer = failure;
      // OpenAPI requires a description on every response, so the shared template is not complete
      // until this is set.
      answer["description"] = why;
      responses[status] = std::move(answer);
    }
    // The operation's name serves as path, as operationId, which OpenAPI wants unique, and as the
    // stem of the schema names. The names in the table must therefore stay distinct.
    paths["/api/" + name] = {
        {"post",
         {{"operationId", name},
          {"summary", std::string(op.help)},
          {"requestBody",
           {{"required", true},
            {"content",
             {{"application/json",
               {{"schema", {{"$ref", "#/components/schemas/" + name + ".arguments"}}}}}}}}},
          {"responses", std::move(responses)}}}};
  }
  // OpenAPI 3.1 schemas are JSON Schema 2020-12, so the definitions can be used as they are.
  // `security` at the top level applies the token to every path; the empty array inside it is the
  // scope list, which an API key leaves empty. Json::array is spelled out there because a braced
  // pair would otherwise be read as an object member.
  return {{"openapi", "3.1.0"},
          {"info",
           {{"title", "lcr-accuracy browser back-end"},
            {"version", std::string(version)},
            {"description",
             "The page's calls on 127.0.0.1: POST /api/NAME with the arguments as a JSON array, "
             "the fresh token of the start in X-Api-Token."}}},
          {"jsonSchemaDialect", "https://json-schema.org/draft/2020-12/schema"},
          {"paths", std::move(paths)},
          {"components",
           {{"schemas", std::move(schemas)},
            {"securitySchemes",
             {{"token", {{"type", "apiKey"}, {"in", "header"}, {"name", "X-Api-Token"}}}}}}},
          {"security", Json::array({{{"token", Json::array()}}})}};
}

// Builds the help from the same table as the schemas. Each operation takes its name and argument
// names at column 2, its help at 6 and its arguments at 8, and the settings follow once at the end
// instead of under each operation that takes them.
std::string operationHelp() {
  std::string out = "\nOperations and their arguments, in order ([...]: may be left out):\n";
  for (const OperationInfo& op : kTable) {
    if (op.form == AnswerForm::binary) continue;
    std::string names;
    // A row that takes the settings directly shows this word in place of an argument list; the
    // closing section spells it out.
    if (op.takes_settings) names = "SETTINGS";
    for (const ArgumentInfo& a : op.arguments) {
      if (!names.empty()) names += ", ";
      // Brackets mark what may be left out: getAccuracy's list ends in "mode, [generous],
      // [useKf]".
      names += a.optional ? fmt::format("[{}]", a.name) : std::string(a.name);
    }
    out += wrapped(fmt::format("{} {}", op.name, names), 2, 4);
    out += wrapped(op.help, 6);
    for (const ArgumentInfo& a : op.arguments) {
      out += wrapped(fmt::format("{}: {}", a.name, a.help), 8);
    }
  }
  out += "\nSETTINGS, the settings of a point in order";
  // The remark on required settings is dropped when the two counts are equal, since then every
  // setting is required.
  out += kSettingCount == kCalculationSettingCount
             ? std::string(":\n")
             : fmt::format(" (the first {} required):\n", kCalculationSettingCount);
  for (const SettingInfo& s : kSettings) {
    std::string takes;
    if (s.kind == SettingKind::choice) {
      for (std::string_view c : s.choices)
        takes += fmt::format("{}\"{}\"", takes.empty() ? "" : ", ", c);
    } else {
      // The unit is dereferenced without a test, so each entry of kSettings that is not a choice
      // must have one.
      takes = fmt::format("a number or numeric text, {}", s.unit->name);
    }
    out += wrapped(fmt::format("{}: {} ({}; the page's default \"{}\")", s.name, s.label, takes,
                               s.default_text),
                   4, 4);
  }
  return out;
}

}  // namespace app
