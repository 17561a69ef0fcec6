#pragma once
// The batch tool's inputs: a measurement file or a record file, opened by the
// application's modules; a file that cannot be read is a failure naming it.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "model/MeasurementModel.h"
#include "record/RecordFile.h"

// Whether the tool takes `path` for a recording: named .qvr, or holding a whole record of a
// record file, which is longer than any measurement file.
bool IsRecordingFile(const QString& path);
// Reads a measurement file: exactly 8386 bytes, and not a recording.
void ReadReadingOrFail(const QString& path, MeasurementRecord& record);
// Opens `path` into Recording's opened buffers; a file without one whole record fails.
OpenedRecording OpenRecordingOrFail(const QString& path);

// One recording continued over several record files, as record --rotate writes them: the
// first file in Recording's opened buffers, each later one in buffers of its own.
struct RecordingSeries {
  struct Later {
    std::vector<float> Values[kRecordChannels];
    std::vector<double> Times;
    SampleBuffers Buffers;
    OpenedRecording Opened;
  };
  QStringList Paths;
  OpenedRecording First;
  std::vector<std::unique_ptr<Later>> Others;
};

// Opens `paths` in order as one recording. Fails, naming the file, unless every file
// records the same six parameters as the first and begins no earlier than the one before
// it ends.
void OpenSeriesOrFail(const QStringList& paths, RecordingSeries& series);

// Fails unless `path` can be written as the tool writes its outputs (a temporary file
// beside it, renamed over it): its folder exists and takes new files, and an existing
// target is a file that may be replaced. Writes nothing.
void CheckOutputOrFail(const QString& path);

// Fails when `output` is the input file `input` itself (same device and inode), or when
// something other than a regular file stands at `output` (a device, a FIFO, a socket, a
// folder or a symbolic link). Writes nothing.
void CheckNotInputOrFail(const QString& output, const QString& input);
