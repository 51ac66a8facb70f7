/*
 * Builds the month picking sheet and turns its ticks into a report run. Clicks on the year arrows,
 * month chips and clear button change m_state and then call refresh(), which redraws the year,
 * chips, list of ticked months and run button from that state, so the widgets hold no choice of
 * their own. The run button emits the key and month list; open() packs the two into the dialog's
 * result, waits for it and pushes the runner page.
 */
#include "features/reports/months_picker_sheet.h"

#include "core/app_context.h"
#include "features/reports/reports_runner_page.h"
#include "features/reports/reports_simple_ui.h"
#include "l10n/app_localizations.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/reports/report_limits.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using platform::ThemeTokens;

// The language is read once here, so an open sheet keeps its texts if the app's language changes.
// The state starts on the year of `today` with that month ticked, so the run button has something
// to run from the start.
MonthsPickerSheet::MonthsPickerSheet(core::AppContext &context, base::BusinessPath business, const QDate &today,
                                     QWidget *parent)
    : QFrame(parent),
      m_context(context),
      m_business(std::move(business)),
      m_english(context.localizations()->isEnglish()),
      m_state(today) {
    setObjectName(QStringLiteral("monthsPickerSheet"));
    const detail::ReportsUi ui = detail::ReportsUi::of();
    const bool en = m_english;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(12);
    QLabel *title = platform::plainLabel(en ? QStringLiteral("MONTHLY REPORT") : QStringLiteral("MJESEČNI IZVJEŠTAJ"),
                                         QStringLiteral("monthsPickerTitle"));
    platform::setRole(title, QStringLiteral("sheetHeading"));
    col->addWidget(title);

    auto *yearBar = new QHBoxLayout;
    // `step` is copied into the click handler because this local lambda is gone when the
    // constructor ends, while the button lives on. The ticks are kept per year, so moving from
    // 2025 to 2024 and back loses none of them.
    auto yearButton = [&](const QString &icon, const QString &name, const QString &tip, int step) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(platform::materialIcon(icon, ui.text));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(true);
        b->setToolTip(tip);
        connect(b, &QToolButton::clicked, this, [this, step] {
            m_state.setYear(m_state.year() + step);
            refresh();
        });
        return b;
    };
    yearBar->addWidget(yearButton(QStringLiteral("chevron_left"), QStringLiteral("monthsPrevYear"),
                                  en ? QStringLiteral("Previous year") : QStringLiteral("Prethodna godina"), -1));
    m_year = platform::plainLabel(QString(), QStringLiteral("monthsYear"));
    m_year->setAlignment(Qt::AlignCenter);
    platform::setRole(m_year, QStringLiteral("sectionTitle"));
    // The stretch gives the label all the spare width, which pushes the arrows to the two ends
    // with the year centred between them.
    yearBar->addWidget(m_year, 1);
    yearBar->addWidget(yearButton(QStringLiteral("chevron_right"), QStringLiteral("monthsNextYear"),
                                  en ? QStringLiteral("Next year") : QStringLiteral("Sljedeća godina"), 1));
    col->addLayout(yearBar);

    auto *chips = new QGridLayout;
    chips->setSpacing(8);
    const QStringList &labels = detail::MonthsPickerState::chipLabels(en);
    for (int m = 1; m <= 12; ++m) {
        auto *chip = new QPushButton;
        chip->setObjectName(QStringLiteral("monthChip_%1").arg(m));
        chip->setCheckable(true);
        // The bare name is kept as a property because refresh() rewrites the button's text with or
        // without the tick sign; reading the name back from the text would pile up signs.
        chip->setProperty("monthLabel", labels.at(m - 1));
        // The handler keeps only the month and reads the year at click time, so the same twelve
        // chips serve whichever year is shown. It listens to clicked, which setChecked() does not
        // emit, so the redraw in refresh() cannot lead back here.
        connect(chip, &QPushButton::clicked, this, [this, m](bool on) {
            // A tick past the report's limit does not stay; the limit line says why.
            m_state.setSelected(m_state.year(), m, on);
            refresh();
        });
        // Six chips to a row: month 6 lands at row 0, column 5, and month 7 at row 1, column 0.
        chips->addWidget(chip, (m - 1) / 6, (m - 1) % 6);
        m_chips.insert(m, chip);
    }
    col->addLayout(chips);

    m_selectedBox = new QWidget;
    m_selectedBox->setObjectName(QStringLiteral("monthsSelected"));
    // Rows of boxes, so that many months (years of them) stay inside the sheet's width.
    auto *selectedLayout = new QGridLayout(m_selectedBox);
    selectedLayout->setContentsMargins(0, 0, 0, 0);
    selectedLayout->setSpacing(6);
    col->addWidget(m_selectedBox);
    m_limit = platform::plainLabel(
        en ? QStringLiteral("At most %1 months in one report.").arg(reporting::kMaxReportMonths)
           : QStringLiteral("Najviše %1 mjeseci u jednom izvještaju.").arg(reporting::kMaxReportMonths),
        QStringLiteral("monthsLimit"));
    platform::setRole(m_limit, QStringLiteral("reportsMuted"));
    col->addWidget(m_limit);

    auto *buttons = new QHBoxLayout;
    auto *clear = new QPushButton(platform::materialIcon(QStringLiteral("clear")),
                                  en ? QStringLiteral("Clear") : QStringLiteral("Očisti"));
    clear->setObjectName(QStringLiteral("monthsClear"));
    clear->setProperty("zdVariant", QStringLiteral("outlined"));
    // Drops the ticks of every year, not just the one on screen; the shown year stays as it is.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_state.clear();
        refresh();
    });
    m_run = new QPushButton(platform::materialIcon(QStringLiteral("play_arrow"), ThemeTokens::current().onAccent),
                            en ? QStringLiteral("Run") : QStringLiteral("Pokreni"));
    m_run->setObjectName(QStringLiteral("monthsRun"));
    connect(m_run, &QPushButton::clicked, this, [this] {
        // The key is built from the same state right after this list, so its first and last day
        // match the list's ends. An empty list has to stop here, since keyFor() would then give a
        // key without dates.
        const QStringList months = m_state.buildSelectedYmSorted();
        if (months.isEmpty()) return;
        emit runRequested(m_state.keyFor(m_business), months);
    });
    buttons->addWidget(clear, 1);
    buttons->addWidget(m_run, 1);
    col->addLayout(buttons);
    QLabel *hint = platform::plainLabel(
        en ? QStringLiteral("Select months across multiple years. The app sends the exact list (YYYY-MM).")
           : QStringLiteral("Odaberi mjesece kroz više godina. App šalje tačnu listu (YYYY-MM)."),
        QStringLiteral("monthsHint"));
    platform::setRole(hint, QStringLiteral("reportsMutedSmall"));
    col->addWidget(hint);
    // Needs the year label, chips, month box, limit line and run button to exist already, as it
    // writes to each of them.
    refresh();
    // Set once the texts are inside: they take the frame's text colour from it.
    platform::setRole(this, QStringLiteral("reportsPicker"));
}

// Redraws everything that depends on m_state, and must follow each change to it. It can be called
// any number of times: chips are updated in place, while the boxes of ticked months are thrown
// away and built again.
void MonthsPickerSheet::refresh() {
    m_year->setText(QString::number(m_state.year()));
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        const bool on = m_state.isSelected(m_state.year(), it.key());
        QPushButton *chip = *it;
        // Setting the checked state from code would emit toggled, so signals are held back until
        // this chip is done.
        const QSignalBlocker block(chip);
        // A checkable button has already flipped itself by the time its click arrives. Setting it
        // from the state again makes the state decide, also when the click was not taken over.
        chip->setChecked(on);
        chip->setText((on ? QStringLiteral("✓ ") : QString()) + chip->property("monthLabel").toString());
        chip->setProperty("zdVariant", QStringLiteral("reportsMonth"));
        platform::setButtonSelected(chip, on);
    }
    auto *layout = static_cast<QGridLayout *>(m_selectedBox->layout());
    // Taking an item out of the layout hands it to this loop, which must delete it; deleting the
    // item does not delete its widget. Detaching the widget first removes the old box from the
    // sheet at once, although deleteLater() frees it only when control is back in the event loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    constexpr int kBoxesPerRow = 9;
    const QStringList months = m_state.buildSelectedYmSorted();
    if (months.isEmpty()) {
        QLabel *none = platform::plainLabel(
            m_english ? QStringLiteral("Select at least one month.") : QStringLiteral("Odaberi najmanje jedan mjesec."),
            QStringLiteral("monthsNone"));
        platform::setRole(none, QStringLiteral("reportsMuted"));
        layout->addWidget(none);
    } else {
        for (qsizetype i = 0; i < months.size(); ++i) {
            const QString &ym = months.at(i);
            QLabel *box = platform::plainLabel(ym, QStringLiteral("monthBox_") + ym);
            platform::setRole(box, QStringLiteral("reportsMonthBox"));
            box->setWordWrap(false);
            // With nine boxes to a row, the eleventh month (i = 10) goes to row 1, column 1.
            layout->addWidget(box, int(i / kBoxesPerRow), int(i % kBoxesPerRow));
        }
    }
    // Column 9 lies just past the last box and stays empty. It takes the spare width, so the boxes
    // keep together at the left instead of spreading out.
    layout->setColumnStretch(kBoxesPerRow, 1);
    m_limit->setVisible(m_state.isFull());
    m_run->setEnabled(!months.isEmpty());
}

// A coroutine: `business` and `today` are taken by value so that they outlive the caller's
// statement, while `context` is a reference and has to stay alive until the dialog closes.
QCoro::Task<> MonthsPickerSheet::open(core::AppContext &context, QWidget *from, base::BusinessPath business,
                                      QDate today) {
    // The widget may be destroyed while the dialog is open. The guarded pointer turns null then,
    // so after the wait only `origin` may be used, not `from`.
    QPointer<QWidget> origin(from);
    auto *sheet = new MonthsPickerSheet(context, business, today);
    // The dialog returns one value, so key and months travel as a two-entry list, in the order in
    // which they are read back below.
    connect(sheet, &MonthsPickerSheet::runRequested, sheet, [sheet](const ReportKey &key, const QStringList &months) {
        platform::ModalOverlay::closeOverlayOf(sheet,
                                               QVariant::fromValue(QVariantList{QVariant::fromValue(key), months}));
    });
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.transparent = true;
    options.maxWidth = 920;
    options.width = 720;  // the twelve chips in two rows; held inside a narrower window
    options.padding = 0;
    options.objectName = QStringLiteral("monthsPickerDialog");
    const QVariant result = co_await platform::showModalDialog(from, sheet, options);
    const QVariantList chosen = result.toList();
    // A result without the pair, such as an empty one, converts to a list of another size and ends
    // the task with no page opened.
    if (chosen.size() != 2 || !origin) co_return;
    platform::Navigator *navigator = platform::Navigator::of(origin);
    if (!navigator) co_return;
    // The key holds just the outer dates and the list holds the exact months. Ticking 2024-11 and
    // 2025-02 gives a key from 2024-11-01 to 2025-02-28, and only the list tells that the two
    // months between are left out.
    const ReportKey key = chosen.at(0).value<ReportKey>();
    navigator->push(
        new ReportsRunnerPage(context, key, QStringList{ReportSectionKey::months}, chosen.at(1).toStringList()));
}

}  // namespace reports
