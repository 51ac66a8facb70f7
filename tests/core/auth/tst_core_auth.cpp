#include "app/app_error.h"
#include "core/auth/feature_flags.h"
#include "core/auth/owner_access.h"
#include "core/auth/owner_doc.h"
#include "core/auth/store_context.h"

#include <QtTest/QTest>

using namespace app;

namespace {

QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }
QVariant null() { return QVariant::fromValue(nullptr); }

QVariantMap entry(const QString &path, const QString &flow, QVariantMap extra = {}) {
    QVariantMap m{{QStringLiteral("businessPath"), path}, {QStringLiteral("flow"), flow}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

}  // namespace

class TstCoreAuth : public QObject {
    Q_OBJECT
private slots:
    void featureFlags_data();
    void featureFlags();
    void ownerAccessReadsTheDocument();
    void unreadableOwnerDoc_data();
    void unreadableOwnerDoc();
    void storesFromAccessLevels();
    void storeEntryWithWrongType_data();
    void storeEntryWithWrongType();
    void storeGetters_data();
    void storeGetters();
};

void TstCoreAuth::featureFlags_data() {
    QTest::addColumn<QVariant>("features");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("off");

    QTest::newRow("list: trimmed texts, empty ones skipped")
        << QVariant(QVariantList{QStringLiteral(" pay "), QStringLiteral("io "), QString(), QStringLiteral("  ")})
        << QStringList{QStringLiteral("pay"), QStringLiteral("io"), QStringLiteral(" pay ")}
        << QStringList{QStringLiteral("loyalty"), QString(), QStringLiteral(" ")};
    QTest::newRow("list: numbers by their text form")
        << QVariant(QVariantList{integer(7)}) << QStringList{QStringLiteral("7")} << QStringList{};
    QTest::newRow("map: loose booleans")
        << QVariant(QVariantMap{{QStringLiteral("pay"), QStringLiteral("yes")},
                                {QStringLiteral("io"), integer(0)},
                                {QStringLiteral("loyalty"), QStringLiteral("no")},
                                {QStringLiteral("magacin"), QStringLiteral(" DA ")},
                                {QStringLiteral("zc"), 0.5},
                                {QStringLiteral("sD"), true},
                                {QStringLiteral("mS"), null()}})
        << QStringList{QStringLiteral("pay"), QStringLiteral("magacin"), QStringLiteral("zc"), QStringLiteral("sD")}
        << QStringList{QStringLiteral("io"), QStringLiteral("loyalty"), QStringLiteral("mS")};
    QTest::newRow("map: keys trimmed")
        << QVariant(QVariantMap{{QStringLiteral(" pay "), true}, {QStringLiteral(" "), true}})
        << QStringList{QStringLiteral("pay")} << QStringList{QString()};
    QTest::newRow("text: no features") << QVariant(QStringLiteral("pay")) << QStringList{}
                                       << QStringList{QStringLiteral("pay")};
    QTest::newRow("missing: no features") << QVariant() << QStringList{} << QStringList{QStringLiteral("pay")};
}

void TstCoreAuth::featureFlags() {
    QFETCH(QVariant, features);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);
    const FeatureFlags flags = FeatureFlags::fromDynamic(features);
    for (const QString &key : on) QVERIFY2(flags.isEnabled(key), qPrintable(key));
    for (const QString &key : off) QVERIFY2(!flags.isEnabled(key), qPrintable(key));
    QCOMPARE(flags.pay(), flags.isEnabled(QStringLiteral("pay")));
    QCOMPARE(flags.includeOthersInPayroll(), flags.isEnabled(QStringLiteral("io")));
}

void TstCoreAuth::ownerAccessReadsTheDocument() {
    const auto read = [](const QVariant &active) {
        QVariantMap doc{{QStringLiteral("defaultLanguage"), QStringLiteral("  en ")}};
        if (active.isValid()) doc.insert(QStringLiteral("active"), active);
        return OwnerAccess::fromMap(doc);
    };
    QVERIFY(read(true).active);
    QVERIFY(!read(QStringLiteral("true")).active);
    QVERIFY(!read(integer(1)).active);
    QVERIFY(!read(QVariant()).active);
    QCOMPARE(read(true).defaultLanguage, std::optional<QString>(QStringLiteral("en")));

    // Every optional key may be null; a blank language is none.
    const OwnerAccess nulls = OwnerAccess::fromMap({{QStringLiteral("accessLevels"), null()},
                                                    {QStringLiteral("assignedBusinesses"), null()},
                                                    {QStringLiteral("displayName"), null()},
                                                    {QStringLiteral("defaultLanguage"), QStringLiteral("  ")}});
    QVERIFY(nulls.accessLevels.isEmpty());
    QVERIFY(!nulls.defaultLanguage);
    QVERIFY(nulls.features == FeatureFlags::empty());

    const QVariantMap first = entry(QStringLiteral("business_a/one"), QStringLiteral("slots"));
    const QVariantMap second = entry(QStringLiteral("business_a/two"), QStringLiteral("date"));
    const OwnerAccess ordered = OwnerAccess::fromMap(
        {{QStringLiteral("accessLevels"), QVariantList{first, second}},
         {QStringLiteral("assignedBusinesses"), QVariantList{integer(3)}},
         {QStringLiteral("email"), QStringLiteral("a@b.c")}});
    QCOMPARE(ordered.accessLevels, (QList<QVariantMap>{first, second}));
}

void TstCoreAuth::unreadableOwnerDoc_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("accessLevels as a map") << QStringLiteral("accessLevels") << QVariant(QVariantMap{});
    QTest::newRow("accessLevels element a text")
        << QStringLiteral("accessLevels") << QVariant(QVariantList{QVariantMap{}, QStringLiteral("x")});
    QTest::newRow("assignedBusinesses as a text") << QStringLiteral("assignedBusinesses") << QVariant(QStringLiteral("x"));
    QTest::newRow("displayName as a number") << QStringLiteral("displayName") << integer(1);
    QTest::newRow("email as a boolean") << QStringLiteral("email") << QVariant(true);
}

void TstCoreAuth::unreadableOwnerDoc() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QVariantMap doc{{QStringLiteral("active"), true}, {key, value}};
    try {
        OwnerAccess::fromMap(doc);
        QFAIL("the document was read");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(key), qPrintable(e.message()));
    }
}

void TstCoreAuth::storesFromAccessLevels() {
    OwnerAccess access;
    access.accessLevels = {
        entry(QStringLiteral("business_banja_luka/salon-ana"), QStringLiteral("slots"),
              {{QStringLiteral("role"), QStringLiteral("owner")}}),
        entry(QStringLiteral("business_a/no-flow"), QString()),
        entry(QString(), QStringLiteral("slots")),
        entry(QStringLiteral("business_a/switched-off"), QStringLiteral("slots"), {{QStringLiteral("active"), false}}),
        entry(QStringLiteral("business_a/named"), QStringLiteral("tables"),
              {{QStringLiteral("businessName"), QStringLiteral("Named")},
               {QStringLiteral("active"), QStringLiteral("false")},
               {QStringLiteral("countrySlug"), integer(387)},
               {QStringLiteral("categorySlug"), QStringLiteral("frizer")}}),
        entry(QStringLiteral("business_a/empty-name"), QStringLiteral("date"),
              {{QStringLiteral("displayName"), QString()}, {QStringLiteral("businessName"), QStringLiteral("Ignored")}}),
    };
    const QList<StoreContext> stores = access.stores();
    QCOMPARE(stores.size(), 3);

    const StoreContext &plain = stores[0];
    QCOMPARE(plain.businessPath, QStringLiteral("business_banja_luka/salon-ana"));
    QCOMPARE(plain.role, QStringLiteral("owner"));
    QCOMPARE(plain.displayName, QStringLiteral("salon-ana"));
    QCOMPARE(plain.businessName, QStringLiteral("salon-ana"));
    QCOMPARE(plain.effectiveDisplayName(), QStringLiteral("salon-ana"));
    QCOMPARE(plain.countrySlug, QStringLiteral("ba"));
    QCOMPARE(plain.entitySlug, QStringLiteral("republika_srpska"));
    QCOMPARE(plain.dataShardId, QStringLiteral("ba_rs"));
    QCOMPARE(plain.categorySlug, QStringLiteral("unknown"));
    QCOMPARE(plain.categoryName, QStringLiteral("Unknown"));
    QCOMPARE(plain.calendarLayoutMode, QStringLiteral("standard"));
    QVERIFY(!plain.payEnabled && !plain.segmentedServicesEnabled && !plain.noGuestEnabled);

    const StoreContext &named = stores[1];
    QCOMPARE(named.displayName, QStringLiteral("Named"));
    QCOMPARE(named.businessName, QStringLiteral("Named"));
    QCOMPARE(named.countrySlug, QStringLiteral("387"));
    QCOMPARE(named.categorySlug, QStringLiteral("frizer"));

    const StoreContext &emptyName = stores[2];
    QCOMPARE(emptyName.displayName, QString());
    QCOMPARE(emptyName.effectiveDisplayName(), QStringLiteral("empty name"));
}

void TstCoreAuth::storeEntryWithWrongType_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    for (const char *key : {"businessPath", "flow", "role", "categorySlug", "categoryName", "displayName"})
        QTest::newRow(key) << QString::fromLatin1(key) << integer(5);
    QTest::newRow("businessName without displayName") << QStringLiteral("businessName") << QVariant(QVariantMap{});
}

void TstCoreAuth::storeEntryWithWrongType() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    OwnerAccess access;
    access.accessLevels = {entry(QStringLiteral("business_a/b"), QStringLiteral("slots"), {{key, value}})};
    QVERIFY_THROWS_EXCEPTION(AppError, access.stores());

    // A wrong "businessName" is not looked at while "displayName" is there.
    access.accessLevels = {entry(QStringLiteral("business_a/b"), QStringLiteral("slots"),
                                 {{QStringLiteral("displayName"), QStringLiteral("D")},
                                  {QStringLiteral("businessName"), integer(1)}})};
    QCOMPARE(access.stores().value(0).displayName, QStringLiteral("D"));
}

void TstCoreAuth::storeGetters_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("reports");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<bool>("employee");
    QTest::newRow("owner") << "business_banja_luka/salon-1" << "owner" << "business_banja_luka" << "banja_luka"
                           << "salon-1" << true << false << false;
    QTest::newRow("manager, no prefix") << "sarajevo/x" << "manager" << "sarajevo" << "sarajevo" << "x" << true
                                        << false << false;
    QTest::newRow("employee_plus") << "business_/a/b" << "employee_plus" << "business_" << "" << "b" << true << true
                                   << true;
    QTest::newRow("employee, bare id") << "solo" << "employee" << "solo" << "solo" << "solo" << false << false << true;
    QTest::newRow("unknown role") << "" << "boss" << "" << "" << "" << true << false << false;
}

void TstCoreAuth::storeGetters() {
    QFETCH(QString, path);
    QFETCH(QString, role);
    StoreContext store;
    store.businessPath = path;
    store.role = role;
    QTEST(store.citySlugCollection(), "collection");
    QTEST(store.citySlug(), "city");
    QTEST(store.businessId(), "id");
    QTEST(store.canAccessReports(), "reports");
    QTEST(store.hasRestrictedReports(), "restricted");
    QTEST(store.isEmployee(), "employee");
}

QTEST_GUILESS_MAIN(TstCoreAuth)
#include "tst_core_auth.moc"
