#include "cli/ServeHttp.h"

#include <QHttpServerResponse>
#include <utility>

ServeHttp::ServeHttp(Page metrics, Page status) {
  server_.route("/metrics", [metrics = std::move(metrics)] {
    return QHttpServerResponse("text/plain; version=0.0.4; charset=utf-8", metrics());
  });
  server_.route("/", [status = std::move(status)] {
    return QHttpServerResponse("text/html; charset=utf-8", status());
  });
}

quint16 ServeHttp::Listen(const QHostAddress& host, quint16 port) {
  return server_.listen(host, port);
}
