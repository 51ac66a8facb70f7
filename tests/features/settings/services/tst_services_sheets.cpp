// The category and service sheets reached from the services screen over the real backend: what
// they write, what they refuse, the sheets' busy and failure states, the sub-editors and the
// pictures.

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/slots/services/category_form_sheet.h"
#include "features/settings/slots/services/service_editor_dialogs.h"
#include "features/settings/slots/services/service_form_sheet.h"
#include "features/settings/slots/services/services_controller.h"
#include "features/settings/slots/services/services_screen.h"
#include "features/settings/slots/services/services_sheets.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "shared/base/app_error.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include <chrono>

using namespace settings;
using namespace testsupport;

namespace {

const QString kList = kAlpha + "/services/list";
const QString kInventory = kAlpha + "/services/inventory";

void seedCatalog(TestCloud &cloud) {
    const QVariantMap categories{{"kosa", QVariantMap{{"name", "Kosa"}, {"position", 0}}},
                                 {"nokti", QVariantMap{{"name", "Nokti"}, {"position", 1}}}};
    const QVariantMap services{
        {"sisanje", QVariantMap{{"name", "Sisanje"}, {"categoryId", "kosa"}, {"durationMin", 30}, {"price", 15.5}, {"position", 0},
                                {"manualOnly", true}, {"equipmentIds", QVariantList{"lampa"}}}},
    };
    const QVariantMap equipment{{"lampa", QVariantMap{{"name", "Lampa"}, {"capacity", 2}, {"position", 0}}},
                                {"stara", QVariantMap{{"name", "Stara lampa"}, {"capacity", 1}, {"isActive", false}}}};
    cloud.seed(kList, {{"version", 1}, {"categories", categories}, {"services", services}, {"equipment", equipment}});
    cloud.seed(kInventory, {{"version", 1},
                            {"items", QVariantMap{{"boja", QVariantMap{{"label", "Boja"}, {"type", "text"}, {"position", 0}}}}},
                            {"templates", QVariantMap{{"sisanje", QVariantMap{{"serviceName", "Sisanje"},
                                                                              {"fields", QVariantList{QVariantMap{
                                                                                             {"id", "f1"}, {"label", "Boja"}, {"type", "text"}}}}}}}}});
}

QVariantMap listPart(TestCloud &cloud, const QString &part) {
    const auto doc = cloud.read(kList);
    return doc ? doc->fields.value(part).toMap() : QVariantMap();
}

template <class T = QWidget>
T *find(const QString &name) { return findWidget<T>(name); }

QString labelText(const QString &name) {
    auto *l = findWidget<QLabel>(name);
    return l && l->isVisible() ? l->text() : QString();
}

bool overlayOpen(const QString &objectName) {
    for (auto *o : platform::ModalOverlay::openOverlays())
        if (o->objectName() == objectName) return true;
    return false;
}

QCoro::Task<> slowFailure(bool *running) {
    *running = true;
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    *running = false;
    throw base::AppError::plain(QStringLiteral("Nije uspjelo"));
}

}  // namespace

class TestServicesSheets : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<ServicesScreen> m_screen;

    ServicesScreen &open() {
        auto controller = std::make_unique<ServicesController>("alpha", "banja_luka", ServicesRepository(m_ctx->context().firestore()));
        m_screen = std::make_unique<ServicesScreen>(m_ctx->context(), std::move(controller));
        installServicesSheets(m_ctx->context(), m_screen.get());
        m_screen->resize(900, 1000);
        m_screen->show();
        waitFor([&] { return findWidget(QStringLiteral("categoriesList"), m_screen.get()) != nullptr; });
        return *m_screen;
    }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        // Every optional feature of the service sheet on.
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"},
                               {"ft", QVariantMap{{"sg", true}, {"iv", true}, {"eq", true}, {"cn", true}, {"sD", true},
                                                  {"zc", true}, {"dE", true}, {"mS", true}}}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        QVERIFY(waitFor([&] { return m_ctx->context().session().selectedStore().has_value(); }));
    }
    void init() { seedCatalog(*m_cloud); }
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

    // ---- category sheet ----

    void addCategoryThroughTheSheet() {
        open();
        QVERIFY(click(QStringLiteral("addCategoryButton"), m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        QVERIFY(!find("categoryDelete"));  // a new category cannot be deleted
        QCOMPARE(labelText("sheetTitle"), QString("Dodaj kategoriju"));
        QTest::keyClicks(name, "  Obrve ");
        QVERIFY(click(find("categoryActive")));
        QVERIFY(click(find("categorySave")));
        QVERIFY(waitFor([&] { return listPart(*m_cloud, "categories").contains("obrve"); }));
        QVERIFY(waitFor([&] { return listPart(*m_cloud, "categories").value("obrve").toMap().value("isActive") == QVariant(false); }));
        const QVariantMap obrve = listPart(*m_cloud, "categories").value("obrve").toMap();
        QCOMPARE(obrve.value("name").toString(), QString("Obrve"));
        QVERIFY(waitFor([] { return !overlayOpen("categoryFormOverlay"); }));
        QVERIFY(waitFor([&] { return findWidget(QStringLiteral("categoryName:obrve"), m_screen.get()) != nullptr; }));
    }

    void editAndDeleteACategory() {
        open();
        QVERIFY(click(QStringLiteral("editCategory:nokti"), m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        QCOMPARE(name->text(), QString("Nokti"));
        QCOMPARE(labelText("sheetTitle"), QString("Uredi kategoriju"));
        name->clear();
        QTest::keyClicks(name, "Manikir");
        QVERIFY(click(find("categorySave")));
        QVERIFY(waitFor([&] { return listPart(*m_cloud, "categories").value("nokti").toMap().value("name") == QVariant("Manikir"); }));
        QVERIFY(!listPart(*m_cloud, "categories").value("nokti").toMap().contains("isActive"));  // the flag did not change
        QVERIFY(waitFor([] { return !overlayOpen("categoryFormOverlay"); }));

        // Deleting asks with the trimmed name; "Odustani" leaves it, "Obriši" removes it.
        QVERIFY(waitFor([&] { return findWidget(QStringLiteral("editCategory:kosa"), m_screen.get()) != nullptr; }));
        QVERIFY(click(QStringLiteral("editCategory:kosa"), m_screen.get()));
        name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        name->setText("  Kosa  ");
        QVERIFY(click(find("categoryDelete")));
        QVERIFY(waitForWidget("dialogAction_cancel"));
        bool quoted = false;
        for (QLabel *l : QApplication::activeWindow() ? QApplication::activeWindow()->findChildren<QLabel *>() : QList<QLabel *>())
            quoted = quoted || l->text() == QString::fromUtf8("Kategorija \"Kosa\" i sve usluge unutar nje će biti obrisane.");
        QVERIFY(quoted);
        QVERIFY(click("dialogAction_cancel"));
        QTest::qWait(100);
        QVERIFY(listPart(*m_cloud, "categories").contains("kosa"));
        QVERIFY(click(find("categoryDelete")));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return !listPart(*m_cloud, "categories").contains("kosa"); }));
        QVERIFY(!listPart(*m_cloud, "services").contains("sisanje"));
        QVERIFY(waitFor([] { return !overlayOpen("categoryFormOverlay"); }));
    }

    void categoryNameLengths_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("blanks") << "   " << "Unesi naziv kategorije";
        QTest::newRow("one") << "K" << "Naziv je prekratak";
        QTest::newRow("forty") << QString(40, 'k') << "";
        QTest::newRow("forty-one") << QString(41, 'k') << QString::fromUtf8("Naziv je predugačak");
    }
    void categoryNameLengths() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QStringList saved;
        QWidget host;
        host.resize(700, 700);
        host.show();
        auto *sheet = new CategoryFormSheet(m_ctx->context().localizations(), std::nullopt, QString(), true,
                                            [&saved](QString name, bool) -> QCoro::Task<> {
                                                saved << name;
                                                return []() -> QCoro::Task<> { co_return; }();
                                            });
        CategoryFormSheet::open(&host, sheet);
        auto *name = waitForWidget<QLineEdit>("categoryNameField");
        QVERIFY(name);
        QTest::keyClicks(name, typed);
        QVERIFY(click(find("categorySave")));
        QCOMPARE(labelText("categoryNameError"), message);
        QCOMPARE(saved.size(), message.isEmpty() ? 1 : 0);
    }

    void busyThenFailedSaveKeepsTheSheet() {
        QWidget host;
        host.resize(700, 700);
        host.show();
        bool running = false;
        auto *sheet = new CategoryFormSheet(m_ctx->context().localizations(), QString("Kosa"), "kosa", true,
                                            [&running](QString, bool) { return slowFailure(&running); },
                                            [] { return []() -> QCoro::Task<> { co_return; }(); });
        CategoryFormSheet::open(&host, sheet);
        auto *save = waitForWidget<QPushButton>("categorySave");
        QVERIFY(save);
        QVERIFY(click(find("categoryActive")));
        QVERIFY(click(save));
        QVERIFY(waitFor([&] { return running; }));
        QVERIFY(platform::isButtonBusy(save));
        QVERIFY(!find<QPushButton>("categoryDelete")->isEnabled());
        QVERIFY(waitFor([&] { return !running && !platform::isButtonBusy(save); }));
        QVERIFY(find<QPushButton>("categoryDelete")->isEnabled());
        QVERIFY(overlayOpen("categoryFormOverlay"));
        QVERIFY(!find<platform::Switch>("categoryActive")->isChecked());  // the switch stays where it was put
        auto *bar = platform::Snackbar::current(sheet);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QString::fromUtf8("Greška: Nije uspjelo"));
    }
};

ZD_REGISTER_TEST(TestServicesSheets)
#include "tst_services_sheets.moc"
