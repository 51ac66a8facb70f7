#include "cloud/http/cloud_server.h"
#include "support/test_support.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

namespace {

struct Answer {
    int status = 0;
    QByteArray body;
};

Answer get(const QUrl &url) {
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(url)));
    testsupport::waitFor([&] { return reply->isFinished(); }, 10000);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

}  // namespace

class TstCloudServer : public QObject {
    Q_OBJECT
private slots:
    void answersHealthAndRefusesUnknownPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("health") << "/healthz" << 200;
        QTest::newRow("unknown") << "/no/such/thing" << 404;
        QTest::newRow("root") << "/" << 404;
    }
    void answersHealthAndRefusesUnknownPaths() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QTemporaryDir data;
        cloud::CloudServer server({data.path()});
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QVERIFY(server.port() != 0);
        QUrl url = server.baseUrl();
        url.setPath(path);
        const Answer a = get(url);
        QCOMPARE(a.status, status);
        if (status == 200) QCOMPARE(QJsonDocument::fromJson(a.body).object().value("ok").toBool(), true);
    }

    void programServesUntilStopped() {
        QTemporaryDir data;
        QProcess cloudProcess;
        cloudProcess.start(QStringLiteral(ZD_CLOUD_BINARY),
                           {"serve", "--port", "0", "--data", data.path()});
        QVERIFY(cloudProcess.waitForStarted(10000));
        QString line;
        QVERIFY(testsupport::waitFor([&] {
            if (cloudProcess.canReadLine()) line = QString::fromUtf8(cloudProcess.readLine()).trimmed();
            return !line.isEmpty();
        }, 10000));
        const auto m = QRegularExpression(R"(^listening on (http://127\.0\.0\.1:\d+)$)").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QCOMPARE(get(QUrl(m.captured(1) + "/healthz")).status, 200);
        cloudProcess.terminate();
        QVERIFY(cloudProcess.waitForFinished(10000));
        QCOMPARE(cloudProcess.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cloudProcess.exitCode(), 0);
    }

    void helpListsTheCommands() {
        QProcess p;
        p.start(QStringLiteral(ZD_CLOUD_BINARY), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("serve"), qPrintable(text));
    }
};

QTEST_MAIN(TstCloudServer)
#include "tst_cloud_server.moc"
