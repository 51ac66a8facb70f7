// The client book with a large clients index: the list page opened until its list is filled
// (the document from the live listener; its delivery and the page's own work reported apart),
// a search keystroke until the list is repainted, and the document's size against the store's
// limit for one document in the nested form and in the manual booking's form.
#include "../bench_table.h"
#include "cloud/store/huge_page_heap.h"
#include "features/clients/clients_index_controller.h"
#include "features/clients/clients_index_page.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write.h"
#include "shared/base/business_path.h"
#include "shared/clients_index/client_index_key.h"
#include "shared/clients_index/clients_index_doc.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_support.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include <ctime>

using namespace clients_index;

namespace {

// The 20 first names and 7 last names mix plain and accented letters, so sorting, letter marks and
// search meet both.
const QStringList kFirst{"Ana",   "Amra",
                         "Bojan", QString::fromUtf8("Čedo"),
                         "Dino",  QString::fromUtf8("Đurđa"),
                         "Emina", "Faruk",
                         "Goran", "Hana",
                         "Ivan",  "Jasna",
                         "Kenan", "Lejla",
                         "Mirza", "Nina",
                         "Omer",  "Petra",
                         "Sara",  QString::fromUtf8("Šejla")};
const QStringList kLast{QString::fromUtf8("Marić"), "Kovač", QString::fromUtf8("Hodžić"), "Petrović", "Babić",
                        QString::fromUtf8("Jukić"), "Delić"};

// Unique for each client, which matters because the index key is made from it: two clients with
// one key would share an entry, and the page would never reach the expected row count.
QString emailOf(int i) { return QStringLiteral("klijent.%1@mail.ba").arg(i); }
// Steps through the first names and moves to the next last name after each full pass: client 23 is
// first name 3 and last name 1, "Čedo Kovač23". The pairs repeat after 140 clients; the number at
// the end keeps the names apart.
QString nameOf(int i) {
    return kFirst.at(i % kFirst.size()) + QLatin1Char(' ') + kLast.at((i / kFirst.size()) % kLast.size()) +
           QString::number(i);
}

// The nested form as the server side writes it.
QVariantMap nestedEntry(int i) {
    QVariantMap e{{"id", emailOf(i)},
                  {"email", emailOf(i)},
                  {"name", nameOf(i)},
                  {"phone", QStringLiteral("+387 61 %1").arg(100000 + i)}};
    // Every seventh client, starting with client 0, carries a tag, so entries differ in size and
    // the average per client reflects both kinds.
    if (i % 7 == 0) e.insert("tag", "vip");
    return e;
}

// Puts all the clients in one map under a single field. This is the form the page is opened with,
// and its size is measured at the end.
QVariantMap nestedIndex(int count) {
    QVariantMap clientsMap;
    for (int i = 0; i < count; ++i) clientsMap.insert(ClientIndexKey::fromEmail(emailOf(i)), nestedEntry(i));
    return {{"clients", clientsMap}, {"updatedAt", QVariant::fromValue(docs::Timestamp::now())}};
}

// The manual booking's form: a whole entry and its letter mark per client.
QVariantMap manualIndex(int count) {
    // Here each client takes two fields of its own at the top level instead of a place in a shared
    // map. This form is built only to be measured and is not stored in the cloud.
    QVariantMap m;
    for (int i = 0; i < count; ++i) {
        const QString key = ClientIndexKey::fromEmail(emailOf(i));
        const QString letter = ClientsIndexDoc::manualEntryLetter(nameOf(i), emailOf(i));
        m.insert(ClientsIndexDoc::wholeEntryField(key),
                 QVariantMap{{"id", emailOf(i)},
                             {"email", emailOf(i)},
                             {"name", nameOf(i)},
                             {"phone", QStringLiteral("+387 61 %1").arg(100000 + i)},
                             {"isManualClient", true},
                             {"firstLetter", letter},
                             {"updatedAt", QVariant::fromValue(docs::Timestamp::now())}});
        m.insert(ClientsIndexDoc::letterMarkField(letter, key), true);
    }
    return m;
}

// The calling thread's CPU time: the desk's own cost, whatever else the machine runs.
double threadCpuUs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// One side of the merge is empty, so the result is the size of these fields alone, counted the way
// the index code counts it.
qint64 sizeOf(const QVariantMap &fields) { return ClientsIndexDoc::sizeAfterMerge(fields, {}); }

}  // namespace

int main(int argc, char **argv) {
    cloud::keepFreedHeapMemory();  // the heap as the desk keeps it
    // Set before the QApplication, which reads it when constructed. A platform chosen in the
    // environment is overridden.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int count = smoke ? 500 : 5000;
    const int openRounds = smoke ? 2 : 10;
    const int keyRounds = smoke ? 5 : 60;

    testsupport::TestCloud cloud;
    const QVariantMap index = nestedIndex(count);
    cloud.seed(QStringLiteral("business_banja_luka/alpha"), {{"name", "Salon Alfa"}});
    cloud.seed(QStringLiteral("business_banja_luka/alpha/meta/clients_index"), index);
    testsupport::TestContext ctx(cloud);

    bench::Samples open, openCpu, delivery, ownWork, construction, snapshotWork, listing, keystroke, filtering;
    // One round more than is recorded: round 0 carries costs paid once per process and is left out
    // of the samples below.
    for (int r = 0; r < openRounds + 1; ++r) {
        QElapsedTimer wall;
        wall.start();
        const double cpuAtStart = threadCpuUs();
        const base::BusinessPath business =
            base::BusinessPath::fromCityCollection(QStringLiteral("business_banja_luka"), QStringLiteral("alpha"));
        // A new page each round, destroyed at the end of it, so every sample covers construction,
        // the listener's first snapshot and the first fill of the list.
        clients::ClientsIndexPage page(ctx.context(), business);
        page.resize(1400, 900);
        page.show();
        const double built = wall.nsecsElapsed() / 1e3;
        // The list model is the first to hear of a worked-out snapshot: from there to the
        // repainted list is the page's own work, as is the working out itself.
        auto *list = page.findChild<QListView *>(QStringLiteral("clientsList"));
        // Negative means the model has not announced a loaded snapshot yet.
        double told = -1;
        QObject::connect(list->model(), &QAbstractItemModel::modelAboutToBeReset, &page, [&] {
            // Resets before the document is ready are ignored, and only the first one after that
            // counts, so later resets cannot move the mark.
            if (told < 0 && page.controller().state() == clients::LiveDocument::State::Ready)
                told = wall.nsecsElapsed() / 1e3;
        });
        testsupport::waitFor([&] { return list->model()->rowCount() == count; }, 30000);
        // Paints at once, so the total ends with the list drawn and not merely with the rows
        // present in the model.
        list->viewport()->repaint();
        const double total = wall.nsecsElapsed() / 1e3;
        const double uiCpu = threadCpuUs() - cpuAtStart;
        const double work = page.controller().lastSnapshotWorkNanos() / 1e3;
        const double shownList = total - told;
        // Adds up the page's own stretches; what is left of the total counts as delivery. With a
        // total of 40 ms, 8 ms to build, 6 ms of snapshot work and the model told at 30 ms, the
        // list takes 10, own work is 24 and delivery 16. If the stretches overlap the rest could
        // be negative, so it is held at 0 below.
        const double own = built + work + shownList;
        if (r >= 1) {
            open.add(total);
            openCpu.add(uiCpu);
            ownWork.add(own);
            construction.add(built);
            snapshotWork.add(work);
            listing.add(shownList);
            delivery.add(std::max(0.0, total - own));
        }
        // The keystrokes run on the last round's page, while it is still open and filled.
        if (r == openRounds) {
            auto *search = page.findChild<QLineEdit *>(QStringLiteral("clientsSearch"));
            // Neighbouring queries differ, also where the list starts over, because setting the
            // same text again would not signal a change and nothing would be filtered.
            const QStringList queries{"a", "an", "ana", QString::fromUtf8("čedo"), "061 1001", "mirza hod", ""};
            for (int k = 0; k < keyRounds; ++k) {
                const QString q = queries.at(k % queries.size());
                QElapsedTimer t;
                t.start();
                search->setText(q);
                // Counts what runs inside setText(), where directly connected slots are called
                // before it returns. The keystroke sample goes on from the same start and adds the
                // repaint.
                const double filtered = t.nsecsElapsed() / 1e3;
                list->viewport()->repaint();
                keystroke.add(t.nsecsElapsed() / 1e3);
                filtering.add(filtered);
            }
        }
    }

    // How many clients fit under the limit in each form.
    const qint64 nestedSize = sizeOf(index);
    const qint64 manualSize = sizeOf(manualIndex(count));
    // An average over the whole document, so the fields that all clients share are spread over
    // them. The numbers of clients that fit, printed at the end, are the store's limit divided by
    // this, and so an estimate.
    const double nestedPer = double(nestedSize) / count;
    const double manualPer = double(manualSize) / count;

    bench::Table table({"operation", "clients", "median", "p90", "goal"});
    // The samples are in microseconds, so 50000 is the 50 ms goal. The outcome is only printed.
    table.add({"open: page created to filled list", QString::number(count), bench::ms(open.median()),
               bench::ms(open.percentile(0.9)), open.median() < 50000 ? "< 50 ms (met)" : "< 50 ms (missed)"});
    table.add({"  of it the UI thread's CPU time", QString::number(count), bench::ms(openCpu.median()),
               bench::ms(openCpu.percentile(0.9)), "-"});
    table.add({"  of it the listener's delivery", QString::number(count), bench::ms(delivery.median()),
               bench::ms(delivery.percentile(0.9)), "-"});
    table.add({"  of it the page's own work", QString::number(count), bench::ms(ownWork.median()),
               bench::ms(ownWork.percentile(0.9)), "-"});
    table.add({"    created and shown", QString::number(count), bench::ms(construction.median()),
               bench::ms(construction.percentile(0.9)), "-"});
    table.add({"    snapshot parsed, sorted, filtered", QString::number(count), bench::ms(snapshotWork.median()),
               bench::ms(snapshotWork.percentile(0.9)), "-"});
    table.add({"    list, pane and repaint", QString::number(count), bench::ms(listing.median()),
               bench::ms(listing.percentile(0.9)), "-"});
    table.add({"search keystroke to repainted list", QString::number(count), bench::ms(keystroke.median()),
               bench::ms(keystroke.percentile(0.9)), "< 16 ms"});
    table.add({"  of it filtering and the list told", QString::number(count), bench::ms(filtering.median()),
               bench::ms(filtering.percentile(0.9)), "-"});
    table.print();
    // print() wrote through a stream of its own, flushed when it returned, so these lines come
    // after the table.
    QTextStream out(stdout);
    out << "clients index size, nested form: " << nestedSize << " bytes (" << qint64(nestedPer) << " per client, about "
        << qint64(docs::kMaxDocumentSize / nestedPer) << " clients fit in " << docs::kMaxDocumentSize << ")\n";
    out << "clients index size, manual booking form with letter marks: " << manualSize << " bytes ("
        << qint64(manualPer) << " per client, about " << qint64(docs::kMaxDocumentSize / manualPer)
        << " clients fit)\n";
    // Reached whatever the figures are; a missed goal does not fail the run.
    return 0;
}
