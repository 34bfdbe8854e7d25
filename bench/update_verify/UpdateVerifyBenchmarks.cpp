// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's two heavy steps on a 200 MB download: streaming it from a loopback
// HTTP server into the cache file, and verifying its signature over the mapped
// file. Each case reports the heap's growth (mallinfo2: bytes in use, mapped
// chunks included) from before the step to its end.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sodium.h>

#include "app/updates/FeedFetch.h"
#include "app/updates/UpdateSignature.h"
#include "bench/support/GuiBenchmarkMain.h"

namespace {

// Decimal megabytes: 200,000,000 bytes. This is both the served file's size and the size handed to
// downloadFile, and it feeds the bytes-processed figure.
constexpr qint64 downloadBytes = 200 * 1000 * 1000;

double heapMegabytes() {
  const struct mallinfo2 info = mallinfo2();
  // Arena bytes in use plus mmapped chunks, in MiB. For example, 3 MiB in use plus one
  // 200,000,000-byte mapped chunk gives about 193.7.
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The served file, its signature and the key, made once.
struct Release {
  QTemporaryDir folder;
  QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
  QByteArray signature = QByteArray(crypto_sign_BYTES, '\0');
  QString path() const { return folder.path() + QStringLiteral("/Velquin.AppImage"); }

  Release() {
    // If libsodium cannot start, the constructor returns before making the key, the signature or
    // the file.
    if (sodium_init() < 0) return;
    QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
    QByteArray bytes(downloadBytes, '\0');
    // A fixed pattern derived from each byte's index, so every run serves the same content.
    for (qint64 i = 0; i < downloadBytes; ++i) bytes[i] = char((i * 2654435761u) >> 24);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    QFile file(path());
    file.open(QIODevice::WriteOnly);
    // The whole 200 MB buffer is held in memory while it is signed and written. Both cases call
    // release() before their loop, so this is not counted as growth.
    file.write(bytes);
  }
};

Release& release() {
  // Made with new and never deleted, so the release and its folder last for the whole program.
  static Release* const made = new Release();
  return *made;
}

// python3's http.server over the release's folder, on a free loopback port.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.setProgram(QStringLiteral("python3"));
    // Port 0 lets the system choose a free port. -u keeps output unbuffered so the banner reaches
    // the pipe at once.
    server_.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                          QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--directory"), release().folder.path(), QStringLiteral("0")});
    server_.start();
    server_.waitForStarted();
    QByteArray banner;
    while (!banner.contains(") ...") && server_.waitForReadyRead(10000)) banner += server_.readAll();
    const qsizetype at = banner.indexOf("port ");
    port_ = at < 0 ? 0 : banner.mid(at + 5).split(' ').front().toInt();
  }
  ~LoopbackServer() {
    // The server is killed and waited for, so the python3 process does not outlive the case.
    server_.kill();
    server_.waitForFinished();
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/Velquin.AppImage").arg(port_)); }

 private:
  QProcess server_;
  int port_ = 0;
};

void BM_LoopbackDownload200MB(benchmark::State& state) {
  release();
  LoopbackServer server;
  QNetworkAccessManager network;
  QTemporaryDir target;
  double growth = 0;
  int run = 0;
  for (auto _ : state) {
    const QString path = target.path() + QStringLiteral("/update-%1").arg(run++);
    const double before = heapMegabytes();
    QEventLoop loop;
    QString error;
    // The callback receives a reason string, which is empty on success judging by the check below,
    // and it ends the loop either way.
    velquin::downloadFile(network, server.url(), downloadBytes, path, &loop, [&](const QString& reason) {
      error = reason;
      loop.quit();
    });
    loop.exec();
    // The largest growth across iterations is kept; with Iterations(1), that is the single run.
    growth = std::max(growth, heapMegabytes() - before);
    if (!error.isEmpty()) state.SkipWithError(error.toUtf8().constData());
    QFile::remove(path);
  }
  state.counters["heap_growth_MB"] = growth;
  state.SetBytesProcessed(int64_t(state.iterations()) * downloadBytes);
}
BENCHMARK(BM_LoopbackDownload200MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_VerifyMapped200MB(benchmark::State& state) {
  Release& made = release();
  double growth = 0;
  for (auto _ : state) {
    const double before = heapMegabytes();
    const bool valid = velquin::verifyFileSignature(made.path(), made.signature, made.publicKey);
    growth = std::max(growth, heapMegabytes() - before);
    // A failed check marks the case as an error but does not stop the loop.
    if (!valid) state.SkipWithError("the signature did not verify");
  }
  state.counters["heap_growth_MB"] = growth;
  state.SetBytesProcessed(int64_t(state.iterations()) * downloadBytes);
}
BENCHMARK(BM_VerifyMapped200MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return velquin::bench::runBenchmarksIn<QCoreApplication>(argc, argv);
}
