// The equipment and inventory screens over the real backend: adding, editing, reordering and
// deleting items (equipment with its colours), the dialogs' refusals, and the screens' pictures.

#include "core/app_context.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/services/equipment_screen.h"
#include "features/settings/services/inventory_screen.h"
#include "features/settings/services/services_controller.h"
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
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

using namespace settings;
using namespace testsupport;

namespace {

// One document holds the categories, the services and the equipment, so deleting an item and
// taking it out of the services touches the same document.
const QString kEquipmentList = kAlpha + "/services/list";
// The business as the colour preferences know it. It has to name the same business that open()
// builds from "banja_luka" and "alpha", or a colour set here wouldn't reach the screen's swatch.
const QString kPath = "business_banja_luka/alpha";
const QString kEquipmentInventory = kAlpha + "/services/inventory";

// Reads the stored document itself, not the controller's copy. A missing document gives an empty
// map, so a wait can poll this without a check of its own.
QVariantMap items(TestCloud &cloud) {
    const auto doc = cloud.read(kEquipmentInventory);
    return doc ? doc->fields.value("items").toMap() : QVariantMap();
}

// The same reading for the equipment map: what it returns is what was written, whether or not the
// screen has caught up.
QVariantMap equipment(TestCloud &cloud) {
    const auto doc = cloud.read(kEquipmentList);
    return doc ? doc->fields.value("equipment").toMap() : QVariantMap();
}

}  // namespace

// One cloud and one signed-in context serve the whole class, while init() stores the equipment
// list anew and cleanup() drops the screens. Tests act through the screen or its controller, then
// wait on two things that may change at different times: the stored document, and what the screen
// shows.
class TestEquipmentScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built on *m_cloud and used by the screens. The members are declared in that order so that
    // destruction runs backwards: screens, context, cloud.
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<EquipmentScreen> m_screen;
    std::unique_ptr<InventoryScreen> m_inventory;

    // Opens a new equipment screen with a controller of its own, which the screen takes over. The
    // reference stays good until cleanup() resets m_screen or open() is called again.
    EquipmentScreen &open() {
        auto controller = std::make_unique<ServicesController>(base::BusinessPath::fromParts("banja_luka", "alpha"),
                                                               ServicesRepository(m_ctx->context().firestore()));
        m_screen = std::make_unique<EquipmentScreen>(m_ctx->context(), std::move(controller));
        m_screen->resize(800, 900);
        m_screen->show();
        waitFor([&] { return !m_screen->controller().loading(); });
        processQueued();  // the screen's refresh after the load
        return *m_screen;
    }

private slots:
    // Account and business document exist before the sign-in, which comes last so that the owner's
    // access entry is already there.
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    // Runs before every test and every data row, the inventory ones too. It doesn't touch the
    // inventory document, so tests that use it seed it themselves.
    void init() {
        // The values are chosen for the checks below: "lampa" has a capacity over the limit,
        // "stolica" has neither capacity nor position, and the service "s1" uses "fen", the item
        // that gets deleted.
        m_cloud->seed(
            kEquipmentList,
            {{"version", 1},
             {"categories", QVariantMap()},
             {"services", QVariantMap{{"s1", QVariantMap{{"name", "Pedikir"}, {"equipmentIds", QVariantList{"fen"}}}}}},
             {"equipment", QVariantMap{{"fen", QVariantMap{{"name", "Fen"}, {"position", 1}}},
                                       {"lampa", QVariantMap{{"name", "Lampa"}, {"capacity", 1500}, {"position", 0}}},
                                       {"stolica", QVariantMap{{"name", "Stolica"}}}}}});
    }
    // Open dialogs go first and their queued events are run while the screens they belong to still
    // exist. The theme is shared by the whole process, so it is set back here for the test after a
    // dark picture.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        processQueued();
        m_screen.reset();
        m_inventory.reset();
        core::applyAppTheme(false);
    }
    void cleanupTestCase() {
        // The context goes before the cloud it was built on.
        m_ctx.reset();
        m_cloud.reset();
    }

    void listInScreenOrder() {
        open();
        auto *list = waitForWidget<platform::ReorderableList>("equipmentList", m_screen.get());
        QVERIFY(list);
        // Positions 0 and 1 come first and "stolica", which has none, goes last. Were a missing
        // position read as 0, "stolica" would stand before "fen".
        QCOMPARE(list->ids(), QStringList({"lampa", "fen", "stolica"}));
        // The stored capacity is 1500; the pill shows it capped at 999.
        QCOMPARE(findWidget<platform::Pill>("equipmentCapacity:lampa", m_screen.get())->text(),
                 QString("Kapacitet 999"));
    }

    // A new inactive item is written once, inactive from the start, with its colour kept here.
    void newInactiveItemIsOneWrite() {
        open();
        bool everActive = false;
        // Looks at the list on every change, because an item written active and switched off
        // straight after would look right at the end.
        connect(&m_screen->controller(), &ServicesController::changed, this, [&] {
            const auto &e = m_screen->controller().listDoc().equipment;
            if (e.contains("aparat") && e.value("aparat").isActive) everActive = true;
        });
        QVERIFY(click("addEquipmentButton", m_screen.get()));
        auto *name = waitForWidget<QLineEdit>("equipmentNameField");
        QVERIFY(name);
        // Typed with spaces around it: the name is stored as "Aparat" and the id made from it is
        // "aparat".
        QTest::keyClicks(name, "  Aparat ");
        auto *capacity = findWidget<QLineEdit>("equipmentCapacityField");
        // Zero, text that isn't a number and an empty field are all refused.
        for (const QString bad : {"0", "abc", ""}) {
            capacity->setText(bad);
            QVERIFY(click("dialogAction_save"));
            QVERIFY(findWidget("equipmentItemDialog"));  // kept open
        }
        capacity->setText(" 3 ");
        // The option's object name carries the colour as a decimal number, so the palette entry is
        // needed to find the button.
        const quint32 chosen = core::EquipmentColorPreferences::palette().at(5);
        QVERIFY(click("equipment-color-option-" + QString::number(chosen)));
        // New items start active, so one click turns this off.
        QVERIFY(click("equipmentActive"));
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor([&] { return equipment(*m_cloud).contains("aparat"); }));
        // Comparing the whole map also shows that nothing else was stored, the colour included.
        // The position is 2, one after the highest stored position (1 for "fen"); the number of
        // items would have given 3. The numbers are qint64 because that is how they come back from
        // the store.
        QCOMPARE(
            equipment(*m_cloud).value("aparat").toMap(),
            QVariantMap({{"name", "Aparat"}, {"capacity", qint64(3)}, {"isActive", false}, {"position", qint64(2)}}));
        QVERIFY(waitFor([&] { return findWidget("equipmentRow_aparat", m_screen.get()) != nullptr; }));
        QVERIFY(!everActive);
        QCOMPARE(m_ctx->context().equipmentColors().colorIntFor("aparat", kPath), chosen);
        QCOMPARE(findWidget<platform::Pill>("equipmentState:aparat", m_screen.get())->text(), QString("Neaktivan"));
    }

    // One item's life in order: edit, colour, drag, delete. Each step waits until the screen has
    // caught up, since the next one acts on the widgets shown at that moment.
    void editReorderAndDelete() {
        open();
        QVERIFY(waitForWidget("editEquipment:stolica", m_screen.get()));
        QVERIFY(click("editEquipment:stolica", m_screen.get()));
        auto *capacity = waitForWidget<QLineEdit>("equipmentCapacityField");
        QVERIFY(capacity);
        // "stolica" has no stored capacity and opens with 1.
        QCOMPARE(capacity->text(), QString("1"));
        capacity->setText("2");
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor(
            [&] { return equipment(*m_cloud).value("stolica").toMap().value("capacity") == QVariant(qint64(2)); }));
        const QList<quint32> &palette = core::EquipmentColorPreferences::palette();
        // The colour must differ from the default of "fen", or the swatch check and the check
        // after the delete would pass without anything having changed. If palette[0] is that
        // default, palette[1] is taken.
        const quint32 chosen = palette[0] == core::defaultEquipmentColorInt("fen") ? palette[1] : palette[0];
        m_ctx->context().equipmentColors().setColor("fen", chosen, kPath);
        QVERIFY(waitFor([&] {
            // Looked up on every try, as a refresh may replace the row and leave an older pointer
            // dangling.
            auto *swatch = findWidget("equipmentColor:fen", m_screen.get());
            return swatch && swatch->property("colorInt").toUInt() == chosen;
        }));
        // The screen holds the stored capacity before the drag (a later snapshot would rebuild
        // the list under it).
        QVERIFY(waitFor([&] { return m_screen->controller().listDoc().equipment.value("stolica").capacity == 2; }));
        QVERIFY(processQueued());
        // Reordering writes 0..n-1 in the new order.
        QVERIFY(
            waitFor([&] { return findWidget<platform::ReorderableList>("equipmentList", m_screen.get()) != nullptr; }));
        // Fetched only now that the refreshes are done; the row and handle taken from it must stay
        // valid through the drag.
        auto *list = findWidget<platform::ReorderableList>("equipmentList", m_screen.get());
        QWidget *top = list->row("lampa");
        // Dropped 3 pixels below the top edge of the first row, well inside its upper part, so
        // "stolica" lands before "lampa" and not after it.
        QVERIFY(drag(list->handle("stolica"), top, QPoint(top->width() / 2, 3)));
        // All three positions are checked in one read: lampa, fen, stolica has become stolica 0,
        // lampa 1, fen 2. "stolica" had no position before, so it gains one here.
        QVERIFY(waitFor(
            [&] {
                const QVariantMap e = equipment(*m_cloud);
                return e.value("stolica").toMap().value("position") == QVariant(qint64(0)) &&
                       e.value("lampa").toMap().value("position") == QVariant(qint64(1)) &&
                       e.value("fen").toMap().value("position") == QVariant(qint64(2));
            },
            15000));
        // Once the screen shows the new order, deleting takes the item out of its services and
        // forgets its colour.
        QVERIFY(waitFor([&] {
            // The stored order can be ahead of the screen, so the list is looked up again and its
            // own ids are compared.
            auto *shown = findWidget<platform::ReorderableList>("equipmentList", m_screen.get());
            return shown && shown->ids() == QStringList({"stolica", "lampa", "fen"});
        }));
        QVERIFY(processQueued());
        QVERIFY(click("deleteEquipment:fen", m_screen.get()));
        QVERIFY(waitFor([&] { return !equipment(*m_cloud).contains("fen"); }));
        // The colour goes once the delete has come back, which may be after the store shows it.
        QVERIFY(waitFor([&] {
            // With no colour kept, the lookup falls back to the default. As the chosen colour was
            // a different one, equality here means it was forgotten.
            return m_ctx->context().equipmentColors().colorIntFor("fen", kPath) ==
                   core::defaultEquipmentColorInt("fen");
        }));
        // "s1" was seeded with "fen" as its only equipment, so an id left behind would show up as
        // a list that isn't empty.
        QVERIFY(m_cloud->read(kEquipmentList)
                    ->fields.value("services")
                    .toMap()
                    .value("s1")
                    .toMap()
                    .value("equipmentIds")
                    .toList()
                    .isEmpty());
    }

    // "!!!" isn't empty as text but leaves nothing an id could be made from. The refusal comes out
    // of await() as an exception.
    void emptyNamesAreRefusedBeforeAnyWrite() {
        open();
        try {
            await(m_screen->controller().addEquipmentItem("!!!", 1));
            QFAIL("accepted");
        } catch (const std::exception &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains("Naziv pribora nije validan za ID."));
        }
        // Still the three seeded items, so nothing was written before the name was refused.
        QCOMPARE(equipment(*m_cloud).size(), 3);
    }

    // Supplies the rows with the dark column that the test fetches.
    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // Set before the screen is built, so that the screen is created in the theme it is
        // pictured in.
        core::applyAppTheme(dark);
        open();
        QVERIFY(waitForWidget("equipmentList", m_screen.get()));
        QVERIFY(!savePicture(m_screen.get(), dark ? "equipment_screen_dark" : "equipment_screen_light").isEmpty());
    }

    // ---- inventory ----

    InventoryScreen &openInventory() {
        // The same steps as open(), for the other screen; its controller isn't shared with the
        // equipment screen.
        auto controller = std::make_unique<ServicesController>(base::BusinessPath::fromParts("banja_luka", "alpha"),
                                                               ServicesRepository(m_ctx->context().firestore()));
        m_inventory = std::make_unique<InventoryScreen>(m_ctx->context(), std::move(controller));
        m_inventory->resize(800, 900);
        m_inventory->show();
        waitFor([&] { return !m_inventory->controller().loading(); });
        processQueued();  // the screen's refresh after the load
        return *m_inventory;
    }

    void inventoryListChangesThroughTheDialog() {
        // Two kinds to start from: a list with one option, and a "subcategory", which the screen
        // labels "Tekst" like a text field.
        m_cloud->seed(
            kEquipmentInventory,
            {{"version", 1},
             {"items",
              QVariantMap{
                  {"boja", QVariantMap{{"label", "Boja"},
                                       {"type", "select"},
                                       {"position", 0},
                                       {"options", QVariantList{QVariantMap{{"id", "o1"}, {"label", "Crna"}}}}}},
                  {"nijansa", QVariantMap{{"label", "Nijansa"}, {"type", "subcategory"}, {"position", 1}}}}}});
        openInventory();
        auto *list = waitForWidget<platform::ReorderableList>("inventoryList", m_inventory.get());
        QVERIFY(list);
        QCOMPARE(list->ids(), QStringList({"boja", "nijansa"}));
        QCOMPARE(findWidget<platform::Pill>("inventoryKind:nijansa", m_inventory.get())->text(), QString("Tekst"));
        QCOMPARE(findWidget<platform::Pill>("inventoryCount:boja", m_inventory.get())->text(), QString("1 stavki"));
        // A new list needs an option with a label before it is saved.
        QVERIFY(click("addInventoryButton", m_inventory.get()));
        auto *label = waitForWidget<QLineEdit>("inventoryLabelField");
        QVERIFY(label);
        QTest::keyClicks(label, "Oksidant");
        QVERIFY(click("addInventoryOption"));
        auto *option = waitForWidget<QLineEdit>("inventoryOption_0");
        QVERIFY(option);
        // Only spaces: an option exists, but its label is blank once trimmed, so saving is refused
        // and the dialog stays.
        QTest::keyClicks(option, "   ");
        QVERIFY(click("dialogAction_save"));
        QVERIFY(findWidget("inventoryItemDialog"));
        option->clear();
        // The same field with a real label. The spaces around it are dropped and "6%" is stored.
        QTest::keyClicks(option, " 6% ");
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor([&] { return items(*m_cloud).contains("oksidant"); }));
        const QVariantMap oksidant = items(*m_cloud).value("oksidant").toMap();
        QCOMPARE(oksidant.value("type").toString(), QString("select"));
        // A new item names itself as its source.
        QCOMPARE(oksidant.value("sourceInventoryId").toString(), QString("oksidant"));
        // The seeded items hold 0 and 1, so the new one goes after them.
        QCOMPARE(oksidant.value("position").toLongLong(), 2);
        QCOMPARE(oksidant.value("options").toList().first().toMap().value("label").toString(), QString("6%"));
        QVERIFY(oksidant.contains("createdAt"));
        // A list made a text keeps no options.
        QVERIFY(waitForWidget("editInventory:boja", m_inventory.get()));
        QVERIFY(click("editInventory:boja", m_inventory.get()));
        auto *type = waitForWidget<QComboBox>("inventoryType");
        QVERIFY(type);
        type->setCurrentIndex(1);
        // Emitted by hand, since setting the index from code doesn't count as the user's choice.
        emit type->activated(1);
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor([&] { return items(*m_cloud).value("boja").toMap().value("type") == QVariant("text"); }));
        // The key is stored with an empty list and not removed: a missing key would read as an
        // invalid QVariant, which isn't equal to an empty list.
        QCOMPARE(items(*m_cloud).value("boja").toMap().value("options"), QVariant(QVariantList()));
        // Deleting leaves the others.
        QVERIFY(waitForWidget("deleteInventory:nijansa", m_inventory.get()));
        QVERIFY(click("deleteInventory:nijansa", m_inventory.get()));
        QVERIFY(waitFor([&] { return !items(*m_cloud).contains("nijansa"); }));
        QVERIFY(items(*m_cloud).contains("boja"));
    }

    void inventoryPictures_data() { addLookRows(); }
    void inventoryPictures() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        // Seeded in every row because init() leaves this document alone, and items from another
        // test would otherwise get into the picture.
        m_cloud->seed(
            kEquipmentInventory,
            {{"version", 1},
             {"items",
              QVariantMap{
                  {"boja", QVariantMap{{"label", "Boja"},
                                       {"type", "select"},
                                       {"position", 0},
                                       {"options", QVariantList{QVariantMap{{"id", "o1"}, {"label", "Crna"}}}}}},
                  {"napomena", QVariantMap{{"label", "Napomena"}, {"type", "text"}, {"position", 1}}}}}});
        openInventory();
        QVERIFY(waitForWidget("inventoryList", m_inventory.get()));
        QVERIFY(!savePicture(m_inventory.get(), dark ? "inventory_screen_dark" : "inventory_screen_light").isEmpty());
    }

    // Calls the controller without the dialog, so that the controller's own checks are tested: a
    // caller could pass types and options the dialog doesn't offer.
    void inventoryTypesAndOrder() {
        m_cloud->seed(kEquipmentInventory, {{"version", 1}, {"items", QVariantMap()}});
        openInventory();
        ServicesController &c = m_inventory->controller();
        // The type is trimmed and lowercased before it is checked, so "  SELECT " is stored as
        // "select". The returned id is the item's key in the map.
        const QString first = await(c.addInventoryItem(" Boja ", {{"o", "Crna"}}, "  SELECT "));
        // Waits for the controller's own copy, so the next call starts from a list that holds this
        // item.
        QVERIFY(waitFor([&] { return c.inventoryDoc().items.contains(first); }));
        QCOMPARE(items(*m_cloud).value(first).toMap().value("type").toString(), QString("select"));
        // An option is passed along on purpose: for a text it is dropped, with no error.
        const QString second = await(c.addInventoryItem("Napomena", {{"o", "ignored"}}, "text"));
        QVERIFY(waitFor([&] { return c.inventoryDoc().items.contains(second); }));
        QVERIFY(items(*m_cloud).value(second).toMap().value("options").toList().isEmpty());
        try {
            // The label would do for an id, so the refusal is down to the type alone.
            await(c.addInventoryItem("Boja", {}, "number"));
            QFAIL("accepted");
        } catch (const std::exception &e) {
            QVERIFY(
                QString::fromUtf8(e.what()).contains("Tip inventar stavke mora biti select, text ili subcategory."));
        }
        try {
            // The reverse case: a valid type, but a name that leaves nothing for an id.
            await(c.addInventoryItem("%%", {}, "text"));
            QFAIL("accepted");
        } catch (const std::exception &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains("Naziv inventar stavke nije validan za ID."));
        }
        // The place in the list becomes the position, so second gets 0 and first gets 1, the
        // opposite of the order they were added in. The store is read straight after, as await()
        // returns once the write is done.
        await(c.reorderInventory({second, first}));
        QCOMPARE(items(*m_cloud).value(second).toMap().value("position").toLongLong(), 0);
        QCOMPARE(items(*m_cloud).value(first).toMap().value("position").toLongLong(), 1);
    }
};

ZD_REGISTER_TEST(TestEquipmentScreen)
#include "shared/base/business_path.h"
#include "tst_equipment_screen.moc"
