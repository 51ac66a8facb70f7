/*
 * Builds the sheet on which a user reports a problem, and sends the report. The constructor lays
 * out the texts, one chip for each category, the description field and the send button; choose()
 * keeps m_category and the look of the chips in step. submit() checks the description, locks the
 * button, hands a snapshot of the input to SupportReportDoc::send() and waits. On success the
 * sheet closes with true, on failure it stays open with the input intact for another attempt.
 */
#include "features/home/support/general_issue_sheet.h"

#include "core/app_context.h"
#include "features/home/home_simple_ui.h"
#include "features/home/support/support_report_doc.h"
#include "features/home/widgets/flow_layout.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace home {

namespace {

// One muted line with an icon in front. The label takes the stretch, so the icon keeps its width
// and the text gets the rest; name becomes the label's identifier.
QWidget *infoRow(const QString &icon, const QString &text, const QString &name) {
    const HomeSimplePalette palette = HomeSimplePalette::of();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *mark = new platform::Icon(icon, 18);
    mark->setColor(palette.mutedText);
    h->addWidget(mark);
    QLabel *label = platform::plainLabel(text, name);
    platform::setRole(label, QStringLiteral("sheetMuted"));
    h->addWidget(label, 1);
    return row;
}

}  // namespace

// Starts with the technical issue category, so a report has a valid category even if the user
// never touches a chip.
GeneralIssueSheet::GeneralIssueSheet(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_category(SupportReportCategory::technicalIssue()) {
    setObjectName(QStringLiteral("GeneralIssueSheet"));
    const auto l10n = context.localizations();
    // The home page shows it in the kit's sheet frame.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *title =
        platform::boldLabel(l10n->text(QStringLiteral("Prijava problema"), QStringLiteral("Report a problem")),
                            QStringLiteral("issueSheetTitle"));
    platform::setRole(title, QStringLiteral("sheetTitleSize"));
    column->addWidget(title);
    QLabel *intro =
        platform::plainLabel(l10n->text(QStringLiteral("Pošalji nam detalje o problemu koji si primijetio."),
                                        QStringLiteral("Send us details about the problem you noticed.")));
    platform::setRole(intro, QStringLiteral("sheetMuted"));
    column->addWidget(intro);
    const auto user = context.auth().currentUser();
    // Covers both nobody being signed in and an account without an email address.
    const QString who = user && !user->email.isEmpty()
                            ? user->email
                            : l10n->text(QStringLiteral("Nepoznat korisnik"), QStringLiteral("Unknown user"));
    column->addWidget(infoRow(QStringLiteral("person"), who, QStringLiteral("issueSheetUser")));
    column->addWidget(
        infoRow(QStringLiteral("desktop_windows"),
                l10n->text(QStringLiteral("Platforma:"), QStringLiteral("Platform:")) + QStringLiteral(" windows"),
                QStringLiteral("issueSheetPlatform")));
    column->addWidget(infoRow(
        QStringLiteral("home"),
        l10n->text(QStringLiteral("Sekcija: vlasnički početni ekran"), QStringLiteral("Section: owner home page")),
        QStringLiteral("issueSheetSection")));

    column->addWidget(platform::boldLabel(l10n->text(QStringLiteral("Vrsta problema"), QStringLiteral("Issue type"))));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 8);
    for (const QString &value : SupportReportCategory::values()) {
        auto *chip = new QPushButton(SupportReportCategory::label(value, *l10n));
        chip->setObjectName(QStringLiteral("issueCategory:") + value);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("zdRole", QStringLiteral("issueCategory"));
        // The value is copied into the handler, since the loop's reference ends with the loop. The
        // chip's click changes the selection through choose() alone.
        connect(chip, &QPushButton::clicked, this, [this, value] { choose(value); });
        flow->addWidget(chip);
        m_chips.insert(value, chip);
    }
    column->addWidget(chips);
    // Has to come after the loop: choose() marks the chips found in m_chips, so an earlier call
    // would leave the initial category unmarked.
    choose(m_category);

    column->addWidget(
        platform::boldLabel(l10n->text(QStringLiteral("Opis problema"), QStringLiteral("Issue description"))));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("issueDescription"));
    homeInputDecoration(QString(), l10n->text(QStringLiteral("Kratko opiši problem..."),
                                              QStringLiteral("Briefly describe the problem...")))
        .applyTo(m_description);
    // The field's height follows the font: room for four lines at least and six at most, plus 24
    // pixels. With a line spacing of 20 that makes 104 to 144 pixels, beyond which the text
    // scrolls.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(line * 4 + 24);
    m_description->setMaximumHeight(line * 6 + 24);
    column->addWidget(m_description);

    m_send = new QPushButton(platform::materialIcon(QStringLiteral("send")),
                             l10n->text(QStringLiteral("Pošalji prijavu"), QStringLiteral("Send report")));
    m_send->setObjectName(QStringLiteral("issueSend"));
    m_send->setMinimumHeight(42);
    // The click starts submit() detached, as a slot cannot wait for a coroutine.
    connect(m_send, &QPushButton::clicked, this,
            [this] { platform::startDetached(submit(), QStringLiteral("Sending a problem report")); });
    column->addWidget(m_send);
}

// Makes one category the current one and updates every chip, so exactly one of the offered values
// is marked. The constructor passes m_category itself, for which the assignment changes nothing.
void GeneralIssueSheet::choose(const QString &category) {
    m_category = category;
    // The chosen kind in the accent of the theme's warnings, the others plain.
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        const bool on = it.key() == category;
        // The property records the choice on the chip itself, next to the visual state set by the
        // following call.
        it.value()->setProperty("chosen", on);
        platform::setButtonSelected(it.value(), on);
    }
}

void GeneralIssueSheet::showSnack(const QString &text) { platform::Snackbar::show(this, text); }

QCoro::Task<> GeneralIssueSheet::submit() {
    // Ignores a second start while a report is on its way, so one report is not stored twice. The
    // disabled button prevents most of these, but the flag does not depend on it.
    if (m_sending) co_return;
    const auto l10n = m_context.localizations();
    const QString description = m_description->toPlainText().trimmed();
    // Checked before anything is locked, so the early return has no state to restore. The text is
    // trimmed first, so blanks alone count as empty.
    if (description.isEmpty()) {
        showSnack(
            l10n->text(QStringLiteral("Unesi opis problema."), QStringLiteral("Please enter the issue description.")));
        co_return;
    }
    // The sheet can be closed while the report is being sent; this pointer then turns null, and no
    // member may be used after the wait.
    QPointer<GeneralIssueSheet> self(this);
    m_sending = true;
    m_send->setEnabled(false);
    m_send->setText(l10n->text(QStringLiteral("Slanje..."), QStringLiteral("Sending...")));
    // The category is copied before the wait, so choosing another chip during sending affects the
    // next report and not this one.
    const QString category = m_category;
    const auto user = m_context.auth().currentUser();
    auto sending = SupportReportDoc::send(m_context.firestore(), category, description, user);
    // failureOf() hands an exception over as text, so the button is unlocked below on success and
    // failure alike.
    const std::optional<QString> failure = co_await platform::failureOf(std::move(sending));
    if (!self) co_return;
    m_sending = false;
    m_send->setEnabled(true);
    m_send->setText(l10n->text(QStringLiteral("Pošalji prijavu"), QStringLiteral("Send report")));
    // The sheet stays open, and the description and category are left as they are, so the user can
    // send again.
    if (failure) {
        showSnack(l10n->text(QStringLiteral("Greška pri slanju prijave:"), QStringLiteral("Error sending report:")) +
                  QLatin1Char(' ') + *failure);
        co_return;
    }
    // The success message goes to the root window because the sheet is about to close. The window
    // is looked up first, while the sheet is still inside its overlay.
    QWidget *window = platform::ModalOverlay::rootWindowOf(this);
    platform::Snackbar::show(window, l10n->text(QStringLiteral("Prijava je uspješno poslana."),
                                                QStringLiteral("Report sent successfully.")));
    // Comes last, as the sheet should not be used once its overlay is closing. The true is the
    // result for whoever opened it.
    platform::ModalOverlay::closeOverlayOf(this, true);
}

}  // namespace home
