/*
 * Turns the command line into a ServerOptions, or ends in printed help or a Failure with status
 * kBadOption. ParseOptions fills in the placement defaults, has a group of Add functions bind
 * CLI11 options to the fields of one ServerOptions, and lets CLI11 parse into them. Validators
 * judge a value's text on its own. The clock and duration texts are then turned into ticks, and
 * CheckTogether judges the options against each other, throwing CLI11's own error type so that
 * both kinds of mistake leave by one handler. The Add functions run in a fixed order, because some
 * look up options that earlier ones registered. The small functions at the end derive paths and
 * the kind of clock from the parsed result.
 */
#include "devserver/app/options.h"

#include "devserver/app/help_layout.h"
#include "devserver/app/option_suggestion.h"
#include "devserver/app/standard_output.h"

#include "devserver/console/sink.h"
#include "devserver/rcon/ban_table.h"
#include "devserver/rcon/trusted_file.h"
#include "devserver/text/duration_text.h"
#include "devserver/text/local_time_text.h"
#include "devserver/text/time_zone_name.h"
#include "devserver/text/wrapped_text.h"
#include "horolane/config_file.h"
#include "platform/wall_clock.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <asio/ip/address.hpp>
#include <chrono>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <tuple>

namespace devserver::app {
namespace {

// A paragraph a line: on a terminal each is filled to its width (help_layout.h), elsewhere it
// stays whole. A line indented by two is a command, continued with a backslash.
constexpr const char* kFooter =
    R"(The password for RCON comes from --rcon-password-file or, without it, from the environment variable HOROLANE_RCON_PASSWORD; without one RCON stays off. RCON's times are of the wall clock, whatever --clock and --speed say.
Console: rcon lists the RCON sessions and bans, rcon kick ID|ADDRESS:PORT|ADDRESS closes sessions, rcon unban ADDRESS lifts a ban.
{}

Exit status: 0 done; 1 --check: the plugin would not load (or, with --strict, a warning), --version: the plugin's version could not be read, or a run that failed; 2 a bad option; 3 the program could not do its own work (--check or --version unfinished, standard output not written), said in one line on standard error; a simulation cut short by a signal, 128 + the signal.

Example: a Sunday night one minute a second, with RCON on an ephemeral port:
  HOROLANE_RCON_PASSWORD=secret horolane-devserver --clock 2026-12-20T23:59:30 --speed 60 --rcon-port 0

Example: the coming week in virtual time, with a summary per day and every write as CSV:
  TZ=Europe/Paris horolane-devserver --clock 2026-12-20T12:00 --simulate 7d --timeline week.csv

Example: the coming year as a chart, with nothing printed but warnings and the summary:
  TZ=Europe/Paris horolane-devserver --simulate 365d --quiet --chart year.svg)";

// The ban rule, in one line, from the ban table's own defaults.
std::string BanRule() {
  // A default-constructed Policy supplies the numbers, so the help follows a change of the table's
  // defaults without an edit here.
  const rcon::BanTable::Policy bans;
  // The cast drops any part of a minute: a default of 90 s would be shown as 1 min.
  const auto minutes = [](auto duration) {
    return std::chrono::duration_cast<std::chrono::minutes>(duration).count();
  };
  // The result replaces the one {} in kFooter, where it forms a paragraph of its own.
  return fmt::format(
      "Bans: {} wrong passwords or connections that gave way before authenticating, from one "
      "address (IPv6: its /64) within {} min, turn it away for {} min, doubled at each repeat "
      "up to {} min.",
      bans.strikes, minutes(bans.window), minutes(bans.first_ban), minutes(bans.longest_ban));
}

// The option's type name says it already.
CLI::Validator Unnamed(CLI::Validator validator) {
  // The validator came by value, so clearing its description leaves CLI11's shared ExistingFile
  // and ExistingDirectory objects as they were.
  validator.description("");
  return validator;
}

// CLI11 reads "nan" and "inf" as numbers, and a range check lets NaN through.
CLI::Validator Finite() {
  // NaN passes a range check because both of its comparisons are false: nan < 0.01 and nan > 3600.
  // For a validator an empty result means the text is accepted, and any other text is the
  // complaint.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // Text that is no number is accepted here on purpose, so that it is reported once, as a
        // failed conversion, and not as "not a finite number".
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value)) return "";  // the conversion says why
        return std::isfinite(value) ? "" : "not a finite number";
      },
      "");
}

// Refuses an argument given as "". For --timeline and --chart an empty path means that the option
// was not given, and CheckTogether skips it, so an explicit empty one has to be stopped here.
CLI::Validator NotEmpty() {
  return CLI::Validator(
      [](std::string& text) -> std::string { return text.empty() ? "empty" : ""; }, "");
}

// The game's day counter counts in the clock's 100 ns ticks: a day shorter than one would
// round to none and silently stop the counter, which only 0 is to do.
CLI::Validator ZeroOrATickAtLeast() {
  // Works on the product in ticks: 5e-8 s gives 0.5 and is refused, 2e-7 s gives 2 and passes.
  // Exactly 0 passes as the value that turns the counter off. A negative number fails here as
  // well, though the range check beside it covers that case too.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // As in Finite, text that does not convert is left for the conversion to report.
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || value == 0) return "";
        return value * platform::kTicksPerSecond >= 1
                   ? ""
                   : "shorter than the clock's tick of 100 ns (0 turns the counter off)";
      },
      "");
}

// LocalTimeProblem returns its complaint or an empty string, which is just what CLI11 expects of a
// validator. ParseOptions reads the same text again with ReadLocalTime, and by then it has passed
// this check.
CLI::Validator LocalTimeText() {
  return CLI::Validator(
      [](std::string& text) -> std::string { return text::LocalTimeProblem(text); }, "");
}

// Only tests that the text parses, and drops the value: the option keeps its text, which
// CheckTogether quotes in its message, and ParseOptions parses it a second time for the ticks.
CLI::Validator DurationText() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // kDurationForms completes the sentence after "not ", so it has to read as a list of
        // accepted forms.
        return text::ParseDuration(text) ? "" : std::string("not ") + text::kDurationForms;
      },
      "");
}

CLI::Validator IpAddress() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // With an error_code argument make_address reports bad text through it; the overload
        // without one would throw from inside the validator.
        std::error_code error;
        asio::ip::make_address(text, error);
        return error ? "not an IPv4 or IPv6 address" : "";
      },
      "");
}

// An option of seconds, from 0.01 to `most`, kept as a duration whose value beforehand is the
// default shown.
void AddSecondsOption(CLI::App& app, const std::string& name,
                      std::chrono::steady_clock::duration& duration, double most,
                      const std::string& help) {
  // Read before parsing, while the field still holds its default. Once the callback below has run,
  // the reference would show the user's value instead.
  const double seconds = std::chrono::duration<double>(duration).count();
  // The callback keeps a reference to `duration`, which must therefore outlive the parse; both
  // callers pass fields of the ServerOptions in ParseOptions. There is no bound variable whose
  // default CLI11 could capture, hence default_str, where {:g} shows ten seconds as 10 and not
  // 10.000000.
  app.add_option_function<double>(
         name,
         [&duration](double value) {
           // The conversion to whole clock ticks is defined only for a value that fits. The checks
           // below run on the text before this callback, so neither NaN nor anything above `most`
           // gets here.
           duration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(value));
         },
         help)
      ->type_name("SECONDS")
      ->check(Finite())
      ->check(CLI::Range(0.01, most))
      ->default_str(fmt::format("{:g}", seconds));
}

// Reads the two placement defaults for the help, so ParseOptions must have stored them in `o`
// before the call.
void AddPlacement(CLI::App& app, ServerOptions& o) {
  // The directory check applies to a value given on the command line. The default is only captured
  // as text and is not tested here.
  app.add_option("--server-dir", o.server_dir,
                 "The host's current directory; the plugin reads " + horolane::ConfigFileIn("DIR") +
                     " (e.g. --server-dir /srv/ark)")
      ->type_name("DIR")
      ->check(Unnamed(CLI::ExistingDirectory))
      ->capture_default_str();
  // Only emptiness is checked: a path to a missing library still parses, and the failure shows
  // when something tries to read or load it.
  app.add_option("--plugin", o.plugin,
                 "The plugin library to load (e.g. --plugin build/plugin/libHorolane.so)")
      ->type_name("PATH")
      ->check(NotEmpty())
      ->capture_default_str();
}

void AddGame(CLI::App& app, ServerOptions& o) {
  // The lower bound of 1 keeps the tick above zero; the upper one is an hour.
  app.add_option("--tick-ms", o.tick_ms,
                 "Milliseconds between two firings of the timer callbacks, of real time, or of "
                 "simulated time with --simulate (e.g. --tick-ms 50)")
      ->type_name("MS")
      ->check(CLI::Range(1, 3'600'000))
      ->capture_default_str();
  // The three checks cover different cases: Finite stops NaN, the range stops negative and huge
  // values, and the last stops values above 0 but below one tick.
  app.add_option("--day-seconds", o.day_seconds,
                 "Simulated seconds one game day lasts, after which the game's own counter "
                 "shows the next day, 0 for none. To preview a server, its own: the seconds "
                 "between two moves of its day counter, that is its day length (day and night) "
                 "divided by its day-speed scale; the summary and the chart say which was used "
                 "(e.g. --day-seconds 3600 for an hour's game day)")
      ->type_name("SECONDS")
      ->check(Finite())
      ->check(CLI::Range(0.0, 1e9))
      ->check(ZeroOrATickAtLeast())
      ->capture_default_str();
  app.add_option("--start-day", o.start_day, "The game's day number at start (e.g. --start-day 7)")
      ->type_name("N")
      ->capture_default_str();
  // 0 is within the range and is not the same as leaving the option out. No default is captured,
  // so the help shows none.
  app.add_option("--run-for", o.run_for_seconds,
                 "Stop after this many wall-clock seconds, whatever --speed says; end of input "
                 "then no longer stops the server, and a plugin load still blocked then ends it "
                 "with status 1 (e.g. --run-for 30)")
      ->type_name("SECONDS")
      ->check(Finite())
      ->check(CLI::Range(0.0, 1e9));
  // The option is worded as a negative while the field is a positive, so a callback clears the
  // field. It runs only when the flag is given; otherwise read_console keeps its default.
  app.add_flag_callback(
      "--no-console", [&o] { o.read_console = false; },
      "Read no standard input, for a service manager: the server runs until SIGTERM, SIGINT, "
      "SIGHUP or --run-for, where otherwise the end of input stops it "
      "(e.g. --no-console --rcon-port 27021)");
  app.add_flag("--verbose", o.verbose,
               "Log the host's view too: each registration and removal with its engine "
               "string, each forced network update with its arguments, the game allocator in "
               "status");
}

// Every long option name of `app`, "--" included.
std::vector<std::string> LongNames(const CLI::App& app) {
  // CLI11 stores long names without their dashes. They are put back so that the names compare
  // letter by letter with arguments as typed. The list includes --help, which CLI11 adds itself.
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// "unknown option --chek: did you mean --check?" for a long option that mistypes a known one;
// empty when nothing left over is that near.
std::string MistypeReason(const CLI::App& app) {
  // The arguments left over are those CLI11 could not match. Values and short options among them
  // are skipped, and the first long one with a near match decides the message.
  const std::vector<std::string> known = LongNames(app);
  for (const std::string& arg : app.remaining()) {
    if (!arg.starts_with("--")) continue;
    // Only the part before '=' is compared, so "--chek=1" is matched as "--chek"; without a '='
    // find gives npos and substr keeps the whole argument. The message still quotes the argument
    // in full.
    const std::optional<std::string> meant = NearestOption(arg.substr(0, arg.find('=')), known);
    if (meant) return "unknown option " + arg + ": did you mean " + *meant + "?";
  }
  return {};
}

// The time goes into the caller's string and not into `o`, since reading it yields two things, the
// ticks and a note, which ParseOptions stores separately.
void AddClock(CLI::App& app, ServerOptions& o, std::string& clock) {
  app.add_option("--clock", clock,
                 "Start the clock the plugin reads at this local date and time, in the zone of "
                 "TZ; default now (e.g. --clock 2026-12-20T23:59:30)")
      ->type_name("TIME")
      ->check(LocalTimeText());
  // The range starts above zero, so the clock can neither stand still nor run backwards.
  app.add_option("--speed", o.speed,
                 "How many times faster than real time the clock runs (e.g. --speed 60)")
      ->type_name("X")
      ->check(Finite())
      ->check(CLI::Range(1e-6, 1e9))
      ->capture_default_str();
}

// get_option throws when the name is not registered yet, so AddClock (--speed) and AddGame
// (--run-for) must have run first.
void AddSimulation(CLI::App& app, ServerOptions& o) {
  // Stored as text; simulate_ticks is derived from it after the parse. A simulation runs as fast
  // as it can, which leaves a speed factor or a wall-clock limit without meaning, so either one
  // beside it is an error.
  app.add_option("--simulate", o.simulate_text,
                 "Run DURATION of simulated time from --clock (or now) as fast as the machine "
                 "allows, then unload the plugin, print a summary per local day and exit; "
                 "console input and RCON are not read. DURATION in y (365 days), w, d, h, m, s, "
                 "combined largest first, or bare seconds (e.g. --simulate 14d, --simulate 1y, "
                 "--simulate 12h30m)")
      ->type_name("DURATION")
      ->check(DurationText())
      ->excludes(app.get_option("--speed"))
      ->excludes(app.get_option("--run-for"));
  // Neither this nor --chart needs --simulate: a live run can write both.
  app.add_option("--timeline", o.timeline_file,
                 "Write every write of the day number to FILE as CSV: simulated local time "
                 "with its UTC offset, writer, value (e.g. --timeline week.csv)")
      ->type_name("FILE")
      ->check(NotEmpty());
  app.add_option("--commands", o.commands_file,
                 "With --simulate: run console commands at simulated local times, one a line: "
                 "TIME COMMAND, the time as for --clock; '#' starts a comment line "
                 "(e.g. --commands events.txt with a line 2026-12-24T18:00 day.set 42)")
      ->type_name("FILE")
      ->needs(app.get_option("--simulate"));
  app.add_option("--chart", o.chart_file,
                 "Write a chart of the run to FILE as SVG when it ends: the day number players "
                 "see over local time, each writer's writes, the conflicts (e.g. --chart "
                 "week.svg)")
      ->type_name("FILE")
      ->check(NotEmpty());
  app.add_flag("--quiet", o.quiet,
               "With --simulate, print only warnings, errors and the summary (e.g. --quiet "
               "--simulate 365d)")
      ->needs(app.get_option("--simulate"));
}

// Looks up --simulate, so it must come after AddSimulation.
void AddCheck(CLI::App& app, ServerOptions& o) {
  app.add_flag("--check", o.check,
               "Print what the plugin will read from config.json and what it will do from "
               "--clock (default now): each setting as read, the policies and their next "
               "writes, the conflicts; or why it would not load. Exit 0 when it loads, 1 when "
               "not, 3 when the check itself cannot be done. A config.json over 1 MiB is "
               "not read")
      ->excludes(app.get_option("--simulate"));
  // Registered after --check because it looks that option up; given alone it is an error and not
  // silently ignored.
  app.add_flag("--strict", o.strict,
               "With --check, exit 1 on a warning too: a number the plugin reads as another, a "
               "member it ignores, a key in other letter case or a letter away from a setting, a "
               "TZ the system cannot read")
      ->needs(app.get_option("--check"));
}

void AddRcon(CLI::App& app, ServerOptions& o) {
  app.add_option("--rcon-bind", o.rcon_bind, "Address RCON listens on (e.g. --rcon-bind ::1)")
      ->type_name("ADDRESS")
      ->check(IpAddress())
      ->capture_default_str();
  app.add_option("--rcon-port", o.rcon_port,
                 "TCP port RCON listens on, 0 for any free one (e.g. --rcon-port 27021)")
      ->type_name("PORT")
      ->capture_default_str();
  // Only the file's path appears on the command line, which other users of a machine can often see
  // in its process list; no option takes the password itself.
  app.add_option("--rcon-password-file", o.rcon_password_file,
                 "File whose content (less a final line break) is the RCON password; it wins "
                 "over HOROLANE_RCON_PASSWORD (e.g. --rcon-password-file ~/.horolane-rcon)")
      ->type_name("FILE")
      ->check(Unnamed(CLI::ExistingFile));
  app.add_option("--rcon-max-clients", o.rcon_limits.max_clients,
                 "RCON connections served at once; when all are taken, a newcomer takes the "
                 "place of the oldest that has not authenticated, first of one from an address "
                 "with recent wrong passwords or connections that gave way, last of one from an "
                 "address that has logged in "
                 "(e.g. --rcon-max-clients 4)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  // The share is not compared with --rcon-max-clients: with 4 slots and a share of 10 both values
  // are accepted, and no address can then reach its share.
  app.add_option("--rcon-max-per-address", o.rcon_limits.max_per_address,
                 "An address's share of the RCON connections that have not authenticated (IPv6: "
                 "a /64's); when every slot is taken, a newcomer from an address holding its "
                 "share takes the place of that address's oldest (e.g. --rcon-max-per-address 2)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  // With three seconds' worth at once, a rate of 10 allows a burst of 30 comparisons.
  app.add_option("--rcon-guess-rate", o.rcon_limits.guesses.per_second,
                 "Wrong RCON passwords per second the whole server compares from addresses that "
                 "have not logged in before, three seconds' worth at once; past it their "
                 "connections are closed unanswered, so that guessing from ever new addresses "
                 "goes no faster (e.g. --rcon-guess-rate 10)")
      ->type_name("N")
      ->check(CLI::Range(0.1, 1e6))
      ->capture_default_str();
  // Set before the parse, which overwrites it when the option is given. The default is not
  // captured for the help, whose text gives the rule in place of this user's own path. An empty
  // value is meaningful here, so there is no NotEmpty check.
  o.rcon_limits.state_dir = rcon::DefaultRconStateDir().string();
  app.add_option("--rcon-state-dir", o.rcon_limits.state_dir,
                 "Where the server keeps the addresses that have logged in over RCON, the last "
                 "64, for the next run: its own folder, private to the user, outside any server "
                 "folder; by default $XDG_STATE_HOME/horolane-devserver, else "
                 "~/.local/state/horolane-devserver; \"\" keeps them in memory alone "
                 "(e.g. --rcon-state-dir /var/lib/horolane)")
      ->type_name("DIR");
  AddSecondsOption(app, "--rcon-auth-timeout", o.rcon_limits.auth_timeout, 3600,
                   "Wall-clock seconds an RCON connection has to authenticate before it is "
                   "closed; a wrong password, after which it stays open for another try, starts "
                   "them afresh (e.g. --rcon-auth-timeout 5)");
  AddSecondsOption(app, "--rcon-idle-give-way", o.rcon_limits.idle_give_way, 86400,
                   "When every RCON slot is authenticated, the session idle longest gives way to "
                   "a newcomer once it has run no command for this many seconds "
                   "(e.g. --rcon-idle-give-way 300)");
}

// The flag makes ParseOptions return before the options are checked together, though each value
// given beside it must still pass its own validators.
void AddVersion(CLI::App& app, ServerOptions& o) {
  app.add_flag("--version", o.show_version,
               "Print this program's version and the version of the plugin it would load "
               "(--plugin), read from the library without loading it, then exit");
}

// A mistake gets its own line (and, from main, a pointer to the help, which is long); a
// mistyped option is answered with the one meant.
std::string OneLineReason(const CLI::App& app, const CLI::Error& error) {
  // ExtrasError is the error CLI11 throws for arguments it could not match, so only then are the
  // leftovers searched for a typing slip. When none is near enough the reason stays empty and
  // CLI11's own message is used.
  std::string reason;
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) reason = MistypeReason(app);
  if (reason.empty()) reason = error.what();
  return reason;
}

// What the options say together, once each is well formed on its own: CLI::ValidationError for
// the first that does not fit.
void CheckTogether(const ServerOptions& o) {
  // Widened to 64 bits before multiplying, because the longest tick, 3,600,000 ms, times the ticks
  // in a second does not fit in 32. The default example of 50 ms gives 500,000 ticks.
  const std::int64_t tick = std::int64_t{o.tick_ms} * platform::kTicksPerSecond / 1000;
  // A run as long as one tick passes; only a shorter one is refused. With --tick-ms 5000,
  // --simulate 1s is 10,000,000 ticks against 50,000,000 and fails.
  if (o.simulate_ticks && *o.simulate_ticks < tick) {
    throw CLI::ValidationError("--simulate", o.simulate_text + " is shorter than one tick (" +
                                                 std::to_string(o.tick_ms) + " ms, --tick-ms)");
  }
#if !defined(_WIN32)
  // A preview of the wrong zone is worse than none; a live server only warns (see its start).
  // Windows refuses a simulation whatever the zone.
  if (const std::string zone = text::TimeZoneProblem(std::getenv("TZ"));
      o.simulate_ticks && !zone.empty()) {
    throw CLI::ValidationError("--simulate", zone);
  }
#endif
  // Checked again when each is opened; here a mistake is told among the options, with the usage.
  const record::KeptFiles kept = KeptFilesOf(o);
  // The timeline is judged before the chart, so when both are bad the message names --timeline.
  // Both tuples must have the same type for the braced list to be deduced.
  for (const auto& [name, path, kind] :
       {std::tuple{"--timeline", o.timeline_file, record::OutputKind::kTimeline},
        std::tuple{"--chart", o.chart_file, record::OutputKind::kChart}}) {
    if (path.empty()) continue;
    if (const std::string problem = record::OutputProblem(path, kind, kept); !problem.empty()) {
      throw CLI::ValidationError(name, problem);
    }
  }
  // Two spellings of one path must count as the same file, or one output would overwrite the
  // other. Both are made absolute and then normalised as text, so "week.svg" and "./week.svg"
  // match although neither file need exist yet.
  if (!o.timeline_file.empty() && !o.chart_file.empty() &&
      std::filesystem::absolute(o.timeline_file).lexically_normal() ==
          std::filesystem::absolute(o.chart_file).lexically_normal()) {
    throw CLI::ValidationError("--chart", o.chart_file + " is the timeline's file too");
  }
}

}  // namespace

// Returns nothing once the help has been printed, which main treats as success. A bad option
// leaves as Failure, as does help that could not be written.
std::optional<ServerOptions> ParseOptions(int argc, const char* const* argv,
                                          const std::string& default_server_dir,
                                          const std::string& default_plugin) {
  ServerOptions options;
  // Stored before the Add functions run, because capture_default_str copies the value a field
  // holds at that moment into the help.
  options.server_dir = default_server_dir;
  options.plugin = default_plugin;
  // CLI11 keeps references to this string and to `options` and writes through them during the
  // parse, so both must live at least as long as it does.
  std::string clock;

  CLI::App app(
      "Runs the Horolane plugin in a stand-in game server, driven from the console "
      "and over RCON, on a clock that may be simulated.",
      "horolane-devserver");
  // The format is checked only when this runs, which is on every call and not just for --help. A
  // literal brace added to kFooter must be doubled, or fmt throws here, outside the try below.
  app.footer(fmt::format(fmt::runtime(kFooter), BanRule()));
  // A later option overrides an earlier one, so that a script can add to a fixed command.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // The policy above is copied into an option as it is added, so it has to be set first. Among the
  // groups, AddGame and AddClock come before AddSimulation, and that before AddCheck, since the
  // later ones look up options of the earlier.
  AddPlacement(app, options);
  AddGame(app, options);
  AddClock(app, options, clock);
  AddSimulation(app, options);
  AddCheck(app, options);
  AddRcon(app, options);
  AddVersion(app, options);
  try {
    app.parse(argc, argv);
    // Returned before the clock and duration texts are converted, so clock_ticks and
    // simulate_ticks stay unset even if their options were given.
    if (options.show_version) return options;
    // Empty means that no time was given: clock_ticks stays unset, and the clock starts at now.
    if (!clock.empty()) {
      const text::LocalTimeReading reading = text::ReadLocalTime(clock);
      options.clock_ticks = reading.ticks;
      // Kept for later and not printed here; the prefix tells the user which option the note is
      // about.
      if (!reading.note.empty()) options.clock_note = "--clock: " + reading.note;
    }
    // The text has already passed DurationText. 7d becomes 604,800 s, or 6,048,000,000,000 ticks
    // of 100 ns.
    if (!options.simulate_text.empty())
      options.simulate_ticks = text::ParseDuration(options.simulate_text);
    // Must follow the conversions, since it reads simulate_ticks. Its ValidationError is a
    // ParseError, so it reaches the last handler just as a parse mistake does.
    CheckTogether(options);
  } catch (const CLI::CallForHelp& help) {
    // Written whole, so that a full disk under it is a failure of its own.
    std::ostringstream out;
    // CallForHelp derives from ParseError, so this handler has to stand before the general one, or
    // asking for help would be reported as a bad option. The status that exit returns is not
    // needed, as the empty result stands for success.
    app.exit(help, out, std::cerr);
    // Piped output keeps each paragraph on one line, which suits searching; only a terminal gets
    // the filled layout.
    PrintOrFail(console::StandardOutputIsTerminal() ? FitHelp(out.str(), text::kColumns)
                                                    : out.str());
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    // Thrown from inside a handler, so the handlers of this try do not see it and it travels on to
    // main.
    throw Failure(kBadOption, OneLineReason(app, error));
  }
  return options;
}

// Follows --server-dir, so it is final only after the parse; the name of the file within the
// directory is left to the plugin's own ConfigFileIn.
std::string ConfigPathOf(const ServerOptions& options) {
  return horolane::ConfigFileIn(options.server_dir);
}

// The two files the run reads, its configuration and the plugin library, in the form that
// OutputProblem takes to weigh an output path against them.
record::KeptFiles KeptFilesOf(const ServerOptions& options) {
  return {ConfigPathOf(options), options.plugin};
}

// True as soon as the start, the pace or the length of the clock was set by the user. The
// comparison with 1 is exact, and "1" or "1.0" converts to exactly 1, so --speed 1 alone still
// counts as the real clock.
bool ClockIsSimulated(const ServerOptions& options) {
  return options.clock_ticks || options.speed != 1 || options.simulate_ticks;
}

}  // namespace devserver::app
