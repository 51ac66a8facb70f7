#include "gates_tests.h"

#include "app/reservation_runtime_gate.h"
#include "cloud/http/http_server.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/settings_store.h"
#include "platform/net/backend_settings.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <memory>

using app::ReservationRuntimeGate;

namespace {

// What "reservationRuntimeStatus" answers, switched by the test; a parked call answers only
// when released.
class StatusServer {
public:
    QJsonObject result;
    int failWithStatus = 0;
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
    cloud::HttpResponse answer() const {
        if (failWithStatus) return cloud::HttpResponse::text(QStringLiteral("down"), failWithStatus);
        return cloud::HttpResponse::json(QJsonObject{{"result", result}});
    }
    void releaseParked() {
        for (const auto &r : std::as_const(parked)) r.send(answer());
        parked.clear();
    }

private:
    cloud::HttpServer server;
};

void resume(platform::AppLifecycle &lifecycle) {
    lifecycle.handleStateChange(Qt::ApplicationInactive);
    lifecycle.handleStateChange(Qt::ApplicationActive);
}

}  // namespace

class TstRuntimeGate : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;
    std::unique_ptr<StatusServer> m_server;
    std::unique_ptr<platform::AppLifecycle> m_lifecycle;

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
    }
    void init() {
        m_server = std::make_unique<StatusServer>();
        m_lifecycle = std::make_unique<platform::AppLifecycle>(Qt::ApplicationActive);
        platform::SettingsStore::instance().setString(platform::BackendSettings::kFunctionsUrl, m_server->functionsUrl());
    }

    // The card's texts for each blocking answer; the application stays visible otherwise.
    void card_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("open") << QJsonObject{{"maintenanceBlocked", false}} << false << "" << "";
        QTest::newRow("text true is not a block") << QJsonObject{{"maintenanceBlocked", "true"}} << false << "" << "";
        QTest::newRow("maintenance with its message")
            << QJsonObject{{"maintenanceBlocked", true}, {"maintenanceMessage", " Nadogradnja do 14h. "}} << true
            << "Privremeno održavanje" << "Nadogradnja do 14h.";
        QTest::newRow("maintenance without a message")
            << QJsonObject{{"maintenanceBlocked", true}, {"maintenanceMessage", ""}} << true << "Privremeno održavanje"
            << "Izmjene rezervacija su privremeno nedostupne.";
        QTest::newRow("update required wins over maintenance")
            << QJsonObject{{"maintenanceBlocked", true}, {"maintenanceMessage", "x"}, {"minimumVersion", "999.0.0"}}
            << true << "Potrebna je nova verzija" << "Ažurirajte aplikaciju prije nastavka.";
    }
    void card() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, blocked);
        m_server->result = result;
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QCOMPARE(gate->isBlocking(), blocked);
        QCOMPARE(gate->child()->isVisible(), !blocked);
        if (!blocked) return;
        QTEST(text(*gate, "runtimeGateTitle"), "title");
        QTEST(text(*gate, "runtimeGateMessage"), "message");
        QVERIFY(gate->findChild<QPushButton *>(QStringLiteral("runtimeGateRetry"))->isEnabled());
    }

    // A block stays until a later check lifts it; a failed check neither lifts nor sets one.
    void blockLiftedOnlyBySuccess() {
        m_server->result = QJsonObject{{"maintenanceBlocked", true}};
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(gate->isBlocking());

        m_server->failWithStatus = 500;
        QVERIFY(testsupport::click(QStringLiteral("runtimeGateRetry"), gate.get()));
        QVERIFY(waitChecked(*gate));
        QCOMPARE(m_server->calls, 2);
        QVERIFY(gate->isBlocking());

        m_server->failWithStatus = 0;
        m_server->result = QJsonObject{{"maintenanceBlocked", false}};
        resume(*m_lifecycle);
        QVERIFY(testsupport::waitFor([&] { return m_server->calls == 3 && !gate->isChecking(); }));
        QVERIFY(!gate->isBlocking());
        QVERIFY(gate->child()->isVisible());
    }

    // The first check gets no answer in time: the application is usable, and the next resume
    // checks again. The late answer changes nothing.
    void slowFirstCheckOpensTheGate() {
        m_server->result = QJsonObject{{"maintenanceBlocked", true}};
        m_server->park = true;
        auto gate = makeGate(200);
        QVERIFY(gate->isChecking());
        QVERIFY(gate->child()->isVisible());
        QVERIFY(waitChecked(*gate));
        QVERIFY(!gate->decision());
        m_server->releaseParked();
        QTest::qWait(100);
        QVERIFY(!gate->isBlocking());

        m_server->park = false;
        resume(*m_lifecycle);
        QVERIFY(testsupport::waitFor([&] { return gate->isBlocking(); }));
    }

    // Resume and retry go through the same one-at-a-time guard; the retry button is disabled
    // while a check runs.
    void oneCheckAtATime() {
        m_server->result = QJsonObject{{"maintenanceBlocked", true}};
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        m_server->park = true;
        QVERIFY(testsupport::click(QStringLiteral("runtimeGateRetry"), gate.get()));
        QVERIFY(testsupport::waitFor([&] { return m_server->calls == 2; }));
        auto *retry = gate->findChild<QPushButton *>(QStringLiteral("runtimeGateRetry"));
        QVERIFY(!retry->isEnabled());
        resume(*m_lifecycle);
        gate->_refresh();
        QTest::qWait(100);
        QCOMPARE(m_server->calls, 2);
        m_server->releaseParked();
        QVERIFY(waitChecked(*gate));
        QVERIFY(retry->isEnabled());
    }

    // A check that ends after the gate is gone stores nothing and does not crash.
    void gateDestroyedDuringCheck() {
        m_server->park = true;
        auto gate = makeGate();
        QVERIFY(testsupport::waitFor([&] { return m_server->calls == 1; }));
        gate.reset();
        m_server->releaseParked();
        QTest::qWait(100);
    }

    void picture() {
        m_server->result = QJsonObject{{"maintenanceBlocked", true},
                                       {"maintenanceMessage", "Sistem se nadograđuje. Pokušajte ponovo za nekoliko minuta."}};
        auto gate = makeGate();
        QVERIFY(waitChecked(*gate));
        QVERIFY(!testsupport::savePicture(gate.get(), QStringLiteral("maintenance_gate")).isEmpty());
    }
};

ZD_REGISTER_GATES_TEST(TstRuntimeGate)
#include "tst_runtime_gate.moc"
