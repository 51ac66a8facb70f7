// The cancellation reason dialog: a tapped row answers with its text, "Nazad" and Escape with nothing.

#include "features/calendar/common/owner_cancel_reason_picker.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme.h"
#include "platform/ui/theme_tokens.h"
#include "support/test_main.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <memory>

using namespace calendar;

namespace {

// `done` is kept apart from `reason` because an empty `reason` alone can't tell "not answered yet"
// from "answered with nothing".
struct Answer {
    bool done = false;
    std::optional<QString> reason;
};

// Returns at once, before the dialog is answered. The continuation holds its own reference to the
// Answer, so a late reply still has somewhere to write if the test has already returned on a
// failed check.
std::shared_ptr<Answer> ask(QWidget *context) {
    auto answer = std::make_shared<Answer>();
    showOwnerCancellationReasonPicker(context).then([answer](const std::optional<QString> &r) {
        answer->done = true;
        answer->reason = r;
    });
    return answer;
}

}  // namespace

class TestCancelReasonPicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        platform::applyTheme(
            platform::ThemeTokens::fromSeed(platform::ThemeTokens::defaultSeed(), platform::Brightness::Light));
    }
    void answers_data() {
        QTest::addColumn<QString>("press");   // "" for Escape
        QTest::addColumn<QString>("reason");  // "" for none
        // Row names count from 0, so cancelReason_3 is the fourth reason.
        QTest::newRow("fourth row") << "cancelReason_3"
                                    << "Drugo";
        QTest::newRow("first row") << "cancelReason_0"
                                   << "Dupla rezervacija";
        QTest::newRow("Nazad") << "dialogAction_back"
                               << "";
        QTest::newRow("Escape") << ""
                                << "";
    }
    void answers() {
        QFETCH(QString, press);
        QFETCH(QString, reason);
        QMainWindow window;
        auto *page = new QLabel(QStringLiteral("kalendar"));
        window.setCentralWidget(page);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const auto answer = ask(page);
        auto *title = testsupport::waitForWidget<QLabel>(QStringLiteral("dialogTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Zašto otkazujete rezervaciju?"));
        QStringList rows;
        // Comparing the whole list checks wording and order together; a fifth reason would also
        // fail, as only four rows are collected here.
        for (int i = 0; i < 4; ++i)
            rows << testsupport::findWidget<QPushButton>(QStringLiteral("cancelReason_%1").arg(i))->text();
        QCOMPARE(rows, ownerCancellationReasons());
        // Taken before the press, while the dialog is still open, and for one data row only.
        if (press == QLatin1String("cancelReason_3"))
            testsupport::savePicture(&window, QStringLiteral("owner_cancel_reason_picker"));

        if (press.isEmpty()) QTest::keyClick(title, Qt::Key_Escape);
        else QVERIFY(testsupport::click(press));
        // Runs the event loop until the continuation has set `done`; `reason` means nothing before
        // that.
        QVERIFY(QTest::qWaitFor([&] { return answer->done; }));
        QCOMPARE(answer->reason.value_or(QString()), reason);
        // The comparison above treats no answer and an empty string alike. For "Nazad", an
        // optional holding "" would pass there but fails here.
        QCOMPARE(answer->reason.has_value(), !reason.isEmpty());
        // The next data row looks up the same object names in a new window.
        platform::ModalOverlay::dismissAll();
    }
};

ZD_REGISTER_TEST(TestCancelReasonPicker)
#include "tst_cancel_reason_picker.moc"
