#include "gates_tests.h"

#include "app/reservation_runtime_gate.h"
#include "cloud/functions/runtime_config.h"
#include "cloud/http/http_server.h"
#include "core/theme/apply_app_theme.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/settings_store.h"
#include "platform/net/backend_settings.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

using app::ReservationRuntimeGate;
using testsupport::resume;

namespace {

// A stand-in for the server function where the real backend cannot be made slow: a parked
// call answers only when released.
class StatusServer {
public:
    QJsonObject result;
    bool park = false;
    int calls = 0;
    QList<cloud::HttpResponder> parked;

    StatusServer() {
        server.router().addAsync("POST", "/zentavo-local/europe-west3/reservationRuntimeStatus",
                                 [this](const cloud::HttpRequest &, cloud::HttpResponder responder) {
                                     ++calls;
                                     if (park) {
                                         parked << responder;
                                         return;
                                     }
                                     responder.send(answer());
                                 });
        server.listen(QHostAddress::LocalHost, 0);
    }
    QString functionsUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/zentavo-local/europe-west3").arg(server.port());
    }
    cloud::HttpResponse answer() const { return cloud::HttpResponse::json(QJsonObject{{"result", result}}); }
    void releaseParked() {
        for (const auto &r : std::as_const(parked)) r.send(answer());
        parked.clear();
    }
    // Waits until every client has closed its connection. The desk's HTTP client closes a
    // call's connection when the call ends, and what the caller does with the answer runs at
    // once after that, without the event loop in between: once the stand-in sees the
    // connection go, the answer has been read and handled.
    bool waitUntilCallsHandled() {
        return testsupport::waitFor([this] { return server.findChildren<QTcpSocket *>().isEmpty(); }, 8000);
    }

private:
    cloud::HttpServer server;
};

}  // namespace

class TstRuntimeGate : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    std::unique_ptr<StatusServer> m_server;
    std::unique_ptr<platform::AppLifecycle> m_lifecycle;

    // The backend's maintenance switches, as "zentavo-cloud maintenance" sets them.
    void setMaintenance(bool on, const QString &message = {}, const QString &minimumVersion = {}) {
        cloud::RuntimeConfig config;
        config.maintenanceBlocked = on;
        config.maintenanceMessage = message;
        config.minimumVersion = minimumVersion;
        QVERIFY(config.save(m_cloud->dataDir()));
    }
    void useBackend() {
        platform::SettingsStore::instance().setString(
            platform::BackendSettings::kFunctionsUrl,
            m_cloud->baseUrl().toString() + "/" + m_cloud->projectId() + "/europe-west3");
    }
    void useStandIn() {
        m_server = std::make_unique<StatusServer>();
        platform::SettingsStore::instance().setString(platform::BackendSettings::kFunctionsUrl,
                                                      m_server->functionsUrl());
    }

    std::unique_ptr<ReservationRuntimeGate> makeGate(int limitMs = 5000) {
        auto *child = new QLabel(QStringLiteral("the application"));
        child->setObjectName(QStringLiteral("app"));
        auto gate = std::make_unique<ReservationRuntimeGate>(
            child, ReservationRuntimeGate::Options{m_lifecycle.get(), std::chrono::milliseconds(limitMs)});
        gate->resize(800, 600);
        gate->show();
        return gate;
    }
    static bool waitChecked(ReservationRuntimeGate &gate) {
        return testsupport::waitFor([&] { return !gate.isChecking(); }, 8000);
    }
    static QString text(ReservationRuntimeGate &gate, const char *name) {
        auto *label = gate.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }

private slots:
    void initTestCase() {
        platform::SettingsStore::useFolder(m_settings.path());
        core::applyAppTheme(false);  // the look the pictures show
    }
    void init() {
        m_cloud = std::make_unique<testsupport::TestCloud>(testsupport::TestCloud::Access::Rules);
        m_lifecycle = std::make_unique<platform::AppLifecycle>(Qt::ApplicationActive);
        useBackend();
    }
    void cleanup() {
        m_server.reset();
        m_cloud.reset();
    }

    // The card's texts for each state of the backend's switches; the application stays
    // visible otherwise.
    void card_data() {
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("minimumVersion");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("open") << false << ""
                              << "" << false << ""
                              << "";
        QTest::newRow("this version is enough") << false << ""
                                                << "0.0.1" << false << ""
                                                << "";
        QTest::newRow("maintenance with its message") << true << " Nadogradnja do 14h. "
                                                      << "" << true << "Privremeno održavanje"
                                                      << "Nadogradnja do 14h.";
        QTest::newRow("maintenance without a message") << true << ""
                                                       << "" << true << "Privremeno održavanje"
                                                       << "Izmjene rezervacija su privremeno nedostupne.";
        QTest::newRow("update required") << false << ""
                                         << "999.0.0" << true << "Potrebna je nova verzija"
                                         << "Ažurirajte aplikaciju prije nastavka.";
        QTest::newRow("update required wins over maintenance") << true << "x"
                                                               << "999.0.0" << true << "Potrebna je nova verzija"
                                                               << "Ažurirajte aplikaciju prije nastavka.";
    }
    void card() {
        QFETCH(bool, maintenance);
        QFETCH(QString, serverMessage);
        QFETCH(QString, minimumVersion);
        QFETCH(bool, blocked);
        setMaintenance(maintenance, serverMessage, minimumVersion);
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(gate->decision());
        QCOMPARE(gate->isBlocking(), blocked);
        QCOMPARE(gate->child()->isVisible(), !blocked);
        if (!blocked) return;
        QTEST(text(*gate, "runtimeGateTitle"), "title");
        QTEST(text(*gate, "runtimeGateMessage"), "message");
        QVERIFY(gate->findChild<QPushButton *>(QStringLiteral("runtimeGateRetry"))->isEnabled());
    }

    // A block stays until a later check lifts it; a failed check (the backend is down) neither
    // lifts nor sets one.
    void blockLiftedOnlyBySuccess() {
        setMaintenance(true);
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(gate->isBlocking());

        m_cloud->stop();
        QSignalSpy checks(gate.get(), &ReservationRuntimeGate::checkFinished);
        QVERIFY(testsupport::click(QStringLiteral("runtimeGateRetry"), gate.get()));
        QVERIFY(checks.wait(8000));
        QVERIFY(gate->isBlocking());

        m_cloud->start();
        setMaintenance(false);
        resume(*m_lifecycle);
        QVERIFY(checks.wait(8000));
        QVERIFY(!gate->isBlocking());
        QVERIFY(gate->child()->isVisible());
    }

    // The first check gets no answer in time: the application is usable, and the next resume
    // checks again. The late answer changes nothing.
    void slowFirstCheckOpensTheGate() {
        useStandIn();
        m_server->result = QJsonObject{{"maintenanceBlocked", true}};
        m_server->park = true;
        auto gate = makeGate(200);
        QVERIFY(gate->isChecking());
        QVERIFY(gate->child()->isVisible());
        QVERIFY(waitChecked(*gate));
        QVERIFY(!gate->decision());
        m_server->releaseParked();
        QVERIFY(m_server->waitUntilCallsHandled());
        QVERIFY(!gate->isBlocking());

        m_server->park = false;
        resume(*m_lifecycle);
        QVERIFY(testsupport::waitFor([&] { return gate->isBlocking(); }));
    }

    // Resume and retry go through the same one-at-a-time guard; the retry button is disabled
    // while a check runs.
    void oneCheckAtATime() {
        useStandIn();
        m_server->result = QJsonObject{{"maintenanceBlocked", true}};
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        m_server->park = true;
        QVERIFY(testsupport::click(QStringLiteral("runtimeGateRetry"), gate.get()));
        QVERIFY(testsupport::waitFor([&] { return m_server->calls == 2; }));
        auto *retry = gate->findChild<QPushButton *>(QStringLiteral("runtimeGateRetry"));
        QVERIFY(!retry->isEnabled());
        resume(*m_lifecycle);
        gate->check();
        // A second check would have sent its call before the parked one is answered here; the
        // stand-in has seen every call once the gate has handled that answer and every
        // connection is closed.
        m_server->releaseParked();
        QVERIFY(waitChecked(*gate));
        QVERIFY(m_server->waitUntilCallsHandled());
        QCOMPARE(m_server->calls, 2);
        QVERIFY(retry->isEnabled());
    }

    // A check that ends after the gate is gone stores nothing and does not crash.
    void gateDestroyedDuringCheck() {
        useStandIn();
        m_server->park = true;
        auto gate = makeGate();
        QVERIFY(testsupport::waitFor([&] { return m_server->calls == 1; }));
        gate.reset();
        m_server->releaseParked();
        QVERIFY(m_server->waitUntilCallsHandled());
    }

    void picture_data() { testsupport::addLookRows(); }
    void picture() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const auto lightAgain = qScopeGuard([] { core::applyAppTheme(false); });
        setMaintenance(true, QStringLiteral("Sistem se nadograđuje. Pokušajte ponovo za nekoliko minuta."));
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        const QString name = QStringLiteral("maintenance_gate_%1").arg(dark ? "dark" : "light");
        QVERIFY(!testsupport::savePicture(gate.get(), name).isEmpty());
    }
};

ZD_REGISTER_TEST(TstRuntimeGate)
#include "tst_runtime_gate.moc"
