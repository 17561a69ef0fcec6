#pragma once
// The node's HTTP endpoint: /metrics for Prometheus and / for a person, each page built
// when it is asked for from the node's latest state. A benchmark runs it as the node does.

#include <QByteArray>
#include <QHostAddress>
#include <QHttpServer>
#include <functional>

class ServeHttp {
 public:
  using Page = std::function<QByteArray()>;
  ServeHttp(Page metrics, Page status);

  // The port it listens on (the one given, or a free one for 0); 0 when it cannot listen.
  quint16 Listen(const QHostAddress& host, quint16 port);

 private:
  QHttpServer server_;
};
