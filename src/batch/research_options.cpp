// The research options, their help, and the checks across them.
#include "batch/research_options.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/numbers.hpp"
#include "platform/plain_decimal_option.hpp"
#include "platform/usable_cpus.hpp"
#include "plot/plot_axes.hpp"

namespace zirp {

namespace {

// Declares the batch runner's research options, holds their help text and checks the parsed values
// against each other. Validators attached to single options run while the command line is parsed;
// checkResearchOptions then works on a copy of the result, in which defaults are settled, texts
// become numbers and paths are compared. There, standardOutputAsDash first rewrites the paths and
// identityOf then compares them, an order that matters because identityOf passes over "-" and
// leaves it to the count of outputs on standard output. The validators follow CLI11's convention:
// an empty string accepts the value, any other text is the complaint.
CLI::Validator plainRealCheck(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& text) {
        double value = 0;
        return parsePlainReal(text, low, high, value) ? std::string() : plainRealRule(low, high);
      },
      "");
}

// Splits at the first lower-case x, so 640x480 gives 640 and 480. Both parts must parse before
// either result is written; on failure width and height keep what they held.
bool parseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const auto w = parsePlainDecimal<int>(text.substr(0, x), 100, 10000);
  const auto h = parsePlainDecimal<int>(text.substr(x + 1), 100, 10000);
  if (!w || !h) return false;
  width = *w;
  height = *h;
  return true;
}

// `path` when it names standard output under another name (/dev/stdout, /dev/fd/1, or the
// very file standard output was sent to): "-", so that the one-output rule sees it. Not
// /dev/null, which any number of outputs may share.
std::string standardOutputAsDash(const std::string& path) {
  // These are words of the options, not file names, and must not be looked up on disk. A file that
  // is really called none can still be given as ./none.
  if (path.empty() || path == "-" || path == "none") return path;
  struct stat out {
  }, named{}, null{};
  // If either lookup fails the path stays as typed. That is the usual case for an output file that
  // does not exist yet.
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::stat(path.c_str(), &named) != 0) return path;
  // Device and inode together identify a file whatever its name. With standard output sent to
  // run.csv by the shell, --summary run.csv matches here and becomes "-".
  if (out.st_dev != named.st_dev || out.st_ino != named.st_ino) return path;
  // With standard output itself sent to /dev/null, each output to /dev/null would otherwise turn
  // into "-", and two of them would be refused.
  if (::stat("/dev/null", &null) == 0 && null.st_dev == named.st_dev && null.st_ino == named.st_ino)
    return path;
  return "-";
}

// What a file output's path names: the file itself where it exists (links resolved, so
// that two names of one file match), otherwise the absolute path with its folders
// resolved. Empty for outputs that may share what they name (none, -, /dev/null).
std::string identityOf(const std::string& path) {
  // The caller reads an empty identity as nothing to compare, so two outputs that are both not
  // given do not clash.
  if (path.empty() || path == "-" || path == "none") return "";
  struct stat named {
  }, null{};
  if (::stat(path.c_str(), &named) == 0) {
    if (::stat("/dev/null", &null) == 0 && null.st_dev == named.st_dev &&
        null.st_ino == named.st_ino)
      return "";
    // Symbolic and hard links to one file give the same pair of numbers. The words "file" and
    // "path" in front keep the two kinds of identity from matching each other by chance.
    return "file " + std::to_string(named.st_dev) + ":" + std::to_string(named.st_ino);
  }
  std::error_code failed;
  // weakly_canonical resolves the part of the path that exists and tidies the rest as text, so for
  // a file still to be made, a.csv and ./a.csv come out alike.
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, failed), failed);
  // Where resolving fails, the text as typed stands in, and only equal spellings match.
  return failed ? "path " + path : "path " + resolved.string();
}

// Refuses an empty file name, which would silently write nothing.
CLI::Validator fileNameGiven(const char* what) {
  // The lambda keeps the pointer, not a copy of the words, so `what` must live as long as the
  // validator. The callers here pass string literals.
  return CLI::Validator(
      [what](std::string& text) {
        return text.empty() ? std::string("needs ") + what + ", not an empty name" : std::string();
      },
      "");
}

// An output to FILE or - (standard output).
void addOutputOption(CLI::App& app, const char* name, std::string& path, const char* help) {
  app.add_option(name, path, help)->type_name("FILE|-")->check(fileNameGiven("a file name or -"));
}

}  // namespace

// Each option is bound to a field of o, so o must outlive the parsing. A field whose option is not
// given keeps its initial value, and some of those mean "not given": an empty events, or a
// syncHoldMs of -1, which lies outside the range the option accepts.
void addResearchOptions(CLI::App& app, ResearchOptions& o) {
  app.add_option("--events", o.events,
                 "The chirps as CSV to FILE, - (standard output, the default) or none")
      ->type_name("FILE|-|none")
      ->check(fileNameGiven("a file name, - or none"));
  addOutputOption(app, "--summary", o.summary,
                  "One CSV row of the run's settings and statistics, with a header, to FILE or -");
  app.add_flag("--no-header", o.noHeader,
               "Leave the summary's header out, so that rows of many runs make one table");
  addOutputOption(app, "--timeline", o.timeline,
                  "CSV time_ms,order_parameter,r2 (R1 and R2) at every sample, to FILE or -");
  addOutputOption(app, "--pairs", o.pairs,
                  "CSV of every pair of neighbours: phase-locking value, mean phase difference "
                  "and lead in ms, to FILE or -");
  addOutputOption(app, "--individuals", o.individuals,
                  "CSV of each individual's chirps, clusters, leads, periods, neighbours, "
                  "place, chirps heard and masked, to FILE or -");
  app.add_option("--plot", o.plot,
                 "A figure of the run: chirps over time above the order parameter; PNG, SVG "
                 "or PDF by the file's extension")
      ->type_name("FILE.png|FILE.svg|FILE.pdf")
      ->check(fileNameGiven("a file name"));
  // The text is stored without a check here; checkResearchOptions splits it and refuses a bad one.
  app.add_option("--plot-size", o.plotSize,
                 "Width x height of the plot (pixels or points, 100 to 10000; default 1200x800)")
      ->type_name("WxH");
  // The range starts at 1 because samples fall on the multiples of this step, which a step of 0
  // would not have.
  addPlainDecimalOption<std::int64_t>(
      app, "--sample", o.sampleMs, 1, kMaxStatsMs,
      "Order parameter every MS of the run's time (1 to 86400000, default 100)")
      ->type_name("MS");
  // 0 is allowed: no two onsets are less than 0 ms apart, so each one is then a cluster of its
  // own.
  addPlainDecimalOption<std::int64_t>(
      app, "--window", o.windowMs, 0, kMaxStatsMs,
      "Onsets less than MS apart form a cluster, which spans at most half the median period "
      "(0 to 86400000, default 100)")
      ->type_name("MS");
  addPlainDecimalOption<std::int64_t>(
      app, "--burn-in", o.burnInMs, 0, kMaxRunMs,
      "Leave the samples, intervals and clusters before MS out of every mean and count "
      "(0 to 2147483647, default 0)")
      ->type_name("MS");
  // 0 is a value in its own right, asking for no time beyond the first sample at the level. The
  // default of one mean period applies only while the field holds -1.
  addPlainDecimalOption<std::int64_t>(
      app, "--sync-hold", o.syncHoldMs, 0, kMaxRunMs,
      "R1 must stay at or above --sync-level for MS from the time to synchrony (0 to "
      "2147483647, default one mean period)")
      ->type_name("MS");
  // Only checked here and kept as text. checkResearchOptions parses it again with the same bounds
  // to get the number.
  app.add_option("--sync-level", o.syncLevel,
                 "Order parameter that counts as synchronous (0 to 1, default 0.9)")
      ->type_name("R")
      ->check(plainRealCheck(0, 1));
}

// The smallest value accepted is 1, which leaves 0 free to mean that the option was not given.
void addThreadsOption(CLI::App& app, ResearchOptions& o) {
  addPlainDecimalOption<int>(
      app, "--threads", o.threads, 1, kMaxThreads,
      "The most threads the statistics may use, the run's own included: 1 all on the run's "
      "thread, 2 a worker beside it, 3 also the timeline's writer, 4 also the phase sums, "
      "5 those shared by two (without --pairs and --individuals), 6 the sorting of the onsets "
      "apart; the same outputs for every N (1 to 256, default the CPUs this process may run "
      "on)")
      ->type_name("N");
}

std::string researchHelp() {
  return "Statistics (--summary, --timeline, --individuals, --plot), over the onsets sorted by\n"
         "time, ties by individual number (in ca2 the onset_ms of the events):\n"
         "  phase     of individual j at time t between two of its successive onsets\n"
         "            t_k <= t < t_k+1: (t - t_k) / (t_k+1 - t_k); undefined before its\n"
         "            first and after its last onset.\n"
         "  R1, R2    R_k(t) = |mean over j of e^(2 pi i k phase_j(t))| (Kuramoto-Daido):\n"
         "            R1 = 1 all in step; R2 = 1 also for two groups in antiphase, where\n"
         "            R1 is near 0. At every multiple of --sample ms of the run's time where\n"
         "            every individual's phase is defined: the timeline's order_parameter\n"
         "            (R1) and r2.\n"
         "  burn-in   samples before --burn-in ms, intervals that end before it and\n"
         "            clusters that start before it count in no mean and no total.\n"
         "  phase_groups  per sample 1 when R1 >= --sync-level, else 2 when R2 >= it,\n"
         "            else 0; the summary gives the most frequent (fewest on ties).\n"
         "  fraction_at_level  the samples with R1 >= --sync-level over all of them.\n"
         "  time_to_sync_ms  first passage: the first sample from which R1 stays\n"
         "            >= --sync-level at every sample up to --sync-hold ms later (default\n"
         "            the mean of all intervals); empty when none.\n"
         "  last_entry_ms  the first sample from which R1 stays >= --sync-level up to the\n"
         "            last sample (it grows with the run); empty when R1 ends below it.\n"
         "  clusters  a maximal run of onsets each less than --window ms after the one\n"
         "            before, ended also where its span (last minus first onset) would\n"
         "            exceed half the median period; the first onset of a cluster of two\n"
         "            or more leads it. The median period: the lower median of every\n"
         "            interval between an individual's successive onsets released before\n"
         "            that onset (none before the first interval). leader_share of j =\n"
         "            clusters j led / clusters of two or more; top_leader: the largest\n"
         "            share (lowest number on ties).\n"
         "  pairs     for every pair of neighbours a < b (all pairs in modes all and\n"
         "            sequence, the line's and the plane's neighbours, the automaton's four\n"
         "            or eight cells; all pairs of recorded onsets up to 200 individuals):\n"
         "            phase_locking |mean over samples of e^(2 pi i (phase_a - phase_b))|,\n"
         "            mean_phase_difference its angle / 2 pi in (-0.5, 0.5] (positive: a\n"
         "            chirps first), lead_ms that times the mean of the two mean periods.\n"
         "  local_order_parameter  of an individual (--individuals): the mean over the\n"
         "            samples of R1 of it and its neighbours alone.\n"
         "  the run's own facts (--individuals; empty for recorded onsets):\n"
         "            period_drawn_ms the free-running period the start drew; x and y\n"
         "            the place on screen (all, line, plane4, plane8), row and column the\n"
         "            cell (ca2); heard the chirps of others it responded to (in ca2 the\n"
         "            onsets it answered); masked (all, sequence) the chirps of others it\n"
         "            would have heard but that were masked.\n"
         "  periods   mean and sample standard deviation (divisor n - 1) of the intervals\n"
         "            between an individual's successive onsets; the run's over all of them;\n"
         "            median_period_ms the lower median of all intervals.\n"
         "  summary   version (release+gCOMMIT), mode, seed, every setting below by name\n"
         "            (empty where the mode does not read it), chirps (--chirps; empty in\n"
         "            ca2), steps (--steps in ca2), onsets (rows of the events), sample_ms,\n"
         "            window_ms, sync_level, burn_in_ms, sync_hold_ms (empty: the default),\n"
         "            samples, mean_samples (those after the burn-in),\n"
         "            mean_order_parameter and mean_r2, final_order_parameter and final_r2\n"
         "            (last sample), phase_groups, fraction_at_level, time_to_sync_ms,\n"
         "            last_entry_ms, clusters, top_leader, top_leader_share,\n"
         "            mean_period_ms, period_sd_ms, median_period_ms, late_onsets (onsets\n"
         "            more than 600 s behind the latest, left out), dropped_samples (samples\n"
         "            that waited longer than 262144 sample steps for one individual's next\n"
         "            onset).\n"
         "A file output is written under a temporary name and put in place when the run\n"
         "ends; at most one output goes to standard output (--events then defaults to none).\n"
         "A progress line appears on standard error when it is a terminal.\n";
}

// Stops at the first rule broken, so `error` names one problem even when there are several.
// `checked` is filled along the way and is complete only when the result is true; the options
// passed in are not changed.
bool checkResearchOptions(const ResearchOptions& options, CheckedResearchOptions& checked,
                          std::string& error) {
  checked.options = options;
  if (checked.options.threads == 0) checked.options.threads = usableCpuCount();
  if (!parsePlainReal(options.syncLevel, 0, 1, checked.syncLevel)) {
    error = "--sync-level takes a number from 0 to 1";
    return false;
  }
  // Tested before the paths are rewritten, so the message shows the name as it was typed. An empty
  // name means no plot.
  if (!options.plot.empty() && !plotFormatKnown(options.plot)) {
    error = "--plot " + options.plot + ": the file name must end in .png, .svg or .pdf";
    return false;
  }
  if (!parseSize(options.plotSize, checked.plotWidth, checked.plotHeight)) {
    error = "--plot-size " + options.plotSize + ": takes WIDTHxHEIGHT, each from 100 to 10000";
    return false;
  }
  // Refers to the copy, so the rewriting below reaches the caller through `checked`, while
  // `options` still tells what was given.
  ResearchOptions& o = checked.options;
  struct Named {
    const char* option;
    std::string* path;
  };
  // Pointers, so that the loop below can rewrite the paths in place. The order of the table
  // decides which option a clash names first.
  const Named outputs[] = {{"--events", &o.events},     {"--summary", &o.summary},
                           {"--timeline", &o.timeline}, {"--individuals", &o.individuals},
                           {"--pairs", &o.pairs},       {"--plot", &o.plot}};
  int onStandardOutput = 0;
  for (const Named& output : outputs) {
    *output.path = standardOutputAsDash(*output.path);
    // Events that were not given are still empty at this point and do not count.
    if (*output.path == "-") ++onStandardOutput;
  }
  // Two outputs into one file: the second rename would silently drop the first.
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    const std::string first = identityOf(*outputs[a].path);
    // Starting at a + 1 compares each pair once and no output with itself. An empty first identity
    // skips the inner loop, since that output can clash with nothing.
    for (std::size_t b = a + 1; b < std::size(outputs) && !first.empty(); ++b) {
      // For example, --summary a.csv with --pairs ./a.csv is refused here, whether or not the file
      // exists yet.
      if (identityOf(*outputs[b].path) == first) {
        error = std::string(outputs[a].option) + " and " + outputs[b].option +
                " name the same file: " + *outputs[b].path;
        return false;
      }
    }
  }
  // Not given, the events go to standard output unless another output does.
  if (options.events.empty()) o.events = onStandardOutput > 0 ? "none" : "-";
  // A name with a proper ending can still arrive here as "-", when standard output was sent to
  // that very file.
  if (o.plot == "-") {
    error = "--plot needs a file name ending in .png, .svg or .pdf";
    return false;
  }
  // Catches different spellings too, such as --summary - with --timeline /dev/stdout, because both
  // were made "-" before counting.
  if (onStandardOutput > 1) {
    error = "only one output can go to standard output (-)";
    return false;
  }
  return true;
}

}  // namespace zirp
