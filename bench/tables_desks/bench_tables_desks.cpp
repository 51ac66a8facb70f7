// The restaurant desks run of tst_tables_desks_random over many more seeds: every seed is a fresh
// backend with two or three desks editing zones, tables and one floor plan at random; the store
// is checked after every step. Prints each failing seed with its steps (replay it with --first
// SEED --seeds 1), then a summary. Exits 1 when any seed failed.
//
//   bench_tables_desks [--seeds N] [--first SEED] [--steps M] [--desks D] [--smoke]

#include "../bench_table.h"
#include "features/settings/tables/tables_desks_run.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"seeds", "How many seeds.", "N", "100"});
    parser.addOption({"first", "The first seed.", "SEED", "1000"});
    parser.addOption({"steps", "Steps per seed.", "M", "80"});
    parser.addOption({"desks", "Desks per seed (2 or more; 0 alternates 2 and 3).", "D", "0"});
    parser.addOption({"smoke", "A short run that keeps the program working."});
    parser.process(app);
    const bool smoke = parser.isSet("smoke");
    const int seeds = smoke ? 2 : parser.value("seeds").toInt();
    const quint32 first = parser.value("first").toUInt();
    const int steps = smoke ? 15 : parser.value("steps").toInt();
    const int desks = parser.value("desks").toInt();

    QTextStream out(stdout);
    QStringList failed;
    int saved = 0, refused = 0;
    bench::Samples perSeed;
    for (int i = 0; i < seeds; ++i) {
        tablesdesks::RunOptions options;
        options.seed = first + quint32(i);
        options.steps = steps;
        options.desks = desks > 0 ? desks : 2 + i % 2;
        QElapsedTimer timer;
        timer.start();
        const tablesdesks::RunResult result = tablesdesks::runTablesDesks(options);
        perSeed.add(double(timer.nsecsElapsed()) / 1e3);
        saved += result.saved;
        refused += result.refused;
        if (!result.ok) {
            failed << QString::number(options.seed);
            out << result.report(options.seed) << "\n\n";
            out.flush();
        }
    }
    bench::Table table({"restaurant desks", "value"});
    table.add({"seeds run", QString::number(seeds)});
    table.add({"steps per seed", QString::number(steps)});
    table.add({"saves told saved", QString::number(saved)});
    table.add({"saves refused with a message", QString::number(refused)});
    table.add({"median seconds per seed", QString::number(perSeed.median() / 1e6, 'f', 2)});
    table.add({"failing seeds", failed.isEmpty() ? QStringLiteral("none") : failed.join(' ')});
    out.flush();
    table.print();
    return failed.isEmpty() ? 0 : 1;
}
