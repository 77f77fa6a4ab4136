// SPDX-License-Identifier: MIT
#include "Completions.h"

#include <fmt/format.h>

#include <cstdio>
#include <vector>

namespace cli {
namespace {

// What a script needs of one option.
struct OptionInfo {
  // Stored without dashes, as CLI11 gives them. namesOf adds the dashes for bash and zsh, while
  // fish wants the bare names after -s and -l.
  std::vector<std::string> shortNames, longNames;
  std::string description;
  // Decides whether the word after the option is completed as its value.
  bool takesValue = false;
  std::vector<std::string> choices;  // empty: any value
};

// The common form from which the three script writers work; it describes the tool itself as well
// as a subcommand.
struct CommandInfo {
  std::string name, description;
  std::vector<OptionInfo> options;
  // Set when the command has a positional argument; file names are then offered too.
  bool takesFile = false;
};

// The choices of an IsMember check, as CLI11 shows them in the type name: "TEXT:{a,b,c}".
std::vector<std::string> choicesOf(const std::string& typeName) {
  std::vector<std::string> choices;
  const std::size_t open = typeName.find('{');
  // Without an opening brace this search starts at npos and finds nothing either, so the test
  // below covers both cases.
  const std::size_t close = typeName.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return choices;
  const std::string list = typeName.substr(open + 1, close - open - 1);
  std::size_t start = 0;
  // For TEXT:{10R,100R} the list is 10R,100R. The loop cuts off 10R at the comma in position 3 and
  // moves to 4; the line after the loop adds the rest, 100R.
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
    choices.push_back(list.substr(start, comma - start));
  }
  choices.push_back(list.substr(start));
  if (choices.size() == 1 && choices[0] == "-") choices.clear();  // FILE's "-" alone is no list
  return choices;
}

// Returns the named options and reports a positional one through takesFile. That flag is only ever
// raised here, so the caller has to start it as false.
std::vector<OptionInfo> optionsOf(const CLI::App& app, bool& takesFile) {
  std::vector<OptionInfo> out;
  for (const CLI::Option* o : app.get_options()) {
    // The --completion option is in this empty group itself, so the scripts do not offer it.
    if (o->get_group().empty()) continue;  // hidden
    // An option with neither a short nor a long name is positional, and is taken to be a file.
    if (!o->nonpositional()) {
      takesFile = true;
      continue;
    }
    OptionInfo info;
    info.shortNames = o->get_snames();
    info.longNames = o->get_lnames();
    info.description = o->get_description();
    // A flag expects no items, so its maximum is 0.
    info.takesValue = o->get_items_expected_max() > 0;
    if (info.takesValue) info.choices = choicesOf(o->get_type_name());
    out.push_back(std::move(info));
  }
  return out;
}

CommandInfo commandOf(const CLI::App& app) {
  CommandInfo c{app.get_name(), app.get_description(), {}, false};
  c.options = optionsOf(app, c.takesFile);
  return c;
}

std::vector<CommandInfo> subcommandsOf(const CLI::App& app) {
  std::vector<CommandInfo> out;
  // The filter accepts all of them, because the default call would return only the subcommands
  // parsed so far.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    out.push_back(commandOf(*sub));
  }
  return out;
}

std::string join(const std::vector<std::string>& words, std::string_view separator = " ") {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += separator;
    out += w;
  }
  return out;
}

// The search goes on behind the inserted text. Without that, replacing a quote by a sequence that
// contains quotes would never end. The text searched for must not be empty.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A text inside single quotes of a POSIX shell, zsh or fish.
std::string singleQuoted(const std::string& text) { return replaceAll(text, "'", "'\\''"); }
std::string fishQuoted(const std::string& text) {
  // Inside single quotes fish reads backslash escapes. Backslashes are doubled first; in the other
  // order the ones put before the quotes would be doubled as well.
  return replaceAll(replaceAll(text, "\\", "\\\\"), "'", "\\'");
}

std::vector<std::string> namesOf(const OptionInfo& o) {
  std::vector<std::string> names;
  for (const std::string& s : o.shortNames) names.push_back("-" + s);
  for (const std::string& l : o.longNames) names.push_back("--" + l);
  return names;
}

// The script finds the subcommand already typed, selects its words in a case statement and lets
// compgen keep those that begin with the current word.
std::string bash(const std::string& program, const CommandInfo& top,
                 const std::vector<CommandInfo>& subs) {
  // A dash becomes an underscore: lcr-accuracy-cli gives the function _lcr_accuracy_cli.
  const std::string function = "_" + replaceAll(program, "-", "_");
  std::vector<std::string> subNames;
  for (const CommandInfo& s : subs) subNames.push_back(s.name);
  std::string out = fmt::format("# bash completion for {}\n{}() {{\n", program, function);
  // A plain literal, so its braces stand once; in the fmt::format strings they are doubled to come
  // out as one.
  out += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} sub= i\n";
  // Stops before the word being typed, so a half-written or just completed name does not yet count
  // as the subcommand.
  out += fmt::format(
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${{COMP_WORDS[i]}} in {}) sub=${{COMP_WORDS[i]}}; break ;; esac\n"
      "  done\n",
      join(subNames, "|"));
  out += "  local words= files=\n  case $sub in\n";
  const auto commandCase = [&out](const std::string& label, const CommandInfo& c,
                                  const std::vector<std::string>& extra) {
    std::vector<std::string> words = extra;
    std::string values;
    for (const OptionInfo& o : c.options) {
      const std::vector<std::string> names = namesOf(o);
      words.insert(words.end(), names.begin(), names.end());
      if (!o.takesValue) continue;
      // The generated branch returns at once, so that option names are not offered where a value
      // belongs. A value without a fixed list gets an empty reply.
      const std::string reply = o.choices.empty()
                                    ? "COMPREPLY=()"
                                    : fmt::format("COMPREPLY=($(compgen -W '{}' -- \"$cur\"))",
                                                  singleQuoted(join(o.choices)));
      values += fmt::format("        {}) {}; return ;;\n", join(names, "|"), reply);
    }
    out += fmt::format("    {})\n", label);
    if (!values.empty()) out += "      case $prev in\n" + values + "      esac\n";
    out += fmt::format("      words='{}'", singleQuoted(join(words)));
    if (c.takesFile) out += "; files=1";
    out += " ;;\n";
  };
  // The empty pattern matches while no subcommand has been typed; only then are the subcommand
  // names offered beside the tool's options.
  commandCase("''", top, subNames);
  for (const CommandInfo& s : subs) commandCase(s.name, s, {});
  out += "  esac\n";
  out += "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n";
  // File names are added to the words, except when the current word begins with a dash.
  out += "  if [[ -n $files && $cur != -* ]]; then COMPREPLY+=($(compgen -f -- \"$cur\")); fi\n";
  out += "}\n";
  out += fmt::format("complete -F {} -o filenames {}\n", function, program);
  return out;
}

// An option of zsh's _arguments: '(exclusions)'{-s,--long}'[description]:value:(choices)'.
std::string zshDescription(const std::string& text) {
  // Square brackets delimit the description in _arguments and need a backslash. Existing
  // backslashes are doubled before that, and the shell quoting comes last because zsh undoes it
  // first.
  return singleQuoted(
      replaceAll(replaceAll(replaceAll(text, "\\", "\\\\"), "[", "\\["), "]", "\\]"));
}

// Each entry begins with a line continuation, so the result can be appended directly to
// _arguments, even when it is empty.
std::string zshOptions(const CommandInfo& c) {
  std::string out;
  for (const OptionInfo& o : c.options) {
    const std::vector<std::string> names = namesOf(o);
    std::string value;
    if (o.takesValue) {
      // The single space as action tells zsh that a value is expected but that it has no matches
      // to offer.
      value = o.choices.empty() ? ":value: " : ":value:(" + singleQuoted(join(o.choices)) + ")";
    }
    const std::string argument = "[" + zshDescription(o.description) + "]" + value;
    if (names.size() == 1) {
      out += fmt::format(" \\\n    '{}{}'", names[0], argument);
    } else {
      // For -z and --impedance this writes '(-z --impedance)'{-z,--impedance}'[...]'. The braces
      // stay outside the quotes so that zsh expands them into one entry per name, and the first
      // part stops the second name from being offered after the first.
      out += fmt::format(" \\\n    '({})'{{{}}}'{}'", join(names), join(names, ","), argument);
    }
  }
  if (c.takesFile) out += " \\\n    '*:file:_files'";
  return out;
}

std::string zsh(const std::string& program, const CommandInfo& top,
                const std::vector<CommandInfo>& subs) {
  const std::string function = "_" + replaceAll(program, "-", "_");
  std::string out =
      fmt::format("#compdef {}\n# zsh completion for {}\n{}() {{\n", program, program, function);
  out += "  local -a commands\n  commands=(\n";
  for (const CommandInfo& s : subs) {
    out += fmt::format("    '{}:{}'\n", s.name, singleQuoted(s.description));
  }
  out += "  )\n  local curcontext=$curcontext state line\n";
  // The first positional word leads to the command state; the words after it lead to the argument
  // state, where $line[1] names the subcommand whose options apply.
  out += "  _arguments -C" + zshOptions(top) + " \\\n    '1:command:->command' \\\n";
  out += "    '*::argument:->argument'\n";
  out += "  case $state in\n    command) _describe command commands ;;\n";
  out += "    argument)\n      case $line[1] in\n";
  for (const CommandInfo& s : subs) {
    out += fmt::format("        {}) _arguments{} ;;\n", s.name, zshOptions(s));
  }
  out += "      esac ;;\n  esac\n}\n";
  // zsh loads the file as the body of the completion function, so this call makes the first
  // request produce completions too.
  out += fmt::format("{} \"$@\"\n", function);
  return out;
}

std::string fishOption(const std::string& program, const std::string& condition,
                       const OptionInfo& o) {
  std::string line = fmt::format("complete -c {} -n '{}'", program, condition);
  for (const std::string& s : o.shortNames) line += " -s " + s;
  for (const std::string& l : o.longNames) line += " -l " + l;
  line += fmt::format(" -d '{}'", fishQuoted(o.description));
  if (o.takesValue) {
    // The option needs a value and files are not offered for it; a fixed list is added with -a.
    line += " -x";
    if (!o.choices.empty()) line += fmt::format(" -a '{}'", fishQuoted(join(o.choices)));
  }
  return line + "\n";
}

std::string fish(const std::string& program, const CommandInfo& top,
                 const std::vector<CommandInfo>& subs) {
  // The -f turns file names off for the whole program; the -F further down turns them on again for
  // subcommands that take a file.
  std::string out = fmt::format("# fish completion for {}\ncomplete -c {} -f\n", program, program);
  // This condition holds until a subcommand has been typed, so the tool's own options are offered
  // only before it.
  for (const OptionInfo& o : top.options) out += fishOption(program, "__fish_use_subcommand", o);
  for (const CommandInfo& s : subs) {
    out += fmt::format("complete -c {} -n __fish_use_subcommand -a {} -d '{}'\n", program, s.name,
                       fishQuoted(s.description));
  }
  for (const CommandInfo& s : subs) {
    const std::string condition = "__fish_seen_subcommand_from " + s.name;
    for (const OptionInfo& o : s.options) out += fishOption(program, condition, o);
    if (s.takesFile) out += fmt::format("complete -c {} -n '{}' -F\n", program, condition);
  }
  return out;
}

}  // namespace

std::string completionScript(const CLI::App& app, std::string_view shell) {
  const CommandInfo top = commandOf(app);
  const std::vector<CommandInfo> subs = subcommandsOf(app);
  if (shell == "bash") return bash(app.get_name(), top, subs);
  if (shell == "zsh") return zsh(app.get_name(), top, subs);
  if (shell == "fish") return fish(app.get_name(), top, subs);
  // A shell name other than these three gives an empty script; the option's IsMember check lets no
  // other through.
  return {};
}

// The script is built when the option is parsed and not here, so the subcommands that run()
// registers after this call are in it as well. The app is captured by reference and has to outlive
// the parse.
void addCompletionOption(CLI::App& app) {
  app.add_option_function<std::string>(
         "--completion",
         [&app](const std::string& shell) {
           const std::string script = completionScript(app, shell);
           std::fwrite(script.data(), 1, script.size(), stdout);
           // Ends the parse with code 0 once the script is written, so no subcommand is demanded
           // and run() returns 0.
           throw CLI::Success();
         },
         "Print the completion script for a shell")
      ->check(CLI::IsMember({"bash", "zsh", "fish"}))
      ->group("");
}

}  // namespace cli
