#include "print/ReportDocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/Errors.h"
#include "platform/SafeFile.h"
#include "print/ChannelReport.h"

void DrawReportPage(QPainter& painter, int W, int H, const MeasurementReport& report, int number) {
  if (number >= 1 && number <= 3) {
    DrawChannelReport(painter, W, H, report.Record->Set.Channel[number - 1], number, report.Info);
  } else if (number == kThreePhaseReportPage) {
    DrawThreePhaseReport(painter, W, H, *report.Record, kThreePhaseReportPage, report.Vectors,
                         report.Info);
  }
}

void DrawReportPages(QPainter& painter, QPagedPaintDevice& device,
                     const MeasurementReport& report) {
  bool first = true;
  for (int number : report.Pages) {
    if (!first) device.newPage();
    first = false;
    DrawReportPage(painter, device.width(), device.height(), report, number);
  }
}

void SaveReportPdf(const QString& path, const MeasurementReport& report, const QString& title) {
  SavePdf(path, title, QPageLayout::Portrait, [&](QPainter& painter, QPagedPaintDevice& device) {
    DrawReportPages(painter, device, report);
  });
}

void SavePdf(const QString& path, const QString& title, QPageLayout::Orientation orientation,
             const PageDrawing& draw) {
  TemporaryBeside temporary(path);  // throws for a target that is not a regular file
  {
    // The writer writes through the temporary file's own descriptor, never by its name.
    QFile device;
    if (!device.open(temporary.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
      throw AppError(QString("Cannot write \"%1\": %2").arg(path, device.errorString()));
    QPdfWriter writer(&device);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(title);
    writer.setCreator("RXM5620");
    QPainter painter;
    if (!painter.begin(&writer))
      throw AppError(QString("Cannot write \"%1\": the PDF cannot be started").arg(path));
    try {
      draw(painter, writer);
    } catch (...) {
      painter.end();
      throw;  // the temporary file goes with `temporary`
    }
    if (!painter.end())
      throw AppError(QString("Cannot write \"%1\": the PDF was not completed").arg(path));
    if (!device.flush() || device.error() != QFileDevice::NoError)
      throw AppError(QString("Cannot write \"%1\": %2").arg(path, device.errorString()));
    if (device.size() == 0)
      throw AppError(QString("Cannot write \"%1\": nothing was written").arg(path));
  }
  // The PDF has the mode of any new file, as the umask gives it.
  temporary.Commit();
}
