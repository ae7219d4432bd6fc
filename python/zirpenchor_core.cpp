// The Python module's native half: a run of the batch runner's engines in the process,
// its onsets handed over as numpy arrays without a Python object per onset, and the
// batch runner's research outputs (summary, timeline, individuals, pairs) as the text they
// would write. Everything is reached through the batch runner's library, so a run here
// is the batch runner's run, row for row.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_command_line.hpp"
#include "batch/batch_run.hpp"
#include "batch/grid_batch.hpp"
#include "batch/research_outputs.hpp"
#include "fieldstats/field_onsets.hpp"
#include "model/settings.hpp"
#include "model/settings_table.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "stats/recent_order.hpp"
#include "zirp_version.hpp"

namespace py = pybind11;

namespace {

// Every run owns its settings, generator, queues and outputs, so runs on several Python
// threads need no lock: the GIL is released while a run computes, and taken back only to
// look for Ctrl-C and to hand the arrays over.

#pragma pack(push, 1)
struct OnsetRow {
  std::int64_t timeMs;
  std::int32_t individual;
};
struct CellRow {
  std::int64_t timeMs;
  std::int32_t row, column;
  std::int64_t onsetMs;
};
#pragma pack(pop)

py::dtype onsetDtype() {
  py::list fields;
  fields.append(py::make_tuple("time_ms", py::dtype::of<std::int64_t>()));
  fields.append(py::make_tuple("individual", py::dtype::of<std::int32_t>()));
  return py::dtype::from_args(fields);
}

py::dtype cellDtype() {
  py::list fields;
  fields.append(py::make_tuple("time_ms", py::dtype::of<std::int64_t>()));
  fields.append(py::make_tuple("row", py::dtype::of<std::int32_t>()));
  fields.append(py::make_tuple("column", py::dtype::of<std::int32_t>()));
  fields.append(py::make_tuple("onset_ms", py::dtype::of<std::int64_t>()));
  return py::dtype::from_args(fields);
}

// Hands the rows to numpy without copying them: the array owns the vector.
template <typename Row>
py::array rowsArray(std::vector<Row>&& rows, const py::dtype& dtype) {
  auto* owned = new std::vector<Row>(std::move(rows));
  py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<Row>*>(p); });
  return py::array(dtype, {static_cast<py::ssize_t>(owned->size())}, {sizeof(Row)}, owned->data(),
                   owner);
}

// Looks for Ctrl-C between blocks of onsets: the clock every 1024 onsets (a few ms of the
// slowest run), the interpreter's signals (which needs the GIL) every 20 ms of it.
struct InterruptCheck {
  std::uint32_t count = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool interrupted = false;

  bool stop() {
    if ((++count & 1023u) != 0) return false;
    return stopNow();
  }
  bool stopNow() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(20)) return false;
    last = now;
    py::gil_scoped_acquire gil;
    // The exception stays set in this thread until the run returns and raises it.
    if (PyErr_CheckSignals() != 0) interrupted = true;
    return interrupted;
  }
};

[[noreturn]] void refuse(const std::string& error) {
  throw py::value_error(error);
}

zirp::BatchCommandLine parsedLine(const std::vector<std::string>& args) {
  zirp::BatchCommandLine line;
  std::string error;
  if (!zirp::parseBatchCommandLine(args, line, error)) refuse(error);
  return line;
}

// A run whose onsets would not fit into this machine's memory is refused before any of
// it is allocated.
// The memory the onsets of one run may take: the machine's, or less for the tests.
double theMemoryLimit = 0;

double memoryBytes() {
  if (theMemoryLimit > 0) return theMemoryLimit;
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageBytes = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageBytes <= 0) return 1e300;
  return static_cast<double>(pages) * static_cast<double>(pageBytes);
}

void checkRoom(std::int64_t given, std::int64_t rows, std::size_t rowBytes, const char* option) {
  const double needed = static_cast<double>(rows) * static_cast<double>(rowBytes);
  if (needed > memoryBytes()) {
    char text[240];
    std::snprintf(text, sizeof text,
                  "%s %lld: the onsets would take %.1f GB, more than the %.1f GB of memory of "
                  "this machine",
                  option, static_cast<long long>(given), needed / 1e9, memoryBytes() / 1e9);
    refuse(text);
  }
}

// Runs `work` without the GIL; what it throws is thrown again once the GIL is back (an
// end of the program as a RuntimeError with its message).
template <typename Work>
void withoutGil(const Work& work) {
  std::exception_ptr failure;
  {
    py::gil_scoped_release released;
    try {
      work();
    } catch (const zirp::ProgramExit& exit) {
      failure = std::make_exception_ptr(std::runtime_error(exit.message));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// The texts of the research outputs that a run in memory makes.
struct ResearchTexts {
  std::string summary, timeline, individuals, pairs;
};

void openInMemory(zirp::ResearchOutputs& outputs, ResearchTexts& texts) {
  zirp::openMemoryOutput(outputs.summary, texts.summary);
  zirp::openMemoryOutput(outputs.timeline, texts.timeline);
  zirp::openMemoryOutput(outputs.individuals, texts.individuals);
  zirp::openMemoryOutput(outputs.pairs, texts.pairs);
}

py::dict textsDict(const ResearchTexts& texts) {
  py::dict d;
  d["summary"] = texts.summary;
  d["timeline"] = texts.timeline;
  d["individuals"] = texts.individuals;
  d["pairs"] = texts.pairs;
  return d;
}

// Runs `body` with the research outputs of `line` opened in memory; the run's refusal,
// an out-of-memory end and a lost output become Python exceptions.
template <typename Body>
void withResearchOutputs(zirp::BatchCommandLine& line, ResearchTexts& texts, const Body& body) {
  zirp::ResearchOptions options = line.research;
  options.events = "none";
  zirp::ResearchOutputs outputs;
  std::string error;
  if (!zirp::openResearchOutputs(outputs, options, zirp::batchRunDescription(line), error)) {
    refuse(error);
  }
  openInMemory(outputs, texts);
  if (!body(outputs, error)) refuse(error);
  if (!zirp::finishResearchOutputs(outputs, error)) throw std::runtime_error(error);
}

// The settings of the run `line` describes, checked as the batch runner checks them.
zirp::SimSettings runSettings(const zirp::BatchCommandLine& line) {
  zirp::SimSettings settings;
  std::string error;
  if (!zirp::batchSettingsFor(line.options, settings, error)) refuse(error);
  return settings;
}

// What the engine knew of each individual, kept with a run's onsets until its statistics
// are asked for: (place, masking, [(period, x, y, heard, masked), ...]), index 0 unused.
py::tuple factsTuple(const zirp::EngineFacts& facts) {
  py::list individuals;
  for (const zirp::IndividualFacts& f : facts.individuals) {
    individuals.append(py::make_tuple(f.period, f.x, f.y, f.heard, f.masked));
  }
  return py::make_tuple(static_cast<int>(facts.place), facts.masking, individuals);
}

zirp::EngineFacts factsFrom(const py::tuple& tuple) {
  zirp::EngineFacts facts;
  facts.place = static_cast<zirp::EngineFacts::Place>(tuple[0].cast<int>());
  facts.masking = tuple[1].cast<bool>();
  for (const py::handle item : tuple[2].cast<py::list>()) {
    const auto t = item.cast<py::tuple>();
    facts.individuals.push_back({t[0].cast<std::int32_t>(), t[1].cast<std::int32_t>(),
                                 t[2].cast<std::int32_t>(), t[3].cast<std::int64_t>(),
                                 t[4].cast<std::int64_t>()});
  }
  return facts;
}

py::dict runChorus(zirp::BatchCommandLine& line) {
  const zirp::SimSettings settings = runSettings(line);
  const std::int64_t chirps = line.options.chirps;
  // The starting onsets are at most one per individual.
  checkRoom(chirps, chirps + 200, sizeof(OnsetRow), "--chirps");
  std::vector<OnsetRow> rows;
  InterruptCheck check;
  zirp::EngineFacts facts;
  withoutGil([&] {
    rows.reserve(static_cast<std::size_t>(chirps) + 200);
    zirp::runChorusRows(
        line.options.mode, settings, line.options.seed, chirps,
        [&rows, &check](std::int64_t timeMs, int individual) {
          rows.push_back({timeMs, individual});
          return !check.stop();
        },
        &facts);
  });
  if (check.interrupted) throw py::error_already_set();
  py::dict result;
  result["onsets"] = rowsArray(std::move(rows), onsetDtype());
  result["research"] = py::none();
  result["facts"] = factsTuple(facts);
  return result;
}

py::dict runGrid(zirp::BatchCommandLine& line) {
  const zirp::SimSettings settings = runSettings(line);
  std::vector<CellRow> rows;
  ResearchTexts texts;
  InterruptCheck check;
  bool outgrown = false;
  const double limit = memoryBytes();
  withoutGil([&] {
    withResearchOutputs(line, texts, [&](zirp::ResearchOutputs& outputs, std::string&) {
      const zirp::ResearchGridSink research = zirp::researchGridSink(outputs);
      zirp::startResearchGrid(outputs, settings);
      outputs.progress.enabled = false;  // no progress line in a Python session
      zirp::GridBatchSink sink;
      sink.facts = research.grid.facts;
      // How many chirps the steps bring is known only as they come: the run stops before
      // the rows would outgrow the machine's memory.
      sink.row = [&rows, &research, &outgrown, limit](const zirp::GridChirpRow& r) {
        if (rows.size() == rows.capacity() &&
            static_cast<double>(std::max<std::size_t>(2 * rows.size(), 1024)) * sizeof(CellRow) >
                limit) {
          outgrown = true;
          return false;
        }
        rows.push_back({r.timeMs, r.row, r.column, r.onsetMs});
        return research.grid.row(r);
      };
      // A step of the largest grid takes a fraction of a millisecond.
      sink.step = [&check, &research](const zirp::Grid& grid, zirp::Millis now,
                                      std::int64_t timeMs) {
        return research.grid.step(grid, now, timeMs) && !check.stopNow();
      };
      zirp::runGridBatch(settings, line.options.seed, line.steps, sink);
      return true;
    });
  });
  if (check.interrupted) throw py::error_already_set();
  if (outgrown) {
    char text[240];
    std::snprintf(text, sizeof text,
                  "--steps %lld: the onsets would outgrow the %.1f GB of memory of this machine "
                  "(stopped after %zu rows)",
                  static_cast<long long>(line.steps), memoryBytes() / 1e9, rows.size());
    refuse(text);
  }
  py::dict result;
  result["onsets"] = rowsArray(std::move(rows), cellDtype());
  result["research"] = textsDict(texts);
  return result;
}

// run(args): the batch runner's command line (without outputs) as a list of strings.
py::dict run(const std::vector<std::string>& args) {
  zirp::BatchCommandLine line = parsedLine(args);
  return line.options.mode == zirp::Automaton ? runGrid(line) : runChorus(line);
}

// research(args, time_ms, individual): the research outputs of the run that `args`
// describes, made from these onsets in this order instead of the engine's.
py::dict research(const std::vector<std::string>& args,
                  py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> timeMs,
                  py::array_t<std::int32_t, py::array::c_style | py::array::forcecast> individual,
                  const std::optional<py::tuple>& factsOfRun) {
  zirp::BatchCommandLine line = parsedLine(args);
  const zirp::EngineFacts facts = factsOfRun ? factsFrom(*factsOfRun) : zirp::EngineFacts{};
  if (line.options.mode == zirp::Automaton) {
    refuse("mode ca2 takes its statistics from the cells' phases, which only its run has");
  }
  if (timeMs.ndim() != 1 || individual.ndim() != 1 || timeMs.size() != individual.size()) {
    refuse("time_ms and individual must be one-dimensional and of the same length");
  }
  const zirp::SimSettings settings = runSettings(line);
  const std::int64_t* times = timeMs.data();
  const std::int32_t* numbers = individual.data();
  const py::ssize_t count = timeMs.size();
  const int individuals = settings.individualCount;
  for (py::ssize_t k = 0; k < count; ++k) {
    if (numbers[k] < 1 || numbers[k] > individuals) {
      refuse("onset " + std::to_string(k + 1) + ": individual " + std::to_string(numbers[k]) +
             " is not one of 1 to " + std::to_string(individuals));
    }
  }
  ResearchTexts texts;
  InterruptCheck check;
  withoutGil([&] {
    withResearchOutputs(line, texts, [&](zirp::ResearchOutputs& outputs, std::string&) {
      const zirp::ResearchSink sink = zirp::researchSink(outputs);
      zirp::startResearch(outputs, settings);
      outputs.facts = facts;
      outputs.progress.enabled = false;  // no progress line in a Python session
      for (py::ssize_t k = 0; k < count && !check.stop(); ++k) sink.onset(times[k], numbers[k]);
      return true;
    });
  });
  if (check.interrupted) throw py::error_already_set();
  return textsDict(texts);
}

// recorded(args, time_ms, individual, count): the research outputs of recorded onsets
// (individuals 1..count), as zirpenchor-stats makes them: the statistics' options in
// `args`, the columns of a run empty. The onsets go in in this order.
py::dict recorded(const std::vector<std::string>& args,
                  py::array_t<std::int64_t, py::array::c_style> timeMs,
                  py::array_t<std::int32_t, py::array::c_style> individual, int count) {
  CLI::App app;
  app.set_help_flag();
  zirp::ResearchOptions options;
  zirp::addResearchOptions(app, options);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& failure) {
    refuse(failure.what());
  }
  if (count < 1 || count > zirp::kMaxFieldIndividuals) {
    refuse("individuals " + std::to_string(count) + ": takes a whole number from 1 to " +
           std::to_string(zirp::kMaxFieldIndividuals));
  }
  if (timeMs.ndim() != 1 || individual.ndim() != 1 || timeMs.size() != individual.size()) {
    refuse("time_ms and individual must be one-dimensional and of the same length");
  }
  const std::int64_t* times = timeMs.data();
  const std::int32_t* numbers = individual.data();
  const py::ssize_t rows = timeMs.size();
  for (py::ssize_t k = 0; k < rows; ++k) {
    if (numbers[k] < 1 || numbers[k] > count) {
      refuse("onsets: row " + std::to_string(k + 1) + ": individual " + std::to_string(numbers[k]) +
             " is not one of 1 to " + std::to_string(count));
    }
    if (times[k] < -zirp::kMaxFieldTimeMs || times[k] > zirp::kMaxFieldTimeMs) {
      refuse("onsets: row " + std::to_string(k + 1) + ": time_ms " + std::to_string(times[k]) +
             " is beyond " + std::to_string(zirp::kMaxFieldTimeMs) + " ms either way");
    }
  }
  options.events = "none";
  zirp::RunDescription description;
  description.recorded = true;
  description.source = "Python";
  ResearchTexts texts;
  InterruptCheck check;
  withoutGil([&] {
    zirp::ResearchOutputs outputs;
    std::string error;
    if (!zirp::openResearchOutputs(outputs, options, description, error)) refuse(error);
    openInMemory(outputs, texts);
    zirp::startRecordedOnsets(outputs, count);
    outputs.progress.enabled = false;  // no progress line in a Python session
    const zirp::ResearchSink sink = zirp::researchSink(outputs);
    for (py::ssize_t k = 0; k < rows && !check.stop(); ++k) sink.onset(times[k], numbers[k]);
    if (!zirp::finishResearchOutputs(outputs, error)) throw std::runtime_error(error);
  });
  if (check.interrupted) throw py::error_already_set();
  return textsDict(texts);
}

// R1 and R2 over the last `spanMs` before the latest onset (stats/recent_order.hpp);
// onsets checked by the caller (individuals 1..count).
py::dict recentOrder(py::array_t<std::int64_t, py::array::c_style> timeMs,
                     py::array_t<std::int32_t, py::array::c_style> individual, int count,
                     std::int64_t spanMs, std::int64_t sampleMs) {
  if (spanMs < 0) refuse("span_ms must be 0 or more");
  if (sampleMs < 1) refuse("sample must be 1 or more");
  const std::int64_t* times = timeMs.data();
  const std::int32_t* numbers = individual.data();
  const py::ssize_t rows = std::min(timeMs.size(), individual.size());
  zirp::RecentOrder order;
  {
    py::gil_scoped_release released;
    zirp::RecentOnsets recent;
    zirp::startRecentOnsets(recent, count, spanMs, sampleMs);
    for (py::ssize_t k = 0; k < rows; ++k) zirp::addRecentOnset(recent, times[k], numbers[k]);
    order = zirp::recentOrder(recent);
  }
  py::dict d;
  d["samples"] = order.samples;
  d["mean_r1"] = order.meanR1;
  d["mean_r2"] = order.meanR2;
  d["last_r1"] = order.lastR1;
  d["last_r2"] = order.lastR2;
  d["first_ms"] = order.firstMs;
  d["last_ms"] = order.lastMs;
  return d;
}

py::list modes() {
  py::list names;
  for (const zirp::BatchModeInfo& m : zirp::batchModes()) {
    py::dict mode;
    mode["name"] = m.name;
    mode["description"] = m.description;
    names.append(mode);
  }
  return names;
}

// Every setting of the batch runner with its kind, range, default and the modes that
// read it.
py::list settings() {
  py::list list;
  for (const zirp::SettingInfo& info : zirp::settingsTable()) {
    const bool whole = info.kind == zirp::SettingKind::Whole;
    const auto number = [whole](double value) -> py::object {
      if (whole) return py::int_(static_cast<long long>(value));
      return py::float_(value);
    };
    py::dict setting;
    setting["name"] = std::string(info.name);
    const double defaultValue = zirp::settingDefault(info);
    switch (info.kind) {
      case zirp::SettingKind::Whole:
        setting["kind"] = "whole";
        setting["default"] = number(defaultValue);
        break;
      case zirp::SettingKind::Real:
        setting["kind"] = "real";
        setting["default"] = number(defaultValue);
        break;
      case zirp::SettingKind::Boolean:
        setting["kind"] = "boolean";
        setting["default"] = py::bool_(defaultValue != 0);
        break;
    }
    setting["low"] = number(info.low);
    setting["high"] = number(info.high);
    setting["unit"] = std::string(info.unit);
    py::list modes;
    for (const zirp::BatchModeInfo& m : zirp::batchModes()) {
      if (zirp::readsSetting(info, m.mode)) modes.append(std::string(m.name));
    }
    setting["modes"] = modes;
    list.append(setting);
  }
  return list;
}

// The settings that `mode` reads, by name, as a run's summary lists them.
std::vector<std::string> settingNames(const std::string& mode) {
  zirp::RunMode batchMode{};
  if (!zirp::findBatchMode(mode, batchMode)) refuse("no mode named " + mode);
  std::vector<std::string> names;
  for (const zirp::BatchSettingValue& s : zirp::batchSettingValues(batchMode)) {
    names.push_back(s.name);
  }
  return names;
}

// The batch runner's options that the statistics read: those that take a value, name no
// file and are not the run's own (mode, seed, length, settings). The plot's size shapes
// only a file.
std::vector<std::string> statisticsOptions() {
  CLI::App app;
  zirp::BatchCommandLine line;
  addBatchCommandLine(app, line);
  const std::vector<std::string> runOwn{"--mode",  "--seed", "--chirps",
                                        "--steps", "--set",  "--plot-size"};
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_expected_min() == 0 ||
        option->get_type_name().find("FILE") != std::string::npos) {
      continue;
    }
    const std::string name = option->get_name(false, true);
    if (name.rfind("--", 0) != 0) continue;
    if (std::find(runOwn.begin(), runOwn.end(), name) == runOwn.end()) names.push_back(name);
  }
  return names;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The Zirpenchor engines and statistics of the batch runner, in process.";
  m.def("run", &run, py::arg("args"));
  m.def("research", &research, py::arg("args"), py::arg("time_ms"), py::arg("individual"),
        py::arg("facts") = py::none());
  m.def("modes", &modes);
  m.def("recent_order", &recentOrder);
  m.def("recorded", &recorded);
  m.def("settings", &settings);
  m.def("setting_names", &settingNames, py::arg("mode"));
  m.def("statistics_options", &statisticsOptions);
  // For the tests: a smaller memory for the onsets than the machine's (0: the machine's).
  m.def("_set_memory_limit", [](double bytes) { theMemoryLimit = bytes; });
  m.attr("version") = ZIRP_VERSION;
}
