// Round trip of the backend's health address over loopback: the floor under every other figure.
#include "../bench_table.h"
#include "cloud/http/cloud_server.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

// Starts a server on a temporary data directory in this process and sends it one GET after
// another, each waited for in a local event loop before the next begins. The clock starts before
// the request is made and is read after the reply has finished. A failed listen or request ends
// the run with code 1, so the table appears only when every round succeeded.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 20 : 2000;

    QTemporaryDir data;
    cloud::CloudServer server({data.path()});
    // Port 0 lets the system pick a free port, so baseUrl() is read only after listening succeeds.
    if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
    QUrl url = server.baseUrl();
    url.setPath(QStringLiteral("/healthz"));

    QNetworkAccessManager nam;
    bench::Samples samples;
    for (int i = 0; i < rounds + 10; ++i) {
        QElapsedTimer t;
        t.start();
        QNetworkReply *reply = nam.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (!ok) return 1;
        if (i >= 10) samples.add(t.nsecsElapsed() / 1000.0);  // first rounds warm up
    }
    bench::Table table({"operation", "rounds", "median", "p90"});
    table.add(
        {"GET /healthz", QString::number(rounds), bench::ms(samples.median()), bench::ms(samples.percentile(0.9))});
    table.print();
    return 0;
}
