// What the home page sends and deletes, on the real backend: the announcement to the clients
// (its field's rewriting and the answer's reading), the problem report, and the deletion of the
// own account with the prepared e-mail about the business.

#include "features/home/account/account_deletion.h"
#include "features/home/announcement/owner_broadcast_service.h"
#include "features/home/announcement/sentence_case_formatter.h"
#include "features/home/support/support_report_doc.h"

#include "cloud/auth/auth_part.h"
#include "cloud/http/cloud_server.h"
#include "core/app_context.h"
#include "features/home/staff/staff_test_kit.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/auth/auth_exception.h"
#include "platform/desktop/url_launcher.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

using home::SentenceCaseFormatter;
using testsupport::kAlpha;
using testsupport::kOwner;

using stafftest::failureOf;

// Checks the home page's texts, gates and backend calls, with one TestCloud and one signed-in
// TestContext shared by the test functions. initTestCase builds the backend, adds the account and
// signs it in; cleanupTestCase takes them down in reverse. Qt Test feeds a function that has a
// _data partner one row at a time, and the function fetches the columns by name. The announcement
// and the problem report go through the shared backend, while the formatter, countdown, failure
// text and mail checks work on plain values and depend on no order.
class TestHomeMessages : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    // Built on *m_cloud and so declared after it: members are destroyed in reverse order, which
    // ends the context before its backend.
    std::unique_ptr<testsupport::TestContext> m_ctx;

    core::AppContext &ctx() const { return m_ctx->context(); }

private slots:
    // The account has to exist before the sign-in. Its single access entry, alpha as an employee,
    // is what lets announcementSent succeed for alpha and be refused for beta. When a check fails
    // here, Qt Test runs none of the test functions.
    void initTestCase() {
        m_cloud = std::make_unique<testsupport::TestCloud>(testsupport::TestCloud::Access::Rules);
        testsupport::addOwner(*m_cloud, kOwner, {testsupport::accessEntry(kAlpha, "employee")});
        m_ctx = std::make_unique<testsupport::TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
    }
    void cleanupTestCase() {
        m_ctx.reset();
        m_cloud.reset();
    }

    void sentenceCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three sentences") << "prvo. drugo! treće? kraj"
                                         << "Prvo. Drugo! Treće? Kraj";
        QTest::newRow("a digit first") << "3 dana popusta"
                                       << "3 Dana popusta";
        // љ and џ are not raised and do not use up the pending capital either, so it falls on the
        // second letter: у becomes У and а becomes А.
        QTest::newRow("cyrillic outside the class") << "љубав. џак"
                                                    << "љУбав. џАк";
        QTest::newRow("cyrillic inside the class") << "добро јутро"
                                                   << "Добро јутро";
        QTest::newRow("capitals stay") << "NOVO u PONUDI"
                                       << "NOVO u PONUDI";
        // A full upper-casing of ß gives SS, two units for one, which would break the size check
        // in sentenceCase. The letter stays as it is and still uses up the capital, so the a is
        // not raised.
        QTest::newRow("sharp s stays one unit") << "ßa"
                                                << "ßa";
        // Unlike a digit or a quote, this sign uses up the pending capital although it has no
        // capital form, so ok stays small.
        QTest::newRow("times sign clears the flag") << "× ok"
                                                    << "× ok";
        QTest::newRow("letter after a quote") << "\"hej\" rekao je"
                                              << "\"Hej\" rekao je";
        QTest::newRow("empty") << ""
                               << "";
    }
    void sentenceCase() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const SentenceCaseFormatter::Value v = SentenceCaseFormatter::format(typed, int(typed.size()) + 3);
        QCOMPARE(v.text, shown);
        QCOMPARE(v.text.size(), typed.size());
        // For "ßa" the caret goes in as 5 and comes back as 2, the length. The empty text differs:
        // its caret of 0 + 3 comes back as 3.
        QCOMPARE(v.caret, typed.isEmpty() ? int(typed.size()) + 3 : int(shown.size()));  // held inside the text
        QCOMPARE(SentenceCaseFormatter::format(typed, 1).caret, 1);
    }

    // One family is three emoji of two UTF-16 units each and two joiners, 8 units in all, yet a
    // reader sees one character. So 501 of them are 4008 units, and the limit keeps 500 * 8 =
    // 4000. A cut after 500 units would end inside the 63rd family.
    void fiveHundredCharactersAsReadersCountThem() {
        const QString family = QString::fromUtf8("👩‍👩‍👧");
        QString text;
        for (int i = 0; i < 501; ++i) text += family;
        const QString limited = home::AnnouncementText::limited(text);
        QCOMPARE(limited.size(), family.size() * 500);
        QCOMPARE(home::AnnouncementText::counter(limited), QString("500/500"));
        QCOMPARE(home::AnnouncementText::counter(QString::fromUtf8("e\u0301")), QString("1/500"));  // e with its accent
    }

    void broadcastAnswer_data() {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<bool>("fails");
        // A fractional count is cut, not rounded: 3.7 is read as 3.
        QTest::newRow("counts") << QVariantMap{{"ok", true}, {"sentCount", 3.7}, {"failedCount", qint64(1)}} << false;
        // Text and flags are refused as counts, although QVariant itself would convert "3" to 3
        // and true to 1.
        QTest::newRow("count as text") << QVariantMap{{"ok", true}, {"sentCount", "3"}} << true;
        QTest::newRow("count as flag") << QVariantMap{{"totalTokens", true}} << true;
        // Two lenient cases: ok given as text reads as false, and a null count reads as an absent
        // one. Neither makes the reading fail.
        QTest::newRow("nulls") << QVariantMap{{"ok", "true"}, {"sentCount", docs::nullValue()}} << false;
    }
    // A row that must fail has to throw base::AppError; other exception types are not caught here.
    // If fromMap returns for such a row, QVERIFY(!fails) reports it.
    void broadcastAnswer() {
        QFETCH(QVariantMap, answer);
        QFETCH(bool, fails);
        try {
            const home::OwnerBroadcastResult r = home::OwnerBroadcastResult::fromMap(answer);
            QVERIFY(!fails);
            // The type is tested first because toBool() alone would turn the text "true" into
            // true, while the result must be false for it.
            QCOMPARE(r.ok, answer.value("ok").typeId() == QMetaType::Bool && answer.value("ok").toBool());
            if (answer.contains("failedCount")) {
                QCOMPARE(r.sentCount, std::optional<qint64>(3));
                QCOMPARE(r.failedCount, std::optional<qint64>(1));
            } else {
                QVERIFY(!r.sentCount);
            }
            QVERIFY(!r.totalTokens);
        } catch (const base::AppError &) {
            QVERIFY(fails);
        }
    }

    // An employee sends too; the server answers with counts.
    void announcementSent() {
        const home::OwnerBroadcastService service;
        const auto r = testsupport::await(service.sendBusinessAnnouncement(kAlpha, "  Sutra ne radimo.  "));
        QVERIFY(r.ok);
        QCOMPARE(r.sentCount, std::optional<qint64>(0));
        QCOMPARE(failureOf(service.sendBusinessAnnouncement(testsupport::kBeta, "Sutra ne radimo.")),
                 QString("Nemate pristup ovom salonu."));
    }

    void problemReport() {
        const auto user = ctx().auth().currentUser();
        const QString id = testsupport::await(home::SupportReportDoc::send(
            ctx().firestore(), "login_problem", "  Ne mogu se prijaviti.\nPomozite.  ", user));
        const auto doc = m_cloud->read(home::SupportReportDoc::collectionPath() + "/" + id);
        QVERIFY(doc);
        // A copy, because take() below removes the two timestamps. What is left has known values
        // and is compared as one map, so a missing or an additional field fails the test too.
        QVariantMap f = doc->fields;
        QVERIFY(docs::isTimestamp(f.value("createdAt")));
        QCOMPARE(f.take("createdAt"), f.take("updatedAt"));
        // The outer blanks of the description are trimmed and its inner line break is kept. The
        // absent display name is stored as an explicit null, not left out.
        const QVariantMap expected{
            {"reportId", id},
            {"kind", "general_issue"},
            {"status", "pending"},
            {"category", "login_problem"},
            {"description", "Ne mogu se prijaviti.\nPomozite."},
            {"sourceApp", "owner"},
            {"sourceScreen", "home_page"},
            {"platform", "windows"},
            {"reporter", QVariantMap{{"uid", user->uid}, {"email", kOwner}, {"displayName", docs::nullValue()}}},
            {"context", QVariantMap{{"section", "owner_home_general_issue"}}}};
        QCOMPARE(f, expected);

        QCOMPARE(failureOf(home::SupportReportDoc::send(ctx().firestore(), "other", "   ", user)),
                 QString("Unesi opis problema."));
        // A reporter the backend would not believe is refused there.
        platform::AuthUser forged = *user;
        forged.uid = "someone-else";
        QVERIFY(!failureOf(home::SupportReportDoc::send(ctx().firestore(), "other", "x", forged)).isEmpty());
    }

    // Deleting needs three things at once: the countdown run out, the confirmation given and no
    // deletion under way. The confirmation comes first here to show that it does not shorten the
    // countdown.
    void deleteGate() {
        const l10n::AppLocalizationsBs bs;
        home::DeleteAccountGate gate;
        QCOMPARE(gate.buttonLabel(bs), QString("Trajno obriši nalog (10)"));
        gate.setConfirmed(true);
        // Nine ticks take the label from 10 to 1 and return false; the tenth returns true and
        // drops the number.
        for (int i = 1; i <= 9; ++i) {
            QVERIFY(!gate.tick());
            QVERIFY(!gate.canDelete());
        }
        QCOMPARE(gate.buttonLabel(bs), QString("Trajno obriši nalog (1)"));
        QVERIFY(gate.tick());
        QCOMPARE(gate.buttonLabel(bs), QString("Trajno obriši nalog"));
        QVERIFY(gate.canDelete());
        gate.setConfirmed(false);
        QVERIFY(!gate.canDelete());
        // Confirmed again, so that the busy state alone is what closes the gate.
        gate.setConfirmed(true);
        gate.setBusy(true);
        QVERIFY(!gate.canDelete());
        QCOMPARE(gate.buttonLabel(l10n::AppLocalizationsEn()), QString("Deleting..."));
    }

    void deleteFailureTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("recent sign-in") << 0
                                        << "Zbog sigurnosti potrebno je da se ponovo prijaviš prije brisanja naloga.";
        QTest::newRow("no user") << 1 << "Nema prijavljenog korisnika.";
        QTest::newRow("other sign-in failure") << 2 << "Došlo je do greške prilikom brisanja naloga.";
        QTest::newRow("data with a message") << 3 << "Greška pri brisanju podataka: Nema veze.";
        // With an empty message the error code takes its place in the text.
        QTest::newRow("data without one") << 4 << "Greška pri brisanju podataka: unavailable";
        QTest::newRow("anything else") << 5 << "Došlo je do greške prilikom brisanja naloga.";
    }
    void deleteFailureTexts() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        const l10n::AppLocalizationsBs bs;
        // The exception arrives as a std::exception reference, so failureText has to tell the
        // types apart at run time. std::runtime_error gets the general text.
        auto of = [&](const std::exception &e) { return home::AccountDeletion::failureText(e, bs); };
        switch (kind) {
        case 0: QCOMPARE(of(platform::AuthException("requires-recent-login", "x")), text); break;
        case 1: QCOMPARE(of(platform::AuthException("user-not-found", "x")), text); break;
        case 2: QCOMPARE(of(platform::AuthException("network-request-failed", "x")), text); break;
        case 3: QCOMPARE(of(docs::DocsError("unavailable", "Nema veze.")), text); break;
        case 4: QCOMPARE(of(docs::DocsError("unavailable", "")), text); break;
        default: QCOMPARE(of(std::runtime_error("x")), text); break;
        }
    }

    void supportMail() {
        const QUrl url = home::AccountDeletion::supportMail("podrska@zentavo.app", "Ana@Example.ba");
        QVERIFY(platform::UrlLauncher::isLaunchable(url));
        QCOMPARE(url.path(), QString("podrska@zentavo.app"));
        // The encoded form is checked because mail programs take a plus sign literally: blanks
        // must be %20, and line breaks %0A.
        const QString encoded = url.toString(QUrl::FullyEncoded);
        QVERIFY2(encoded.contains("subject=Zahtjev%20za%20brisanje%20biznisa"), qPrintable(encoded));
        QVERIFY2(encoded.contains("body=Pozdrav%2C%0A%0A"), qPrintable(encoded));
        const QUrlQuery query(url);
        QCOMPARE(
            query.queryItemValue("body", QUrl::FullyDecoded),
            QString("Pozdrav,\n\nŽelim obrisati svoj biznis iz Zentavo sistema.\n\nEmail vlasnika: Ana@Example.ba\n\n"
                    "Molim vas da obradite zahtjev.\n"));
    }
};

// The deletion itself, on a backend of its own (each case deletes or ages its account).
class TestAccountDeletion : public QObject {
    Q_OBJECT

private slots:
    void deletion_data() {
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("stale");
        QTest::newRow("the record goes with the account") << true << false;
        QTest::newRow("no record") << false << false;
        QTest::newRow("stale sign-in keeps both") << true << true;
    }
    void deletion() {
        QFETCH(bool, record);
        QFETCH(bool, stale);
        testsupport::TestCloud cloud(testsupport::TestCloud::Access::Rules);
        const QString email = QStringLiteral("Vlasnik@Salon.ba");
        testsupport::addOwner(cloud, email,
                              record ? QVariantList{testsupport::accessEntry(kAlpha, "owner")} : QVariantList());
        testsupport::TestContext ctx(cloud);
        QVERIFY(ctx.signIn(email));
        auto &accounts = cloud.server().part<cloud::AuthPart>()->accounts();
        if (stale) {
            // Read once, after the sign-in, and captured by value: the clock then stands still 6 *
            // 60 * 1000 = 360000 ms later, which makes the sign-in too old for deleting the
            // account.
            const qint64 start = accounts.nowMs();
            accounts.setClockForTesting([start] { return start + 6 * 60 * 1000; });
        }
        const QString id = ctx.context().auth().currentUser()->email.trimmed().toLower();
        QCOMPARE(id, QString("vlasnik@salon.ba"));
        // Gives the text made for the user, or an empty string on success; failureOf would give
        // the bare message instead.
        const QString failure = [&] {
            try {
                testsupport::await(
                    home::AccountDeletion::deleteAccount(ctx.context().firestore(), ctx.context().auth(), id));
            } catch (const std::exception &e) {
                return home::AccountDeletion::failureText(e, l10n::AppLocalizationsBs());
            }
            return QString();
        }();
        if (stale) {
            QCOMPARE(failure, QString("Zbog sigurnosti potrebno je da se ponovo prijaviš prije brisanja naloga."));
            // Both have to survive: a record deleted ahead of the refusal would leave an account
            // without its data.
            QVERIFY(cloud.read("owners/" + id));
            QVERIFY(accounts.findByEmail(id));
        } else {
            QCOMPARE(failure, QString());
            QVERIFY(!cloud.read("owners/" + id));
            QVERIFY(!accounts.findByEmail(id));
            QVERIFY(!ctx.context().auth().currentUser());
        }
    }
};

ZD_REGISTER_TEST(TestHomeMessages)
ZD_REGISTER_TEST(TestAccountDeletion)

#include "tst_home_messages.moc"
