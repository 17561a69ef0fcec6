// The texts a serving node builds: the reading's time as the messages carry it, and the
// status page's escaping of what the node does not control.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "cli/ServeText.h"

namespace {

struct IsoCase {
  const char* date;
  const char* time;
  int offsetSeconds;
  const char* text;
};

TEST(ServeTextTime, TheReadingsTimeIsIsoWithItsOffsetAsQtWritesIt) {
  const IsoCase cases[] = {
      {"2026-12-10", "09:30:15.250", 3600, "2026-12-10T09:30:15.250+01:00"},
      {"2026-12-10", "09:30:15.000", 0, "2026-12-10T09:30:15.000Z"},
      {"2026-06-30", "23:59:59.999", -19800, "2026-06-30T23:59:59.999-05:30"},
      {"2028-02-29", "00:00:00.001", 49500, "2028-02-29T00:00:00.001+13:45"},
      {"1969-12-31", "23:59:59.500", -3600, "1969-12-31T23:59:59.500-01:00"},
      {"2000-01-01", "00:00:00.000", 36000, "2000-01-01T00:00:00.000+10:00"},
  };
  for (const IsoCase& c : cases) {
    const QDateTime time(QDate::fromString(c.date, Qt::ISODate),
                         QTime::fromString(c.time, Qt::ISODateWithMs), QTimeZone(c.offsetSeconds));
    ASSERT_TRUE(time.isValid()) << c.text;
    EXPECT_EQ(IsoTimeWithOffset(time), c.text);
    // The same time in another zone names the same instant at that zone's offset.
    const QDateTime utc = time.toUTC();
    EXPECT_EQ(IsoTimeWithOffset(utc), utc.toString(Qt::ISODateWithMs)) << c.text;
  }
  // The node stamps readings with the local time; the messages give its offset.
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_EQ(IsoTimeWithOffset(now),
            now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs));
  EXPECT_EQ(IsoTimeWithOffset(QDateTime()), "");
}

TEST(ServeTextPage, TheStatusPageEscapesWhatItShowsAndKeepsItsCharacters) {
  MeasurementRecord record{};
  NodeStatus status;
  status.node = "b1";
  status.port = QString::fromUtf8("/dev/serial/by-id/usb-Mäßig_<A&B>_\"x\"_\xF0\x9F\x94\x8C");
  status.linkState = "reading";
  status.haveReading = true;
  status.readingTime = QDateTime(QDate(2026, 12, 10), QTime(9, 30, 15, 250), QTimeZone(3600));
  const QString page = QString::fromUtf8(StatusPage(record, status));
  EXPECT_TRUE(page.contains(QString::fromUtf8(
      "/dev/serial/by-id/usb-Mäßig_&lt;A&amp;B&gt;_&quot;x&quot;_\xF0\x9F\x94\x8C")))
      << page.toStdString();
  EXPECT_TRUE(page.contains(">2026-12-10T09:30:15.250+01:00<"));
  EXPECT_FALSE(page.contains(QChar(QChar::ReplacementCharacter)));
}

}  // namespace
