// How the table library groups a tables document into sections.

#include "features/settings/tables/table_library_sections.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace settings::tables;

namespace {

// Builds a TablesDoc by hand from each row's tables and location list, passes it to
// tableLibrarySections and compares the outcome as a single line of text. shown() flattens the
// sections for that, so one comparison covers the order of the sections, their names and the order
// of the tables inside them. The rows are plain data with no cloud and no widgets, so a new
// grouping rule needs just another row.
TableDef def(const QString &id, const QString &location, bool active = true) {
    TableDef t;
    t.id = id;
    t.location = location;
    t.active = active;
    return t;
}

QString shown(const QList<TableLibrarySection> &sections) {
    QStringList out;
    for (const auto &s : sections) {
        QStringList ids;
        for (const auto &t : s.tables) ids << t.id;
        out << s.name + QLatin1Char(':') + ids.join(u',');
    }
    return out.join(u' ');
}

}  // namespace

class TestTableLibrarySections : public QObject {
    Q_OBJECT
private slots:
    void sections_data() {
        QTest::addColumn<QList<TableDef>>("tables");
        QTest::addColumn<QStringList>("locations");
        QTest::addColumn<QString>("expected");
        // Listed locations come first in their own order, and Terasa shows although it has no
        // tables. The blank list entry makes no section. b and d, with an empty and a blank
        // location, share the fallback, and Vrt, which the list lacks, comes last.
        QTest::newRow("order, fallback, then unlisted")
            << QList<TableDef>{def("a", "Vrt"), def("b", ""), def("c", "Sala"), def("d", "  ")}
            << QStringList{"Sala", "", "Terasa"} << "Sala:c Terasa: Bez lokacije:b,d Vrt:a";
        QTest::newRow("inactive never shown")
            << QList<TableDef>{def("a", "Sala", false), def("b", "Vrt", false)} << QStringList{"Sala"} << "Sala:";
        // Names match without regard to case. The list's Sala wins over the table's sala, while
        // for the unlisted pair b is met before c, so its spelling vrt names the section.
        QTest::newRow("case: the listed spelling, the first met")
            << QList<TableDef>{def("a", "sala"), def("b", "vrt"), def("c", "Vrt")} << QStringList{"Sala"}
            << "Sala:a vrt:b,c";
        QTest::newRow("a real location named like the fallback is listed once")
            << QList<TableDef>{def("a", ""), def("b", "Bez lokacije")} << QStringList{"bez lokacije"}
            << "bez lokacije:a,b";
        QTest::newRow("fallback named by a table only")
            << QList<TableDef>{def("a", "Bez lokacije"), def("b", "")} << QStringList{} << "Bez lokacije:a,b";
    }
    void sections() {
        QFETCH(QList<TableDef>, tables);
        QFETCH(QStringList, locations);
        QFETCH(QString, expected);
        TablesDoc doc;
        doc.tables = tables;
        doc.locations = locations;
        QCOMPARE(shown(tableLibrarySections(doc)), expected);
    }
};

ZD_REGISTER_TEST(TestTableLibrarySections)
#include "tst_table_library_sections.moc"
