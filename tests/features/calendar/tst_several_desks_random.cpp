// Three desks of one salon on one backend, each acting from its own, possibly stale, view:
// bookings, blocks, status changes, cancellations, moves, segment drags and catalog edits in a
// random order fixed by the seed. After every step no employee may be held twice at once, every
// holding reservation's keys and locks must be stored and nothing stored without its reservation,
// and no equipment unit may be taken beyond its capacity. A failure prints the seed and every
// step that led to it (bench/several_desks runs many more seeds).

#include "several_desks_run.h"

#include "support/test_main.h"

#include <QtTest/QTest>

class TestSeveralDesksRandom : public QObject {
    Q_OBJECT
private slots:
    void storedStateHoldsAfterEveryStep_data();
    void storedStateHoldsAfterEveryStep();
};

void TestSeveralDesksRandom::storedStateHoldsAfterEveryStep_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("desks");
    for (const quint32 seed : {11u, 23u, 47u}) QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << 3;
    QTest::newRow("seed 5, four desks") << 5u << 4;
}

void TestSeveralDesksRandom::storedStateHoldsAfterEveryStep() {
    QFETCH(quint32, seed);
    QFETCH(int, desks);
    severaldesks::RunOptions options;
    options.seed = seed;
    options.desks = desks;
    options.steps = 40;
    const severaldesks::RunResult result = severaldesks::runSeveralDesks(options);
    QVERIFY2(result.ok, qPrintable(result.report(seed)));
    // The run exercised the desks: most steps may be refused, but not every one.
    QVERIFY2(result.succeeded > 0, qPrintable(result.log.join('\n')));
}

ZD_REGISTER_TEST(TestSeveralDesksRandom)
#include "tst_several_desks_random.moc"
