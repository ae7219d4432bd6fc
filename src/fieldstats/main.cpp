// The program zirpenchor-stats: the batch runner's statistics of recorded onsets (field
// data), so that a real chorus and a simulated one are measured by the same definitions.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <string>

#include "batch/research_outputs.hpp"
#include "fieldstats/field_onsets.hpp"
#include "platform/output_file.hpp"
#include "platform/program_main.hpp"
#include "zirp_version.hpp"

namespace {

// Runs recorded onsets through the batch runner's statistics. The command line is parsed, then the
// recording and the optional neighbours file are read and checked in full, and only then are the
// outputs opened, so refused input leaves them untouched. The sorted onsets are fed to a sink one
// by one, and finishing the outputs decides between success and a lost output. The steps share one
// error string, which is printed right after the step that failed.
constexpr int kUsageExitCode = 2;

std::string footer() {
  return "Input: FILE.csv (or - for standard input) with one onset a line, time_ms,individual,\n"
         "as zirpenchor-batch writes its events: times in whole milliseconds, individuals\n"
         "numbered from 1 (the highest number is the count), rows in any order, the header\n"
         "line time_ms,individual optional. A blank line, other columns, a field that is not a\n"
         "whole number, an individual below 1 or an empty file end the program with exit code\n"
         "2 and one line naming the line; nothing is written then.\n"
         "\n"
         "The outputs are those of zirpenchor-batch, with the same columns; the summary's\n"
         "mode, seed, settings and chirps stay empty. Without an output named, the summary\n"
         "goes to standard output.\n"
         "\n"
         "Exit codes: 0 done; 1 an output could not be written; 2 bad command line or input.\n"
         "Example: zirpenchor-stats onsets.csv --summary -\n";
}

int run(int argc, char** argv) {
  // Lets the C++ streams buffer for themselves, which speeds up reading a long recording from
  // standard input. It has to come before the first use of the standard streams.
  std::ios::sync_with_stdio(false);
  CLI::App app{"Computes the Zirpenchor statistics of recorded chirp onsets.", "zirpenchor-stats"};
  app.set_version_flag("--version", std::string("zirpenchor-stats ") + ZIRP_VERSION);
  std::string input;
  app.add_option("FILE", input, "The onsets as CSV time_ms,individual, or - for standard input")
      ->required()
      ->type_name("FILE.csv|-");
  std::string neighboursFile;
  app.add_option("--neighbours", neighboursFile,
                 "Who hears whom, for --pairs and the local order: rows a,b (a --pairs table "
                 "serves); default everyone, up to 200 individuals")
      ->type_name("FILE");
  zirp::ResearchOptions options;
  zirp::addResearchOptions(app, options);
  // The recording is the events: there are none to write.
  app.remove_option(app.get_option("--events"));
  // Set by hand because the option is gone from the command line; nothing the user types can
  // change it.
  options.events = "none";
  app.footer(footer() + "\n" + zirp::researchHelp());
  try {
    // The parser reports --help and --version by throwing. Both types derive from ParseError, so
    // they must be caught before it, or a request for help would end as a usage error with exit
    // code 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return zirp::printStandardOutput("zirpenchor-stats", app.help());
  } catch (const CLI::CallForVersion& version) {
    return zirp::printStandardOutput("zirpenchor-stats", std::string(version.what()) + "\n");
  } catch (const CLI::ParseError& error) {
    std::cerr << "zirpenchor-stats: " << error.what() << " (see --help)\n";
    return kUsageExitCode;
  }

  // The summary becomes the default only if none of the five outputs was named; asking for a plot
  // alone prints no summary.
  if (options.summary.empty() && options.timeline.empty() && options.individuals.empty() &&
      options.pairs.empty() && options.plot.empty()) {
    options.summary = "-";  // something to show for it
  }
  zirp::FieldOnsets recording;
  std::string error;
  bool read = false;
  if (input == "-") {
    read = zirp::readFieldOnsets(std::cin, recording, error);
  } else {
    // Opened in binary so that the bytes arrive unchanged on every platform; the reader strips the
    // CR itself.
    std::ifstream file(input, std::ios::binary);
    if (!file) {
      std::cerr << "zirpenchor-stats: " << input << ": cannot be opened\n";
      return kUsageExitCode;
    }
    read = zirp::readFieldOnsets(file, recording, error);
  }
  if (!read) {
    std::cerr << "zirpenchor-stats: " << input << ": " << error << "\n";
    return kUsageExitCode;
  }

  zirp::RunDescription description;
  if (!neighboursFile.empty()) {
    std::ifstream file(neighboursFile, std::ios::binary);
    if (!file) {
      std::cerr << "zirpenchor-stats: --neighbours " << neighboursFile << ": cannot be opened\n";
      return kUsageExitCode;
    }
    if (!zirp::readNeighbours(file, description.neighbours, error)) {
      std::cerr << "zirpenchor-stats: --neighbours " << neighboursFile << ": " << error << "\n";
      return kUsageExitCode;
    }
    // The list has one entry more than the highest number named, since index 0 is unused. With a
    // recording that goes up to 8, a row 3,9 makes 10 entries, and 9 > 8 is refused.
    if (static_cast<int>(description.neighbours.size()) - 1 > recording.individualCount) {
      std::cerr << "zirpenchor-stats: --neighbours " << neighboursFile
                << ": names an individual above the recording's highest, "
                << recording.individualCount << "\n";
      return kUsageExitCode;
    }
  }
  description.recorded = true;
  description.source = input == "-" ? "standard input" : input;
  zirp::ResearchOutputs outputs;
  if (!zirp::openResearchOutputs(outputs, options, description, error)) {
    std::cerr << "zirpenchor-stats: " << error << "\n";
    return kUsageExitCode;
  }
  // The count is handed over before the first onset, which is possible because the whole recording
  // has already been read.
  zirp::startRecordedOnsets(outputs, recording.individualCount);
  const zirp::ResearchSink sink = zirp::researchSink(outputs);
  // The reader has sorted the onsets, so they arrive in ascending time. When the sink returns
  // false the feeding stops, but the outputs are still finished below, and that call supplies the
  // error and the exit code.
  for (const zirp::FieldOnset& onset : recording.onsets) {
    if (!sink.onset(onset.timeMs, onset.individual)) break;
  }
  if (!zirp::finishResearchOutputs(outputs, error)) {
    std::cerr << "zirpenchor-stats: " << error << "\n";
    return zirp::kOutputLostExitCode;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zirp::runProgram("zirpenchor-stats", argc, argv, run);
}
