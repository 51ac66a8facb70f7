// Two and three desks of one restaurant at random over the floor plans and tables documents,
// with fixed seeds (bench/tables_desks runs many more): after every step each edit a desk was
// told was saved is stored, and nothing deleted came back. A failure prints the seed and the
// steps that led to it.

#include "tables_desks_run.h"

#include "support/test_main.h"

#include <QtTest/QTest>

class TestTablesDesksRandom : public QObject {
    Q_OBJECT
private slots:
    void seeds_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("desks");
        for (quint32 seed : {1u, 2u, 3u}) QTest::addRow("two desks, seed %u", seed) << seed << 2;
        for (quint32 seed : {11u, 12u}) QTest::addRow("three desks, seed %u", seed) << seed << 3;
    }
    void seeds() {
        QFETCH(quint32, seed);
        QFETCH(int, desks);
        tablesdesks::RunOptions options;
        options.seed = seed;
        options.desks = desks;
        options.steps = 40;
        const tablesdesks::RunResult result = tablesdesks::runTablesDesks(options);
        if (!result.ok) QFAIL(qPrintable(result.report(seed)));
        QVERIFY(result.saved > 0);
    }
};

ZD_REGISTER_TEST(TestTablesDesksRandom)
#include "tst_tables_desks_random.moc"
