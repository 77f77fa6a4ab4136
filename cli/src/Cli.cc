// SPDX-License-Identifier: MIT
#include "Cli.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "Csv.h"
#include "JsonLines.h"
#include "JsonText.h"
#include "LineReader.h"
#include "Operations.h"
#include "Pipeline.h"
#include "Quantity.h"
#include "app/JsonSurface.h"
#include "calcmod/Diagnostics.h"

#ifndef LCR_VERSION
#define LCR_VERSION "unknown"
#endif

namespace cli {
namespace {

using app::Json;

constexpr std::string_view kProgram = "lcr-accuracy-cli";
constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Unit spellings each numeric option accepts after its number and prefix.
constexpr std::string_view kOhm[] = {"Ohms", "ohms", "Ohm", "ohm", "\u03a9", "\u2126"};
constexpr std::string_view kHertz[] = {"Hz", "hz"};
constexpr std::string_view kVolt[] = {"V", "v"};
constexpr std::string_view kFarad[] = {"F"};
constexpr std::string_view kHenry[] = {"H"};
constexpr std::string_view kCelsius[] = {"\u00b0C", "degC", "C"};
constexpr std::string_view kDegree[] = {"\u00b0", "deg"};
constexpr std::string_view kByte[] = {"B"};

// "u" stands for the micro sign, which few keyboards have.
constexpr std::string_view kCapacitanceUnits[] = {"mF", "\u00b5F", "uF", "nF", "pF", "F"};
constexpr std::string_view kInductanceUnits[] = {"\u00b5H", "uH", "mH", "H", "nH"};

constexpr std::size_t kDefaultMaxLineLength = 1024 * 1024;
constexpr double kLongestMaxLineLength = 1e9;
constexpr unsigned kMaxThreads = 256;

void printToStderr(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

// Debug lines and printed lines go to standard error, so that standard output stays data.
void setUpDiagnostics() {
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("", std::move(sink)));
  spdlog::cfg::load_env_levels();
  calcmod::setPrintSink(&printToStderr);
}

std::string withMicroSign(std::string unit) {
  if (!unit.empty() && unit.front() == 'u') unit.replace(0, 1, "\u00b5");
  return unit;
}

// A numeric option read with parseQuantity; a text it cannot read is a usage error.
CLI::Option* addQuantity(CLI::App* app, const std::string& name, double& target,
                         const std::string& description, std::span<const std::string_view> units) {
  CLI::Option* option = app->add_option_function<std::string>(
      name, [&target, units](const std::string& text) { target = *parseQuantity(text, units); },
      description);
  option->check(CLI::Validator(
      [units](std::string& text) {
        return parseQuantity(text, units) ? std::string()
                                          : "cannot read \"" + text + "\" as a number";
      },
      "", "QUANTITY"));
  option->type_name("NUMBER");
  return option;
}

// A number as people read it: shortest form, no ".0" on whole values.
std::string number(const Json& value) { return fmt::format("{}", value.get<double>()); }

void printRows(std::initializer_list<std::pair<std::string_view, std::string>> rows) {
  std::size_t width = 0;
  for (const auto& [label, value] : rows) width = std::max(width, label.size());
  for (const auto& [label, value] : rows) {
    std::printf("%-*.*s  %s\n", static_cast<int>(width), static_cast<int>(label.size()),
                label.data(), value.c_str());
  }
}

// The failure record of `calculation`: every figure reads "undefined".
bool isFailureRecord(const Json& result) {
  return result.is_object() && result.contains("imp_acc") && result["imp_acc"].is_string();
}

// One call of an operation from the command line, printed readably or as JSON.
struct SingleShot {
  std::string op;
  std::function<Json()> args;
  std::function<int(const Json& result)> print;  // answers the exit status
  bool json = false;
};

int runSingle(const std::string& command, const SingleShot& call) {
  const app::Api api;
  Json result;
  try {
    result = callAny(api, call.op, call.args());
  } catch (const app::CallError& e) {
    std::fprintf(stderr, "%.*s: %s: %s\n", static_cast<int>(kProgram.size()), kProgram.data(),
                 command.c_str(), e.what());
    return kFailure;
  }
  if (call.json) {
    std::string text;
    writeJson(result, text);
    std::printf("%s\n", text.c_str());
    return isFailureRecord(result) ? kFailure : 0;
  }
  return call.print(result);
}

// The ten settings of a calculation; the defaults are the page's.
struct Settings {
  std::string model = "QUORIN";
  std::string source = "100R";
  double impedance = 0;
  double frequency = 0;
  double level = 1;
  std::string speed = "slow";
  std::string cable = "0m";
  std::string bias = "Off";
  std::string mode = "AC";
  double temperature = 23;
};

void addSettings(CLI::App* app, Settings& s) {
  app->add_option("--model", s.model, "Instrument model")
      ->check(CLI::IsMember({"PELKAR", "QUORIN"}))
      ->capture_default_str();
  app->add_option("--source", s.source, "Source impedance")
      ->check(CLI::IsMember({"10R", "100R"}))
      ->capture_default_str();
  addQuantity(app, "-z,--impedance", s.impedance, "Measured impedance, ohms (10k, 4.7kOhm)", kOhm)
      ->required();
  addQuantity(app, "-f,--frequency", s.frequency, "Test frequency, hertz (1k, 1MHz)", kHertz)
      ->required();
  addQuantity(app, "--level", s.level, "Test signal level, volts (500m)", kVolt)->default_str("1");
  app->add_option("--speed", s.speed, "Measurement speed")
      ->check(CLI::IsMember({"slow", "medium", "fast"}))
      ->capture_default_str();
  app->add_option("--cable", s.cable, "Cable length")
      ->check(CLI::IsMember({"0m", "1m"}))
      ->capture_default_str();
  app->add_option("--bias", s.bias, "DC bias")
      ->check(CLI::IsMember({"Off", "Voltage", "Current"}))
      ->capture_default_str();
  app->add_option("--mode", s.mode, "AC, or RDC for DC resistance")
      ->check(CLI::IsMember({"AC", "RDC"}))
      ->capture_default_str();
  addQuantity(app, "--temperature", s.temperature, "Ambient temperature, degrees Celsius", kCelsius)
      ->default_str("23");
}

// Shows progress on standard error while a file is read, at most ten times a second.
class Progress {
 public:
  Progress(const LineReader& reader, std::uint64_t total) : reader_(reader), total_(total) {}
  ~Progress() { std::fputs("\r\033[K", stderr); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void update() {
    const auto now = std::chrono::steady_clock::now();
    if (now - shown_ < std::chrono::milliseconds(100)) return;
    shown_ = now;
    constexpr int kWidth = 40;
    const double done =
        std::min(1.0, static_cast<double>(reader_.bytesRead()) / static_cast<double>(total_));
    const int filled = static_cast<int>(done * kWidth);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 kWidth - filled, "", static_cast<int>(done * 100));
  }

 private:
  const LineReader& reader_;
  std::uint64_t total_;
  std::chrono::steady_clock::time_point shown_{};
};

struct BatchOptions {
  std::string file;
  bool csv = false;
  unsigned threads = 1;
  double maxLineLength = kDefaultMaxLineLength;
};

int runBatch(const BatchOptions& options) {
  int fd = STDIN_FILENO;
  if (!options.file.empty() && options.file != "-") {
    fd = ::open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "%s: batch: %s: %s\n", kProgram.data(), options.file.c_str(),
                   std::strerror(errno));
      return kFailure;
    }
  }
  const unsigned threads =
      options.threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : options.threads;
  const auto maxLength = static_cast<std::size_t>(options.maxLineLength);
  LineReader lines(fd, maxLength);
  std::optional<Progress> progress;
  struct stat info {};
  if (fd != STDIN_FILENO && ::isatty(STDERR_FILENO) && ::fstat(fd, &info) == 0 &&
      S_ISREG(info.st_mode) && info.st_size > 0) {
    progress.emplace(lines, static_cast<std::uint64_t>(info.st_size));
  }
  const auto written = [&progress] {
    if (progress) progress->update();
  };

  const app::Api api;
  int status = 0;
  try {
    if (options.csv) {
      CsvRecordReader records(lines);
      Record header{};
      if (records.next(header)) {
        const CsvCalculation calculation(api, header, maxLength);
        const std::string head = calculation.header();
        std::fwrite(head.data(), 1, head.size(), stdout);
        runPipeline([&records](Record& r) { return records.next(r); },
                    [&calculation](const Chunk& chunk, std::string& out) {
                      for (std::size_t i = 0; i < chunk.size(); ++i) {
                        calculation.answer(chunk[i], out);
                      }
                    },
                    threads, stdout, written);
      }
    } else {
      runPipeline([&lines](Record& r) { return lines.next(r); },
                  [&api, maxLength](const Chunk& chunk, std::string& out) {
                    for (std::size_t i = 0; i < chunk.size(); ++i) {
                      answerJsonLine(api, chunk[i], maxLength, out);
                    }
                  },
                  threads, stdout, written);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      throw std::system_error(errno, std::generic_category(), "write");
    }
  } catch (const std::exception& e) {
    progress.reset();
    std::fprintf(stderr, "%s: batch: %s\n", kProgram.data(), e.what());
    status = kFailure;
  }
  if (fd != STDIN_FILENO) ::close(fd);
  return status;
}

std::string footer(std::string_view example) { return "\nExample:\n  " + std::string(example); }

}  // namespace

int run(int argc, char** argv) {
  setUpDiagnostics();
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

  CLI::App app{"Accuracy of the PELKAR and QUORIN LCR meters, for scripts and test automation.",
               std::string(kProgram)};
  app.set_version_flag("--version", std::string(kProgram) + " " + LCR_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  bool verbose = false;
  app.add_flag("-v,--verbose", verbose, "Show the model's debug lines on standard error");
  app.footer(footer("lcr-accuracy-cli calc --impedance 500 --frequency 10k"));

  std::function<int()> action;
  bool json = false;
  const auto addJson = [&json](CLI::App* sub) {
    sub->add_flag("--json", json, "Print the result as JSON, as the batch mode does");
  };

  // calc
  Settings calc;
  CLI::App* calcCommand = app.add_subcommand(
      "calc", "Accuracy statement of one measurement point, as the page shows it");
  addSettings(calcCommand, calc);
  addJson(calcCommand);
  calcCommand->footer(
      footer("lcr-accuracy-cli calc -z 500 -f 10k --level 0.5 --speed medium --cable 1m --bias "
             "Voltage --temperature 35"));
  calcCommand->callback([&] {
    action = [&] {
      const Settings& s = calc;
      return runSingle(
          "calc", {"calculation",
                   [&] {
                     return Json::array({s.model, s.source, s.impedance, s.frequency, s.level,
                                         s.speed, s.cable, s.bias, s.mode, s.temperature});
                   },
                   [](const Json& r) {
                     if (isFailureRecord(r)) {
                       std::fprintf(stderr,
                                    "%s: calc: these settings have no accuracy statement (every "
                                    "figure is undefined)\n",
                                    kProgram.data());
                       return kFailure;
                     }
                     printRows({{"Impedance measurement accuracy", number(r["imp_acc"]) + " %"},
                                {"Absolute impedance accuracy", number(r["abs_acc"]) + " %"},
                                {"Phase measurement accuracy", number(r["pha_acc"]) + " \u00b0"},
                                {"Absolute phase accuracy", number(r["abs_pha"]) + " \u00b0"},
                                {"Absolute D accuracy", number(r["abs_d"])},
                                {"Upper impedance limit", number(r["upper"]) + " \u03a9"},
                                {"Lower impedance limit", number(r["lower"]) + " \u03a9"}});
                     return 0;
                   },
                   json});
    };
  });

  // reactance
  double capacitance = 0;
  double inductance = 0;
  double frequency = 0;
  CLI::App* reactance =
      app.add_subcommand("reactance", "Reactance of an ideal capacitor or inductor, in ohms");
  CLI::Option* capOption =
      addQuantity(reactance, "-C,--capacitance", capacitance, "Capacitance, farads (4.7u)", kFarad);
  CLI::Option* indOption =
      addQuantity(reactance, "-L,--inductance", inductance, "Inductance, henries (10mH)", kHenry);
  capOption->excludes(indOption);
  addQuantity(reactance, "-f,--frequency", frequency, "Frequency, hertz", kHertz)->required();
  addJson(reactance);
  reactance->footer(footer("lcr-accuracy-cli reactance --capacitance 1u --frequency 1k"));
  reactance->callback([&] {
    if (capOption->count() + indOption->count() == 0) {
      throw CLI::RequiredError("--capacitance or --inductance");
    }
    action = [&] {
      const bool cap = capOption->count() > 0;
      return runSingle("reactance",
                       {cap ? "calc_imp_cap" : "calc_imp_ind",
                        [&] {
                          return Json::array({frequency, cap ? capacitance : inductance, ""});
                        },
                        [](const Json& r) {
                          std::printf("%s \u03a9\n", number(r).c_str());
                          return 0;
                        },
                        json});
    };
  });

  // limits
  double lower = 0;
  double upper = 0;
  double phase = 0;
  std::string unit;
  CLI::App* limits = app.add_subcommand(
      "limits",
      "Capacitance or inductance limits that belong to impedance limits and a phase "
      "accuracy; the unit chooses which");
  addQuantity(limits, "--lower", lower, "Lower impedance limit, ohms", kOhm)->required();
  addQuantity(limits, "--upper", upper, "Upper impedance limit, ohms", kOhm)->required();
  addQuantity(limits, "--phase", phase, "Phase accuracy, degrees", kDegree)->required();
  addQuantity(limits, "-f,--frequency", frequency, "Frequency, hertz", kHertz)->required();
  std::vector<std::string> units;
  for (auto u : kCapacitanceUnits) units.emplace_back(u);
  for (auto u : kInductanceUnits) units.emplace_back(u);
  limits->add_option("--unit", unit, "Unit of the results (F and H: unscaled; u for µ)")
      ->required()
      ->check(CLI::IsMember(units));
  addJson(limits);
  limits->footer(footer(
      "lcr-accuracy-cli limits --lower 158 --upper 160.3 --phase 0.1 --unit uF --frequency 1k"));
  limits->callback([&] {
    action = [&] {
      const std::string shown = withMicroSign(unit);
      const bool cap = std::find(std::begin(kCapacitanceUnits), std::end(kCapacitanceUnits),
                                 unit) != std::end(kCapacitanceUnits);
      return runSingle("limits", {cap ? "calc_back_cap" : "calc_back_ind",
                                  [&] {
                                    return Json::array({frequency, lower, upper, shown, phase});
                                  },
                                  [&shown](const Json& r) {
                                    printRows({{"lower", number(r["lower"]) + " " + shown},
                                               {"upper", number(r["upper"]) + " " + shown}});
                                    return 0;
                                  },
                                  json});
    };
  });

  // evaluate
  Settings evaluation;
  std::string range;
  bool generous = false;
  bool noKf = false;
  CLI::App* evaluate = app.add_subcommand(
      "evaluate",
      "Absolute impedance accuracy (a fraction) and phase accuracy (degrees) of a "
      "point, with the 0.03° phase floor");
  addSettings(evaluate, evaluation);
  evaluate->add_option("--range", range, "Measurement range designation for the calibration term")
      ->required();
  evaluate->add_flag("--generous", generous, "Consult the generous rows of the accuracy tables");
  evaluate->add_flag("--no-kf", noKf, "Leave out the frequency factor");
  addJson(evaluate);
  evaluate->footer(footer("lcr-accuracy-cli evaluate -z 1k -f 1k --range 1K"));
  evaluate->callback([&] {
    action = [&] {
      const Settings& s = evaluation;
      return runSingle(
          "evaluate",
          {"getAccuracy",
           [&] {
             return Json::array({s.impedance, s.frequency, s.level, s.source, range, s.speed,
                                 s.temperature, s.cable, s.bias, s.model, s.mode, generous, !noKf});
           },
           [](const Json& r) {
             printRows({{"Absolute impedance accuracy", number(r[0]) + " (fraction)"},
                        {"Absolute phase accuracy", number(r[1]) + " \u00b0"}});
             return 0;
           },
           json});
    };
  });

  // check
  double z = 0;
  double level = 1;
  std::string source = "100R";
  CLI::App* check =
      app.add_subcommand("check", "Whether a point (impedance, frequency, level) can be measured");
  addQuantity(check, "-z,--impedance", z, "Impedance, ohms", kOhm)->required();
  addQuantity(check, "-f,--frequency", frequency, "Frequency, hertz", kHertz)->required();
  addQuantity(check, "--level", level, "Test signal level, volts", kVolt)->default_str("1");
  check->add_option("--source", source, "Source impedance")
      ->check(CLI::IsMember({"10R", "100R"}))
      ->capture_default_str();
  check->add_option("--range", range, "Range designation (accepted, not consulted)");
  addJson(check);
  check->footer(footer("lcr-accuracy-cli check -z 50 -f 100001 --level 1.5 --source 10R"));
  check->callback([&] {
    action = [&] {
      return runSingle("check", {"isValidMeasurementPoint",
                                 [&] {
                                   return Json::array({z, frequency, level, range, source});
                                 },
                                 [](const Json& r) {
                                   std::printf("%s\n", r.get<bool>() ? "valid" : "not valid");
                                   return 0;
                                 },
                                 json});
    };
  });

  // voltage-range
  CLI::App* voltage = app.add_subcommand(
      "voltage-range", "The test signal levels a point accepts (frequency 0 for DC)");
  voltage->add_option("--source", source, "Source impedance")
      ->check(CLI::IsMember({"10R", "100R"}))
      ->capture_default_str();
  addQuantity(voltage, "-z,--impedance", z, "Impedance, ohms", kOhm)->required();
  addQuantity(voltage, "-f,--frequency", frequency, "Frequency, hertz", kHertz)->required();
  addJson(voltage);
  voltage->footer(footer("lcr-accuracy-cli voltage-range -z 50 -f 1M"));
  voltage->callback([&] {
    action = [&] {
      return runSingle(
          "voltage-range",
          {"getVoltageRange",
           [&] {
             return Json::array({source, z, frequency});
           },
           [](const Json& r) {
             if (r.is_null()) {
               std::printf("no voltage range\n");
               return 0;
             }
             printRows(
                 {{"row", r["name"].get<std::string>()},
                  {"impedance", number(r["imp_l"]) + " to " + number(r["imp_h"]) + " \u03a9"},
                  {"frequency", number(r["freq_l"]) + " to " + number(r["freq_h"]) + " Hz"},
                  {"level", number(r["voltage_l"]) + " to " + number(r["voltage_h"]) + " V"}});
             return 0;
           },
           json});
    };
  });

  // sweep-limits
  int sweepSource = 100;
  bool strict = false;
  CLI::App* sweep = app.add_subcommand(
      "sweep-limits", "Lowest and highest frequency of a sweep over a resistance at one level");
  addQuantity(sweep, "--level", level, "Test signal level, volts", kVolt)->required();
  addQuantity(sweep, "-z,--impedance", z, "Resistance, ohms", kOhm)->required();
  sweep
      ->add_option_function<std::string>(
          "--source",
          [&sweepSource](const std::string& text) {
            sweepSource = text.rfind("100", 0) == 0 ? 100 : 10;
          },
          "Source impedance: 10 or 100 (10R and 100R alike)")
      ->check(CLI::IsMember({"10", "100", "10R", "100R"}))
      ->default_str("100");
  sweep->add_flag("--strict", strict, "Strict ends of the resistance intervals (100 Ω source)");
  addJson(sweep);
  sweep->footer(footer("lcr-accuracy-cli sweep-limits --level 0.5 -z 10k --strict"));
  sweep->callback([&] {
    action = [&] {
      return runSingle("sweep-limits",
                       {"getMinMaxFrequencyForSweepSettings",
                        [&] {
                          return Json::array({level, z, sweepSource, !strict});
                        },
                        [](const Json& r) {
                          printRows({{"min", number(r[0]) + " Hz"}, {"max", number(r[1]) + " Hz"}});
                          return 0;
                        },
                        json});
    };
  });

  // range
  std::string designation;
  double value = 0;
  CLI::App* rangeCommand = app.add_subcommand(
      "range", "Converts a range designation to ohms (--designation) or ohms to one (--value)");
  CLI::Option* designationOption =
      rangeCommand->add_option("-d,--designation", designation, "Designation such as 10K, 3MEG");
  CLI::Option* valueOption = addQuantity(rangeCommand, "--value", value, "Ohms (1500, 4.7k)", kOhm);
  designationOption->excludes(valueOption);
  addJson(rangeCommand);
  rangeCommand->footer(
      footer("lcr-accuracy-cli range --designation 2.2MEG\n  lcr-accuracy-cli range --value 1500"));
  rangeCommand->callback([&] {
    if (designationOption->count() + valueOption->count() == 0) {
      throw CLI::RequiredError("--designation or --value");
    }
    action = [&] {
      const bool toFloat = designationOption->count() > 0;
      return runSingle(
          "range", {toFloat ? "RangeToFloat" : "FloatToRange",
                    [&] { return toFloat ? Json::array({designation}) : Json::array({value}); },
                    [](const Json& r) {
                      std::printf("%s\n",
                                  r.is_string() ? r.get<std::string>().c_str() : number(r).c_str());
                      return 0;
                    },
                    json});
    };
  });

  // batch
  BatchOptions batch;
  CLI::App* batchCommand = app.add_subcommand(
      "batch",
      "JSON Lines in, JSON Lines out: one {\"op\": NAME, \"args\": [...]} per line, answered by "
      "{\"result\": VALUE} or {\"error\": {\"kind\": KIND, \"message\": TEXT}} in input order");
  batchCommand->add_option("FILE", batch.file, "Input file; standard input when left out or -")
      ->check(CLI::ExistingFile | CLI::IsMember({"-"}));
  batchCommand->add_flag("--csv", batch.csv,
                         "CSV of calculation settings (header device,src_imp,imp,freq,test_volt,"
                         "speed,cable,bias,mode,temperature): each row gains the seven figures "
                         "and an error column");
  batchCommand->add_option("-j,--threads", batch.threads, "Threads computing; 0: one per core")
      ->check(CLI::Range(0u, kMaxThreads))
      ->capture_default_str();
  addQuantity(batchCommand, "--max-line-length", batch.maxLineLength,
              "Longest line read; a longer one gets an error line", kByte)
      ->default_str("1M");
  batchCommand->footer(
      footer("lcr-accuracy-cli batch --csv --threads 4 points.csv > accuracy.csv\n"
             "  echo '{\"op\": \"calc_imp_cap\", \"args\": [1000, 1e-6, \"\"]}' | lcr-accuracy-cli "
             "batch"));
  batchCommand->callback([&] {
    if (batch.maxLineLength < 1 || batch.maxLineLength > kLongestMaxLineLength) {
      throw CLI::ValidationError("--max-line-length", "must be from 1 byte to 1G");
    }
    action = [&] { return runBatch(batch); };
  });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kUsage;
  }
  if (verbose) spdlog::set_level(spdlog::level::debug);
  return action ? action() : kUsage;
}

}  // namespace cli
