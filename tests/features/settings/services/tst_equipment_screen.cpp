// The equipment screen over the real backend: adding, editing, reordering and deleting items
// with their colours, the dialog's refusals, and the screen's pictures.

#include "core/app_context.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/slots/services/equipment_screen.h"
#include "features/settings/slots/services/services_controller.h"
#include "platform/ui/decorations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/reorderable_list.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace settings;
using namespace testsupport;

namespace {

const QString kList = kAlpha + "/services/list";
const QString kPath = "business_banja_luka/alpha";

QVariantMap equipment(TestCloud &cloud) {
    const auto doc = cloud.read(kList);
    return doc ? doc->fields.value("equipment").toMap() : QVariantMap();
}

}  // namespace

class TestEquipmentScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<EquipmentScreen> m_screen;

    EquipmentScreen &open() {
        auto controller = std::make_unique<ServicesController>("alpha", "banja_luka", ServicesRepository(m_ctx->context().firestore()));
        m_screen = std::make_unique<EquipmentScreen>(m_ctx->context(), std::move(controller));
        m_screen->resize(800, 900);
        m_screen->show();
        waitFor([&] { return !m_screen->controller().loading(); });
        QTest::qWait(50);
        return *m_screen;
    }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    void init() {
        m_cloud->seed(kList, {{"version", 1},
                              {"categories", QVariantMap()},
                              {"services", QVariantMap{{"s1", QVariantMap{{"name", "Pedikir"}, {"equipmentIds", QVariantList{"fen"}}}}}},
                              {"equipment", QVariantMap{{"fen", QVariantMap{{"name", "Fen"}, {"position", 1}}},
                                                        {"lampa", QVariantMap{{"name", "Lampa"}, {"capacity", 1500}, {"position", 0}}},
                                                        {"stolica", QVariantMap{{"name", "Stolica"}}}}}});
    }
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        QTest::qWait(50);
        m_screen.reset();
        core::applyAppTheme(false);
    }
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    void listInScreenOrder() {
        open();
        auto *list = waitForWidget<platform::ReorderableList>("equipmentList", m_screen.get());
        QVERIFY(list);
        QCOMPARE(list->ids(), QStringList({"lampa", "fen", "stolica"}));
        QCOMPARE(findWidget<platform::Pill>("equipmentCapacity:lampa", m_screen.get())->text(), QString("Kapacitet 999"));
    }

    // A new inactive item is written once, inactive from the start, with its colour kept here.
    void newInactiveItemIsOneWrite() {
        open();
        bool everActive = false;
        connect(&m_screen->controller(), &ServicesController::changed, this, [&] {
            const auto &e = m_screen->controller().listDoc().equipment;
            if (e.contains("aparat") && e.value("aparat").isActive) everActive = true;
        });
        QVERIFY(click("addEquipmentButton", m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("equipmentNameField");
        QVERIFY(name);
        QTest::keyClicks(name, "  Aparat ");
        auto *capacity = findWidget<QLineEdit>("equipmentCapacityField");
        for (const QString &bad : {"0", "abc", ""}) {
            capacity->setText(bad);
            QVERIFY(click("dialogAction_save"));
            QVERIFY(findWidget("equipmentItemDialog"));  // kept open
        }
        capacity->setText(" 3 ");
        const quint32 chosen = core::EquipmentColorPreferences::palette().at(5);
        QVERIFY(click("equipment-color-option-" + QString::number(chosen)));
        QVERIFY(click("equipmentActive"));
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor([&] { return equipment(*m_cloud).contains("aparat"); }));
        QCOMPARE(equipment(*m_cloud).value("aparat").toMap(),
                 QVariantMap({{"name", "Aparat"}, {"capacity", qint64(3)}, {"isActive", false}, {"position", qint64(2)}}));
        QVERIFY(waitFor([&] { return findWidget("equipmentRow_aparat", m_screen.get()) != nullptr; }));
        QVERIFY(!everActive);
        QCOMPARE(m_ctx->context().equipmentColors().colorIntFor("aparat", kPath), chosen);
        QCOMPARE(findWidget<platform::Pill>("equipmentState:aparat", m_screen.get())->text(), QString("Neaktivan"));
    }

    void editReorderAndDelete() {
        open();
        QVERIFY(waitForWidget("editEquipment:stolica", m_screen.get()));
        QVERIFY(click("editEquipment:stolica", m_screen.get()));
        auto *capacity = waitForWidget<QLineEdit>("equipmentCapacityField");
        QVERIFY(capacity);
        QCOMPARE(capacity->text(), QString("1"));
        capacity->setText("2");
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor([&] { return equipment(*m_cloud).value("stolica").toMap().value("capacity") == QVariant(qint64(2)); }));
        m_ctx->context().equipmentColors().setColor("fen", 0xFF1976D2, kPath);
        QVERIFY(waitFor([&] {
            auto *swatch = findWidget("equipmentColor:fen", m_screen.get());
            return swatch && swatch->property("colorInt").toUInt() == 0xFF1976D2u;
        }));
        QTest::qWait(100);
        // Reordering writes 0..n-1 in the new order.
        QVERIFY(waitFor([&] { return findWidget<platform::ReorderableList>("equipmentList", m_screen.get()) != nullptr; }));
        auto *list = findWidget<platform::ReorderableList>("equipmentList", m_screen.get());
        QWidget *top = list->row("lampa");
        QVERIFY(drag(list->handle("stolica"), top, QPoint(top->width() / 2, 3)));
        QVERIFY(waitFor([&] {
            const QVariantMap e = equipment(*m_cloud);
            return e.value("stolica").toMap().value("position") == QVariant(qint64(0)) &&
                   e.value("lampa").toMap().value("position") == QVariant(qint64(1)) &&
                   e.value("fen").toMap().value("position") == QVariant(qint64(2));
        }));
        // Deleting takes the item out of its services and forgets its colour.
        QTest::qWait(200);
        QVERIFY(click("deleteEquipment:fen", m_screen.get()));
        QVERIFY(waitFor([&] { return !equipment(*m_cloud).contains("fen"); }));
        QVERIFY(!m_ctx->context().equipmentColors().colors().contains(kPath + "|fen") &&
                m_ctx->context().equipmentColors().colorIntFor("fen", kPath) == core::defaultEquipmentColorInt("fen"));
        QVERIFY(m_cloud->read(kList)->fields.value("services").toMap().value("s1").toMap().value("equipmentIds").toList().isEmpty());
    }

    void emptyNamesAreRefusedBeforeAnyWrite() {
        open();
        try {
            await(m_screen->controller().addEquipmentItem("!!!", 1));
            QFAIL("accepted");
        } catch (const std::exception &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains("Naziv pribora nije validan za ID."));
        }
        QCOMPARE(equipment(*m_cloud).size(), 3);
    }

    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        open();
        QVERIFY(waitForWidget("equipmentList", m_screen.get()));
        QVERIFY(!savePicture(m_screen.get(), dark ? "equipment_screen_dark" : "equipment_screen_light").isEmpty());
    }
};

ZD_REGISTER_TEST(TestEquipmentScreen)
#include "tst_equipment_screen.moc"
