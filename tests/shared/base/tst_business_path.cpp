/*
 * Table-driven Qt tests that pin how a business path of the form "business_<slug>/<id>" is split,
 * judged valid and put back together. One table feeds raw text through the parser, the other holds
 * paths already made by the factory functions. Each row states the validity it expects apart from
 * the strings, because an invalid path still reports its pieces instead of blanking them all. Both
 * test bodies read the columns by name, so a column renamed in a table must be renamed in its test
 * too.
 */
#include "shared/base/business_path.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using base::BusinessPath;

// QFETCH and addColumn carry values through the Qt meta-type system, so both types must be
// declared to it before a table uses them as columns.
Q_DECLARE_METATYPE(BusinessPath::Parts)
Q_DECLARE_METATYPE(BusinessPath)

class TestBusinessPath : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a private slot as a test and calls the slot of the same name ending in _data
    // first to fill its rows, so the names must stay paired.
    void parse_data();
    void parse();
    void build_data();
    void build();
};

void TestBusinessPath::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<BusinessPath::Parts>("parts");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("id");
    const auto all = BusinessPath::Parts::All;
    QTest::newRow("valid") << "business_sarajevo/salon-1" << all << true << "business_sarajevo"
                           << "sarajevo"
                           << "salon-1";
    QTest::newRow("unicode") << "business_бања-лука/salon-šđčćž" << all << true << "business_бања-лука"
                             << "бања-лука"
                             << "salon-šđčćž";
    QTest::newRow("blank inside the id") << "business_sa/b 1" << all << true << "business_sa"
                                         << "sa"
                                         << "b 1";
    // The first part of a path without the prefix is read whole (a store may hold such a path).
    QTest::newRow("prefix missing") << "sarajevo/salon-1" << all << false << "sarajevo"
                                    << "sarajevo"
                                    << "salon-1";
    // The prefix counts only at the very start; elsewhere the slug stays equal to the whole
    // collection.
    QTest::newRow("prefix inside") << "xbusiness_sa/b1" << all << false << "xbusiness_sa"
                                   << "xbusiness_sa"
                                   << "b1";
    // Removing the prefix leaves nothing, so the path is invalid although its id is still
    // readable.
    QTest::newRow("empty slug") << "business_/salon-1" << all << false << "business_"
                                << ""
                                << "salon-1";
    QTest::newRow("empty id") << "business_sa/" << all << false << "business_sa"
                              << "sa"
                              << "";
    QTest::newRow("empty collection") << "/salon-1" << all << false << ""
                                      << ""
                                      << "salon-1";
    QTest::newRow("empty") << "" << all << false << ""
                           << ""
                           << "";
    // With a single part, the first and the last part are the same, so collection, slug and id all
    // read "solo".
    QTest::newRow("one part") << "solo" << all << false << "solo"
                              << "solo"
                              << "solo";
    // A "/" inside a part makes three parts: the id is the last one.
    QTest::newRow("slash in the id") << "business_sa/b1/x" << all << false << "business_sa"
                                     << "sa"
                                     << "x";
    QTest::newRow("dot dot") << "business_sa/.." << all << false << "business_sa"
                             << "sa"
                             << "..";
    QTest::newRow("dot") << "business_sa/." << all << false << "business_sa"
                         << "sa"
                         << ".";
    QTest::newRow("dot collection") << "./b1" << all << false << "."
                                    << "."
                                    << "b1";
    // Nothing is trimmed: callers that trim do it before they parse.
    QTest::newRow("blank before") << " business_sa/b1" << all << false << " business_sa"
                                  << " business_sa"
                                  << "b1";
    // A trailing blank belongs to the id, where blanks are allowed, whereas a leading one stops
    // the text from starting with the prefix.
    QTest::newRow("blank after") << "business_sa/b1 " << all << true << "business_sa"
                                 << "sa"
                                 << "b1 ";
    // The text splits into "business_sa", "", "b 1" and ""; dropping the two empty parts leaves
    // exactly the two that a valid path needs.
    QTest::newRow("empty parts dropped") << "business_sa//b 1/" << BusinessPath::Parts::NonEmpty << true
                                         << "business_sa"
                                         << "sa"
                                         << "b 1";
    // A part holding one blank is not empty, so three parts remain and the path is invalid; the
    // next row drops that part with NonBlank and becomes valid.
    QTest::newRow("blank part kept") << "business_sa/ /b1" << BusinessPath::Parts::NonEmpty << false << "business_sa"
                                     << "sa"
                                     << "b1";
    QTest::newRow("blank parts dropped") << "business_sa/ /b1" << BusinessPath::Parts::NonBlank << true << "business_sa"
                                         << "sa"
                                         << "b1";
}

void TestBusinessPath::parse() {
    QFETCH(QString, text);
    QFETCH(BusinessPath::Parts, parts);
    const BusinessPath path = BusinessPath::parse(text, parts);
    // QTEST compares with the named column of the current row and leaves the function on a
    // mismatch, so later checks do not run for that row.
    QTEST(path.isValid(), "valid");
    QTEST(path.cityCollection(), "collection");
    QTEST(path.citySlug(), "slug");
    QTEST(path.businessId(), "id");
    // With All, the text must come back unchanged even from an invalid path such as
    // "business_sa/b1/x"; the dropping modes are not held to this.
    if (parts == BusinessPath::Parts::All) QCOMPARE(path.path(), text);
}

void TestBusinessPath::build_data() {
    QTest::addColumn<BusinessPath>("path");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::newRow("from parts") << BusinessPath::fromParts("sarajevo", "b1") << true << "business_sarajevo/b1";
    QTest::newRow("empty slug") << BusinessPath::fromParts("", "b1") << false << "business_/b1";
    // The slash in the slug yields three parts, "business_sa", "x" and "b1", so the built path is
    // invalid.
    QTest::newRow("slash in the slug") << BusinessPath::fromParts("sa/x", "b1") << false << "business_sa/x/b1";
    QTest::newRow("dot dot id") << BusinessPath::fromParts("sa", "..") << false << "business_sa/..";
    QTest::newRow("from the collection") << BusinessPath::fromCityCollection("business_sa", "b1") << true
                                         << "business_sa/b1";
    // Unlike fromParts, this factory takes the collection as given and adds no prefix, so "sa"
    // stays "sa" and fails.
    QTest::newRow("collection without prefix") << BusinessPath::fromCityCollection("sa", "b1") << false << "sa/b1";
    // Only the first two of the four parts are kept.
    QTest::newRow("enclosing a document")
        << BusinessPath::enclosing("business_sa/b1/services/list") << true << "business_sa/b1";
    // Without a second part there is no business to enclose, and the result is an invalid path
    // with empty text.
    QTest::newRow("enclosing a collection") << BusinessPath::enclosing("business_sa") << false << "";
}

void TestBusinessPath::build() {
    QFETCH(BusinessPath, path);
    QTEST(path.isValid(), "valid");
    QTEST(path.path(), "text");
    // This runs for invalid rows too: the empty path must give "/used_slots/2025-03-10".
    QCOMPARE(path.documentPath("used_slots/2025-03-10"), path.path() + "/used_slots/2025-03-10");
}

ZD_REGISTER_TEST(TestBusinessPath)
#include "tst_business_path.moc"
