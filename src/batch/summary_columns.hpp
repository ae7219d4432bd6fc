// The columns of the summary and of the table of individuals. A column is its name and
// how to write its value, so that a table's header and its rows come from one list and
// cannot get out of step; a value that is undefined for the run writes nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/research_outputs.hpp"
#include "platform/csv_writer.hpp"

namespace zirp {

template <typename... Source>
struct CsvColumn {
  std::string name;
  std::function<void(CsvWriter&, const Source&...)> value;
};

// One row per run, the same columns in every mode: version, mode, seed, every setting
// (in the order of the settings table; empty where the mode does not read it), chirps and
// steps (the one the mode takes), then the statistics.
using SummaryColumn = CsvColumn<ResearchOutputs>;
std::vector<SummaryColumn> summaryColumns();

// One row per individual: the statistics, then what the run's engine knew of it (empty
// for recorded onsets, and where the mode has no such fact).
using IndividualColumn = CsvColumn<ChorusStats, EngineFacts, int>;
const std::vector<IndividualColumn>& individualColumns();

template <typename... Source>
void writeCsvHeader(CsvWriter& out, const std::vector<CsvColumn<Source...>>& columns) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) csvChar(out, ',');
    csvRaw(out, columns[k].name);
  }
  csvEndRow(out);
}

template <typename... Source>
void writeCsvRow(CsvWriter& out, const std::vector<CsvColumn<Source...>>& columns,
                 const Source&... source) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) csvChar(out, ',');
    columns[k].value(out, source...);
  }
  csvEndRow(out);
}

}  // namespace zirp
