// The several-desks run of tst_several_desks_random over many more seeds: every seed is a fresh
// backend with three or more desks acting at random; the stored state is checked after every
// step. Prints each failing seed with the steps that led to it (replay it with --first SEED
// --seeds 1; with --together 0 the replay is exact), then a summary. Exits 1 when any seed
// failed.
//
//   bench_several_desks [--seeds N] [--first SEED] [--steps M] [--desks D] [--together P] [--leave-out NAMES] [--log]
//   [--smoke]

#include "../bench_table.h"
#include "features/calendar/several_desks_run.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>

#include <ctime>

int main(int argc, char **argv) {
    // The test runs in the salon's zone; so do the seeds here, unless told otherwise.
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "Europe/Sarajevo");
        tzset();
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"seeds", "How many seeds.", "N", "200"});
    parser.addOption({"first", "The first seed.", "SEED", "1000"});
    parser.addOption({"steps", "Steps per seed.", "M", "60"});
    parser.addOption({"desks", "Desks per seed (at least 3).", "D", "3"});
    parser.addOption(
        {"together", "Percent of steps in which two desks write at once (0: every seed replays exactly).", "P", "30"});
    parser.addOption({"smoke", "A short run that keeps the program working."});
    parser.addOption({"leave-out", "Steps never taken, by their logged names (\"drag,move-open\").", "NAMES"});
    parser.addOption({"log", "Print every seed's steps, not only a failing one's."});
    parser.process(app);
    const bool smoke = parser.isSet("smoke");
    const int seeds = smoke ? 2 : parser.value("seeds").toInt();
    const quint32 first = parser.value("first").toUInt();
    const int steps = smoke ? 10 : parser.value("steps").toInt();
    const int desks = parser.value("desks").toInt();
    // The smoke run keeps to exact replays, so that what it meets is met again.
    const int together = smoke ? 0 : parser.value("together").toInt();

    QTextStream out(stdout);
    QList<quint32> failed;
    int succeeded = 0, refused = 0;
    bench::Samples perSeed;
    for (int i = 0; i < seeds; ++i) {
        severaldesks::RunOptions options;
        options.seed = first + quint32(i);
        options.steps = steps;
        options.desks = desks;
        options.togetherPercent = together;
        options.leftOut = parser.value("leave-out").split(',', Qt::SkipEmptyParts);
        QElapsedTimer timer;
        timer.start();
        const severaldesks::RunResult result = severaldesks::runSeveralDesks(options);
        perSeed.add(double(timer.nsecsElapsed()) / 1e3);
        succeeded += result.succeeded;
        refused += result.refused;
        if (parser.isSet("log") && result.ok)
            out << "seed " << options.seed << ":\n  " << result.log.join("\n  ") << "\n\n";
        if (!result.ok) {
            failed << options.seed;
            out << result.report(options.seed) << "\n\n";
            out.flush();
        }
    }

    QStringList failedText;
    for (quint32 s : failed) failedText << QString::number(s);
    bench::Table table({"several desks", "value"});
    table.add({"seeds run", QString::number(seeds)});
    table.add({"steps per seed", QString::number(steps)});
    table.add({"desks", QString::number(std::max(3, desks))});
    table.add({"steps with two desks at once (%)", QString::number(together)});
    table.add({"desk steps done", QString::number(succeeded)});
    table.add({"steps refused with a message", QString::number(refused)});
    table.add({"median seconds per seed", QString::number(perSeed.median() / 1e6, 'f', 2)});
    table.add({"failing seeds", failedText.isEmpty() ? QStringLiteral("none") : failedText.join(" ")});
    table.print();
    return failed.isEmpty() ? 0 : 1;
}
