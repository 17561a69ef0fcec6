#pragma once
// A small COMTRADE (IEEE C37.111-1999) reader for the tests, written from the format's
// field list and sharing nothing with the writer: the .cfg line by line, then the .dat in
// the format the .cfg names. Every deviation is an error text.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <vector>

struct ComtradeAnalog {
  int Index = 0;
  QString Id, Phase, Component, Unit;
  double A = 0, B = 0, Skew = 0;
  int Min = 0, Max = 0;
  double Primary = 0, Secondary = 0;
  QString Ps;
};

struct ComtradeRead {
  QString Error;  // empty when both files follow the format
  QStringList CfgLines;
  QString Station, Device;
  int Revision = 0;
  std::vector<ComtradeAnalog> Analog;
  int Digital = 0;
  double LineFrequency = 0;
  double Rate = 0;
  int Samples = 0;
  QString Start, Trigger, Format;
  double TimeMult = 0;
  std::vector<int> Numbers;
  std::vector<long long> Times;
  std::vector<std::vector<int>> Raw;  // [channel][sample]
  double Value(int channel, int sample) const {
    return Raw[channel][sample] * Analog[channel].A + Analog[channel].B;
  }
};

inline ComtradeRead ReadComtrade(const QString& base) {
  ComtradeRead r;
  auto fail = [&r](const QString& why) {
    if (r.Error.isEmpty()) r.Error = why;
    return r;
  };
  QFile cfgFile(base + ".cfg"), datFile(base + ".dat");
  if (!cfgFile.open(QIODevice::ReadOnly)) return fail("no .cfg");
  if (!datFile.open(QIODevice::ReadOnly)) return fail("no .dat");
  const QByteArray cfg = cfgFile.readAll();
  const QByteArray dat = datFile.readAll();
  if (!cfg.endsWith("\r\n")) return fail(".cfg does not end in CR LF");
  r.CfgLines = QString::fromUtf8(cfg.chopped(2)).split("\r\n");
  int line = 0;
  auto next = [&](int fields) -> QStringList {
    if (line >= r.CfgLines.size()) return {};
    QStringList f = r.CfgLines[line++].split(',');
    return f.size() == fields ? f : QStringList();
  };
  QStringList f = next(3);
  if (f.isEmpty()) return fail("line 1 is not station,device,revision");
  r.Station = f[0], r.Device = f[1], r.Revision = f[2].toInt();
  f = next(3);
  if (f.isEmpty() || !f[1].endsWith('A') || !f[2].endsWith('D'))
    return fail("line 2 is not TT,##A,##D");
  const int analog = f[1].chopped(1).toInt(), digital = f[2].chopped(1).toInt();
  if (f[0].toInt() != analog + digital) return fail("TT is not ##A + ##D");
  r.Digital = digital;
  for (int i = 0; i < analog; ++i) {
    f = next(13);
    if (f.isEmpty()) return fail(QString("analog line %1 has not 13 fields").arg(i + 1));
    ComtradeAnalog a;
    bool ok[7];
    a.Index = f[0].toInt(&ok[0]);
    a.Id = f[1], a.Phase = f[2], a.Component = f[3], a.Unit = f[4];
    a.A = f[5].toDouble(&ok[1]), a.B = f[6].toDouble(&ok[2]), a.Skew = f[7].toDouble(&ok[3]);
    a.Min = f[8].toInt(&ok[4]), a.Max = f[9].toInt(&ok[5]);
    a.Primary = f[10].toDouble(&ok[6]), a.Secondary = f[11].toDouble();
    a.Ps = f[12];
    for (bool b : ok)
      if (!b) return fail(QString("analog line %1 has a field that is no number").arg(i + 1));
    if (a.Index != i + 1) return fail("analog channels out of order");
    r.Analog.push_back(a);
  }
  for (int i = 0; i < digital; ++i)
    if (next(5).isEmpty()) return fail("digital line has not 5 fields");
  f = next(1);
  if (f.isEmpty()) return fail("no line frequency");
  r.LineFrequency = f[0].toDouble();
  f = next(1);
  if (f.isEmpty()) return fail("no nrates");
  const int rates = f[0].toInt();
  for (int i = 0; i < std::max(rates, 1); ++i) {
    f = next(2);
    if (f.isEmpty()) return fail("no samp,endsamp");
    r.Rate = f[0].toDouble(), r.Samples = f[1].toInt();
  }
  f = next(2);
  if (f.isEmpty()) return fail("no start time");
  r.Start = f.join(',');
  f = next(2);
  if (f.isEmpty()) return fail("no trigger time");
  r.Trigger = f.join(',');
  f = next(1);
  if (f.isEmpty()) return fail("no file type");
  r.Format = f[0];
  f = next(1);
  if (f.isEmpty()) return fail("no timemult");
  r.TimeMult = f[0].toDouble();
  if (line != r.CfgLines.size()) return fail(".cfg has lines after timemult");

  r.Raw.assign(analog, {});
  if (r.Format == "BINARY") {
    const int words = (digital + 15) / 16;
    const int size = 8 + 2 * analog + 2 * words;
    if (dat.size() != qsizetype{size} * r.Samples) return fail(".dat has not endsamp records");
    const char* p = dat.constData();
    for (int n = 0; n < r.Samples; ++n, p += size) {
      r.Numbers.push_back(static_cast<int>(qFromLittleEndian<quint32>(p)));
      r.Times.push_back(qFromLittleEndian<quint32>(p + 4));
      for (int c = 0; c < analog; ++c) r.Raw[c].push_back(qFromLittleEndian<qint16>(p + 8 + 2 * c));
    }
  } else if (r.Format == "ASCII") {
    QList<QByteArray> rows = dat.split('\n');
    if (!rows.isEmpty() && rows.back().isEmpty()) rows.pop_back();
    if (rows.size() != r.Samples) return fail(".dat has not endsamp rows");
    for (QByteArray row : rows) {
      if (!row.endsWith('\r')) return fail(".dat row does not end in CR LF");
      const QList<QByteArray> v = row.chopped(1).split(',');
      if (v.size() != 2 + analog + digital) return fail(".dat row has a wrong field count");
      r.Numbers.push_back(v[0].toInt());
      r.Times.push_back(v[1].toLongLong());
      for (int c = 0; c < analog; ++c) r.Raw[c].push_back(v[2 + c].toInt());
    }
  } else {
    return fail("file type is neither ASCII nor BINARY");
  }
  return r;
}
