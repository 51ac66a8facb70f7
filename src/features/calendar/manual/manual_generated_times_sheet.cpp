/*
 * Offers a list of possible start times and returns the one picked. Clicking a row only stores its
 * index and redraws the rows; the confirm button closes the overlay with that index as the result.
 * The coroutine at the end keeps its own copy of the options and turns the index back into an
 * option, so the sheet and the coroutine must hold the same list in the same order.
 */
#include "features/calendar/manual/manual_generated_times_sheet.h"

#include "features/calendar/manual/manual_reserve_sheet_views.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace detail {

namespace {

QString hm(const QDateTime &dt) { return dt.time().toString(QStringLiteral("HH:mm")); }

}  // namespace

// Two employees take precedence: a service that is also segmented still gets the text about both
// being free.
QString generatedTimesSubtitle(bool dualEmployee, bool segmented) {
    if (dualEmployee) return QStringLiteral("Odaberi vrijeme kada su oba radnika slobodna.");
    if (segmented) return QStringLiteral("Odaberi termin za segmentiranu uslugu.");
    return QStringLiteral("Odaberi stvarno slobodno početno vrijeme.");
}

// The price is a whole number shown with two decimals: 90 and 45 give "90 min • 45.00 KM".
QString generatedTimesSummary(int totalDurationMin, int totalPrice) {
    return QString::number(totalDurationMin) + QString::fromUtf8(" min • ") +
           QString::number(double(totalPrice), 'f', 2) + QStringLiteral(" KM");
}

QStringList generatedTimesRowLines(const ManualGeneratedSlotOption &option) {
    QStringList lines{hm(option.start) + QStringLiteral(" - ") + hm(option.end)};
    if (option.segmentAssignments && !option.segmentAssignments->isEmpty())
        lines << QString::number(option.segmentAssignments->size()) + QStringLiteral(" segmenata");
    if (option.employeeIds.size() == 2) lines << option.employeeNames.join(QStringLiteral(" + "));
    return lines;
}

// The options are moved into the member before the body runs, so the body must read m_options; the
// parameter no longer holds the list.
ManualGeneratedTimesSheet::ManualGeneratedTimesSheet(QList<ManualGeneratedSlotOption> options, int totalDurationMin,
                                                     int totalPrice, bool segmented, bool dualEmployee, QWidget *parent)
    : QFrame(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("manualGeneratedTimesSheet"));
    setMinimumWidth(480);
    const auto &tokens = platform::ThemeTokens::current();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 10, 20, 18);
    col->setSpacing(12);
    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(44, 5);
    platform::setRole(handle, QStringLiteral("sheetHandleMuted"));
    col->addWidget(handle, 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    auto *clock = new QLabel(this);
    clock->setPixmap(platform::materialIcon(QStringLiteral("schedule"), tokens.primary).pixmap(26, 26));
    titleRow->addWidget(clock);
    auto *title = new QLabel(QString::fromUtf8("Moguća vremena"), this);
    title->setObjectName(QStringLiteral("generatedTitle"));
    platform::setRole(title, QStringLiteral("headline"));
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);
    auto *subtitle = new QLabel(generatedTimesSubtitle(dualEmployee, segmented), this);
    subtitle->setObjectName(QStringLiteral("generatedSubtitle"));
    subtitle->setWordWrap(true);
    col->addWidget(subtitle);
    auto *summary = new QLabel(generatedTimesSummary(totalDurationMin, totalPrice), this);
    summary->setObjectName(QStringLiteral("generatedSummary"));
    platform::setRole(summary, QStringLiteral("generatedSummary"));
    col->addWidget(summary);

    // With no options m_rows stays empty, so nothing can be selected and the confirm button
    // remains disabled.
    if (m_options.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Nema dostupnih vremena za odabranu uslugu i radnika."), this);
        empty->setObjectName(QStringLiteral("generatedEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setMinimumHeight(80);
        col->addWidget(empty, 1);
    } else {
        // Made without a parent because the scroll area takes ownership in setWidget below.
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 4, 0);
        rows->setSpacing(8);
        for (int i = 0; i < m_options.size(); ++i) {
            auto *row = new ClickableFrame(list);
            row->setObjectName(QStringLiteral("generatedRow_%1").arg(i));
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(12, 10, 12, 10);
            auto *icon = new QLabel(row);
            // The name is the same in each row; refresh searches from the row itself, so it finds
            // that row's own icon.
            icon->setObjectName(QStringLiteral("rowIcon"));
            h->addWidget(icon);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            const QStringList lines = generatedTimesRowLines(m_options[i]);
            for (int l = 0; l < lines.size(); ++l) {
                auto *line = new QLabel(lines[l], row);
                line->setObjectName(QStringLiteral("rowLine_%1").arg(l));
                if (l == 0) platform::setRole(line, QStringLiteral("cardTitle"));
                texts->addWidget(line);
            }
            h->addLayout(texts, 1);
            // The index is captured by value and stays valid because m_options and the rows are
            // not changed after construction.
            connect(row, &ClickableFrame::clicked, this, [this, i] {
                m_selected = i;
                refresh();
            });
            rows->addWidget(row);
            m_rows << row;
        }
        // The scroll area stretches the list to its own height; the spacer takes up the rest, so a
        // few rows stay at the top at their natural height.
        rows->addStretch(1);
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("generatedList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        // Both backgrounds are switched off so that the shape drawn in paintEvent shows through.
        // The call on the list has to come after setWidget, which turns automatic filling on for
        // the widget it receives.
        scroll->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        col->addWidget(scroll, 1);
    }

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QString::fromUtf8("Otkaži"), this);
    cancel->setObjectName(QStringLiteral("generatedCancel"));
    cancel->setProperty("zdVariant", QStringLiteral("outlined"));
    // Closes without an index, which the awaiting coroutine reports as no choice.
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    buttons->addWidget(cancel, 1);
    m_confirm = new QPushButton(QStringLiteral("Odaberi vrijeme"), this);
    m_confirm->setObjectName(QStringLiteral("generatedConfirm"));
    // Passes the plain int index and not the option, as the coroutine tests for the type int. The
    // check keeps an unset selection from being dereferenced.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_selected) platform::ModalOverlay::closeOverlayOf(this, *m_selected);
    });
    buttons->addWidget(m_confirm, 1);
    col->addLayout(buttons);
    // Has to follow the creation of the confirm button, because refresh enables or disables it.
    refresh();
}

// Draws the background as a panel with rounded top corners and square bottom ones. The path runs
// from the bottom left up and around; each quadTo uses the widget's corner as its control point
// and starts and ends 28 pixels away from it. QFrame's own painting is not called, so no frame is
// drawn.
void ManualGeneratedTimesSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const qreal r = 28;
    path.moveTo(0, height());
    path.lineTo(0, r);
    path.quadTo(0, 0, r, 0);
    path.lineTo(width() - r, 0);
    path.quadTo(width(), 0, width(), r);
    path.lineTo(width(), height());
    path.closeSubpath();
    p.fillPath(path, platform::ThemeTokens::current().surfaceContainerLow);
}

// Derives the look of each row and the state of the confirm button from m_selected. It runs once
// at the end of construction and again after every row click, and it goes through all rows so that
// the previous choice loses its mark.
void ManualGeneratedTimesSheet::refresh() {
    const auto &tokens = platform::ThemeTokens::current();
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool selected = m_selected && *m_selected == i;
        QFrame *row = m_rows[i];
        row->setProperty("selected", selected);
        row->setProperty("zdSelected", selected);
        platform::setRole(row, QStringLiteral("generatedRow"));
        if (auto *icon = row->findChild<QLabel *>(QStringLiteral("rowIcon"))) {
            icon->setPixmap(
                platform::materialIcon(selected ? QStringLiteral("check_circle") : QStringLiteral("schedule"),
                                       selected ? tokens.primary : tokens.onSurfaceVariant)
                    .pixmap(22, 22));
        }
    }
    m_confirm->setEnabled(m_selected.has_value());
}

}  // namespace detail

// The options are taken by value because they are needed again after the co_await, when the
// caller's list may be gone. The sheet receives a copy in the same order, which is what makes its
// index valid here.
QCoro::Task<std::optional<ManualGeneratedSlotOption>> showManualGeneratedTimesSheet(
    QWidget *context, bool dualEmployee, QList<ManualGeneratedSlotOption> options, bool segmented, int totalDurationMin,
    int totalPrice) {
    auto *sheet = new detail::ManualGeneratedTimesSheet(options, totalDurationMin, totalPrice, segmented, dualEmployee);
    platform::ModalOptions modal = platform::ModalOptions::fullHeightSheet();
    modal.transparent = true;
    modal.objectName = QStringLiteral("manualGeneratedTimesSheetOverlay");
    const QVariant result = co_await platform::showSheet(context, sheet, modal);
    // The type is tested before converting because an invalid result would convert to 0, and a
    // cancelled sheet would then return the first option.
    if (result.typeId() != QMetaType::Int) co_return std::nullopt;
    const int index = result.toInt();
    // Keeps at() within the list whatever number the overlay was closed with.
    if (index < 0 || index >= options.size()) co_return std::nullopt;
    co_return options.at(index);
}

}  // namespace calendar
