#pragma once
// Which recording the chart, the export and the record report use, and what an opened
// file tells about itself: plain functions of the recording state, shared by the record
// window, the batch tool, the fuzz targets and the benchmarks.

#include <QString>
#include <array>

#include "record/ChartView.h"
#include "record/RecordState.h"
#include "record/SpreadsheetExport.h"

// The recording of view `viewMode` (0 the one being taken, 1 the one opened) as the chart
// draws it; without buffers or a record file it has nothing to draw.
ChartData ShownRecording(const RecordState& state, int viewMode);
inline ChartData ShownRecording(const RecordState& state) {
  return ShownRecording(state, state.ViewMode);
}

// Every sample of the recording of view `viewMode`, under the channel names `names`.
ExportInput ExportInputOf(const RecordState& state, int viewMode,
                          const std::array<QString, kRecordChannels>& names);

// The display names of the parameters a record file was created with.
std::array<QString, kRecordChannels> RecordedNames(const OpenedRecording& opened);

// Whether a file opened only as far as it is sound: a partial record at its end, records
// beyond the capacity, or a count that its records do not hold.
bool Damaged(const OpenedRecording& opened);
