#pragma once
// A reading's six waveforms as IEEE C37.111-1999 COMTRADE: a configuration text (.cfg)
// and the samples (.dat), for relay test sets and disturbance analysis tools.
//
// Six analog channels Ua, Ia, Ub, Ib, Uc, Ic (phases A, B, C; units V and A), no
// digital channel; 512 samples at 128 x channel 1's frequency (four periods); the line
// frequency is that frequency rounded to 50 or 60 Hz. Each signal's factor `a` makes its
// largest absolute raw sample equal to the measured peak, with `b` = 0. The binary data
// keeps -32768 for a missing sample, so a raw -32768 is written there as -32767.

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "model/MeasurementModel.h"

enum class ComtradeFormat { Binary, Ascii };

struct ComtradeOptions {
  QString StationName;  // commas and line breaks become blanks
  QString DeviceId = "RXM5620";
  ComtradeFormat Format = ComtradeFormat::Binary;
  QLocale Locale = QLocale::system();  // the locale the reading's time text was made in
};

// The time of the reading from its stored text (the locale's short date and long time,
// cut at 19 characters; also yyyy-MM-dd HH:mm:ss); invalid when it cannot be read.
QDateTime ReadingTime(const MeasurementRecord& record, const QLocale& locale);

// The two file contents. Throw AppError, saying why, for a reading that cannot be
// exported: a peak or channel 1's frequency that is 0 or not finite, a waveform that is
// flat while its peak is not, or a time that cannot be read.
QByteArray ComtradeConfig(const MeasurementRecord& record, const ComtradeOptions& options);
QByteArray ComtradeData(const MeasurementRecord& record, ComtradeFormat format);

// Writes `base`.cfg and `base`.dat (a ".cfg" or ".dat" ending of `base` is dropped).
// Both are written beside their targets under temporary names and renamed into place:
// on any failure both targets keep what they held, and no temporary file remains.
// Throws AppError naming the file and the reason.
void WriteComtrade(const QString& base, const MeasurementRecord& record,
                   const ComtradeOptions& options);

// `base` without a ".cfg" or ".dat" ending.
QString ComtradeBase(const QString& base);
