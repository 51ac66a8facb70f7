// Signing in and registering through the screens, against the real backend.
#include "cloud/auth/auth_part.h"
#include "cloud/cli/demo_seed.h"
#include "core/app_context.h"
#include "core/auth/auth_service.h"
#include "core/auth/owner_session.h"
#include "core/theme/theme_manager.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"
#include "platform/auth/auth_client.h"
#include "platform/ui/router.h"
#include "shared/base/app_error.h"
#include "support/desk_app.h"
#include "support/test_accounts.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace app;
using namespace auth;
using namespace base;
using namespace core;
using namespace testsupport;

namespace {

// A missing label gives a text such as "<no dialogTitle>" instead of an empty one, so a failed
// comparison names the widget that was not there.
QString textOf(const QString &objectName) {
    auto *label = testsupport::findWidget<QLabel>(objectName);
    return label ? label->text() : QStringLiteral("<no %1>").arg(objectName);
}

// Closes the alert on screen with its "OK" and gives its title and text.
QPair<QString, QString> takeAlert() {
    // Allows 10 s because an alert may have to wait for the backend's answer. If none comes, both
    // strings are empty and the caller's comparison fails.
    if (!testsupport::waitForWidget(QStringLiteral("alertDialog"), nullptr, 10000)) return {};
    // Read before the click, since the labels go away with the dialog.
    QPair<QString, QString> shown{textOf(QStringLiteral("dialogTitle")), textOf(QStringLiteral("dialogText"))};
    testsupport::click(QStringLiteral("dialogAction_ok"));
    // Waits until the dialog is gone, so that a later takeAlert() cannot pick up this one again.
    testsupport::waitFor([] { return !testsupport::findWidget(QStringLiteral("alertDialog")); });
    return shown;
}

// Looks once and does not wait. To prove that something is absent, the caller first has to wait
// for whatever could have brought it up.
bool visible(const QString &objectName) { return testsupport::findWidget(objectName) != nullptr; }

// The verification messages the backend has written.
int outboxSize(testsupport::TestCloud &cloud) {
    // Counts files, one for each message. Callers compare the number before and after an action
    // and do not rely on a fixed total.
    return int(QDir(cloud.dataDir() + QStringLiteral("/outbox")).entryList(QDir::Files).size());
}

}  // namespace

// Each test works on a backend of its own and starts its desk after seeding it. The desk is a
// local of the test, so it is gone before cleanup() drops the backend.
class TstSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestCloud> m_cloud;

private slots:
    void init() { m_cloud = std::make_unique<testsupport::TestCloud>(); }
    void cleanup() { m_cloud.reset(); }

    // An allowed owner goes from the sign-in page to the shell without the page navigating.
    void signInLeadsToTheShell() {
        DeskApp::addOwner(
            *m_cloud, kOwner,
            {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa"))});
        DeskApp desk(*m_cloud);
        QVERIFY(testsupport::waitForWidget(QStringLiteral("loginPage")));
        QCOMPARE(desk.location(), QStringLiteral("/login"));
        // No notice before the first attempt, so one that shows up in the other tests is the
        // result of signing in.
        QVERIFY(!visible(QStringLiteral("loginNotice")));
        // The two leading spaces must be trimmed off, or no account would match the address.
        QVERIFY(desk.signInThroughThePage(QStringLiteral("  ") + kOwner));
        QVERIFY(testsupport::waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 10000));
        QVERIFY(testsupport::waitForWidget(QStringLiteral("baseShell")));
        QVERIFY(!visible(QStringLiteral("loginPage")));
    }

    // What the desk's first start creates lets the demo owner in.
    void demoOwnerSignsIn() {
        testsupport::TestCloud &cloud = *m_cloud;
        // The accounts go straight into the server's own account list, while the documents come
        // back through the callback and are seeded from there. The result carries the credentials
        // and the store to expect.
        const cloud::DemoSeed::Result demo =
            cloud::DemoSeed::run(cloud.server().part<cloud::AuthPart>()->accounts(),
                                 [&cloud](const cloud::DemoSeed::Documents &docs) { cloud.seedAll(docs); });
        DeskApp desk(cloud);
        QVERIFY(desk.signInThroughThePage(demo.email, demo.password));
        QVERIFY(testsupport::waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 10000));
        // Nothing picks a store in this test; the session has to select the demo store by itself.
        QCOMPARE(desk.session()->selectedStore()->businessPath, demo.businessPath);
    }

    void wrongPasswordShowsTheBackendsMessage() {
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        DeskApp desk(*m_cloud);
        // What the authentication client itself says of this password.
        QString expected;
        try {
            // Uses the desk's own authentication client, so the text expected from the page is
            // produced the same way and no wording is fixed here. The sign-in fails, so the desk
            // is still signed out afterwards.
            testsupport::await(AuthService(desk.context().auth()).signInEmail(kOwner, QStringLiteral("kriva-lozinka")));
        } catch (const std::exception &e) {
            expected = AppError::textOf(e);
        }
        // Empty would mean that the sign-in did not throw, and the comparison below would prove
        // nothing.
        QVERIFY(!expected.isEmpty());

        QVERIFY(desk.signInThroughThePage(kOwner, QStringLiteral("kriva-lozinka")));
        const auto [title, text] = takeAlert();
        QCOMPARE(title, QStringLiteral("Greška pri prijavi"));
        QCOMPARE(text, expected);
        auto *page = testsupport::findWidget<LoginPage>(QStringLiteral("loginPage"));
        // The page must be usable again after the refusal, with both fields as typed, so that the
        // owner can correct the password and not start over.
        QVERIFY(page && !page->isBusy());
        QCOMPARE(testsupport::findWidget<QLineEdit>(QStringLiteral("loginEmail"))->text(), kOwner);
        QCOMPARE(testsupport::findWidget<QLineEdit>(QStringLiteral("loginPassword"))->text(),
                 QStringLiteral("kriva-lozinka"));
        QCOMPARE(desk.location(), QStringLiteral("/login"));
    }

    // A signed-in user who is kept out stays on the sign-in page and learns why.
    void keptOutUserSeesWhy_data() {
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QVariantMap>("record");  // empty: none
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("resend");
        // The record of an owner who would be let in. The first row uses it unchanged with an
        // unverified address, so only the verification stands in the way.
        const QVariantMap owner{
            {QStringLiteral("accessLevels"), QVariantList{accessEntry(kAlpha, QStringLiteral("owner"))}}};
        QVariantMap inactive = owner;
        inactive.insert(QStringLiteral("active"), false);
        QTest::newRow("e-mail not verified")
            << false << owner << "Email nije verifikovan. Provjeri inbox i klikni verification link." << true;
        QTest::newRow("no owner record") << true << QVariantMap() << "Nemaš owner pristup." << false;
        QTest::newRow("deactivated") << true << inactive << "Owner nalog je deaktiviran." << false;
        QTest::newRow("no store") << true << QVariantMap{{QStringLiteral("accessLevels"), QVariantList{}}}
                                  << "Nemaš accessLevels. Kontaktiraj podršku." << false;
        // A string where a list belongs makes the loading itself fail, unlike the refusals above.
        // The notice ends in the error's own text, so the row holds only its beginning.
        QTest::newRow("unreadable record")
            << true << QVariantMap{{QStringLiteral("accessLevels"), QStringLiteral("owner")}}
            << "Provjera pristupa nije uspjela: " << false;
    }
    void keptOutUserSeesWhy() {
        QFETCH(bool, verified);
        QFETCH(QVariantMap, record);
        QFETCH(QString, notice);
        QFETCH(bool, resend);
        // The account is made without addOwner(), so that the record can be missing or malformed
        // while the sign-in itself succeeds.
        testsupport::createAccount(m_cloud->server(), kOwner, kPassword, verified);
        if (!record.isEmpty()) {
            QVariantMap doc{{QStringLiteral("email"), kOwner}, {QStringLiteral("active"), true}};
            // Row fields replace the defaults of the same name. For "deactivated", "active" starts
            // as true and ends as false; the other rows keep true.
            for (auto it = record.cbegin(); it != record.cend(); ++it) doc.insert(it.key(), it.value());
            m_cloud->seed(QStringLiteral("owners/") + kOwner, doc);
        }
        DeskApp desk(*m_cloud);
        QVERIFY(desk.signInThroughThePage(kOwner));
        QVERIFY(desk.waitForSettled());
        QVERIFY(testsupport::waitFor([] { return testsupport::findWidget(QStringLiteral("loginNotice")) != nullptr; }));
        // Compares the beginning only, because of the row whose notice goes on with an error text.
        QVERIFY2(textOf(QStringLiteral("loginNoticeText")).startsWith(notice),
                 qPrintable(textOf(QStringLiteral("loginNoticeText"))));
        QCOMPARE(visible(QStringLiteral("loginResendButton")), resend);
        // The retry button belongs to a failed load alone. A refusal such as a deactivated account
        // is an answer already, and asking again is not offered.
        const bool failed = desk.session()->state() == OwnerState::loadFailed;
        QCOMPARE(visible(QStringLiteral("loginRetryButton")), failed);
        QCOMPARE(desk.location(), QStringLiteral("/login"));
        if (resend) {
            // Asks for the e-mail again; nothing is shown afterwards and the page stays.
            const int sent = outboxSize(*m_cloud);
            QVERIFY(testsupport::click(QStringLiteral("loginResendButton")));
            // Compared with the count taken before the click, as earlier messages may already lie
            // in the outbox.
            QVERIFY(testsupport::waitFor([&] { return outboxSize(*m_cloud) > sent; }));
            QVERIFY(desk.waitForRequests());  // the page has had the answer
            // Holds only because the answer has been waited for; checked sooner, an alert could
            // still follow.
            QVERIFY(!visible(QStringLiteral("alertDialog")));
        }
        if (failed) {
            // Mended record: "try again" lets the owner in.
            m_cloud->seed(
                QStringLiteral("owners/") + kOwner,
                {{QStringLiteral("email"), kOwner},
                 {QStringLiteral("active"), true},
                 {QStringLiteral("accessLevels"), QVariantList{accessEntry(kAlpha, QStringLiteral("owner"))}}});
            // The seed above replaced the record under the same path. Retrying reads it again for
            // the user who is already signed in, with no password typed.
            QVERIFY(testsupport::click(QStringLiteral("loginRetryButton")));
            QVERIFY(testsupport::waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 10000));
        }
    }

    // An empty problem means that the input is accepted. Where several rules are broken, the row
    // also fixes which one is reported.
    void registrationChecks_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no e-mail") << "   "
                                   << "lozinka"
                                   << "lozinka"
                                   << "Email i lozinka su obavezni.";
        // The two empty passwords match and are also too short, yet the missing entry is what gets
        // reported: that check comes before the length.
        QTest::newRow("no password") << "a@b.ba"
                                     << ""
                                     << ""
                                     << "Email i lozinka su obavezni.";
        QTest::newRow("five characters") << "a@b.ba"
                                         << "12345"
                                         << "12345"
                                         << "Lozinka mora imati bar 6 karaktera.";
        QTest::newRow("six characters") << "a@b.ba"
                                        << "123456"
                                        << "123456"
                                        << "";
        // Passwords are not trimmed, so six spaces count as six characters, whereas an e-mail of
        // spaces counts as none.
        QTest::newRow("six spaces") << "a@b.ba"
                                    << "      "
                                    << "      "
                                    << "";
        QTest::newRow("different") << "a@b.ba"
                                   << "123456"
                                   << "123457"
                                   << "Lozinke se ne poklapaju.";
        QTest::newRow("not trimmed") << "a@b.ba"
                                     << "123456"
                                     << "123456 "
                                     << "Lozinke se ne poklapaju.";
    }
    void registrationChecks() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(QString, problem);
        QCOMPARE(RegisterPage::validate(email, password, repeated), problem);
    }

    // Registration leaves the new, unverified account signed out and sends the user to sign in.
    void registrationThenCheckEmail() {
        DeskApp desk(*m_cloud);
        desk.router()->go(QStringLiteral("/register"));
        QVERIFY(testsupport::waitForWidget(QStringLiteral("registerPage")));
        QVERIFY(testsupport::typeText(QStringLiteral("registerEmail"), QStringLiteral("  nova@salon.ba ")));
        QVERIFY(testsupport::typeText(QStringLiteral("registerPassword"), QStringLiteral("tajna12")));
        // "tajna12" has seven characters and passes the length check, so the differing repetition
        // is the only problem left to report.
        QVERIFY(testsupport::typeText(QStringLiteral("registerRepeatPassword"), QStringLiteral("tajna1")));
        QVERIFY(testsupport::click(QStringLiteral("registerButton")));
        QCOMPARE(takeAlert(),
                 (QPair<QString, QString>{QStringLiteral("Greška"), QStringLiteral("Lozinke se ne poklapaju.")}));
        QCOMPARE(desk.location(), QStringLiteral("/register"));

        // Only the repetition is typed again. The e-mail and the password must have survived the
        // alert, and typeText() has to replace the old text, not add to it.
        QVERIFY(testsupport::typeText(QStringLiteral("registerRepeatPassword"), QStringLiteral("tajna12")));
        QVERIFY(testsupport::click(QStringLiteral("registerButton")));
        const auto [title, text] = takeAlert();
        QCOMPARE(title, QStringLiteral("Provjeri email"));
        QCOMPARE(text, QStringLiteral(
                           "Poslali smo verification email na:\nnova@salon.ba\n\nVerifikuj email, pa se prijavi."));
        QVERIFY(testsupport::waitFor([&] { return desk.location() == QStringLiteral("/login"); }));
        // Having an account is not the same as being signed in: the desk must hold no user once it
        // is back on the sign-in page.
        QVERIFY(!desk.context().auth().currentUser());

        // The account exists, unverified, under the trimmed address.
        auto client =
            testsupport::signedInClient(m_cloud->baseUrl(), QStringLiteral("nova@salon.ba"), QStringLiteral("tajna12"));
        // A client apart from the desk signs in with the trimmed address and the typed password,
        // which proves what the backend stored.
        QVERIFY(client->currentUser() && !client->currentUser()->emailVerified);

        // The same address again is the backend's refusal, shown as a failed registration.
        desk.router()->go(QStringLiteral("/register"));
        QVERIFY(testsupport::waitForWidget(QStringLiteral("registerPage")));
        QVERIFY(testsupport::typeText(QStringLiteral("registerEmail"), QStringLiteral("nova@salon.ba")));
        QVERIFY(testsupport::typeText(QStringLiteral("registerPassword"), QStringLiteral("tajna12")));
        QVERIFY(testsupport::typeText(QStringLiteral("registerRepeatPassword"), QStringLiteral("tajna12")));
        QVERIFY(testsupport::click(QStringLiteral("registerButton")));
        // The input is valid, so the page's own checks let it through and the refusal comes from
        // the backend. Hence a different title from the plain "Greška" of the mismatch above.
        const auto refused = takeAlert();
        QCOMPARE(refused.first, QStringLiteral("Registracija greška"));
        QVERIFY(!refused.second.isEmpty());
        QCOMPARE(desk.location(), QStringLiteral("/register"));
    }

    void pictures_data() { testsupport::addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // The last argument leaves the address unverified. The sign-in below then stays on this
        // page, and "page" remains valid for the second picture.
        DeskApp::addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))}, false);
        DeskApp desk(*m_cloud);
        desk.setDark(dark);
        auto *page = testsupport::waitForWidget<LoginPage>(QStringLiteral("loginPage"));
        QVERIFY(page);
        QVERIFY(testsupport::processQueued());  // the layout and style requests queued so far
        testsupport::savePicture(desk.window(), dark ? QStringLiteral("login_dark") : QStringLiteral("login_light"));
        // The notice of an unverified address, as the owner meets it after the first sign-in.
        QVERIFY(desk.signInThroughThePage(kOwner));
        QVERIFY(testsupport::waitForWidget(QStringLiteral("loginNotice")));
        // The notice can appear while the page is still busy; the picture is to show it at rest.
        QVERIFY(testsupport::waitFor([&] { return !page->isBusy(); }));
        testsupport::savePicture(
            desk.window(), dark ? QStringLiteral("login_unverified_dark") : QStringLiteral("login_unverified_light"));
    }
};

ZD_REGISTER_TEST(TstSignIn)

#include "tst_sign_in.moc"
