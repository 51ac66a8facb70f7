/*
 * Shows and edits one employee's weekly availability, plus a special shift for a single date, with
 * widgets that keep no schedule data of their own. Input handlers call the state object, whose
 * changed signal queues a refresh, and the refresh throws away the whole body and builds a new one
 * from what the state then reports. Times and dates take a longer path: a detached coroutine
 * awaits a picker and writes to the state only if something was picked and the page still exists.
 * Button and field handlers carry the day key and list index of the body they were built with, so
 * a change to the state has to be followed by a rebuild.
 */
#include "features/settings/termins/employee_availability_page.h"

#include "core/app_context.h"
#include "features/settings/termins/availability_day_rules.h"
#include "features/settings/termins/termin_ui.h"
#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "platform/ui/time_date_pickers.h"
#include "shared/base/business_path.h"
#include "shared/base/value_readers.h"
#include "shared/booking/availability_rules.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using detail::EmployeeAvailabilityPageState;
using Texts = l10n::AppLocalizations::Texts;
using Screen = EmployeeAvailabilityPageState::Screen;

namespace {

// QVariantMap::value returns an invalid QVariant for an absent key, so a missing entry and a
// stored one go through the same isNone test. The fallback is for display and for the picker's
// opening time; nothing is written back to the map.
QString textOf(const QVariantMap &m, const QString &key, const QString &fallback) {
    const QVariant v = m.value(key);
    return base::isNone(v) ? fallback : base::textForm(v);
}

// What base::asList cannot turn into a list comes back as an empty one, so callers can loop over
// it, count it and test isEmpty without handling a separate failure.
QVariantList listOf(const QVariant &v) { return base::asList(v).value_or(QVariantList{}); }

// A row that runs its action when it is clicked (the day card's header).
class TapArea : public QWidget {
public:
    // The callback is stored and later called without a test, and calling an empty std::function
    // throws, so a real function must be passed in.
    explicit TapArea(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    // Acting on release rather than on press lets the user back out: press on the header, drag off
    // it, let go, and the rect test fails. The event position is relative to this widget, which is
    // why it can be compared with rect() directly.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The table is static, so it is built on the first call and reused by the later ones, one per day
// card in each rebuild. A key that is not among the seven gets the "event" icon instead of an
// empty name.
QString dayIcon(const QString &key) {
    static const QHash<QString, QString> icons{
        {QStringLiteral("mon"), QStringLiteral("looks_one")}, {QStringLiteral("tue"), QStringLiteral("looks_two")},
        {QStringLiteral("wed"), QStringLiteral("looks_3")},   {QStringLiteral("thu"), QStringLiteral("looks_4")},
        {QStringLiteral("fri"), QStringLiteral("looks_5")},   {QStringLiteral("sat"), QStringLiteral("looks_6")},
        {QStringLiteral("sun"), QStringLiteral("weekend")}};
    return icons.value(key, QStringLiteral("event"));
}

}  // namespace

// The state is created first, then connected, then shown. Anything it emitted inside its own
// constructor would have had no listener here, so the closing refresh() reads its present
// condition directly instead of waiting for a signal. The page owns the state through a
// unique_ptr, not through Qt's parent tree.
EmployeeAvailabilityPage::EmployeeAvailabilityPage(core::AppContext &context, base::BusinessPath business,
                                                   QString initialEmployeeKey, QWidget *parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("EmployeeAvailabilityPage"));
    m_state = std::make_unique<EmployeeAvailabilityPageState>(context.firestore(), context.localizations(),
                                                              std::move(business), std::move(initialEmployeeKey));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Wired to scheduleRefresh and not to refresh: the signal can arrive while a button or combo
    // box of the current body is still running its own handler.
    connect(m_state.get(), &EmployeeAvailabilityPageState::changed, this, &EmployeeAvailabilityPage::scheduleRefresh);
    connect(m_state.get(), &EmployeeAvailabilityPageState::message, this,
            [this](const QString &text) { platform::Snackbar::show(this, text); });
    refresh();
}

// Only forwards the new inputs. Nothing is rebuilt here, so the screen follows when the state
// reports the change through its changed signal.
void EmployeeAvailabilityPage::setInputs(const base::BusinessPath &business, const QString &initialEmployeeKey) {
    m_state->setInputs(business, initialEmployeeKey);
}

// The widget that reported a change may be the one a refresh replaces: rebuild after its
// signal has returned, once for any number of changes.
void EmployeeAvailabilityPage::scheduleRefresh() {
    // Three changes in one handler start one timer: the first sets the flag and the other two
    // return here.
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    // Passing the page as context object drops the call if the page is destroyed before the timer
    // fires, so the lambda cannot run on a dead page.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, not after it. A change reported while refresh() runs then
        // queues another pass instead of being swallowed by the flag.
        m_refreshQueued = false;
        refresh();
    });
}

// Replaces the body as a whole instead of updating single widgets, so each build function can read
// the state once and set up its widgets for good. What has to survive a rebuild must therefore
// live in the state, as the expanded days do, or be carried over by hand, as the scroll position
// is.
void EmployeeAvailabilityPage::refresh() {
    // Read before the new body is built, because the Editing case points m_scroll at a fresh
    // scroll area whose position would be the top.
    const int scrollValue = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    if (m_body) {
        // deleteLater keeps the old body alive until control is back in the event loop. Hiding it
        // now takes it out of the layout's space at once, so the old and the new body are not
        // shown one above the other in the meantime.
        m_body->hide();
        m_body->deleteLater();
    }
    const auto l10n = m_context.localizations();
    QWidget *body = nullptr;
    switch (m_state->screen()) {
    case Screen::Loading: body = buildLoadingView(); break;
    case Screen::LoadError:
        body = buildMessageView(QStringLiteral("error_outline"),
                                l10n->text(QStringLiteral("Greška pri učitavanju"), QStringLiteral("Error loading")),
                                m_state->loadErrorText());
        break;
    case Screen::NoEmployees:
        body = buildMessageView(
            QStringLiteral("people"),
            l10n->text(Texts{QStringLiteral("Nema radnika"), QStringLiteral("No employees"),
                             QStringLiteral("Nema zaposlenih"), QStringLiteral("Nema zaposlenih")}),
            l10n->text(
                Texts{QStringLiteral("Dodaj radnike u employees/list > emps pa zatim podešavaj dostupnost."),
                      QStringLiteral("Add employees in employees/list > emps, then configure availability."),
                      QStringLiteral("Dodaj zaposlene u employees/list > emps pa zatim podešavaj dostupnost."),
                      QStringLiteral("Dodaj zaposlene u employees/list > emps pa zatim podešavaj dostupnost.")}));
        break;
    // The top bar is added outside the scroll area, so the back button and the save status stay in
    // view while the cards scroll beneath them.
    case Screen::Editing: {
        body = new QWidget;
        auto *outer = new QVBoxLayout(body);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(buildTopBar());
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("availabilityScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget;
        auto *list = new QVBoxLayout(content);
        list->setContentsMargins(16, 8, 16, 24);
        list->setSpacing(12);
        list->addWidget(buildControlsCard());
        // The banner sits above the cards and is built only when there are errors, so its
        // appearance moves the cards below it down by its height.
        if (m_state->hasErrors()) list->addWidget(buildErrorBanner());
        list->addWidget(buildSpecialShiftCard());
        list->addWidget(TerminUi::sectionHeader(
            QStringLiteral("calendar_view_week"),
            l10n->text(Texts{QStringLiteral("Sedmični raspored"),
                             QStringLiteral("Weekly schedule"),
                             QStringLiteral("Nedeljni raspored"),
                             {}}),
            l10n->text(Texts{QStringLiteral("Podesi smjenu, pauze ili ručne slotove za svakog radnika."),
                             QStringLiteral("Set shifts, breaks, or manual slots for each employee."),
                             QStringLiteral("Podesi smenu, pauze ili ručne slotove za svakog zaposlenog."),
                             QStringLiteral("Podesi smjenu, pauze ili ručne slotove za svakog zaposlenog.")}),
            false));
        for (const QString &key : booking::availabilityWeekdayKeys()) list->addWidget(buildDayCard(key));
        // Takes up the spare height when the cards are shorter than the viewport; without it the
        // layout would spread that height among the cards.
        list->addStretch(1);
        scroll->setWidget(content);
        outer->addWidget(scroll, 1);
        m_scroll = scroll;
        break;
    }
    }
    m_body = body;
    m_layout->addWidget(body);
    // The position is restored for the editing screen alone, since the other screens have no
    // scroll area of their own.
    if (m_scroll && m_state->screen() == Screen::Editing) {
        QPointer<QScrollArea> scroll = m_scroll;
        // The new scroll bar gets its range only once the content has been laid out, and setValue
        // clamps to the current range, so an offset such as 640 set right away could be cut down.
        // By the time the timer fires another refresh may have replaced this scroll area, hence
        // the QPointer test. If the new content is shorter, for instance after a day was
        // collapsed, the value ends at the new maximum.
        QTimer::singleShot(0, this, [scroll, scrollValue] {
            if (scroll) scroll->verticalScrollBar()->setValue(scrollValue);
        });
    }
}

// Builds placeholders without reading the state, so it can be shown before any employee or
// schedule has been loaded.
QWidget *EmployeeAvailabilityPage::buildLoadingView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("availabilityLoading"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // The cards are left empty, so their heights are fixed here instead of coming from their
    // content: one of 130 pixels followed by four of 90.
    for (int h : {130, 90, 90, 90, 90}) {
        auto *card = new platform::Card(view);
        card->setFixedHeight(h);
        layout->addWidget(card);
    }
    layout->addStretch(1);
    return view;
}

// Serves both the load error and the empty employee list; the caller supplies icon and texts.
// Equal stretches above and below the card keep it centred vertically, and the maximum width stops
// long texts from running across a wide window.
QWidget *EmployeeAvailabilityPage::buildMessageView(const QString &icon, const QString &title, const QString &body) {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("availabilityMessage"));
    auto *outer = new QVBoxLayout(view);
    auto *card = new platform::Card(view, true);
    card->setMaximumWidth(520);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *badge = new platform::Icon(icon, 32, card);
    badge->setFixedSize(62, 62);
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    auto *t = new QLabel(title, card);
    t->setObjectName(QStringLiteral("stateMessageTitle"));
    t->setAlignment(Qt::AlignCenter);
    platform::setRole(t, QStringLiteral("dialogHeading"));
    layout->addWidget(t);
    auto *b = new QLabel(body, card);
    b->setObjectName(QStringLiteral("stateMessageBody"));
    b->setAlignment(Qt::AlignCenter);
    b->setWordWrap(true);
    // A QLabel guesses by default whether its text is rich text. The body can be the load error's
    // text, and plain format shows characters such as angle brackets as they are instead of
    // reading them as markup.
    b->setTextFormat(Qt::PlainText);
    layout->addWidget(b);
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return view;
}

// Puts together the back button, the titles and the save status. The status is a snapshot of the
// state taken at build time, so it moves from one value to the next only through a rebuild.
QWidget *EmployeeAvailabilityPage::buildTopBar() {
    const auto l10n = m_context.localizations();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("availabilityTopBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(12);
    auto *back = TerminUi::glassIconButton(QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("availabilityBack"));
    connect(back, &QToolButton::clicked, this, [this] { platform::Navigator::popPageOf(this); });
    // The navigator lookup may give null, for example when the page is not inside one, so it is
    // tested before canPop is asked. The button is left out of view when there is no page to go
    // back to.
    back->setVisible(platform::Navigator::of(this) && platform::Navigator::of(this)->canPop());
    row->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title =
        new QLabel(l10n->text(QStringLiteral("Dostupnost zaposlenih"), QStringLiteral("Employee availability")));
    title->setObjectName(QStringLiteral("availabilityTitle"));
    platform::setRole(title, TerminUi::kPageTitleRole);
    auto *subtitle = new QLabel(l10n->text(Texts{QStringLiteral("Radno vrijeme, pauze i ručni slotovi"),
                                                 QStringLiteral("Working hours, breaks, and manual slots"),
                                                 QStringLiteral("Radno vreme, pauze i ručni slotovi"),
                                                 {}}));
    platform::setRole(subtitle, QStringLiteral("subtitle"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    // Saved is the starting assumption and the branches below override it. Saving is tested before
    // dirty, so a schedule that is both shows "Saving..." and not "Not saved".
    TerminUi::Status status = TerminUi::Status::Saved;
    QString text = l10n->text(QStringLiteral("Sačuvano"), QStringLiteral("Saved"));
    if (m_state->saving()) {
        status = TerminUi::Status::Saving;
        text = l10n->text(
            Texts{QStringLiteral("Spremam..."), QStringLiteral("Saving..."), QStringLiteral("Čuvam..."), {}});
    } else if (m_state->dirty()) {
        status = TerminUi::Status::Dirty;
        text = l10n->text(QStringLiteral("Nije sačuvano"), QStringLiteral("Not saved"));
    }
    auto *pill = TerminUi::statusPill(status, text);
    pill->setObjectName(QStringLiteral("availabilityStatus"));
    row->addWidget(pill, 0, Qt::AlignVCenter);
    return bar;
}

// Holds the employee picker and the button that saves the weekly schedule. The special shift has
// its own save buttons in buildSpecialShiftCard, and they call other methods of the state.
QWidget *EmployeeAvailabilityPage::buildControlsCard() {
    const auto l10n = m_context.localizations();
    // Serbian Latin takes the Serbian texts of this card.
    const auto sr = [&](const QString &b, const QString &e, const QString &s) { return l10n->text(Texts{b, e, s, s}); };
    auto *card = TerminUi::card();
    card->setObjectName(QStringLiteral("availabilityControls"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(TerminUi::sectionHeader(
        QStringLiteral("person_search"),
        sr(QStringLiteral("Izaberi radnika"), QStringLiteral("Select employee"), QStringLiteral("Izaberi zaposlenog")),
        sr(QStringLiteral("Odaberi radnika pa zatim podešavaj njegov raspored."),
           QStringLiteral("Choose an employee, then adjust their schedule."),
           QStringLiteral("Odaberi zaposlenog pa zatim podešavaj njegov raspored.")),
        true));
    auto *label = new QLabel(sr(QStringLiteral("Radnik"), QStringLiteral("Employee"), QStringLiteral("Zaposleni")));
    platform::setRole(label, QStringLiteral("subtitle"));
    layout->addWidget(label);
    auto *picker = new QComboBox;
    picker->setObjectName(QStringLiteral("employeePicker"));
    // Each entry's key travels as item data next to its label. The choice is resolved through that
    // key, so two employees with the same label can still be told apart.
    for (const auto &[key, entry] : m_state->entries()) picker->addItem(detail::employeeLabel(entry, key), key);
    // findData gives -1 when the current key is not in the list, and setCurrentIndex(-1) then
    // leaves the box without a selection instead of showing the first employee as if chosen.
    picker->setCurrentIndex(picker->findData(m_state->empKey().value_or(QString())));
    // The activated signal comes from the user's choice and not from setCurrentIndex, so selecting
    // the current employee above does not call chooseEmployee. The raw picker pointer is fine in
    // the lambda because the picker is also the sender: the connection ends with it.
    connect(picker, &QComboBox::activated, this,
            [this, picker](int index) { m_state->chooseEmployee(picker->itemData(index).toString()); });
    layout->addWidget(picker);
    auto *save = new QPushButton(platform::materialIcon(QStringLiteral("save")),
                                 l10n->text(QStringLiteral("Sačuvaj izmjene"), QStringLiteral("Save changes")));
    save->setObjectName(QStringLiteral("saveAvailability"));
    // Two separate questions decide how the button looks: canSave() whether it can be pressed,
    // dirty() whether it is accented. An accented button can thus be disabled, when there are
    // changes that cannot be saved at the moment.
    save->setEnabled(m_state->canSave());
    if (m_state->dirty()) TerminUi::styleAccentButton(save);
    else platform::setButtonVariant(save, QStringLiteral("outlined"));
    save->setMinimumHeight(50);
    connect(save, &QPushButton::clicked, this, [this] { m_state->save(); });
    layout->addWidget(save);
    return card;
}

// Names no day. The messages themselves are listed in buildDayCard, and there only for an expanded
// card, so this banner is what tells the user about an error in a collapsed one.
QWidget *EmployeeAvailabilityPage::buildErrorBanner() {
    const auto l10n = m_context.localizations();
    auto *banner = TerminUi::errorBox();
    banner->setObjectName(QStringLiteral("availabilityErrorBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(new platform::Icon(QStringLiteral("error_outline"), 22, banner));
    auto *text = new QLabel(l10n->text(Texts{QStringLiteral("Ima grešaka u rasporedu. Ispravi ih prije snimanja."),
                                             QStringLiteral("There are schedule errors. Fix them before saving."),
                                             QStringLiteral("Ima grešaka u rasporedu. Ispravi ih pre snimanja."),
                                             {}}),
                            banner);
    text->setObjectName(QStringLiteral("availabilityErrorBannerText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return banner;
}

// Grows in stages with the state. Without a date there is just the date button; with one, the
// times, the period and the save buttons follow; the remove buttons are added when the state
// reports an override. The two save and two remove buttons differ by the flag they pass: false for
// the chosen employee, true for everyone.
QWidget *EmployeeAvailabilityPage::buildSpecialShiftCard() {
    const auto l10n = m_context.localizations();
    auto *card = TerminUi::card();
    card->setObjectName(QStringLiteral("specialShiftCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(TerminUi::sectionHeader(
        QStringLiteral("event"),
        l10n->text(Texts{
            QStringLiteral("Posebna smjena"), QStringLiteral("Special shift"), QStringLiteral("Posebna smena"), {}}),
        l10n->text(Texts{QStringLiteral("Postavi raspored samo za jedan datum, bez promjene sedmičnog rasporeda."),
                         QStringLiteral("Set a schedule for one date without changing the weekly schedule."),
                         QStringLiteral("Postavi raspored samo za jedan datum, bez promene nedeljnog rasporeda."),
                         {}}),
        true));
    const auto &date = m_state->specialDate();
    // Day and month are padded to two digits with zeros, so the fifth day of March 2026 reads
    // 05.03.2026. with a closing dot. With no date set, the button carries the prompt instead.
    auto *dateButton =
        new QPushButton(platform::materialIcon(QStringLiteral("calendar_today")),
                        date ? QStringLiteral("%1.%2.%3.")
                                   .arg(date->day(), 2, 10, QLatin1Char('0'))
                                   .arg(date->month(), 2, 10, QLatin1Char('0'))
                                   .arg(date->year())
                             : l10n->text(QStringLiteral("Izaberi datum"), QStringLiteral("Select date")));
    dateButton->setObjectName(QStringLiteral("specialDateButton"));
    platform::setButtonVariant(dateButton, QStringLiteral("outlined"));
    dateButton->setEnabled(!m_state->specialSaving());
    connect(dateButton, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickSpecialDate(), QStringLiteral("Pick special date")); });
    layout->addWidget(dateButton);
    // The fields below describe the shift of one given date, so the card ends here until a date
    // has been picked.
    if (!date) return card;

    const bool saving = m_state->specialSaving();
    auto *times = new QHBoxLayout;
    auto *start = TerminUi::timeField(
        l10n->text(Texts{
            QStringLiteral("Početak smjene"), QStringLiteral("Shift start"), QStringLiteral("Početak smene"), {}}),
        m_state->specialStart());
    start->setObjectName(QStringLiteral("specialStart"));
    connect(start, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickSpecialTime(false), QStringLiteral("Pick special time")); });
    auto *end = TerminUi::timeField(
        l10n->text(Texts{QStringLiteral("Kraj smjene"), QStringLiteral("Shift end"), QStringLiteral("Kraj smene"), {}}),
        m_state->specialEnd());
    end->setObjectName(QStringLiteral("specialEnd"));
    connect(end, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickSpecialTime(true), QStringLiteral("Pick special time")); });
    times->addWidget(start);
    times->addWidget(end);
    layout->addLayout(times);

    auto *period = TerminUi::periodPicker(EmployeeAvailabilityPageState::periodChoices(m_state->specialPeriodMin()),
                                          m_state->specialPeriodMin());
    period->setObjectName(QStringLiteral("specialPeriod"));
    period->setEnabled(!saving);
    // The index is only a position in the box; the period in minutes is in the item's data, and
    // that is what goes to the state.
    connect(period, &QComboBox::activated, this,
            [this, period](int i) { m_state->setSpecialPeriodMin(period->itemData(i).toInt()); });
    layout->addWidget(TerminUi::labelled(QStringLiteral("Period (min)"), period));

    // Equal times count as wrong too: 09:00 to 09:00 compares 540 with 540 and shows the line. So
    // does a shift past midnight, since 22:00 to 06:00 compares 1320 with 360; both times belong
    // to the same day. This block only displays the message, while the buttons below take their
    // answer from canSaveSpecialShift().
    if (detail::toMinutes(m_state->specialStart()) >= detail::toMinutes(m_state->specialEnd())) {
        auto *order = new QLabel(l10n->text(Texts{QStringLiteral("Smjena: kraj mora biti poslije početka."),
                                                  QStringLiteral("Shift: end must be after start."),
                                                  QStringLiteral("Smena: kraj mora biti posle početka."),
                                                  {}}));
        order->setObjectName(QStringLiteral("specialOrderError"));
        platform::setRole(order, QStringLiteral("errorStrong"));
        layout->addWidget(order);
    }

    auto *buttons = new QHBoxLayout;
    auto *forOne = new QPushButton(
        platform::materialIcon(QStringLiteral("person")),
        l10n->text(Texts{QStringLiteral("Sačuvaj za radnika"), QStringLiteral("Save for employee"),
                         QStringLiteral("Sačuvaj za zaposlenog"), QStringLiteral("Sačuvaj za zaposlenog")}));
    forOne->setObjectName(QStringLiteral("specialSaveForEmployee"));
    platform::setButtonVariant(forOne, QStringLiteral("outlined"));
    auto *forAll = new QPushButton(
        platform::materialIcon(QStringLiteral("groups")),
        l10n->text(Texts{
            QStringLiteral("Primijeni na sve"), QStringLiteral("Apply to all"), QStringLiteral("Primeni na sve"), {}}));
    forAll->setObjectName(QStringLiteral("specialApplyToAll"));
    TerminUi::styleAccentButton(forAll);
    // Asked once for both buttons, so saving for one employee and applying to all are always
    // available or blocked together.
    const bool can = m_state->canSaveSpecialShift();
    forOne->setEnabled(can);
    forAll->setEnabled(can);
    connect(forOne, &QPushButton::clicked, this, [this] { m_state->saveSpecialShift(false); });
    connect(forAll, &QPushButton::clicked, this, [this] { m_state->saveSpecialShift(true); });
    buttons->addWidget(forOne, 1);
    buttons->addWidget(forAll, 1);
    layout->addLayout(buttons);

    if (m_state->hasSpecialOverride()) {
        auto *removes = new QHBoxLayout;
        auto *removeOne = new QPushButton(
            platform::materialIcon(QStringLiteral("person_remove")),
            l10n->text(Texts{QStringLiteral("Ukloni za radnika"), QStringLiteral("Remove for employee"),
                             QStringLiteral("Ukloni za zaposlenog"), QStringLiteral("Ukloni za zaposlenog")}));
        removeOne->setObjectName(QStringLiteral("specialRemoveForEmployee"));
        auto *removeAll =
            new QPushButton(platform::materialIcon(QStringLiteral("group_remove")),
                            l10n->text(QStringLiteral("Ukloni za sve"), QStringLiteral("Remove for all")));
        removeAll->setObjectName(QStringLiteral("specialRemoveForAll"));
        // Both remove buttons are locked while a special shift is being saved, so a removal cannot
        // be started from here in the middle of a save.
        for (QPushButton *b : {removeOne, removeAll}) {
            platform::setButtonVariant(b, QStringLiteral("text"));
            b->setEnabled(!saving);
            removes->addWidget(b);
        }
        connect(removeOne, &QPushButton::clicked, this, [this] { m_state->removeSpecialShift(false); });
        connect(removeAll, &QPushButton::clicked, this, [this] { m_state->removeSpecialShift(true); });
        removes->addStretch(1);
        layout->addLayout(removes);
    }
    return card;
}

// Adds parts from the top and returns as soon as the rest does not apply: a collapsed card ends
// after the header, a disabled day after its switch, a manual day after its slots, and a day with
// a shift runs through to the preview. New controls must go before or after these returns
// according to the kinds of day they are meant for. The day map is a local copy, so edits go
// through m_state and not through it.
QWidget *EmployeeAvailabilityPage::buildDayCard(const QString &key) {
    const auto l10n = m_context.localizations();
    const QVariantMap day = m_state->day(key);
    const bool enabled = base::isTrue(day.value(QStringLiteral("enabled")));
    const bool manual = base::isTrue(day.value(QStringLiteral("manual")));
    // Which cards are open is kept in the state, not in the widgets, because a rebuild replaces
    // the card that was tapped.
    const bool open = m_state->expandedDays().contains(key);
    auto *card = TerminUi::card();
    card->setObjectName(QStringLiteral("dayCard:") + key);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(10);

    auto *header = new TapArea([this, key] { m_state->toggleExpanded(key); });
    header->setObjectName(QStringLiteral("dayHeader:") + key);
    auto *hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(0, 0, 0, 0);
    hrow->addWidget(TerminUi::iconTile(dayIcon(key), enabled));
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *name = new QLabel(detail::dayName(key, *l10n));
    platform::setRole(name, QStringLiteral("cardTitle"));
    auto *sub = new QLabel(detail::subtitleForDayMap(day, *l10n));
    sub->setObjectName(QStringLiteral("daySubtitle:") + key);
    platform::setRole(sub, QStringLiteral("subtitle"));
    names->addWidget(name);
    names->addWidget(sub);
    hrow->addLayout(names, 1);
    hrow->addWidget(
        new platform::Icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 24, header));
    layout->addWidget(header);
    if (!open) return card;

    const QStringList errors = m_state->errors().value(key);
    if (!errors.isEmpty()) {
        auto *box = TerminUi::errorBox();
        box->setObjectName(QStringLiteral("dayErrors:") + key);
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 10, 12, 10);
        QStringList bullets;
        // The messages become one label with a bullet and a line break per error, which is why the
        // label is set to plain text: as rich text the line breaks would collapse.
        for (const QString &e : errors) bullets << QStringLiteral("• ") + e;
        auto *label = new QLabel(bullets.join(QLatin1Char('\n')), box);
        label->setObjectName(QStringLiteral("dayErrorsText:") + key);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        lines->addWidget(label);
        layout->addWidget(box);
    }

    // switchTile returns two things: first is the tile that goes into the layout, second the
    // button whose signal is connected.
    const auto works = TerminUi::switchTile(
        l10n->text(QStringLiteral("Radi ovaj dan"), QStringLiteral("Works this day")),
        enabled
            ? l10n->text(QStringLiteral("Dan je aktivan u rasporedu."),
                         QStringLiteral("The day is active in the schedule."))
            : l10n->text(Texts{
                  QStringLiteral("Radnik ne radi ovaj dan."), QStringLiteral("The employee does not work this day."),
                  QStringLiteral("Zaposleni ne radi ovaj dan."), QStringLiteral("Zaposleni ne radi ovaj dan.")}),
        enabled, QStringLiteral("dayEnabled:") + key);
    // toggled also fires when code changes the switch, unlike clicked. The initial value is handed
    // to switchTile and the connection is made afterwards, so building the card does not report a
    // change to the state.
    connect(works.second, &QAbstractButton::toggled, this, [this, key](bool on) { m_state->setDayEnabled(key, on); });
    layout->addWidget(works.first);
    if (!enabled) {
        auto *off = new QLabel(l10n->text(Texts{QStringLiteral("Isključeno — radnik ne radi ovaj dan."),
                                                QStringLiteral("Disabled — the employee does not work this day."),
                                                QStringLiteral("Isključeno — zaposleni ne radi ovaj dan."),
                                                QStringLiteral("Isključeno — zaposleni ne radi ovaj dan.")}));
        off->setObjectName(QStringLiteral("dayOff:") + key);
        platform::setRole(off, TerminUi::kMutedBoxRole);
        layout->addWidget(off);
        // With the day off, the manual switch, shift, breaks and preview are not built at all, so
        // they cannot be edited until the day is turned on again.
        return card;
    }

    const auto manualTile =
        TerminUi::switchTile(l10n->text(QStringLiteral("Ručni slotovi"), QStringLiteral("Manual slots")),
                             l10n->text(Texts{QStringLiteral("Ignoriše smjenu, pauze i period."),
                                              QStringLiteral("Ignores shift, breaks, and period."),
                                              QStringLiteral("Ignoriše smenu, pauze i period."),
                                              {}}),
                             manual, QStringLiteral("dayManual:") + key);
    connect(manualTile.second, &QAbstractButton::toggled, this,
            [this, key](bool on) { m_state->setDayManual(key, on); });
    layout->addWidget(manualTile.first);

    // Manual slots replace the automatic schedule, so this branch returns before the shift,
    // period, breaks and preview are reached.
    if (manual) {
        const QVariantList slotList = listOf(day.value(QStringLiteral("slots")));
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        auto *buttons = new QHBoxLayout;
        auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")),
                                    l10n->text(QStringLiteral("Dodaj slot"), QStringLiteral("Add slot")));
        add->setObjectName(QStringLiteral("addSlot:") + key);
        platform::setButtonVariant(add, QStringLiteral("outlined"));
        connect(add, &QPushButton::clicked, this, [this, key] { addManualSlot(key); });
        auto *clear = new QPushButton(platform::materialIcon(QStringLiteral("delete_sweep")),
                                      l10n->text(QStringLiteral("Očisti"), QStringLiteral("Clear")));
        clear->setObjectName(QStringLiteral("clearSlots:") + key);
        platform::setButtonVariant(clear, QStringLiteral("dangerText"));
        // Nothing to clear in an empty list, so the button is disabled rather than hidden and the
        // row keeps its shape.
        clear->setEnabled(!slotList.isEmpty());
        connect(clear, &QPushButton::clicked, this, [this, key] { m_state->clearManualSlots(key); });
        buttons->addWidget(add);
        buttons->addWidget(clear);
        buttons->addStretch(1);
        col->addLayout(buttons);
        if (slotList.isEmpty()) {
            auto *none = new QLabel(l10n->text(QStringLiteral("Nema ručnih slotova. Dodaj jedan ili više."),
                                               QStringLiteral("No manual slots. Add one or more.")));
            none->setObjectName(QStringLiteral("noManualSlots:") + key);
            platform::setRole(none, QStringLiteral("subtitle"));
            col->addWidget(none);
        } else {
            auto *chips = new QGridLayout;
            for (int i = 0; i < slotList.size(); ++i) {
                const QVariantMap slot = slotList[i].toMap();
                auto *chip = new QToolButton;
                chip->setObjectName(QStringLiteral("removeSlot:%1:%2").arg(key).arg(i));
                chip->setText(textOf(slot, QStringLiteral("start"), {}) + QStringLiteral(" – ") +
                              textOf(slot, QStringLiteral("end"), {}) + QStringLiteral("  ✕"));
                platform::setRole(chip, TerminUi::kChipRole);
                // The index is the slot's position at the moment of building. Removing slot 1 of
                // 0, 1, 2 makes the old slot 2 the new slot 1, so the chips need the rebuild after
                // a removal to match the list again.
                connect(chip, &QToolButton::clicked, this, [this, key, i] { m_state->removeManualSlot(key, i); });
                // Five chips to a row: slot 4 ends row 0, and slot 7 lands in row 1, column 2.
                chips->addWidget(chip, i / 5, i % 5);
            }
            col->addLayout(chips);
        }
        layout->addWidget(
            TerminUi::subBlock(l10n->text(QStringLiteral("Ručni slotovi"), QStringLiteral("Manual slots")),
                               QString::number(slotList.size()), content, QStringLiteral("manualBlock:") + key));
        return card;
    }

    // A day without a usable shift map is treated as an empty one, so the fields below show 09:00
    // and 17:00. These are shown, not stored. pickShiftTime uses the same two values, and they
    // must be changed together, or the picker would open at another time than the field shows.
    const QVariantMap shift = base::asMap(day.value(QStringLiteral("shift"))).value_or(QVariantMap{});
    auto *times = new QHBoxLayout;
    auto *start = TerminUi::timeField(
        l10n->text(Texts{
            QStringLiteral("Početak smjene"), QStringLiteral("Shift start"), QStringLiteral("Početak smene"), {}}),
        textOf(shift, QStringLiteral("start"), QStringLiteral("09:00")));
    start->setObjectName(QStringLiteral("shiftStart:") + key);
    connect(start, &QPushButton::clicked, this,
            [this, key] { platform::startDetached(pickShiftTime(key, false), QStringLiteral("Pick shift time")); });
    auto *end = TerminUi::timeField(
        l10n->text(Texts{QStringLiteral("Kraj smjene"), QStringLiteral("Shift end"), QStringLiteral("Kraj smene"), {}}),
        textOf(shift, QStringLiteral("end"), QStringLiteral("17:00")));
    end->setObjectName(QStringLiteral("shiftEnd:") + key);
    connect(end, &QPushButton::clicked, this,
            [this, key] { platform::startDetached(pickShiftTime(key, true), QStringLiteral("Pick shift time")); });
    times->addWidget(start);
    times->addWidget(end);
    layout->addLayout(times);

    auto *periodRow = new QHBoxLayout;
    // Worked out once and used both for the list of choices and for the selected value, so the two
    // cannot disagree.
    const int currentPeriod = detail::periodOf(day, 30);
    auto *period = TerminUi::periodPicker(EmployeeAvailabilityPageState::periodChoices(currentPeriod), currentPeriod);
    period->setObjectName(QStringLiteral("period:") + key);
    connect(period, &QComboBox::activated, this,
            [this, key, period](int i) { m_state->setPeriod(key, period->itemData(i).toInt()); });
    periodRow->addWidget(TerminUi::labelled(QStringLiteral("Period (min)"), period), 1);
    auto *addBreak = new QPushButton(platform::materialIcon(QStringLiteral("free_breakfast")),
                                     l10n->text(QStringLiteral("Dodaj pauzu"), QStringLiteral("Add break")));
    addBreak->setObjectName(QStringLiteral("addBreak:") + key);
    platform::setButtonVariant(addBreak, QStringLiteral("outlined"));
    connect(addBreak, &QPushButton::clicked, this, [this, key] { m_state->addBreak(key); });
    periodRow->addWidget(addBreak, 0, Qt::AlignBottom);
    layout->addLayout(periodRow);

    const QVariantList breaks = listOf(day.value(QStringLiteral("breaks")));
    // Without breaks the whole block is left out; the button for adding one is in the row above
    // and so stays within reach.
    if (!breaks.isEmpty()) {
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        const QString startLabel =
            l10n->text(Texts{QStringLiteral("Start"), QStringLiteral("Start"), QStringLiteral("Početak"), {}});
        const QString endLabel =
            l10n->text(Texts{QStringLiteral("End"), QStringLiteral("End"), QStringLiteral("Kraj"), {}});
        for (int i = 0; i < breaks.size(); ++i) {
            // An entry that is not a map still gets its row, with 00:00 in both fields, so the
            // user can correct or remove it, and row i keeps standing for entry i of the list.
            const QVariantMap b = base::asMap(breaks[i]).value_or(QVariantMap{});
            auto *row = new QHBoxLayout;
            auto *bs = TerminUi::timeField(startLabel, textOf(b, QStringLiteral("start"), QStringLiteral("00:00")));
            bs->setObjectName(QStringLiteral("breakStart:%1:%2").arg(key).arg(i));
            // Key and index are captured by value, as the loop variable is gone by the time of the
            // click. The coroutine takes them by value as well, which keeps them alive while the
            // picker is open.
            connect(bs, &QPushButton::clicked, this, [this, key, i] {
                platform::startDetached(pickBreakTime(key, i, false), QStringLiteral("Pick break time"));
            });
            auto *be = TerminUi::timeField(endLabel, textOf(b, QStringLiteral("end"), QStringLiteral("00:00")));
            be->setObjectName(QStringLiteral("breakEnd:%1:%2").arg(key).arg(i));
            connect(be, &QPushButton::clicked, this, [this, key, i] {
                platform::startDetached(pickBreakTime(key, i, true), QStringLiteral("Pick break time"));
            });
            auto *remove = TerminUi::tinyDeleteAction();
            remove->setObjectName(QStringLiteral("removeBreak:%1:%2").arg(key).arg(i));
            connect(remove, &QToolButton::clicked, this, [this, key, i] { m_state->removeBreak(key, i); });
            row->addWidget(bs, 1);
            row->addWidget(be, 1);
            row->addWidget(remove);
            col->addLayout(row);
        }
        layout->addWidget(TerminUi::subBlock(l10n->text(QStringLiteral("Pauze"), QStringLiteral("Breaks")), QString(),
                                             content, QStringLiteral("breaksBlock:") + key));
    }

    // Computed from the same day map as the fields above, so the preview and its count match what
    // the card shows. The result is used for display here and is not handed to the state.
    const QVariantList generated = detail::generateAutoSlotsForDayMap(day);
    auto *preview = new QWidget;
    auto *pcol = new QVBoxLayout(preview);
    pcol->setContentsMargins(0, 0, 0, 0);
    // This local name hides the method refresh() for the rest of the function. The click asks the
    // state to refresh this one day and does not rebuild the page directly.
    auto *refresh = new QPushButton(
        l10n->text(Texts{QStringLiteral("Osvježi"), QStringLiteral("Refresh"), QStringLiteral("Osveži"), {}}));
    refresh->setObjectName(QStringLiteral("refreshDay:") + key);
    platform::setButtonVariant(refresh, QStringLiteral("text"));
    connect(refresh, &QPushButton::clicked, this, [this, key] { m_state->refreshDay(key); });
    pcol->addWidget(refresh, 0, Qt::AlignLeft);
    auto *starts = TerminUi::slotsWrapStartOnly(generated, *l10n);
    starts->setObjectName(QStringLiteral("slotStarts:") + key);
    pcol->addWidget(starts);
    layout->addWidget(
        TerminUi::subBlock(l10n->text(Texts{QStringLiteral("Preview slotova"), QStringLiteral("Slots preview"),
                                            QStringLiteral("Pregled slotova"), QStringLiteral("Pregled slotova")}),
                           QString::number(generated.size()), preview, QStringLiteral("previewBlock:") + key));
    return card;
}

// Shared by the shift, break, special shift and manual slot pickers. It returns the picked time as
// text, or nullopt when the picker closes without one, and leaves it to the caller to store the
// result. The text is taken by value because a coroutine's reference parameter could dangle once
// it has been suspended.
QCoro::Task<std::optional<QString>> EmployeeAvailabilityPage::pickTime(QString current) {
    const detail::TimeOfDay t = detail::toTimeOfDay(current);
    const auto l10n = m_context.localizations();
    platform::PickerTexts texts{l10n->text(QStringLiteral("Izaberi vrijeme"), QStringLiteral("Select time")),
                                l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel")), QStringLiteral("OK")};
    QPointer<QWidget> context(this);
    // QTime is invalid when a part is out of range, so both parts are clamped first: an hour of 24
    // becomes 23, a minute of 75 becomes 59.
    auto picking = platform::pickTime(context, QTime(std::clamp(t.hour, 0, 23), std::clamp(t.minute, 0, 59)), texts);
    const std::optional<QTime> picked = co_await std::move(picking);
    // From here on only locals of the coroutine are used and no member of the page. Code added
    // below that touches the page would need a guard, as the callers have.
    if (!picked) co_return std::nullopt;
    // Two digits for each part on a 24-hour clock, so five past nine gives "09:05", the same form
    // as the default times used in this page.
    co_return std::optional<QString>(picked->toString(QStringLiteral("HH:mm")));
}

// Looks up the present start or end, lets the user pick another and stores it. The end flag
// selects the key, the default and later the value to set, so one method serves both fields.
QCoro::Task<> EmployeeAvailabilityPage::pickShiftTime(QString dayKey, bool end) {
    QPointer<EmployeeAvailabilityPage> self(this);
    const QVariantMap shift = base::asMap(m_state->day(dayKey).value(QStringLiteral("shift"))).value_or(QVariantMap{});
    const QString current = textOf(shift, end ? QStringLiteral("end") : QStringLiteral("start"),
                                   end ? QStringLiteral("17:00") : QStringLiteral("09:00"));
    auto picking = pickTime(current);
    const std::optional<QString> picked = co_await std::move(picking);
    // The page may have been closed while the picker was open. The test of self has to come before
    // any use of m_state, which is a member of that page.
    if (!self || !picked) co_return;
    m_state->setShiftTime(dayKey, end, *picked);
}

QCoro::Task<> EmployeeAvailabilityPage::pickBreakTime(QString dayKey, int index, bool end) {
    QPointer<EmployeeAvailabilityPage> self(this);
    const QVariantList breaks = listOf(m_state->day(dayKey).value(QStringLiteral("breaks")));
    // value(index) yields an invalid QVariant for an index outside the list, where operator[]
    // would not allow it. The picker then opens at 00:00, as the field shows for a break without a
    // time.
    const QVariantMap b = base::asMap(breaks.value(index)).value_or(QVariantMap{});
    const QString current = textOf(b, end ? QStringLiteral("end") : QStringLiteral("start"), QStringLiteral("00:00"));
    auto picking = pickTime(current);
    const std::optional<QString> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    m_state->setBreakTime(dayKey, index, end, *picked);
}

// Needs no default time, because the state supplies both ends as text. The order of the two is not
// checked here; the card shows its message after the rebuild if the end is not later than the
// start.
QCoro::Task<> EmployeeAvailabilityPage::pickSpecialTime(bool end) {
    QPointer<EmployeeAvailabilityPage> self(this);
    const QString current = end ? m_state->specialEnd() : m_state->specialStart();
    auto picking = pickTime(current);
    const std::optional<QString> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    if (end) m_state->setSpecialEnd(*picked);
    else m_state->setSpecialStart(*picked);
}

QCoro::Task<> EmployeeAvailabilityPage::pickSpecialDate() {
    QPointer<EmployeeAvailabilityPage> self(this);
    const auto l10n = m_context.localizations();
    const QDate today = platform::Clock::now().date();
    // The range covers whole calendar years: on any day in 2026 it runs from the first day of 2025
    // to the last day of 2031. Today therefore always lies within it.
    const QDate first(today.year() - 1, 1, 1);
    const QDate last(today.year() + 5, 12, 31);
    // Reopens at the date chosen before, so a small correction does not start from today again.
    const QDate initial = m_state->specialDate().value_or(today);
    platform::PickerTexts texts{l10n->text(QStringLiteral("Izaberi datum"), QStringLiteral("Select date")),
                                l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel")), QStringLiteral("OK")};
    QPointer<QWidget> context(this);
    auto picking = platform::pickDate(context, initial, first, last, texts);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    m_state->setSpecialDate(*picked);
}

// Awaits the dialog and passes the slot on to the state. The "start" and "end" keys are the ones
// ManualSlotForm::slot() writes and must stay in step with it. A cancelled dialog gives nullopt
// and changes nothing.
QCoro::Task<> EmployeeAvailabilityPage::addManualSlot(QString dayKey) {
    QPointer<EmployeeAvailabilityPage> self(this);
    auto asking = pickManualSlotDialog();
    const std::optional<QVariantMap> slot = co_await std::move(asking);
    if (!self || !slot) co_return;
    m_state->addManualSlot(dayKey, slot->value(QStringLiteral("start")).toString(),
                           slot->value(QStringLiteral("end")).toString());
}

namespace {

// The manual-slot dialog's body: two time fields and the order line; the start moves the end
// to half an hour after it when it is not before the end.
class ManualSlotForm : public QWidget {
public:
    // The start and end texts have their values from the member initializers before this body
    // runs, so the fields can be created with them. The three widget pointers have no such initial
    // value, which is why update(), which uses all of them, comes last.
    ManualSlotForm(EmployeeAvailabilityPage *page, const l10n::AppLocalizations &l10n) : m_page(page) {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        m_startField = TerminUi::timeField(
            l10n.text(Texts{QStringLiteral("Start"), QStringLiteral("Start"), QStringLiteral("Početak"), {}}), m_start);
        m_startField->setObjectName(QStringLiteral("manualSlotStart"));
        m_endField = TerminUi::timeField(
            l10n.text(Texts{QStringLiteral("End"), QStringLiteral("End"), QStringLiteral("Kraj"), {}}), m_end);
        m_endField->setObjectName(QStringLiteral("manualSlotEnd"));
        row->addWidget(m_startField);
        row->addWidget(m_endField);
        col->addLayout(row);
        m_order = new QLabel(l10n.text(Texts{QStringLiteral("End mora biti poslije start."),
                                             QStringLiteral("End must be after start."),
                                             QStringLiteral("Kraj mora biti posle početka."),
                                             {}}));
        m_order->setObjectName(QStringLiteral("manualSlotOrderError"));
        platform::setRole(m_order, QStringLiteral("errorStrong"));
        col->addWidget(m_order);
        connect(m_startField, &QPushButton::clicked, this, [this] { pick(false); });
        connect(m_endField, &QPushButton::clicked, this, [this] { pick(true); });
        update();
    }
    // Strictly less, so a slot of no length such as 10:00 to 10:00 is not valid. The order line,
    // the moved end in setStart and the dialog's add button all rest on this one test.
    bool valid() const { return detail::toMinutes(m_start) < detail::toMinutes(m_end); }
    QVariantMap slot() const { return {{QStringLiteral("start"), m_start}, {QStringLiteral("end"), m_end}}; }
    // Starting from 10:00 to 10:30, a new start of 11:00 compares 660 with 630, fails, and moves
    // the end to 690, which is 11:30. A new start of 10:15 is still before 10:30 and leaves the
    // end alone.
    void setStart(const QString &hm) {
        m_start = hm;
        if (!valid()) m_end = detail::fromMinutes(detail::toMinutes(hm) + 30);
        update();
    }
    // Does not move the start in return. An end that is too early stays as picked, the order line
    // appears, and the dialog cannot be confirmed until one of the times is changed.
    void setEnd(const QString &hm) {
        m_end = hm;
        update();
    }

private:
    // Hides QWidget::update() inside this class: a plain update() here copies the values into the
    // fields and shows or hides the order line. A repaint would have to be requested as
    // QWidget::update().
    void update() {
        TerminUi::setTimeFieldValue(m_startField, m_start);
        TerminUi::setTimeFieldValue(m_endField, m_end);
        m_order->setVisible(!valid());
    }
    void pick(bool end) {
        platform::startDetached(pickInto(QPointer<ManualSlotForm>(this), m_page, end),
                                QStringLiteral("Picking a time"));
    }
    // Static, so the coroutine holds no bare this pointer while it is suspended; it reaches the
    // form only through the QPointer. The form is tested again after the await because the dialog
    // may have gone while the time picker was open. The page is needed only to start the picker,
    // so pickTime must remain callable from outside the page's class.
    static QCoro::Task<> pickInto(QPointer<ManualSlotForm> form, QPointer<EmployeeAvailabilityPage> page, bool end) {
        if (!form || !page) co_return;
        const QString current = end ? form->m_end : form->m_start;
        auto picking = page->pickTime(current);
        const std::optional<QString> picked = co_await std::move(picking);
        if (!form || !picked) co_return;
        if (end) form->setEnd(*picked);
        else form->setStart(*picked);
    }

    QPointer<EmployeeAvailabilityPage> m_page;
    // The default pair is valid by itself, so the dialog can be confirmed without touching either
    // field.
    QString m_start = QStringLiteral("10:00");
    QString m_end = QStringLiteral("10:30");
    QPushButton *m_startField;
    QPushButton *m_endField;
    QLabel *m_order;
};

}  // namespace

// Opens the dialog and waits for it to close. The outcome comes in two parts: the closing value
// says whether a slot was confirmed, and the shared result holds the slot itself.
QCoro::Task<std::optional<QVariantMap>> EmployeeAvailabilityPage::pickManualSlotDialog() {
    const auto l10n = m_context.localizations();
    auto *form = new ManualSlotForm(this, *l10n);
    // The form is handed to the dialog frame, so the button handler looks at it through a guard
    // instead of the raw pointer.
    QPointer<ManualSlotForm> guard(form);
    auto *frame = new platform::DialogFrame(
        l10n->text(QStringLiteral("Dodaj ručni slot"), QStringLiteral("Add manual slot")), form);
    frame->setObjectName(QStringLiteral("manualSlotDialog"));
    // The cancel action carries an invalid QVariant, which toBool() reads as false in the test
    // after the await.
    frame->addAction(QStringLiteral("cancel"), l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel")),
                     QVariant());
    // Shared between the button's handler and this coroutine, so the storage stays valid for
    // whichever of the two is released last.
    auto result = std::make_shared<std::optional<QVariantMap>>();
    QPushButton *add = frame->addButton(
        QStringLiteral("add"), l10n->text(QStringLiteral("Dodaj slot"), QStringLiteral("Add slot")),
        [guard, result] {
            // Only a slot whose start is before its end closes the dialog.
            if (!guard || !guard->valid()) return;
            *result = guard->slot();
            // The slot is stored before the overlay is closed, because closing is what lets the
            // waiting coroutine go on and read it. The value true marks this as a confirmed slot.
            platform::ModalOverlay::closeOverlayOf(guard, QVariant(true));
        },
        platform::DialogFrame::Look::Filled);
    add->setObjectName(QStringLiteral("manualSlotAdd"));
    TerminUi::styleAccentButton(add);
    QPointer<QWidget> context(this);
    auto shown = platform::showDialogFrame(context, frame, platform::ModalOptions::dialog());
    const QVariant closed = co_await std::move(shown);
    // Closing without a true value counts as cancelling. When it is true, the result has been
    // filled by the add handler, which sets it just before it closes the dialog.
    if (!closed.toBool()) co_return std::nullopt;
    co_return std::optional<QVariantMap>(*result);
}

}  // namespace settings
