// SPDX-License-Identifier: MIT
#include <fmt/format.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "Columns.h"
#include "calcmod/NumberText.h"
#include "calcmod/Portable.h"

namespace readers {
namespace {

// Turns a one-port Touchstone text, version 1 or 2, into sweep points, one for each data line. A
// call to `next` pulls lines, strips comments and blanks, and passes option and keyword lines to
// handlers that record what they say in the reader's options and flags. The first data line it
// meets goes to `data`, which uses those options to turn S, Z or Y into an impedance in ohms.
// Settings must therefore stand before the data they govern, and the handlers refuse a wrong
// order. Signs of more ports are refused in the file name, the keywords and the width of a data
// line.
constexpr double kDegree = 180 / std::numbers::pi;

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII capitals change, whatever the locale, so the bytes of a UTF-8 sequence stay
    // intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The blank-separated words of a line.
std::size_t words(std::string_view line, std::string_view* out, std::size_t most) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && calcmod::isBlank(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !calcmod::isBlank(line[i])) ++i;
    // Words past `most` are counted but not stored, so a caller with room for 3 still learns that
    // a line held 9.
    if (n < most) out[n] = line.substr(start, i - start);
    ++n;
  }
  return n;
}

// The port count a file name gives (".s2p": 2), or 0 when it gives none.
long portsOfName(std::string_view file) {
  const std::size_t dot = file.rfind('.');
  // The dot and three characters are the least that can match, as in ".s1p"; this also leaves at
  // least one digit place between the first letter and the "p".
  if (dot == std::string_view::npos || file.size() - dot < 4) return 0;
  const std::string ext = lowered(file.substr(dot + 1));
  if ((ext[0] != 's' && ext[0] != 'z' && ext[0] != 'y') || ext.back() != 'p') return 0;
  const std::string_view digits = std::string_view(ext).substr(1, ext.size() - 2);
  long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
    // Stops before a long run of digits can overflow: n is at most 1000009 here, and the caller
    // refuses anything above 1 anyway.
    if (n > 100000) break;
  }
  return n;
}

class TouchstoneReader final : public SweepReader {
 public:
  TouchstoneReader(std::istream& in, std::string file) : lines_(in, std::move(file)) {
    // `file` has been moved from by now, so the name is read back from `lines_`. A count of 0, a
    // name that tells nothing, passes like 1.
    const long ports = portsOfName(lines_.file());
    if (ports > 1) {
      throw ReadError(lines_.file(), 0,
                      fmt::format("more than one port: a {}-port file; only one-port files are "
                                  "read",
                                  ports));
    }
  }

  bool next(SweepPoint& point) override {
    std::string_view line;
    for (;;) {
      // After [End] no further line is read, so whatever follows it is ignored and later calls end
      // here too.
      if (ended_ || !lines_.next(line)) return finish();
      // The comment is cut before trimming, so a line holding only a comment becomes empty and is
      // skipped.
      if (const std::size_t bang = line.find('!'); bang != std::string_view::npos) {
        line = line.substr(0, bang);
      }
      line = trim(line);
      if (line.empty()) continue;
      // Tested ahead of the other kinds of line, so that free text starting with "[" or "#" is not
      // taken for a keyword or an option line.
      if (inInformation_) {
        if (lowered(line).starts_with("[end information]")) inInformation_ = false;
        continue;
      }
      if (pendingReference_) {
        reference(line);
        continue;
      }
      if (line.front() == '[') {
        keyword(line);
        continue;
      }
      if (line.front() == '#') {
        optionLine(line);
        continue;
      }
      if (options_.version == 2 && !inData_) lines_.fail("data before [Network Data]");
      if (options_.version == 1) seenData_ = true;
      data(line, point);
      return true;
    }
  }

  std::string describe() const override {
    return fmt::format(
        "Touchstone version {}, {} parameters in {}, frequency ×{}, reference {} Ω\n",
        options_.version, options_.parameter, options_.format, options_.frequencyFactor,
        options_.reference);
  }

 private:
  bool finish() {
    // Catches too few data lines; `data` has already refused too many.
    if (options_.version == 2 && expected_ && count_ != *expected_) {
      lines_.fail(
          fmt::format("{} frequencies, but [Number of Frequencies] gives {}", count_, *expected_));
    }
    return false;
  }

  double number(std::string_view text, std::string_view what) const {
    // The number must span the whole text, so a word that merely starts with one is refused.
    if (calcmod::numberLength(text, calcmod::NumberGrammar::plain) == text.size()) {
      if (auto v = calcmod::readNumber(text, calcmod::NumberGrammar::plain)) return *v;
    }
    lines_.fail(fmt::format("cannot read \"{}\" as {}", text, what));
  }

  long count(std::string_view text, std::string_view keyword) const {
    const double v = number(trim(text), fmt::format("the count of {}", keyword));
    if (!calcmod::isIntegerText(trim(text)) || v < 1 || v > 1e15) {
      lines_.fail(fmt::format("{} must be a whole number above 0", keyword));
    }
    return static_cast<long>(v);
  }

  void reference(std::string_view text) {
    std::string_view w[2];
    const std::size_t n = words(text, w, 2);
    // [Reference] may stand alone with its resistance on a later line; the flag makes `next` send
    // the next line with content back here.
    if (n == 0) {
      pendingReference_ = true;
      return;
    }
    if (n > 1) lines_.fail("more than one port: [Reference] gives more than one resistance");
    const double r = number(w[0], "a reference resistance");
    // Written as a negation so that NaN is refused as well.
    if (!(r > 0)) lines_.fail("the reference resistance must be above 0 Ω");
    options_.reference = r;
    pendingReference_ = false;
  }

  void keyword(std::string_view line) {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) lines_.fail("a keyword without its closing ]");
    // The key keeps its brackets: "[Reference] 50" gives the key "[reference]" and the argument
    // "50".
    const std::string key = lowered(line.substr(0, close + 1));
    const std::string_view argument = trim(line.substr(close + 1));
    if (key == "[version]") {
      if (keywordSeen_ || optionSeen_ || seenData_) {
        lines_.fail("[Version] must come before everything else");
      }
      if (argument != "2.0" && argument != "2.1") {
        lines_.fail(fmt::format("unknown version \"{}\"", argument));
      }
      options_.version = 2;
      keywordSeen_ = true;
      return;
    }
    if (options_.version != 2) lines_.fail(fmt::format("the keyword {} before [Version]", key));
    if (inData_ && key != "[end]") {
      lines_.fail(fmt::format("the keyword {} inside the network data", key));
    }
    if (key == "[number of ports]") {
      const long n = count(argument, "[Number of Ports]");
      if (n != 1) {
        lines_.fail(
            fmt::format("more than one port: [Number of Ports] is {}; only one-port "
                        "files are read",
                        n));
      }
      ports_ = true;
    } else if (key == "[number of frequencies]") {
      expected_ = count(argument, "[Number of Frequencies]");
    } else if (key == "[reference]") {
      reference(argument);
    } else if (key == "[matrix format]") {
      // The layout is checked but not stored: a one-port matrix has a single element, so full,
      // lower and upper read alike.
      const std::string f = lowered(argument);
      if (f != "full" && f != "lower" && f != "upper") {
        lines_.fail(fmt::format("unknown [Matrix Format] \"{}\"", argument));
      }
    } else if (key == "[begin information]") {
      inInformation_ = true;
    } else if (key == "[network data]") {
      // Data needs the unit, parameter and format of the option line, and the count that `data`
      // and `finish` check against.
      if (!optionSeen_) lines_.fail("[Network Data] before the option line");
      if (!ports_) lines_.fail("[Network Data] before [Number of Ports]");
      if (!expected_) lines_.fail("[Network Data] before [Number of Frequencies]");
      inData_ = true;
    } else if (key == "[end]") {
      ended_ = true;
    } else if (key == "[two-port data order]" || key == "[number of noise frequencies]" ||
               key == "[noise data]" || key == "[mixed-mode order]") {
      lines_.fail(fmt::format("more than one port: {} is for files of two ports or more", key));
    } else {
      lines_.fail(fmt::format("unknown keyword {}", line.substr(0, close + 1)));
    }
  }

  void optionLine(std::string_view line) {
    if (optionSeen_) {
      if (options_.version == 2) lines_.fail("a second option line");
      return;  // version 1 reads the first and leaves the others
    }
    if (seenData_) lines_.fail("the option line after the data");
    optionSeen_ = true;
    std::string_view w[16];
    const std::size_t n = words(line.substr(1), w, std::size(w));
    if (n > std::size(w)) lines_.fail("an option line of too many words");
    // The options may come in any order: "# MHz S RI R 50" gives the factor 1e6, 'S', "RI" and 50
    // Ω. One left out keeps its earlier value.
    for (std::size_t i = 0; i < n; ++i) {
      const std::string word = lowered(w[i]);
      if (word == "hz" || word == "khz" || word == "mhz" || word == "ghz") {
        options_.frequencyFactor = word == "hz"    ? 1
                                   : word == "khz" ? 1e3
                                   : word == "mhz" ? 1e6
                                                   : 1e9;
      } else if (word == "s" || word == "z" || word == "y") {
        options_.parameter = static_cast<char>(word[0] - 'a' + 'A');
      } else if (word == "g" || word == "h") {
        lines_.fail(fmt::format("unknown option \"{}\": {} parameters are for two-port files", w[i],
                                static_cast<char>(word[0] - 'a' + 'A')));
      } else if (word == "ri" || word == "ma" || word == "db") {
        options_.format = lowered(word) == "ri" ? "RI" : word == "ma" ? "MA" : "DB";
      } else if (word == "r") {
        if (i + 1 >= n) lines_.fail("the option R without its resistance");
        // Steps past the resistance, so the loop does not read it as an option of its own.
        const double r = number(w[++i], "a reference resistance");
        if (!(r > 0)) lines_.fail("the reference resistance must be above 0 Ω");
        options_.reference = r;
      } else {
        lines_.fail(fmt::format("unknown option \"{}\"", w[i]));
      }
    }
  }

  void data(std::string_view line, SweepPoint& point) {
    std::string_view w[3];
    const std::size_t n = words(line, w, 3);
    // Only picks the clearer message, as the next check refuses everything but 3. A two-port line
    // has a frequency and four pairs, 9 numbers; 8 is four pairs without a frequency.
    if (n == 9 || n == 8 || (n > 3 && n % 2 == 1)) {
      lines_.fail(fmt::format("more than one port: a data line of {} numbers", n));
    }
    if (n != 3) lines_.fail(fmt::format("a one-port data line holds 3 numbers, this has {}", n));
    if (inData_ && expected_ && count_ >= *expected_) {
      lines_.fail(
          fmt::format("more frequencies than [Number of Frequencies] gives ({})", *expected_));
    }
    const double f = number(w[0], "a frequency") * options_.frequencyFactor;
    const double a = number(w[1], "a number");
    const double b = number(w[2], "a number");
    if (!std::isfinite(f) || f < 0) lines_.fail("the frequency must be a finite number, 0 or more");
    // The first point is exempt, since `last_` starts at 0 and would otherwise refuse a sweep that
    // begins at 0 Hz.
    if (count_ > 0 && !(f > last_)) lines_.fail("the frequencies must increase");
    last_ = f;
    ++count_;

    std::complex<double> v;
    if (options_.format == "RI") {
      v = {a, b};
    } else {
      // Decibels are of amplitude, 20 to a factor of ten: -20 dB gives 0.1. The angle is in
      // degrees in both formats.
      const double magnitude = options_.format == "MA" ? a : std::pow(10.0, a / 20);
      const double angle = b / kDegree;
      v = {magnitude * calcmod::portable::cos(angle), magnitude * calcmod::portable::sin(angle)};
    }
    // Version 1 writes Z and Y normalised to the reference; version 2 in ohms and siemens.
    const double r0 = options_.reference;
    const double scale = options_.version == 1 ? r0 : 1;
    std::complex<double> z;
    if (options_.parameter == 'S') {
      // Here 1 - S is zero and the division below has no result.
      if (v == std::complex<double>(1, 0)) lines_.fail("S = 1, an open: no finite impedance");
      // With 50 Ω, S = 0 gives 50 Ω, S = 0.5 gives 150 Ω and S = -1 gives 0 Ω.
      z = r0 * (1.0 + v) / (1.0 - v);
    } else if (options_.parameter == 'Z') {
      z = v * scale;
    } else {
      if (v == std::complex<double>(0, 0)) lines_.fail("Y = 0, an open: no finite impedance");
      // In version 1 a Y of 2 at 50 Ω is 0.04 S, hence 25 Ω; version 2 would write the 0.04
      // itself.
      z = 1.0 / (options_.version == 1 ? v / r0 : v);
    }
    point.line = lines_.number();
    // Clears what an earlier point may have left, so quantities not set below stay empty.
    point.values.fill(std::nullopt);
    point.frequency = f;
    // Our own hypot and atan2, not the C library's: every platform gives the same bits.
    point.impedance = calcmod::portable::hypot(z.real(), z.imag());
    point.theta = calcmod::portable::atan2(z.imag(), z.real()) * kDegree;
    // Catches overflow, such as from a huge decibel value. The point is already partly written
    // when this throws.
    if (!std::isfinite(point.impedance) || !std::isfinite(*point.theta)) {
      lines_.fail("the line's values give no finite impedance");
    }
    point.values[static_cast<std::size_t>(Quantity::frequency)] = f;
    point.values[static_cast<std::size_t>(Quantity::impedance)] = point.impedance;
    point.values[static_cast<std::size_t>(Quantity::theta)] = point.theta;
    point.values[static_cast<std::size_t>(Quantity::resistance)] = z.real();
    point.values[static_cast<std::size_t>(Quantity::reactance)] = z.imag();
  }

  TextLines lines_;
  TouchstoneOptions options_;
  bool optionSeen_ = false;
  // Set by [Version] alone, which is enough to refuse a second one: other keywords fail until the
  // version is 2.
  bool keywordSeen_ = false;
  // Set in version 1 only; version 2 tracks its data with `inData_`.
  bool seenData_ = false;
  bool ports_ = false;
  bool inData_ = false;
  bool inInformation_ = false;
  bool pendingReference_ = false;
  bool ended_ = false;
  // Empty until [Number of Frequencies] is read, so always empty in version 1, where no count is
  // checked.
  std::optional<long> expected_;
  long count_ = 0;
  // The last frequency after scaling by the option line's factor.
  double last_ = 0;
};

}  // namespace

// The reader keeps a reference to `in`, so the stream must outlive it. A file name for several
// ports throws here, before any call to `next`.
std::unique_ptr<SweepReader> touchstoneSweep(std::istream& in, std::string file) {
  return std::make_unique<TouchstoneReader>(in, std::move(file));
}

}  // namespace readers
