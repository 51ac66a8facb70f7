// The owner's status changes as both reservation screens run them, against the local backend:
// each target takes its own way (the server's terminal function, or the status written) and a
// failure comes back as its text instead of an exception.

#include "features/calendar/details/owner_reservation_actions.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"

#include <QtTest/QTest>

using namespace testsupport;

// Seeds one pending reservation, signs the owner in and changes its status through
// OwnerReservationActions, then reads the document back from the backend. The returned optional is
// empty on success and holds the failure text otherwise. One table walks through the targets and a
// missing reservation; the other changes the document from a second client first, so the status
// passed in is out of date. The account has to be added to the cloud before the sign-in, and the
// actions are made from the signed-in context.
class TestOwnerReservationActions : public QObject {
    Q_OBJECT
private slots:
    void changeStatus_data() {
        QTest::addColumn<QString>("docId");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("storedStatus");   // empty: the change fails
        QTest::addColumn<QVariant>("cancelReason");  // what the server's terminal function stores
        QTest::newRow("confirmed is written") << "r1"
                                              << "confirmed" << QString() << "confirmed" << QVariant();
        // No reason is given here, yet "owner_denied" is stored: the server supplies its own for a
        // denial.
        QTest::newRow("denied by the server") << "r1"
                                              << "denied" << QString() << "denied" << QVariant("owner_denied");
        // A reason given by the caller is stored as it stands.
        QTest::newRow("cancelled by the server") << "r1"
                                                 << "cancelled"
                                                 << "Bolest"
                                                 << "cancelled" << QVariant("Bolest");
        // No document has this id, so the written change has nothing to update. The next row takes
        // the server's way to the same end.
        QTest::newRow("missing reservation") << "nema"
                                             << "confirmed" << QString() << QString() << QVariant();
        QTest::newRow("missing reservation, server") << "nema"
                                                     << "denied" << QString() << QString() << QVariant();
    }
    void changeStatus() {
        QFETCH(QString, docId);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        QFETCH(QString, storedStatus);
        QFETCH(QVariant, cancelReason);
        TestCloud cloud;
        addOwner(cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        // Fixed to r1 even when the row names another id, so the failure rows can check that the
        // existing reservation was not changed by mistake.
        const QString path = kAlpha + QStringLiteral("/reservations_slots/r1");
        cloud.seed(path, {{QStringLiteral("status"), QStringLiteral("pending")},
                          {QStringLiteral("reservationId"), QStringLiteral("r1")},
                          {QStringLiteral("employeeId"), QStringLiteral("A")}});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        const calendar::OwnerReservationActions actions(ctx.context(), base::BusinessPath::parse(kAlpha), docId);
        QCOMPARE(actions.reservationPath(), kAlpha + QStringLiteral("/reservations_slots/") + docId);

        // A row without a reason passes no value at all, not an empty string.
        const std::optional<QString> why = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
        const std::optional<QString> failure = await(actions.changeStatus(QStringLiteral("pending"), to, why));
        if (storedStatus.isEmpty()) {
            QVERIFY(failure);
            QVERIFY2(!failure->trimmed().isEmpty(), "a failure names its reason");
            // This reads r1, which must still be pending after a failed change to "nema".
            QCOMPARE(cloud.read(path)->fields.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
            return;
        }
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        const QVariantMap stored = cloud.read(path)->fields;
        QCOMPARE(stored.value(QStringLiteral("status")).toString(), storedStatus);
        // An invalid QVariant in the row means the field must be absent: confirming must not leave
        // a cancelReason behind.
        QCOMPARE(stored.contains(QStringLiteral("cancelReason")), cancelReason.isValid());
        if (cancelReason.isValid())
            QCOMPARE(stored.value(QStringLiteral("cancelReason")).toString(), cancelReason.toString());
    }

    // The desk offers changes from the status it shows; another desk may have changed it since.
    // A denied reservation has no locks left, so confirming it blindly would let a second
    // booking take its time.
    void staleStatusIsRefused_data() {
        // Each row starts from "pending" on this desk, while the stored status has already moved
        // on to the first column.
        QTest::addColumn<QString>("otherDesk");  // what the other desk stored meanwhile
        QTest::addColumn<QString>("to");
        QTest::newRow("denied, then confirmed") << "denied"
                                                << "confirmed";
        QTest::newRow("cancelled, then finished") << "cancelled"
                                                  << "done";
        QTest::newRow("finished, then no-show") << "done"
                                                << "no_show";
    }
    void staleStatusIsRefused() {
        QFETCH(QString, otherDesk);
        QFETCH(QString, to);
        TestCloud cloud;
        addOwner(cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        const QString path = kAlpha + QStringLiteral("/reservations_slots/r1");
        cloud.seed(path, {{QStringLiteral("status"), QStringLiteral("pending")},
                          {QStringLiteral("reservationId"), QStringLiteral("r1")},
                          {QStringLiteral("employeeId"), QStringLiteral("A")}});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        const calendar::OwnerReservationActions actions(ctx.context(), base::BusinessPath::parse(kAlpha),
                                                        QStringLiteral("r1"));

        // A separate client plays the other desk, so the change does not pass through the context
        // the actions use.
        const std::unique_ptr<docs::Firestore> other = cloud.newClient();
        const QVariantMap change{{QStringLiteral("status"), otherDesk}};
        // The write has to be finished before the next call; otherwise the stored status could
        // still be "pending" and the change would be accepted.
        await(other->doc(path).update(change));

        // In the first row the call says pending to confirmed while "denied" is stored, and this
        // mismatch is what gets it refused.
        const std::optional<QString> failure = await(actions.changeStatus(QStringLiteral("pending"), to, std::nullopt));
        QVERIFY2(failure, "a change from a status no longer stored is refused");
        // Looks for the word for "changed" in the message, so that a failure for some other
        // reason, such as a failed sign-in or request, does not pass as the expected refusal.
        QVERIFY2(failure->contains(QStringLiteral("promijenjen")), qPrintable(*failure));
        // The other desk's status must survive the refused change.
        QCOMPARE(cloud.read(path)->fields.value(QStringLiteral("status")).toString(), otherDesk);

        // From the status now stored the same change goes through.
        QCOMPARE(await(actions.changeStatus(otherDesk, to, std::nullopt)), std::optional<QString>());
        // The pair itself is allowed: denied to confirmed goes through once the caller names
        // "denied" as the current status, so the refusal above came from the outdated status
        // alone.
        QCOMPARE(cloud.read(path)->fields.value(QStringLiteral("status")).toString(), to);
    }
};

ZD_REGISTER_TEST(TestOwnerReservationActions)
#include "tst_owner_reservation_actions.moc"
