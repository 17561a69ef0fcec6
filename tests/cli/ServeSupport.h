#pragma once
// What the tests of rxm5620-cli serve share: free ports and HTTP on 127.0.0.1, reading an
// exposition, and the voltages the simulated instrument sent, from its frame log.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

inline quint16 FreePort() {
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  return server.serverPort();
}

// HTTP/1.0 GET on 127.0.0.1; the body, empty when there was no answer.
inline QByteArray HttpGet(quint16 port, const QByteArray& path) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(5000)) return {};
  socket.write("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  // The server may keep the connection open after its answer: the answer ends with the
  // Content-Length it gives, or else when the connection closes.
  QByteArray answer;
  auto complete = [&answer] {
    const qsizetype body = answer.indexOf("\r\n\r\n");
    if (body < 0) return false;
    for (const QByteArray& line : answer.left(body).split('\n')) {
      if (line.toLower().startsWith("content-length:"))
        return answer.size() - body - 4 >= line.mid(15).trimmed().toLongLong();
    }
    return false;
  };
  while (!complete() && socket.state() == QAbstractSocket::ConnectedState &&
         socket.waitForReadyRead(5000))
    answer += socket.readAll();
  answer += socket.readAll();
  const qsizetype body = answer.indexOf("\r\n\r\n");
  return body < 0 ? QByteArray() : answer.mid(body + 4);
}

// The value of one sample line of an exposition ("name{labels} value"); NaN if absent.
inline double MetricValue(const QByteArray& text, const QByteArray& series) {
  for (const QByteArray& line : text.split('\n'))
    if (line.startsWith(series + ' ')) return line.mid(series.size() + 1).toDouble();
  return std::nan("");
}

// Channel 1's VoltageTrms in every reading the simulator wrote to its frame log `path`.
inline std::set<float> SentVoltages(const QString& path) {
  std::set<float> voltages;
  QFile log(path);
  if (!log.open(QIODevice::ReadOnly)) return voltages;
  for (const QByteArray& line : log.readAll().split('\n')) {
    const qsizetype tx = line.indexOf(" TX 02 03 ");
    if (tx < 0) continue;
    const QList<QByteArray> hex = line.mid(tx + 4).split(' ');
    if (hex.size() < 8161) continue;
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(hex[3 + i].toUInt(nullptr, 16));
    float value;
    std::memcpy(&value, bytes, sizeof value);
    voltages.insert(value);
  }
  return voltages;
}
