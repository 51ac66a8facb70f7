/*
 * Checks the filter that limits which clients may book an employee. A client id is trimmed and
 * hashed, and the filter stores allowed hashes as map keys with the value true. Reading it back
 * gives a set, or no value when there is no active filter; an empty set is different and admits
 * nobody. The last test writes a filter and reads it again, so both directions must clean the
 * hashes alike.
 */
#include "core/utils/client_booking_access.h"
#include "support/test_main.h"

using namespace core;
using namespace Qt::StringLiterals;

namespace {
// SHA-256 of "abc" (FIPS 180-4 test vector).
const QString kAbc = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
// Wraps a value as the filter field of an employee's data, whatever its type, so that malformed
// filters can be tried too.
QVariantMap entry(const QVariant &filter) { return {{"clientBookingFilter", filter}}; }
}  // namespace

class TstClientBookingAccess : public QObject {
    Q_OBJECT
private slots:
    void uidHash() {
        QCOMPARE(clientUidHash("abc"), kAbc);
        QCOMPARE(clientUidHash("  abc \t"), kAbc);
        QVERIFY(clientUidHash("ABC") != kAbc);  // the case is kept
        // A blank id gives empty text and not the hash of zero bytes, so it cannot match a stored
        // hash.
        QCOMPARE(clientUidHash(""), QString());
        QCOMPARE(clientUidHash("   "), QString());
        // UTF-8 bytes, not UTF-16 or Latin-1.
        QCOMPARE(clientUidHash(u"ž"_s),
                 QStringLiteral("4b6877a9d48058e5c23046bd3cd92f4c7604f0c1f8509d42b9112e057023b872"));
    }

    void parseFilter_data() {
        QTest::addColumn<QVariantMap>("employee");
        QTest::addColumn<bool>("hasFilter");
        QTest::addColumn<QStringList>("allowed");
        QTest::newRow("no filter") << QVariantMap{} << false << QStringList{};
        QTest::newRow("filter not a map") << entry("on") << false << QStringList{};
        // Only a boolean true switches the filter on, even when a usable hash is present.
        QTest::newRow("enabled as text is no filter")
            << entry(QVariantMap{{"enabled", "true"}, {"allowedClientUidHashes", QVariantMap{{kAbc, true}}}}) << false
            << QStringList{};
        QTest::newRow("disabled") << entry(QVariantMap{{"enabled", false}}) << false << QStringList{};
        QTest::newRow("enabled without hashes allows nobody")
            << entry(QVariantMap{{"enabled", true}}) << true << QStringList{};
        // One of the five entries survives, with its key trimmed and put in lower case. The others
        // fall out for the value false, the text "true", the number 1 and a blank key.
        QTest::newRow("only boolean true values, keys cleaned")
            << entry(QVariantMap{
                   {"enabled", true},
                   {"allowedClientUidHashes",
                    QVariantMap{
                        {" " + kAbc.toUpper() + " ", true}, {"b", false}, {"c", "true"}, {"d", 1}, {"  ", true}}}})
            << true << QStringList{kAbc};
    }
    void parseFilter() {
        QFETCH(QVariantMap, employee);
        QFETCH(bool, hasFilter);
        QFETCH(QStringList, allowed);
        const auto parsed = parseAllowedClientUidHashes(employee);
        QCOMPARE(parsed.has_value(), hasFilter);
        // Without a filter there is no set to compare, so the allowed column has no effect in
        // those rows.
        if (parsed) QCOMPARE(*parsed, QSet<QString>(allowed.cbegin(), allowed.cend()));
    }

    void filterMapIsCleanAndSorted() {
        // " BB " and "bb" become the same key and the two blank entries are dropped, so six inputs
        // leave three hashes.
        const QVariantMap map = clientBookingFilterMap(QStringList{" BB ", "aa", "bb", "", "  ", "Cc"});
        QCOMPARE(map.value("enabled"), QVariant(true));
        const QVariantMap hashes = map.value("allowedClientUidHashes").toMap();
        QCOMPARE(hashes.keys(), (QStringList{"aa", "bb", "cc"}));
        for (const QVariant &v : hashes) QCOMPARE(v, QVariant(true));
        // What is stored reads back as the same set.
        QCOMPARE(parseAllowedClientUidHashes({{"clientBookingFilter", map}}),
                 std::optional<QSet<QString>>(QSet<QString>{"aa", "bb", "cc"}));
    }
};

ZD_REGISTER_TEST(TstClientBookingAccess)
#include "tst_client_booking_access.moc"
