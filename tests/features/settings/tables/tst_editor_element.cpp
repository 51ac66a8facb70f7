// The floor plan element model: its stored form written and read back, the reader's defaults,
// clamping and tolerance of wrong kinds, and the opening geometry.

#include "features/settings/tables/editor_element.h"
#include "support/test_main.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace settings::tables;

namespace {

// The bounds the reader clamps into. The rows in reader_data depend on them: a stored y of 5000
// comes back as 2000 and an x of 1300 as 1200.
const QSizeF kWorld(1200, 2000);

// Text that does not parse gives an empty map, not an error, so a typo in an expected form shows
// up as a comparison against an empty map.
QVariantMap json(const char *text) { return QJsonDocument::fromJson(text).toVariant().toMap(); }

// The order is part of the fixture: roundTripKeepsEveryFieldAndItsKind reaches the entries by
// index (0 wall, 1 door, 3 table, 4 plant, 5 text, 6 floor). Add new kinds at the end, or those
// checks and the cast to TableInstanceElement hit the wrong element.
ElementList everyKind() {
    ElementList list;
    // The fractional end shows that halves survive the stored form, and it gives the wall's centre
    // the x of 160.25 checked further down.
    list.push_back(std::make_unique<WallElement>(QStringLiteral("w_1"), QPointF(10, 20), QPointF(310.5, 20), 12));
    list.push_back(
        std::make_unique<DoorElement>(QStringLiteral("d_1"), QStringLiteral("w_1"), 0.25, 72, DoorSwing::Right));
    list.push_back(std::make_unique<WindowElement>(QStringLiteral("win_1"), QStringLiteral("w_1"), 0.75, 90));
    auto table = std::make_unique<TableInstanceElement>();
    table->id = QStringLiteral("tins_1");
    table->tableId = QStringLiteral("t_9");
    table->label = QStringLiteral("12");
    table->shape = QStringLiteral("circle");
    table->minGuests = 2;
    table->maxGuests = 6;
    table->position = QPointF(400, 500);
    table->size = QSizeF(110, 110);
    table->rotation = 0.2618;
    list.push_back(std::move(table));
    auto plant = std::make_unique<SimpleObjectElement>();
    plant->id = QStringLiteral("o_1");
    plant->kind = SimpleObjectKind::Plant;
    plant->position = QPointF(100, 100);
    plant->size = QSizeF(60, 60);
    list.push_back(std::move(plant));
    auto label = std::make_unique<SimpleObjectElement>();
    label->id = QStringLiteral("txt_1");
    label->kind = SimpleObjectKind::Text;
    label->position = QPointF(200, 200);
    label->size = QSizeF(220, 70);
    // Set to an empty string on purpose, while the plant leaves its text as constructed. The round
    // trip expects a "text" key here and none for the plant.
    label->text = QString();
    list.push_back(std::move(label));
    auto floor = std::make_unique<FloorAreaElement>();
    floor->id = QStringLiteral("floor_1");
    floor->position = QPointF(600, 1000);
    floor->size = QSizeF(900, 500);
    floor->material = FloorMaterial::Grass;
    list.push_back(std::move(floor));
    return list;
}

}  // namespace

class TestEditorElement : public QObject {
    Q_OBJECT
private slots:
    // Writes the list to maps, reads it back and compares both the JSON and the elements. It then
    // looks into the maps themselves, because the number type of a value is easier to lose than
    // the value.
    void roundTripKeepsEveryFieldAndItsKind() {
        const ElementList list = everyKind();
        const QVariantList stored = elementsToMaps(list);
        const ElementList back = readElements(stored, kWorld);
        QCOMPARE(elementsJson(back), elementsJson(list));
        QVERIFY(sameElements(back, list));

        const QVariantMap wall = stored[0].toMap();
        // Thickness and guest counts must be stored as integers and coordinates as doubles, even
        // for whole coordinates such as the 10 here. The type is checked on the variant because
        // the JSON text alone need not show the difference.
        QCOMPARE(wall.value(QStringLiteral("thickness")).typeId(), QMetaType::LongLong);
        QCOMPARE(wall.value(QStringLiteral("a")).toMap().value(QStringLiteral("x")).typeId(), QMetaType::Double);
        // A wall is stored by its two ends and a door by its wall and atT, so neither carries the
        // placement keys of a rectangle.
        QVERIFY(!wall.contains(QStringLiteral("rot")));
        QVERIFY(!stored[1].toMap().contains(QStringLiteral("x")));
        QCOMPARE(stored[3].toMap().value(QStringLiteral("maxGuests")).typeId(), QMetaType::LongLong);
        // The fixture sets no colour, so this is the default one. It is 4293450955 in decimal, the
        // number the floor rows of reader_data expect, and it is too large for a signed 32-bit
        // integer, hence the 64-bit read.
        QCOMPARE(stored[6].toMap().value(QStringLiteral("color")).toLongLong(), qint64(0xFFE8DCCBLL));
        QVERIFY(!stored[4].toMap().contains(QStringLiteral("text")));  // no text: no key
        // A missing key would give an invalid variant, which differs from a variant holding an
        // empty string, so this also proves that the key is there.
        QCOMPARE(stored[5].toMap().value(QStringLiteral("text")), QVariant(QString()));

        // 5 and 5.0 are different stored forms.
        ElementList other = cloneElements(list);
        // A height off by 0.0000001 already counts as a change, so the comparison has no
        // tolerance. Since only the clone is edited, the check would also fail if clone and source
        // shared their elements.
        static_cast<TableInstanceElement &>(*other[3]).size = QSizeF(110, 110.0000001);
        QVERIFY(!sameElements(other, list));

        QCOMPARE(cloneElements(list).size(), list.size());
        // A wall's position is the middle of its ends: (10 + 310.5) / 2 = 160.25, with y staying
        // at 20.
        QCOMPARE(cloneElement(*list[0])->position, QPointF(160.25, 20));
    }

    // Each row holds one stored entry and the whole form expected after reading and writing it. A
    // key added to an element's stored form has to be added to the rows of that type too, because
    // the maps are compared in full.
    void reader_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");  // the stored form read back; "" when skipped
        // A missing end reads as (0, 0) and a missing thickness as 8; the wall is kept, not
        // skipped.
        QTest::newRow("wall without b")
            << R"({"type":"wall","id":"w","a":{"x":5,"y":7}})"
            << R"({"a":{"x":5,"y":7},"b":{"x":0,"y":0},"id":"w","thickness":8,"type":"wall"})";
        // Each coordinate is clamped by itself: x -50 becomes 0 and y 5000 becomes 2000, while the
        // other end and the thickness stay as stored.
        QTest::newRow("wall clamped")
            << R"({"type":"wall","id":"w","a":{"x":-50,"y":5000},"b":{"x":100,"y":0},"thickness":6})"
            << R"({"a":{"x":0,"y":2000},"b":{"x":100,"y":0},"id":"w","thickness":6,"type":"wall"})";
        QTest::newRow("door defaults")
            << R"({"type":"door","id":"d","wallId":"w"})"
            << R"({"atT":0.5,"id":"d","swing":"left","type":"door","wallId":"w","width":72})";
        // The swing is matched with its case: "Right" is not "right" and falls back to left.
        QTest::newRow("door Right") << R"({"type":"door","id":"d","wallId":"w","swing":"Right"})"
                                    << R"({"atT":0.5,"id":"d","swing":"left","type":"door","wallId":"w","width":72})";
        // A numeric id is taken as its text, 7 as "7". A missing wallId becomes an empty string,
        // and the window is still read.
        QTest::newRow("window defaults") << R"({"type":"window","id":7})"
                                         << R"({"atT":0.5,"id":"7","type":"window","wallId":"","width":80})";
        // Kinds are case sensitive as well: "Plant" is unknown and becomes a bar, whereas "plant"
        // in the next row is kept.
        QTest::newRow("object Plant")
            << R"({"type":"object","id":"o","kind":"Plant"})"
            << R"({"h":60,"id":"o","kind":"bar","rot":0,"type":"object","w":120,"x":0,"y":0})";
        // A text is kept on any kind that was stored with one, not just on the text kind.
        QTest::newRow("object plant")
            << R"({"type":"object","id":"o","kind":"plant","text":"Fikus"})"
            << R"({"h":60,"id":"o","kind":"plant","rot":0,"text":"Fikus","type":"object","w":120,"x":0,"y":0})";
        // Materials are more lenient than kinds: spaces and case are ignored, and "parket" is
        // written back as "parquet". Only the position is clamped; the size stays 600 x 400
        // although the area is centred on the world's edge.
        QTest::newRow("floor Parket")
            << R"({"type":"floor","id":"f","material":" PaRkEt ","x":1300,"y":-4})"
            << R"({"color":4293450955,"h":400,"id":"f","material":"parquet","rot":0,"type":"floor","w":600,"x":1200,"y":0})";
        // The colour does not follow the material: tiles here and parquet above get the same
        // default.
        QTest::newRow("floor unknown material")
            << R"({"type":"floor","id":"f","material":"marble"})"
            << R"({"color":4293450955,"h":400,"id":"f","material":"tiles","rot":0,"type":"floor","w":600,"x":0,"y":0})";
        QTest::newRow("table defaults")
            << R"({"type":"table","id":"t"})"
            << R"({"h":80,"id":"t","label":"","maxGuests":1,"minGuests":1,"rot":0,"shape":"square","tableId":"","type":"table","w":80,"x":0,"y":0})";
        // Wrong kinds read as the key's default, a whole double in an integer key as the integer.
        QTest::newRow("wrong kinds")
            << R"({"type":"table","id":"t","x":"wide","w":true,"minGuests":2.0,"maxGuests":4.5,"label":12})"
            << R"({"h":80,"id":"t","label":"12","maxGuests":1,"minGuests":2,"rot":0,"shape":"square","tableId":"","type":"table","w":80,"x":0,"y":0})";
        // An end that is not a map reads as (0, 0), just like a missing one.
        QTest::newRow("thickness as double")
            << R"({"type":"wall","id":"w","thickness":10.0,"a":"x"})"
            << R"({"a":{"x":0,"y":0},"b":{"x":0,"y":0},"id":"w","thickness":10,"type":"wall"})";
        QTest::newRow("colour as text")
            << R"({"type":"floor","id":"f","color":"red"})"
            << R"({"color":4293450955,"h":400,"id":"f","material":"tiles","rot":0,"type":"floor","w":600,"x":0,"y":0})";
        // An empty expected form makes reader() demand a null element, so an unknown type is
        // dropped without a placeholder.
        QTest::newRow("unknown type") << R"({"type":"stairs","id":"s"})"
                                      << "";
        QTest::newRow("no type") << R"({"id":"s"})"
                                 << "";
    }
    void reader() {
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        const QVariant stored = json(entry.toUtf8().constData());
        const ElementPtr e = readElement(stored, kWorld);
        if (expected.isEmpty()) {
            QVERIFY(!e);
            return;
        }
        QVERIFY(e);
        ElementList one;
        // Going through a clone means that a field cloneElement forgets to copy fails these rows
        // too.
        one.push_back(cloneElement(*e));
        QByteArray text = elementsJson(one);
        text = text.mid(1, text.size() - 2);  // the one map without the list's brackets
        QVariantMap got = QJsonDocument::fromJson(text).toVariant().toMap();
        // Compared as maps, so the order of keys in the expected text does not matter.
        QCOMPARE(got, json(expected.toUtf8().constData()));
    }

    // One unusable entry must not cost the rest of the list: the number, the string and the
    // unknown type are dropped, and the wall after them is still read.
    void nonMapsAreSkipped() {
        const QVariantList stored{qint64(5), QStringLiteral("wall"), json(R"({"type":"stairs"})"),
                                  json(R"({"type":"wall","id":"w"})")};
        const ElementList list = readElements(stored, kWorld);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]->id, QStringLiteral("w"));
    }

    void openingPastTheWallEnd() {
        // A t of 1.3 is clamped to 1, which puts the centre at x 100. Half of the width 80 goes to
        // each side, giving 60 and 140, so the opening may reach past the wall's end.
        const auto [p1, p2] = openingSegment(QPointF(0, 0), QPointF(100, 0), 1.3, 80);
        QCOMPARE(p1, QPointF(60, 0));
        QCOMPARE(p2, QPointF(140, 0));
        // A wall without length has no direction to lay the opening along, so both ends fall on
        // the wall's point instead of dividing by zero.
        const auto [q1, q2] = openingSegment(QPointF(5, 5), QPointF(5, 5), 0.5, 80);
        QCOMPARE(q1, QPointF(5, 5));
        QCOMPARE(q2, QPointF(5, 5));
    }

    // The value may be anything found in a document. Names match in any case and with spaces
    // around them; no value or a number gives tiles.
    void materialsFromAnyValue_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("material");
        QTest::newRow("trava") << QVariant(QStringLiteral("Trava")) << int(FloorMaterial::Grass);
        QTest::newRow("beton") << QVariant(QStringLiteral(" beton")) << int(FloorMaterial::Concrete);
        QTest::newRow("behaton") << QVariant(QStringLiteral("BEHATON")) << int(FloorMaterial::Behaton);
        QTest::newRow("pločice") << QVariant(QStringLiteral("pločice")) << int(FloorMaterial::Tiles);
        QTest::newRow("none") << QVariant() << int(FloorMaterial::Tiles);
        QTest::newRow("number") << QVariant(qint64(3)) << int(FloorMaterial::Tiles);
    }
    void materialsFromAnyValue() {
        QFETCH(QVariant, value);
        QFETCH(int, material);
        // Compared as ints to fit the int column of the data table.
        QCOMPARE(int(floorMaterialFromAny(value)), material);
    }
};

ZD_REGISTER_TEST(TestEditorElement)
#include "tst_editor_element.moc"
