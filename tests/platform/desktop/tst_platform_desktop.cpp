/*
 * Drives the desktop layer from the outside and checks what comes back: stored settings, resume
 * detection, notifications, the alert sound call, URL opening, the calls a desktop does not offer,
 * and the file dialogs. Outside parties are replaced by doubles or run privately, so a recording
 * launcher receives the URLs and a fake notification server answers on a bus started for the test.
 * Results that arrive later are gathered by signal spies or by a shared outcome record while the
 * test spins the event loop. Some slots change process-wide state such as the launcher instance, a
 * channel handler or the default locale, and give it up again before they end.
 */
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/desktop_notifier.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/freedesktop_notifier.h"
#include "platform/desktop/geolocation.h"
#include "platform/desktop/method_channel.h"
#include "platform/desktop/qt_file_dialogs.h"
#include "platform/desktop/settings_store.h"
#include "platform/desktop/share.h"
#include "platform/desktop/url_launcher.h"
#include "shared/base/app_error.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMainWindow>

#include <memory>

using platform::DesktopNotification;
using platform::SettingsStore;

Q_DECLARE_METATYPE(Qt::ApplicationState)

namespace {

// What a desktop's notification server does, on a bus of the test's own.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One accepted Notify call with the arguments the test looks at. The replaced id, the icon and
    // the timeout are dropped.
    struct Call {
        QString app, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    // In order of arrival, so the first entry belongs to n-1 and the second to n-2. Refused calls
    // are not added.
    QList<Call> calls;
    QList<uint> closedIds;
    QString refuse;  // an error to answer with
    // The id the next accepted call gets. Starting at a known 100 lets the test name ids itself:
    // n-1 becomes 100 and n-2 becomes 101, and the signals sent by hand later rely on exactly
    // these.
    uint next = 100;

public Q_SLOTS:
    // QtDBus derives the exported signature from these parameter types (susssasa{sv}i, returning
    // u). Changing the type of even an unused parameter would stop a client's call from finding
    // this slot.
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int) {
        if (!refuse.isEmpty()) {
            // Once an error reply is sent, QtDBus ignores the slot's return value, so the caller
            // sees the error and not an id of 0. A refused call uses up no id either.
            sendErrorReply(QStringLiteral("org.freedesktop.Notifications.Error"), refuse);
            return 0;
        }
        calls << Call{app, summary, body, actions, hints};
        return next++;
    }
    // Only notes the id and sends no NotificationClosed signal back. The closed event the test
    // checks is sent by hand.
    void CloseNotification(uint id) { closedIds << id; }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};

// Overrides open() alone, so launch() keeps the behaviour of the base class. A URL that launch()
// refuses leaves no entry here, which lets a test tell a refusal from an attempt.
class RecordingLauncher : public platform::UrlLauncher {
public:
    QList<QUrl> opened;

protected:
    bool open(const QUrl &url) override {
        opened << url;
        // Reports success, so a false result from launch() in these tests comes from its own
        // refusal and not from a failed opening.
        return true;
    }
};

// What an asynchronous call left behind. Tests hold it in a shared_ptr that the continuations
// capture by value, so an answer that comes after a failed check has already left the slot still
// writes to live memory.
template <typename T>
struct Outcome {
    // Kept apart from value because an answer can itself be empty: a dialog may finish with no
    // path, and the wait has to end then too.
    bool done = false;
    std::optional<T> value;
    QString error;
};

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows for its
// namesake, which then runs once per row.
class TstPlatformDesktop : public QObject {
    Q_OBJECT
private slots:
    // Writes each kind of value, opens a second store on the same folder and reads everything back
    // by kind. Keys and values contain slashes, a pipe, quotes and spaces, so the stored form has
    // to bring such characters back unchanged.
    void settingsKeepTheirKindAcrossReopening() {
        QTemporaryDir dir;
        SettingsStore::useFolder(dir.path());
        SettingsStore &s = SettingsStore::instance();
        // False is the telling value here: it must come back as a stored false, which differs from
        // the nullopt of an absent key.
        s.setBool(QStringLiteral("owner_dark_mode"), false);
        s.setInt(QStringLiteral("cal_zoom"), 3);
        s.setString(QStringLiteral("app_locale_tag"), QStringLiteral("sr-Latn"));
        s.setString(QStringLiteral("equipment_colors_v1"), QStringLiteral("{\"business_x/y|a b\": 4294901760}"));
        s.setString(QStringLiteral("looks/like a number"), QStringLiteral("1"));
        s.setString(QStringLiteral("gone"), QStringLiteral("x"));
        s.remove(QStringLiteral("gone"));
        // The values have to be on disk before the folder is set again, because the fresh store
        // has only the file to read from.
        s.sync();

        SettingsStore::useFolder(dir.path());  // a fresh store on the same file, as at the next start
        // Fetched anew instead of reusing s, which refers to the store from before the switch.
        SettingsStore &again = SettingsStore::instance();
        QCOMPARE(again.getBool(QStringLiteral("owner_dark_mode")), std::optional<bool>(false));
        QCOMPARE(again.getInt(QStringLiteral("cal_zoom")), std::optional<qint64>(3));
        QCOMPARE(again.getString(QStringLiteral("app_locale_tag")), std::optional<QString>(QStringLiteral("sr-Latn")));
        QCOMPARE(again.getString(QStringLiteral("equipment_colors_v1")),
                 std::optional<QString>(QStringLiteral("{\"business_x/y|a b\": 4294901760}")));
        // A text stays a text, whatever it looks like.
        QCOMPARE(again.getInt(QStringLiteral("looks/like a number")), std::nullopt);
        // Reading with the wrong kind gives nullopt and no conversion: the stored 3 does not turn
        // into true.
        QCOMPARE(again.getBool(QStringLiteral("cal_zoom")), std::nullopt);
        QVERIFY(!again.contains(QStringLiteral("gone")));
        QVERIFY(!again.contains(QStringLiteral("never")));
    }

    void resumedOnlyWhenActiveAgain_data() {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("resumes");
        const int a = Qt::ApplicationActive, i = Qt::ApplicationInactive, h = Qt::ApplicationHidden;
        QTest::newRow("first activation is no resume") << QList<int>{a} << 0;
        QTest::newRow("back from another window") << QList<int>{a, i, a} << 1;
        // Inactive and hidden in a row are one absence, so a, i, h, a gives one resume. The first
        // a only marks the start.
        QTest::newRow("back from hidden") << QList<int>{a, i, h, a} << 1;
        QTest::newRow("twice") << QList<int>{a, i, a, i, a} << 2;
        // The last a follows another a with no absence between them, so only the step from i to a
        // counts.
        QTest::newRow("repeated active counts once") << QList<int>{a, i, a, a} << 1;
    }
    // Feeds the states straight into handleStateChange(), so the result does not depend on what
    // the windowing system does to the test program meanwhile.
    void resumedOnlyWhenActiveAgain() {
        QFETCH(QList<int>, states);
        QFETCH(int, resumes);
        platform::AppLifecycle life(Qt::ApplicationInactive);  // as a program is before its window shows
        QSignalSpy spy(&life, &platform::AppLifecycle::resumed);
        for (int s : states) life.handleStateChange(Qt::ApplicationState(s));
        QCOMPARE(spy.count(), resumes);
    }

    // Follows two notifications through a private bus: shown, clicked, closed by the server,
    // withdrawn by the caller, and at last one refused. The caller's ids (n-1) and the server's
    // (100) have to be translated correctly in both directions.
    void notificationsReachAFreedesktopServer() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed (package dbus-daemon)");
        QProcess bus;
        // Without forking the daemon stays the child of this QProcess, so the kill at the end
        // reaches it. It prints its address on descriptor 1, standard output, where the first line
        // is read below.
        bus.start(daemon,
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        // Two named connections put server and client on opposite sides of the bus although both
        // live in this process. The names are needed again to disconnect them.
        auto serverBus = QDBusConnection::connectToBus(address, QStringLiteral("zd-server"));
        auto clientBus = QDBusConnection::connectToBus(address, QStringLiteral("zd-client"));
        QVERIFY(serverBus.isConnected() && clientBus.isConnected());

        // Asked before and after the service name is registered, so both answers of
        // serverPresent() are covered on the same bus.
        QVERIFY(!platform::FreedesktopNotifier::serverPresent(clientBus));
        FakeNotificationServer server;
        // The object is exported before the service name is taken, so that a client that sees the
        // name also finds an object to call.
        QVERIFY(serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(platform::FreedesktopNotifier::serverPresent(clientBus));

        platform::FreedesktopNotifier notifier(clientBus);
        notifier.setup(QStringLiteral("Zentavo Desk"));
        // The spies are attached before anything is shown, so no early signal is missed.
        QSignalSpy clicked(&notifier, &platform::DesktopNotifier::clicked);
        QSignalSpy closed(&notifier, &platform::DesktopNotifier::closed);
        QSignalSpy failed(&notifier, &platform::DesktopNotifier::failed);
        notifier.show(
            {QStringLiteral("n-1"), QStringLiteral("Nova rezervacija"), QStringLiteral("<b>Ana</b> & co, 10:00")});
        // The fourth field is left at its default for n-1 and set for n-2. It shows in the hints:
        // the first call carries sound-name, the second suppress-sound.
        notifier.show({QStringLiteral("n-2"), QStringLiteral("Otkazano"), QStringLiteral("Mia"), true});
        // The fake server lives on this thread, so its slots run only while the event loop is
        // spun.
        QVERIFY(QTest::qWaitFor([&] { return server.calls.size() == 2; }));
        const auto &c = server.calls.first();
        QCOMPARE(c.app, QStringLiteral("Zentavo Desk"));
        QCOMPARE(c.summary, QStringLiteral("Nova rezervacija"));
        QCOMPARE(c.body, QStringLiteral("&lt;b&gt;Ana&lt;/b&gt; &amp; co, 10:00"));  // never read as markup
        // The key "default" stands for a click on the notification itself, and the ActionInvoked
        // signal below carries the same key.
        QVERIFY(c.actions.contains(QStringLiteral("default")));
        QVERIFY(c.hints.contains(QStringLiteral("sound-name")));
        QVERIFY(server.calls[1].hints.value(QStringLiteral("suppress-sound")).toBool());

        // The server's events come back under the caller's ids.
        // The answers with the server's ids are in: the notifier's pending calls have all gone.
        QVERIFY(QTest::qWaitFor([&] { return notifier.findChildren<QDBusPendingCallWatcher *>().isEmpty(); }));
        // 100 is the id the server gave to n-1. The uint casts matter, as a plain int would give
        // the signal a different D-Bus signature from the one the notification standard defines.
        serverBus.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                  QStringLiteral("org.freedesktop.Notifications"),
                                                  QStringLiteral("ActionInvoked"))
                       << uint(100) << QStringLiteral("default"));
        QVERIFY(QTest::qWaitFor([&] { return clicked.count() == 1; }));
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("n-1"));
        // 101 belongs to n-2, and the second argument is the reason for closing. Only the
        // translated id is checked.
        serverBus.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                  QStringLiteral("org.freedesktop.Notifications"),
                                                  QStringLiteral("NotificationClosed"))
                       << uint(101) << uint(2));
        QVERIFY(QTest::qWaitFor([&] { return closed.count() == 1; }));
        QCOMPARE(closed.first().first().toString(), QStringLiteral("n-2"));

        // n-1 was clicked earlier and must still be known by its server id, so the click may not
        // have dropped the link between n-1 and 100.
        notifier.destroy(QStringLiteral("n-1"));
        QVERIFY(QTest::qWaitFor([&] { return server.closedIds == QList<uint>{100}; }));

        // A refusal is reported, not thrown.
        server.refuse = QStringLiteral("Too many notifications");
        notifier.show({QStringLiteral("n-3"), QStringLiteral("x"), QStringLiteral("y")});
        QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }));
        // The signal names the caller's id although the server never issued one for this call, and
        // it passes on the server's own error text.
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("n-3"));
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("Too many notifications"));
        QCOMPARE(failed.size(), 1);

        QDBusConnection::disconnectFromBus(QStringLiteral("zd-server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("zd-client"));
        bus.kill();
        bus.waitForFinished();
    }

    // The failure arrives through the same signal as a server's refusal, so callers need one path
    // for both. Its wording is left open and only has to be non-empty.
    void withoutANotificationServiceShowingFailsQuietly() {
        platform::NoDesktopNotifier none;
        QSignalSpy failed(&none, &platform::DesktopNotifier::failed);
        none.show({QStringLiteral("n-1"), QStringLiteral("t"), QStringLiteral("b")});  // does not throw
        QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }));
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QVERIFY(!none.isAvailable());
    }

    void theAlertSoundCallIsUnansweredAndIgnored() {
        platform::MethodChannel channel(QStringLiteral("desktop_notifications"));
        auto outcome = std::make_shared<Outcome<QVariant>>();
        // Both continuations set done, so the wait ends whichever way the call goes and the
        // comparison afterwards decides.
        channel.invokeMethod(QStringLiteral("playAlertSound"))
            .then(
                [outcome](const QVariant &v) {
                    outcome->done = true;
                    outcome->value = v;
                },
                [outcome](const std::exception &e) {
                    outcome->done = true;
                    outcome->error = base::AppError::textOf(e);
                });
        QVERIFY(QTest::qWaitFor([&] { return outcome->done; }));
        QCOMPARE(outcome->error, QStringLiteral("MissingPluginException(No implementation found for method "
                                                "playAlertSound on channel desktop_notifications)"));
        platform::playAlertSound();             // the same call, its failure swallowed
        QVERIFY(testsupport::processQueued());  // its queued failure runs (and is swallowed) here

        int played = 0;
        platform::MethodChannel::setHandler(QStringLiteral("desktop_notifications"),
                                            [&](const QString &m, const QVariant &) {
                                                // The comparison adds 1 for the expected method and
                                                // 0 for another, so a stray call would not raise the
                                                // count.
                                                played += m == QStringLiteral("playAlertSound");
                                                return QVariant();
                                            });
        platform::playAlertSound();
        // Checked without spinning the event loop: with a handler in place the call reaches it
        // before playAlertSound() returns.
        QCOMPARE(played, 1);
        // The handler refers to the local played, so it has to be gone before this slot returns.
        platform::MethodChannel::setHandler(QStringLiteral("desktop_notifications"), {});
    }

    // Web addresses need a host. Mail needs exactly one plausible recipient and may add only a
    // subject and a body, each at most once.
    void onlyWebAndMailAddressesAreOpened_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://zentavo.example/download" << true;
        QTest::newRow("http") << "http://127.0.0.1:8787/media/a.png" << true;
        // QUrl stores the scheme in lower case, so this is the same case as plain https.
        QTest::newRow("upper case scheme") << "HTTPS://zentavo.example" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("mail") << "mailto:owner@example.com" << true;
        // Percent-encoded spaces and line breaks in the text are allowed, unlike further headers.
        QTest::newRow("mail with subject and body")
            << "mailto:podrska@zentavo.app?subject=Zahtjev%20za%20brisanje&body=Pozdrav%2C%0A%0AHvala" << true;
        QTest::newRow("mail to two") << "mailto:a@example.com,b@example.com" << false;
        QTest::newRow("mail with a copy") << "mailto:a@example.com?cc=b@example.com" << false;
        QTest::newRow("mail with a second body") << "mailto:a@example.com?body=x&body=y" << false;
        QTest::newRow("mail with another header") << "mailto:a@example.com?subject=x&bcc=b@example.com" << false;
        QTest::newRow("mail without recipient") << "mailto:?subject=x" << false;
        QTest::newRow("mail to no address") << "mailto:owner" << false;
        QTest::newRow("mail to a double at") << "mailto:a@@example.com" << false;
        QTest::newRow("other program") << "zentavodesk://reservation_slots_focus" << false;
        // With a single slash the rest is a path and the host is empty, which is what gets it
        // refused.
        QTest::newRow("no host") << "http:/just/a/path" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAndMailAddressesAreOpened() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        auto launcher = std::make_unique<RecordingLauncher>();
        // setInstance() takes ownership, so a plain pointer is kept for looking at the recorder.
        // It is used only until the instance is replaced at the end.
        RecordingLauncher *rec = launcher.get();
        platform::UrlLauncher::setInstance(std::move(launcher));
        QCOMPARE(platform::UrlLauncher::instance().launch(QUrl(url)), opened);
        // The return value alone is not enough: a refused URL must also not have reached open().
        QCOMPARE(rec->opened.size(), opened ? 1 : 0);
        platform::UrlLauncher::setInstance(nullptr);
    }

    void shareAndPositionAreNotAvailable_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("message");
        QTest::newRow("bs") << "bs"
                            << "Nije dostupno na ovoj platformi.";
        QTest::newRow("en") << "en"
                            << "Not available on this platform.";
    }
    void shareAndPositionAreNotAvailable() {
        QFETCH(QString, locale);
        QFETCH(QString, message);
        // A default-constructed QLocale is the current default, so this keeps the one to restore.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        QStringList errors;
        // The success continuations do nothing, so a call that unexpectedly succeeded would leave
        // fewer than three errors and the wait would fail.
        auto collect = [&errors](const std::exception &e) { errors << base::AppError::textOf(e); };
        platform::Share::instance()
            .shareFiles({QStringLiteral("/tmp/a.pdf")}, QStringLiteral("Izvještaj"), {})
            .then([] {}, collect);
        platform::Geolocation::instance().checkPermission().then([](auto) {}, collect);
        platform::Geolocation::instance().currentPosition().then([](auto) {}, collect);
        QVERIFY(QTest::qWaitFor([&] { return errors.size() == 3; }));
        // Restored before the comparisons, because a failing QCOMPARE leaves the slot at once.
        QLocale::setDefault(before);
        for (const QString &e : errors) QCOMPARE(e, message);
    }

    // Opens three real dialogs in turn and plays the user in each: one image accepted, several
    // images cancelled, one save location accepted. Each call returns before the answer, so the
    // dialog is looked up by object name and driven from here.
    void imagePickerAndSaveDialogs() {
        QMainWindow window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
        QImage(4, 4, QImage::Format_RGB32).save(photo);
        // The user's own folders (named in the temporary config folder the tests run with):
        // images open in Pictures, saves in Documents, never in the working folder.
        const QString pictures = dir.filePath(QStringLiteral("Slike")),
                      documents = dir.filePath(QStringLiteral("Dokumenti"));
        QVERIFY(QDir().mkpath(pictures) && QDir().mkpath(documents));
        // QStandardPaths reads the user's folders from this file on Linux, with the paths in
        // quotes.
        const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
        QVERIFY(QDir().mkpath(QFileInfo(userDirs).path()));
        QFile names(userDirs);
        QVERIFY(names.open(QIODevice::WriteOnly));
        names.write(
            QStringLiteral("XDG_PICTURES_DIR=\"%1\"\nXDG_DOCUMENTS_DIR=\"%2\"\n").arg(pictures, documents).toUtf8());
        // Closing writes the buffered lines out, so the dialogs opened below find them.
        names.close();
        // Removes the file when the slot is left, also through a failed check, so that later tests
        // do not inherit these folders.
        struct Forget {
            QString path;
            ~Forget() { QFile::remove(path); }
        } forget{userDirs};
        platform::QtFileDialogs dialogs;

        auto picked = std::make_shared<Outcome<QString>>();
        dialogs.openImage(&window, QStringLiteral("Odaberi sliku")).then([picked](std::optional<QString> p) {
            picked->done = true;
            picked->value = p;
        });
        auto *dialog = testsupport::waitForWidget<QFileDialog>(QStringLiteral("fileDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp)")});
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Odaberi sliku"));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->directory().absolutePath(), QDir(pictures).absolutePath());
        // The photo lies in the temporary folder itself and not in the Pictures folder the dialog
        // opened in.
        dialog->setDirectory(dir.path());
        dialog->selectFile(photo);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
        // QFileDialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
        QVERIFY(QTest::qWaitFor([&] { return picked->done; }));
        QCOMPARE(picked->value.value_or(QString()), photo);

        auto cancelled = std::make_shared<Outcome<QStringList>>();
        dialogs.openImages(&window, QStringLiteral("Odaberi slike")).then([cancelled](const QStringList &l) {
            cancelled->done = true;
            cancelled->value = l;
        });
        dialog = testsupport::waitForWidget<QFileDialog>(QStringLiteral("fileDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->reject();
        QVERIFY(QTest::qWaitFor([&] { return cancelled->done; }));
        // Cancelling is an answer, not an error: the list arrives and is empty.
        QVERIFY(cancelled->value->isEmpty());

        auto saved = std::make_shared<Outcome<QString>>();
        dialogs
            .saveLocation(&window, QStringLiteral("Zentavo_finance_2025-03-01_2025-03-31.pdf"), QStringLiteral("PDF"),
                          {QStringLiteral("pdf")})
            .then([saved](std::optional<QString> p) {
                saved->done = true;
                saved->value = p;
            });
        dialog = testsupport::waitForWidget<QFileDialog>(QStringLiteral("fileDialog"));
        QVERIFY(dialog);
        // The filter is built from the label and the extensions: "PDF" with {"pdf"} gives "PDF
        // (*.pdf)".
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->directory().absolutePath(), QDir(documents).absolutePath());
        dialog->setDirectory(dir.path());
        dialog->selectFile(QStringLiteral("Zentavo_finance_2025-03-01_2025-03-31.pdf"));
        static_cast<QDialog *>(dialog)->accept();
        QVERIFY(QTest::qWaitFor([&] { return saved->done; }));
        // The chosen name already ends in .pdf, and the path has to come back without a second
        // extension.
        QCOMPARE(saved->value.value_or(QString()),
                 dir.filePath(QStringLiteral("Zentavo_finance_2025-03-01_2025-03-31.pdf")));
    }
};

ZD_REGISTER_TEST(TstPlatformDesktop)
#include "tst_platform_desktop.moc"
