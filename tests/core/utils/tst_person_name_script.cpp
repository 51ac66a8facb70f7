/*
 * Checks that a person's name is shown in the script of the reader's language. A tag that contains
 * "cyrl" in any case, is "ru" or starts with "ru-" asks for Cyrillic, and the other tags tried
 * here give Latin. Letters are exchanged by a table, with lj, nj and dž taken as one letter, and
 * what the table lacks stays as it is.
 */
#include "core/utils/person_name_script.h"
#include "support/test_main.h"

using namespace core;
using namespace Qt::StringLiterals;

class TstPersonNameScript : public QObject {
    Q_OBJECT
private slots:
    void format_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Cyrillic name in Bosnian, Љ as Lj") << u"Љиљана Ђорђевић"_s << "bs" << u"Ljiljana Đorđević"_s;
        QTest::newRow("Cyrillic name in English") << u"Џевад Њежић"_s << "en" << u"Dževad Nježić"_s;
        QTest::newRow("Cyrillic name in sr-Latn") << u"Милош"_s << "sr-Latn" << u"Miloš"_s;
        QTest::newRow("Latin name in sr-Cyrl, nj as њ") << u"Njegoš Ljubić"_s << "sr-Cyrl" << u"Његош Љубић"_s;
        QTest::newRow("Latin name in ru") << u"Džana"_s << "ru" << u"Џана"_s;
        QTest::newRow("ru- prefix") << u"Ana"_s << "ru-RU" << u"Ана"_s;
        QTest::newRow("cyrl anywhere, any case") << u"Ana"_s << " SR-CYRL-BA " << u"Ана"_s;
        QTest::newRow("capital digraphs") << u"DŽAMIJA LJUTA NJIVA"_s << "sr-Cyrl" << u"ЏАМИЈА ЉУТА ЊИВА"_s;
        // A small first letter with a capital second is not taken as a pair, so dŽ gives д and Ж.
        QTest::newRow("small d with capital Ž is two letters") << u"dŽ lJ nJ"_s << "sr-Cyrl" << u"дЖ лЈ нЈ"_s;
        // Pairs are matched by their letters alone, so d and ž merge even where they are spoken
        // apart.
        QTest::newRow("digraph across syllables is still taken") << u"nadživjeti"_s << "sr-Cyrl" << u"наџивјети"_s;
        // The last letter of the expected text is a Cyrillic о, although it looks the same: only
        // W, y, x and Q stay.
        QTest::newRow("letters without Cyrillic form stay") << u"Wyx Qo"_s << "sr-Cyrl" << u"Wyx Qо"_s;
        QTest::newRow("mixed script converts the Latin letters") << u"Ana Петровић"_s << "sr-Cyrl" << u"Ана Петровић"_s;
        QTest::newRow("pure Cyrillic unchanged") << u"Петар"_s << "sr-Cyrl" << u"Петар"_s;
        QTest::newRow("Cyrillic outside the table stays in Latin") << u"Щука Ѓ"_s << "bs" << u"Щuka Ѓ"_s;
        QTest::newRow("trimmed") << u"  Марко  "_s << "bs" << u"Marko"_s;
        // Trimming applies only to names with some content.
        QTest::newRow("blanks are returned unchanged") << u"   "_s << "bs" << u"   "_s;
        QTest::newRow("sr prefers Latin") << u"Марко"_s << "sr" << u"Marko"_s;
        // "rus" begins with ru but has no hyphen after it, so it does not ask for Cyrillic.
        QTest::newRow("russian look-alike ru prefix only") << u"Марко"_s << "rus" << u"Marko"_s;
    }
    void format() {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        QCOMPARE(formatPersonNameForLocaleTag(name, tag), shown);
    }

    // Every letter of the alphabet goes to the other script and back.
    void alphabetRoundTrip() {
        // The alphabet order also tests neighbours: LLj has to read back as Л and Љ, and NNj as Н
        // and Њ.
        const QString cyrillic = u"АБВГДЂЕЖЗИЈКЛЉМНЊОПРСТЋУФХЦЧЏШ абвгдђежзијклљмнњопрстћуфхцчџш"_s;
        const QString latin = u"ABVGDĐEŽZIJKLLjMNNjOPRSTĆUFHCČDžŠ abvgdđežzijklljmnnjoprstćufhcčdžš"_s;
        QCOMPARE(detail::toLatin(cyrillic), latin);
        QCOMPARE(detail::toSerbianCyrillic(latin), cyrillic);
    }
};

ZD_REGISTER_TEST(TstPersonNameScript)
#include "tst_person_name_script.moc"
