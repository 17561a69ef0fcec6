// What a serving node does with a reading: the MQTT reading message and the Prometheus
// exposition built from it, and a scrape of /metrics over loopback against the node's
// own HTTP endpoint.
#include <benchmark/benchmark.h>

#include <QHostAddress>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>

#include "BenchReading.h"
#include "cli/ServeHttp.h"
#include "cli/ServeText.h"

// Every allocation of the program counted, Qt's and the standard library's alike (both end
// in malloc), so that a benchmark can show how many building a text takes.
std::atomic<long> allocations{0};

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
}

namespace {

// Allocations per iteration, as a counter of the benchmark.
class AllocationCount {
 public:
  AllocationCount() : start_(allocations.load()) {}
  void Report(benchmark::State& st) const {
    st.counters["allocs"] = static_cast<double>(allocations.load() - start_) /
                            static_cast<double>(std::max<int64_t>(st.iterations(), 1));
  }

 private:
  long start_;
};

NodeStatus BenchStatus() {
  NodeStatus status;
  status.node = "bench17";
  status.port = "/dev/rxm5620";
  status.linkState = "reading";
  status.mqttState = "connected";
  status.up = true;
  status.haveReading = true;
  status.readingTime = QDateTime::currentDateTime();
  status.readings = 123456;
  status.link.Requests = 130000;
  status.link.Answers = 123460;
  status.link.CrcErrors = 12;
  status.link.Retries = 3;
  status.mqttPublished = 123400;
  return status;
}

// The reading arrives: the node keeps it and builds the message it hands to libmosquitto.
void BM_ReadingMessage(benchmark::State& st) {
  const ReadingMessageOptions options{st.range(0) != 0, st.range(0) != 0};
  const MeasurementRecord arriving = BenchReading(3);
  MeasurementRecord last{};
  const NodeStatus status = BenchStatus();
  size_t bytes = 0;
  const AllocationCount count;
  for (auto _ : st) {
    last = arriving;
    const QByteArray message = ReadingMessage(last, status, options);
    bytes = static_cast<size_t>(message.size());
    benchmark::DoNotOptimize(message.constData());
  }
  count.Report(st);
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadingMessage)->Arg(0)->Arg(1)->ArgName("waveforms_and_harmonics");

void BM_MetricsText(benchmark::State& st) {
  const MeasurementRecord record = BenchReading(3);
  const NodeStatus status = BenchStatus();
  size_t bytes = 0;
  const AllocationCount count;
  for (auto _ : st) {
    const QByteArray text = MetricsText(record, status);
    bytes = static_cast<size_t>(text.size());
    benchmark::DoNotOptimize(text.constData());
  }
  count.Report(st);
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MetricsText);

void BM_StatusPage(benchmark::State& st) {
  const MeasurementRecord record = BenchReading(3);
  const NodeStatus status = BenchStatus();
  const AllocationCount count;
  for (auto _ : st) benchmark::DoNotOptimize(StatusPage(record, status).constData());
  count.Report(st);
}
BENCHMARK(BM_StatusPage);

// The node's endpoint on a thread of its own with its event loop, serving one reading.
class Endpoint : public QThread {
 public:
  Endpoint() : record_(BenchReading(3)), status_(BenchStatus()) {
    start();
    ready_.acquire();
  }
  ~Endpoint() override {
    quit();
    wait();
  }
  quint16 Port() const { return port_; }

 protected:
  void run() override {
    ServeHttp http([this] { return MetricsText(record_, status_); },
                   [this] { return StatusPage(record_, status_); });
    port_ = http.Listen(QHostAddress::LocalHost, 0);
    ready_.release();
    exec();
  }

 private:
  const MeasurementRecord record_;
  const NodeStatus status_;
  QSemaphore ready_;
  quint16 port_ = 0;
};

// One HTTP/1.1 answer read whole from `socket`: its body's size, or -1.
qsizetype ReadAnswer(QTcpSocket& socket) {
  QByteArray answer;
  qsizetype headerEnd = -1;
  qsizetype length = -1;
  while (true) {
    if (headerEnd < 0) {
      headerEnd = answer.indexOf("\r\n\r\n");
      if (headerEnd >= 0) {
        const QByteArray lower = answer.left(headerEnd).toLower();
        const qsizetype at = lower.indexOf("content-length:");
        if (at < 0) return -1;
        length = lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
      }
    }
    if (headerEnd >= 0 && answer.size() >= headerEnd + 4 + length) return length;
    if (!socket.waitForReadyRead(5000)) return -1;
    answer += socket.readAll();
  }
}

// Prometheus keeps its connection to a target open between scrapes.
void BM_ScrapeMetricsKeepAlive(benchmark::State& st) {
  Endpoint endpoint;
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, endpoint.Port());
  if (!socket.waitForConnected(5000)) {
    st.SkipWithError("cannot connect");
    return;
  }
  const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  qsizetype bytes = 0;
  for (auto _ : st) {
    socket.write(request);
    socket.flush();
    bytes = ReadAnswer(socket);
    if (bytes <= 0) {
      st.SkipWithError("no answer");
      return;
    }
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ScrapeMetricsKeepAlive)->UseRealTime();

// A scraper that connects anew every time.
void BM_ScrapeMetricsNewConnection(benchmark::State& st) {
  Endpoint endpoint;
  const QByteArray request =
      "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  for (auto _ : st) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, endpoint.Port());
    if (!socket.waitForConnected(5000)) {
      st.SkipWithError("cannot connect");
      return;
    }
    socket.write(request);
    socket.flush();
    if (ReadAnswer(socket) <= 0) {
      st.SkipWithError("no answer");
      return;
    }
  }
}
BENCHMARK(BM_ScrapeMetricsNewConnection)->UseRealTime();

}  // namespace
