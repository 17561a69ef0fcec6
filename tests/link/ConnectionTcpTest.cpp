// The connection to a serial device server that stops answering: the connect to it goes on
// over the watchdog's ticks, each of which returns at once, and the port opens over the
// connection once the server answers again.
#include <gtest/gtest.h>

#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "link/Connection.h"
#include "link/LinkState.h"
#include "link/TComm.h"
#include "support/DeviceServer.h"
#include "support/PtyPair.h"

namespace {

constexpr int kLongMs = 60000;  // generous: CI machines are loaded

class ConnectionOverTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLinkState();
    // Far beyond the test's waits: a connect that blocked a tick would hold it this long.
    if (const char* old = std::getenv("RXM5620_TCP_CONNECT_MS")) previousLimit = old;
    ::setenv("RXM5620_TCP_CONNECT_MS", "120000", 1);
    QObject::connect(&connection, &Connection::statusText,
                     [this](const QString& text) { texts << text; });
    QObject::connect(&connection, &Connection::deviceLost, [this] { ++lost; });
    QObject::connect(&connection, &Connection::deviceBack, [this] { ++back; });
  }
  void TearDown() override {
    if (previousLimit)
      ::setenv("RXM5620_TCP_CONNECT_MS", previousLimit->c_str(), 1);
    else
      ::unsetenv("RXM5620_TCP_CONNECT_MS");
  }

  std::optional<std::string> previousLimit;
  TComm comm;
  Connection connection{comm};
  QStringList texts;
  int lost = 0;
  int back = 0;
};

TEST_F(ConnectionOverTcp, ConnectsAgainOverTheTicksWhileTheServerDoesNotAnswer) {
  DeviceServer server(0);
  connection.Open({0, server.Address()});
  ASSERT_TRUE(comm.PortOpen());
  ASSERT_TRUE(server.Accept());
  // The server's one place taken: from now on it answers no connect.
  ASSERT_TRUE(server.FillQueue());
  server.Hangup();
  ASSERT_TRUE(WaitWithoutEvents([&] { return comm.PortLost(); }));
  connection.Tick();
  EXPECT_TRUE(connection.WaitingForDevice());
  EXPECT_EQ(lost, 1);

  // 1.6 s on a connect starts; that tick and the ones after it return while it goes on.
  for (int tick = 0; tick < Connection::kRetryTicks + 10; ++tick) connection.Tick();
  EXPECT_TRUE(comm.Opening());
  EXPECT_FALSE(comm.PortOpen());
  EXPECT_TRUE(connection.WaitingForDevice());
  EXPECT_EQ(back, 0);
  EXPECT_EQ(texts, QStringList{"Connect instrument fail"});

  // The server answers again: the retried SYN gets through and the port opens over it.
  ASSERT_TRUE(server.Accept());
  server.Hangup();
  ASSERT_TRUE(WaitWithoutEvents(
      [&] {
        connection.Tick();
        return comm.PortOpen();
      },
      kLongMs));
  EXPECT_FALSE(comm.Opening());
  EXPECT_FALSE(connection.WaitingForDevice());
  EXPECT_EQ(back, 1);
  EXPECT_EQ(texts, (QStringList{"Connect instrument fail", "Instrument is connected"}));
  ASSERT_TRUE(server.Accept());
  const uint8_t request[] = {0x02, 0x03};
  EXPECT_TRUE(comm.WriteBytes(request, sizeof request));
  EXPECT_EQ(server.Receive(sizeof request), (std::vector<uint8_t>{0x02, 0x03}));
}

TEST_F(ConnectionOverTcp, AFirstOpenWithoutWaitingGoesOnUntilTheServerAnswers) {
  DeviceServer server(0);
  ASSERT_TRUE(server.FillQueue());
  const PortAddress address{0, server.Address()};
  EXPECT_FALSE(connection.OpenWithoutWaiting(address));
  EXPECT_FALSE(connection.OpenWithoutWaiting(address));
  EXPECT_TRUE(comm.Opening());
  EXPECT_FALSE(comm.PortOpen());

  ASSERT_TRUE(server.Accept());
  server.Hangup();
  ASSERT_TRUE(WaitWithoutEvents([&] { return connection.OpenWithoutWaiting(address); }, kLongMs));
  EXPECT_TRUE(comm.PortOpen());
  EXPECT_EQ(connection.Port().devicePath, server.Address());
  EXPECT_FALSE(connection.Usb());
  EXPECT_TRUE(texts.isEmpty());
}

TEST_F(ConnectionOverTcp, ClosingThePortAbandonsAConnectUnderWay) {
  DeviceServer server(0);
  ASSERT_TRUE(server.FillQueue());
  comm.SetDevicePath(server.Address());
  EXPECT_FALSE(comm.OpenWithoutWaiting());
  EXPECT_TRUE(comm.Opening());
  comm.SetPortOpen(false);
  EXPECT_FALSE(comm.Opening());
  EXPECT_FALSE(comm.PortOpen());
}

// An open that failed says so in the words of an open that waited for it.
TEST_F(ConnectionOverTcp, AFailedConnectIsTheErrorOfAnOpenThatWaited) {
  int closedPort = 0;
  {
    DeviceServer gone;
    closedPort = gone.Port();
  }
  for (const std::string& address :
       {"tcp://127.0.0.1:" + std::to_string(closedPort), std::string("tcp://127.0.0.1")}) {
    comm.SetDevicePath(address);
    QString waited;
    try {
      comm.SetPortOpen(true);
      ADD_FAILURE() << address << " opened";
    } catch (const ECommError& error) {
      waited = error.Text();
    }
    const int waitedError = SerialPort::LastOpenError();
    QString stepped;
    try {
      ASSERT_TRUE(WaitWithoutEvents([&] { return comm.OpenWithoutWaiting(); })) << address;
      ADD_FAILURE() << address << " opened";
    } catch (const ECommError& error) {
      stepped = error.Text();
    }
    EXPECT_FALSE(waited.isEmpty()) << address;
    EXPECT_EQ(stepped, waited) << address;
    EXPECT_EQ(SerialPort::LastOpenError(), waitedError) << address;
    EXPECT_FALSE(comm.Opening());
    EXPECT_FALSE(comm.PortOpen());
  }
}

}  // namespace
