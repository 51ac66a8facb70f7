/*
 * Shows the entries to call as cards in two tabs and rebuilds both lists whenever the marks
 * change. The marks live in a ManualCallsSheetState owned by the sheet: a tick goes from the
 * card's check box to the state, whose change signal schedules a rebuild that reads the split
 * lists back. Cards are thus throwaway views and keep no state of their own. A click on a card
 * closes the sheet before the entry is handed to the callback.
 */
#include "features/calendar/hubs/manual_calls_sheet.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar::detail {

namespace {

// A card that reports a click on itself (not on its check box).
class ClickableCard : public QFrame {
public:
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
            // Runs a copy, because the click closes the sheet and may destroy this card together
            // with onClick while the function is still running.
            const auto click = onClick;
            click();
        }
    }
};

// A text of the sheet: its type by `role` and its colour by `tone` (a token's name), when given.
QLabel *plainLabel(const QString &text, const QString &name, const QString &role = {}, const QString &tone = {}) {
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty()) l->setProperty("zdTone", tone);
    if (!role.isEmpty()) l->setProperty("zdRole", role);
    return l;
}

// Adds a scrolling page to the tabs and returns the layout its cards go into. The tab's title
// stays empty here, since rebuild() writes it with the count.
QVBoxLayout *tabPage(QTabWidget *tabs, const QString &name) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(16, 8, 16, 16);
    list->setSpacing(8);
    // The body must have its layout before it is handed over; QScrollArea does not show a widget
    // whose layout is added afterwards.
    scroll->setWidget(body);
    tabs->addTab(scroll, QString());
    return list;
}

}  // namespace

ManualCallsSheet::ManualCallsSheet(QList<DesktopManualCallEntry> entries, DayLabel dayLabel, OnOpen onOpen,
                                   ManualCallsSheetState::SetCompleted onSetCompleted, QWidget *parent)
    : QWidget(parent), m_dayLabel(std::move(dayLabel)), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("manualCallsSheet"));
    setMinimumWidth(520);
    // Made before the tabs because rebuild() and card() read it; as a child of the sheet it goes
    // when the sheet goes.
    m_state = new ManualCallsSheetState(std::move(entries), std::move(onSetCompleted), this);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 4, 8, 8);
    header->setSpacing(12);
    header->addWidget(new platform::Icon(QStringLiteral("phone"), 26));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(QStringLiteral("Klijenti koje treba nazvati"), QStringLiteral("manualCallsTitle"),
                                 QStringLiteral("paneTitle")));
    titles->addWidget(plainLabel(QString::fromUtf8("Ručno dodane rezervacije bez automatske obavijesti"),
                                 QStringLiteral("manualCallsSubtitle"), QString(), QStringLiteral("onSurfaceVariant")));
    header->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("manualCallsClose"));
    close->setAutoRaise(true);
    close->setIcon(platform::materialIcon(QStringLiteral("close")));
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    header->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(header);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("manualCallsTabs"));
    m_tabs->setDocumentMode(true);
    m_toCallList = tabPage(m_tabs, QStringLiteral("manualCallsToCall"));
    m_calledList = tabPage(m_tabs, QStringLiteral("manualCallsCalled"));
    v->addWidget(m_tabs, 1);

    connect(m_state, &platform::ChangeNotifier::changed, this, &ManualCallsSheet::requestRebuild);
    connect(m_state, &ManualCallsSheetState::saveFailed, this,
            [this] { platform::Snackbar::show(this, QString::fromUtf8(kSaveFailedText), 4000); });
    // Fills the lists directly, without the delay of requestRebuild(). The rebuilt signal of this
    // first run goes out before the creator of the sheet can connect to it.
    rebuild();
}

void ManualCallsSheet::requestRebuild() {
    // A tick changes the state inside its check box's own signal: the lists are made anew later.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QPointer<ManualCallsSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the rebuild, so that a change made by a listener of rebuilt schedules a
        // new run instead of being dropped.
        self->m_rebuildPending = false;
        self->rebuild();
    });
}

// Both tabs are made anew, as one tick takes a card from one and adds it to the other. With five
// entries of which two are marked, the titles read "Za pozvati (3)" and "Pozvani (2)".
void ManualCallsSheet::rebuild() {
    const QList<DesktopManualCallEntry> toCall = m_state->toCall();
    const QList<DesktopManualCallEntry> called = m_state->called();
    m_tabs->setTabText(0, QStringLiteral("Za pozvati (") + QString::number(toCall.size()) + QLatin1Char(')'));
    m_tabs->setTabText(1, QStringLiteral("Pozvani (") + QString::number(called.size()) + QLatin1Char(')'));
    buildList(m_toCallList, toCall, false);
    buildList(m_calledList, called, true);
    emit rebuilt();
}

void ManualCallsSheet::buildList(QVBoxLayout *list, const QList<DesktopManualCallEntry> &entries, bool calledTab) {
    while (QLayoutItem *item = list->takeAt(0)) {
        // Deleting a layout item leaves its widget alive, so the widget is removed separately.
        // deleteLater() lets it finish any event it is still handling; until then old cards exist
        // beside new ones with the same object names. Stretches have no widget and only lose their
        // item.
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    if (entries.isEmpty()) {
        auto *empty =
            plainLabel(calledTab ? QString::fromUtf8("Još nema označenih pozvanih klijenata.")
                                 : QStringLiteral("Svi klijenti su pozvani."),
                       calledTab ? QStringLiteral("manualCallsEmptyCalled") : QStringLiteral("manualCallsEmptyToCall"));
        empty->setAlignment(Qt::AlignCenter);
        list->addStretch();
        list->addWidget(empty);
        list->addStretch();
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DesktopManualCallEntry &e = entries[i];
        // A heading starts the list and every change of day. Entries at Monday 09:00, Monday 11:00
        // and Tuesday 08:00 get headings before the first and the third. Only neighbours are
        // compared and nothing is sorted here, so entries must arrive ordered by start or a day's
        // heading repeats.
        if (i == 0 || !sameCalendarDay(entries[i - 1].block.start, e.block.start)) {
            auto *heading = plainLabel(m_dayLabel ? m_dayLabel(e.block.start) : QString(),
                                       QStringLiteral("manualCallsDay"), QStringLiteral("manualCallsDay"));
            list->addWidget(heading);
        }
        list->addWidget(card(e, calledTab));
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading over the
    // page.
    list->addStretch();
}

QWidget *ManualCallsSheet::card(const DesktopManualCallEntry &entry, bool calledTab) {
    const QString id = entry.block.docId;
    auto *card = new ClickableCard;
    card->setObjectName(QStringLiteral("manualCallCard_") + id);
    card->setCursor(Qt::PointingHandCursor);
    platform::setRole(card, QStringLiteral("outlinedPanel"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    const int timeSize = 48;
    auto *time = plainLabel(entry.block.start.toString(QStringLiteral("HH:mm")), QStringLiteral("manualCallTime"),
                            QStringLiteral("manualCallTime"));
    time->setFixedSize(timeSize, timeSize);
    time->setAlignment(Qt::AlignCenter);
    row->addWidget(time);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(entry.clientName, QStringLiteral("manualCallClient"), QStringLiteral("strong")));
    if (entry.phone.isEmpty()) {
        texts->addWidget(plainLabel(QStringLiteral("Telefon nije unesen"), QStringLiteral("manualCallPhone"), QString(),
                                    QStringLiteral("error")));
    } else {
        texts->addWidget(plainLabel(entry.phone, QStringLiteral("manualCallPhone")));
    }
    if (!entry.servicesText.isEmpty())
        texts->addWidget(plainLabel(entry.servicesText, QStringLiteral("manualCallServices")));
    if (!entry.employeeName.isEmpty())
        texts->addWidget(plainLabel(entry.employeeName, QStringLiteral("manualCallEmployee"), QString(),
                                    QStringLiteral("onSurfaceVariant")));
    for (int i = 0; i < texts->count(); ++i)
        if (QWidget *w = texts->itemAt(i)->widget()) w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addLayout(texts, 1);

    // A saving entry already sits in its new tab, because the state flips the mark before it
    // stores it. A busy bar (range 0 to 0) stands in for the check box, so the mark cannot be
    // ticked again until the store ends.
    if (m_state->isSaving(id)) {
        auto *saving = new QProgressBar;
        saving->setObjectName(QStringLiteral("manualCallSaving_") + id);
        saving->setRange(0, 0);
        saving->setTextVisible(false);
        saving->setFixedSize(24, 6);
        row->addWidget(saving);
    } else {
        auto *check = new QCheckBox;
        check->setObjectName(QStringLiteral("manualCallCheck_") + id);
        // Set before toggled is connected: otherwise building a card of the called tab would
        // itself count as a tick and store the mark again.
        check->setChecked(calledTab);
        check->setToolTip(calledTab ? QStringLiteral("Vrati u Za pozvati") : QString::fromUtf8("Označi kao pozvanog"));
        QPointer<ManualCallsSheetState> state(m_state);
        const DesktopManualCallEntry e = entry;
        // Ticking in the first tab passes true, unticking in the second passes false. The returned
        // task is not awaited; the state reports the outcome through its signals.
        connect(check, &QCheckBox::toggled, this, [state, e](bool on) {
            if (state) state->setCompleted(e, on);
        });
        row->addWidget(check);
    }
    // Copied because `entry` refers to a list that lives only as long as rebuild().
    const DesktopManualCallEntry e = entry;
    QPointer<ManualCallsSheet> self(this);
    card->onClick = [self, e] {
        if (!self) return;
        // The sheet closes first; then the calendar opens the reservation.
        const OnOpen open = self->m_onOpen;
        // Callback and entry move to locals before the overlay closes, since closing may destroy
        // the sheet and the card that holds this lambda. Nothing after the close may use `self` or
        // `e`.
        const DesktopManualCallEntry chosen = e;
        platform::ModalOverlay::closeOverlayOf(self);
        if (open) open(chosen);
    };
    return card;
}

}  // namespace calendar::detail
