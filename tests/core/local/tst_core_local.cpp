/*
 * Exercises two choices kept in the settings store: the interface language and the colours given
 * to equipment. The main pattern is a round trip: one object sets a value, the raw entry in the
 * store is checked, and a second object reads it back with load(), which stands for a new run of
 * the program. The objects share a single store, so init() points it at an empty folder first.
 * Expected counts of the changed signal are running totals for each spy, so adding or moving a
 * call shifts the counts after it.
 */
#include "core/local/app_locale_manager.h"
#include "core/local/equipment_color_preferences.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/settings_store.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace core;
using namespace l10n;

namespace {
platform::SettingsStore &settings() { return platform::SettingsStore::instance(); }
// A stored colour key is the business path, a bar and the equipment id, so a lamp of this shop is
// kept under business_sarajevo/salon1|lamp.
const QString kShop = QStringLiteral("business_sarajevo/salon1");
const QString kOther = QStringLiteral("business_mostar/salon2");
}  // namespace

// QTest runs the private slots, and a slot ending in _data supplies the rows for the slot it is
// named after. m_dir owns the folder the store writes to, so it has to live as long as the test
// body runs.
class TstCoreLocal : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // Runs before each test and before each data row, so a tag or colour stored by one row cannot
    // reach the next. Replacing m_dir deletes the previous folder, which is why useFolder() has to
    // follow at once.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::SettingsStore::useFolder(m_dir->path());
    }

    // ---- interface language ----

    void localeTags_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("locale");  // empty = the system's
        QTest::addColumn<QString>("labelBs");
        QTest::addColumn<QString>("labelEn");
        QTest::newRow("bs") << "bs"
                            << "bs"
                            << "Bosanski"
                            << "Bosnian";
        QTest::newRow("en") << "en"
                            << "en"
                            << "English"
                            << "English";
        QTest::newRow("sr-Latn") << "sr-Latn"
                                 << "sr_Latn"
                                 << "Srpski (latinica)"
                                 << "Serbian (Latin)";
        // Without the script the tag matches no supported language. It is still stored, but gives
        // no locale and carries the label of the system default.
        QTest::newRow("sr without script") << "sr"
                                           << ""
                                           << "Sistemski"
                                           << "System default";
        QTest::newRow("tags are exact") << " en"
                                        << ""
                                        << "Sistemski"
                                        << "System default";
        QTest::newRow("tag case kept") << "EN"
                                       << ""
                                       << "Sistemski"
                                       << "System default";
    }
    void localeTags() {
        QFETCH(QString, tag);
        QFETCH(QString, locale);
        QFETCH(QString, labelBs);
        QFETCH(QString, labelEn);

        AppLocaleManager manager;
        QSignalSpy changed(&manager, &AppLocaleManager::changed);
        manager.setLocaleTag(tag);
        QCOMPARE(changed.size(), 1);
        // The tag is stored exactly as given, even an unsupported one: " en" keeps its blank.
        QCOMPARE(settings().getString("app_locale_tag"), std::optional<QString>(tag));

        // A new run reads the tag back as stored.
        AppLocaleManager next;
        // Constructing a manager reads nothing; the choice appears only after load(), which also
        // notifies once.
        QCOMPARE(next.localeTag(), std::nullopt);
        QSignalSpy loaded(&next, &AppLocaleManager::changed);
        next.load();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(next.localeTag(), std::optional<QString>(tag));
        QCOMPARE(next.locale().has_value(), !locale.isEmpty());
        if (next.locale()) {
            QCOMPARE(lookupAppLocalizations(*next.locale())->localeName(), locale);
        }

        const AppLocalizationsBs bs;
        const AppLocalizationsEn en;
        const AppLocalizationsSrLatn srLatn;
        QCOMPARE(AppLocaleManager::labelForTag(&bs, tag), labelBs);
        // Serbian in Latin script uses the same label texts as Bosnian, so both are held against
        // labelBs.
        QCOMPARE(AppLocaleManager::labelForTag(&srLatn, tag), labelBs);
        QCOMPARE(AppLocaleManager::labelForTag(&en, tag), labelEn);
    }

    void emptyOrNoTagRemovesTheChoice() {
        AppLocaleManager manager;
        manager.setLocaleTag(QStringLiteral("en"));
        manager.setLocaleTag(QString());
        QVERIFY(!settings().contains("app_locale_tag"));
        QCOMPARE(manager.locale(), std::nullopt);
        // A tag is set again so that the removal through nullopt has an entry to remove.
        manager.setLocaleTag(QStringLiteral("bs"));
        manager.setLocaleTag(std::nullopt);
        QVERIFY(!settings().contains("app_locale_tag"));
        QCOMPARE(manager.localeTag(), std::nullopt);

        AppLocaleManager next;
        next.load();
        QCOMPARE(next.localeTag(), std::nullopt);
        // With no localizations at hand the label falls back to the Bosnian text.
        QCOMPARE(AppLocaleManager::labelForTag(static_cast<const AppLocalizations *>(nullptr), std::nullopt),
                 QStringLiteral("Sistemski"));
    }

    // ---- equipment colours ----

    void defaultColours_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<uint>("argb");
        // FNV-1a of the single byte 0x61 is 0xE40C292C; modulo 12 that is 4.
        QTest::newRow("a") << "a" << 0xFFEF6C00u;
        // The id is trimmed and lower-cased before hashing, so this is the same single byte 0x61
        // as in the row above.
        QTest::newRow("A with blanks") << "  A " << 0xFFEF6C00u;
        // Hash of the empty text is the offset basis 0x811C9DC5, index 1.
        QTest::newRow("empty id hashes the basis") << "" << 0xFF00897Bu;
        // UTF-8 bytes of the lower-cased id: "ž" is 0xC5 0xBE.
        QTest::newRow("non-ASCII through UTF-8") << u8"Ž" << 0xFF8E24AAu;
    }
    void defaultColours() {
        QFETCH(QString, id);
        QFETCH(uint, argb);
        QCOMPARE(defaultEquipmentColorInt(id), argb);
    }

    void chosenColoursPerBusiness() {
        EquipmentColorPreferences prefs;
        QSignalSpy changed(&prefs, &EquipmentColorPreferences::changed);
        prefs.load();
        QCOMPARE(changed.size(), 1);
        prefs.setBusinessPath(QStringLiteral("  ") + kShop + QStringLiteral(" "));
        QCOMPARE(prefs.businessPath(), kShop);
        QCOMPARE(changed.size(), 2);
        prefs.setBusinessPath(kShop);  // unchanged: no notification
        QCOMPARE(changed.size(), 2);

        // The id is trimmed and the alpha forced to 0xFF, so 0x00123456 comes back as 0xFF123456.
        prefs.setColor(QStringLiteral(" lamp "), 0x00123456u, kShop);  // alpha 0 given
        QCOMPARE(changed.size(), 3);
        prefs.setColor(QStringLiteral("lamp"), 0xFF00FF00u, kOther);
        QCOMPARE(prefs.colorIntFor(QStringLiteral("lamp")), 0xFF123456u);
        QCOMPARE(prefs.colorIntFor(QStringLiteral("lamp"), kOther), 0xFF00FF00u);
        // An empty path passed explicitly is not the same as leaving the path out: the current
        // business is not consulted and the default colour comes back. A blank id has a fixed
        // colour of its own, 0xFF1976D2, not the hashed default of the empty id.
        QCOMPARE(prefs.colorIntFor(QStringLiteral("lamp"), QString()), defaultEquipmentColorInt("lamp"));
        QCOMPARE(prefs.colorIntFor(QStringLiteral("  ")), 0xFF1976D2u);
        // Ids are trimmed in the result and the blank one is dropped. The extra parentheses around
        // the map keep its commas from splitting the macro arguments.
        QCOMPARE(prefs.colorsFor({" lamp", "chair", " "}),
                 (QMap<QString, quint32>{{"lamp", 0xFF123456u}, {"chair", defaultEquipmentColorInt("chair")}}));

        // Blank id or path: nothing happens.
        prefs.setColor(QStringLiteral(" "), 0xFF000000u, kShop);
        prefs.setColor(QStringLiteral("lamp"), 0xFF000000u, QStringLiteral(" "));
        QCOMPARE(changed.size(), 4);

        // Stored as one JSON object, and read back by a new run.
        const QJsonObject stored =
            QJsonDocument::fromJson(settings().getString("equipment_colors_v1")->toUtf8()).object();
        // The colour is stored as the positive number 4279383126, which is beyond a signed 32-bit
        // int, so it has to be read with toInteger().
        QCOMPARE(stored.value(kShop + "|lamp").toInteger(), qint64(0xFF123456u));
        EquipmentColorPreferences next;
        next.load();
        QCOMPARE(next.colors(), prefs.colors());

        // Removing notifies only when something was removed.
        prefs.removeColor(QStringLiteral("chair"), kShop);
        QCOMPARE(changed.size(), 4);
        prefs.removeColor(QStringLiteral(" lamp "), kShop);
        QCOMPARE(changed.size(), 5);
        QCOMPARE(prefs.colorIntFor(QStringLiteral("lamp")), defaultEquipmentColorInt("lamp"));
        EquipmentColorPreferences afterRemove;
        afterRemove.load();
        QCOMPARE(afterRemove.colors().keys(), QList<QString>{kOther + "|lamp"});
    }

    void storedText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<uint>("firstColour");
        QTest::newRow("not JSON") << "{oops" << QStringList{} << 0u;
        QTest::newRow("JSON but not an object") << "[1, 2]" << QStringList{} << 0u;
        QTest::newRow("blank") << "   " << QStringList{} << 0u;
        QTest::newRow("text member skipped, number truncated and made opaque")
            << R"({"b|x": "0xFF0000FF", "b|y": 255.9, "b|z": null})" << QStringList{"b|y"} << 0xFF0000FFu;
        // -1 wraps to 0xFFFFFFFF, while 1e300 fits no integer and its member is skipped.
        QTest::newRow("negative and huge numbers")
            << R"({"b|n": -1, "b|h": 1e300})" << QStringList{"b|n"} << 0xFFFFFFFFu;
    }
    void storedText() {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        QFETCH(uint, firstColour);
        EquipmentColorPreferences prefs;
        // Has to come before setString(), because setColor() writes the same entry and would
        // replace the text under test.
        prefs.setColor("old", 0xFF000001u, "b");  // forgotten by the load
        settings().setString("equipment_colors_v1", stored);
        QSignalSpy changed(&prefs, &EquipmentColorPreferences::changed);
        prefs.load();
        QCOMPARE(changed.size(), 1);
        QStringList loaded = prefs.colors().keys();
        loaded.sort();
        QCOMPARE(loaded, keys);
        if (!keys.isEmpty()) QCOMPARE(prefs.colors().value(keys.first()), firstColour);
    }
};

ZD_REGISTER_TEST(TstCoreLocal)
#include "tst_core_local.moc"
