// "translateBusinessServiceText" on the real backend through the desk's functions client: the
// answer in both Serbian scripts, the arguments it refuses and the callers it refuses.

#include "cloud/functions/function_test_kit.h"

#include "core/firebase/callable_fallback.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {

// The salon that both the owner and the employee are given. The requests below spell it in two
// parts, "business_sarajevo" and "b1", so a change here must be made there too.
const QString kBusiness = QStringLiteral("business_sarajevo/b1");

// Builds the call's arguments and leaves out a field whose QVariant is invalid. A row can thus
// pass QVariant() to send a request without "businessId", which differs from sending it empty.
QVariantMap args(const QVariant &city, const QVariant &business, const QVariant &text) {
    QVariantMap a;
    if (city.isValid()) a.insert("cityCollection", city);
    if (business.isValid()) a.insert("businessId", business);
    if (text.isValid()) a.insert("text", text);
    return a;
}

}  // namespace

// One backend serves all the cases here, and the signed-in user stays on it from one case to the
// next. Each case therefore signs in for itself before it calls.
class TestCatalogFunctions : public QObject {
    Q_OBJECT
    std::unique_ptr<testkit::Backend> m_backend;

private slots:
    // The stranger is a real account with a salon of its own, b2, so its refusal shows that access
    // is checked for each business and not just for being signed in.
    void initTestCase() {
        m_backend = std::make_unique<testkit::Backend>();
        m_backend->addUser("vlasnik", {kBusiness});
        m_backend->addUser("radnik", {kBusiness}, "employee");
        m_backend->addUser("stranac", {"business_sarajevo/b2"});
    }
    void cleanupTestCase() { m_backend.reset(); }

    void answersBothScriptsForEveryRoleWithAccess_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("owner") << "vlasnik";
        QTest::newRow("employee") << "radnik";
    }
    void answersBothScriptsForEveryRoleWithAccess() {
        QFETCH(QString, who);
        m_backend->signIn(who);
        // The blanks around the text are deliberate: the answers below are compared without them,
        // so the function has to trim before it translates.
        const QVariantMap a = args("business_sarajevo", "b1", QString::fromUtf8("  Džemal Ćevap "));
        const auto out = testkit::run(core::CallableFallback::call("translateBusinessServiceText", a));
        QVERIFY2(out.ok(), qPrintable(out.errorText()));
        const QVariantMap t = out.value->value("translations").toMap();
        QCOMPARE(t.value("sr-Latn").toString(), QString::fromUtf8("Džemal Ćevap"));
        QCOMPARE(t.value("sr-Cyrl").toString(), QString::fromUtf8("Џемал Ћевап"));
        // These six languages get the trimmed text unchanged. Together with the two Serbian
        // scripts they make the eight entries counted next, so an added language breaks the count
        // until it is listed here.
        for (const char *tag : {"bs", "hr", "en", "de", "ru", "hu"})
            QCOMPARE(t.value(tag).toString(), QString::fromUtf8("Džemal Ćevap"));
        QCOMPARE(t.size(), 8);

        // A Cyrillic text reads back in Latin letters.
        const QVariantMap cyr = args("business_sarajevo", "b1", QString::fromUtf8("Љубица Његош"));
        const auto back = testkit::run(core::CallableFallback::call("translateBusinessServiceText", cyr));
        QVERIFY(back.ok());
        // Љ and Њ are single letters that become two in Latin, "Lj" and "Nj", so a
        // letter-for-letter table of equal lengths would fail here.
        QCOMPARE(back.value->value("translations").toMap().value("sr-Latn").toString(),
                 QString::fromUtf8("Ljubica Njegoš"));
    }

    void refusesBadArgumentsAndStrangers_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("message");
        // The message names the refused field, so each row fills %1 with the one field it spoils.
        // A refusal for another reason then fails the row.
        const QString bad = QString::fromUtf8("Neispravan zahtjev: polje \"%1\" nije ispravno.");
        QTest::newRow("stranger") << "stranac" << args("business_sarajevo", "b1", "Masaža")
                                  << QString::fromUtf8("Nemate pristup ovom salonu.");
        // The complaint is about "businessId", so "business_x" has to pass as a city collection
        // although no such city is set up here.
        QTest::newRow("path climbing out")
            << "vlasnik" << args("business_x", "../y", "Masaza") << bad.arg("businessId");
        QTest::newRow("slash in the city")
            << "vlasnik" << args("business_x/..", "y", "Masaza") << bad.arg("cityCollection");
        // "owners" has no slash or dots. It is refused because only a business collection may be
        // named, not whichever collection exists.
        QTest::newRow("not a city collection")
            << "vlasnik" << args("owners", "b1", "Masaza") << bad.arg("cityCollection");
        QTest::newRow("no business") << "vlasnik" << args("business_sarajevo", QVariant(), "Masaza")
                                     << bad.arg("businessId");
        QTest::newRow("blank text") << "vlasnik" << args("business_sarajevo", "b1", "   ") << bad.arg("text");
        // The number 12 is a valid QVariant, so args() sends it. It must be refused and not turned
        // into the text "12".
        QTest::newRow("text not a text") << "vlasnik" << args("business_sarajevo", "b1", 12) << bad.arg("text");
    }
    void refusesBadArgumentsAndStrangers() {
        QFETCH(QString, who);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, message);
        m_backend->signIn(who);
        const auto out = testkit::run(core::CallableFallback::call("translateBusinessServiceText", arguments));
        QVERIFY(!out.ok());
        // The error text is searched and not compared whole, since it may carry more than the
        // server's message.
        QVERIFY2(out.errorText().contains(message), qPrintable(out.errorText()));
    }

    void refusesWithoutSignIn() {
        // An empty name leaves nobody signed in, which also undoes the sign-in of an earlier case.
        // The arguments are good, so the missing caller is the only reason to refuse.
        m_backend->signIn(QString());
        const QVariantMap a = args("business_sarajevo", "b1", "Masaza");
        QVERIFY(!testkit::run(core::CallableFallback::call("translateBusinessServiceText", a)).ok());
    }
};

ZD_REGISTER_TEST(TestCatalogFunctions)
#include "tst_catalog_functions.moc"
