/*
 * Lets the user edit one zone's default floor plan, override rules and weekly hours, and saves
 * them together. load() fetches the zones, keeps them in m_zones as the starting point and puts
 * the matching one into m_edit, the working copy. The section builders draw from m_edit; the
 * handlers change m_edit and then call refresh(), which rebuilds the body instead of patching
 * widgets. Handlers that open a dialog are coroutines, so after a wait they check that the page
 * still exists before touching its members. save() hands the controller both the loaded and the
 * edited zone, and leaves the page only on success.
 */
#include "features/settings/tables/zone_schedule_page.h"

#include "core/app_context.h"
#include "features/settings/tables/schedule_rule_sheet.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "platform/ui/time_date_pickers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

namespace {

// The button is made without a parent; the layout it is added to gives it one, and with that an
// owner.
QToolButton *iconButton(const QString &name, const QString &icon, const QString &tooltip, const QColor &color = {}) {
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(platform::materialIcon(icon, color));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel *heading(const QString &text) {
    auto *l = new QLabel(text);
    platform::setRole(l, QStringLiteral("sectionTitle"));
    return l;
}

QLabel *hint(const QString &text, const QString &name = {}) {
    QLabel *l = platform::plainLabel(text, name);
    platform::setRole(l, QStringLiteral("hint"));
    return l;
}

}  // namespace

namespace zone_schedule_page {

// The row shows a fixed snapshot and knows its range only by key and index. It changes nothing
// itself: both buttons call back into the page, which edits m_edit and draws new rows.
RangeRow::RangeRow(const QString &key, int index, const TimeRange &range, bool english, std::function<void()> onEdit,
                   std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("zoneRange:%1:%2").arg(key).arg(index));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto *text =
        new QLabel(zone_schedule::fmtMin(range.startMin) + QStringLiteral(" – ") + zone_schedule::fmtMin(range.endMin));
    text->setObjectName(QStringLiteral("zoneRangeText"));
    h->addWidget(text, 1);
    auto *edit = iconButton(QStringLiteral("zoneRangeEdit:%1:%2").arg(key).arg(index), QStringLiteral("edit"),
                            english ? QStringLiteral("Rename") : QStringLiteral("Preimenuj"));
    auto *del = iconButton(QStringLiteral("zoneRangeDelete:%1:%2").arg(key).arg(index), QStringLiteral("delete"),
                           english ? QStringLiteral("Delete") : QString::fromUtf8("Obriši"),
                           platform::ThemeTokens::current().error);
    // The callbacks are copied into the connections, so they live as long as the buttons and not
    // just as long as the constructor's arguments.
    connect(edit, &QToolButton::clicked, this, [onEdit] { onEdit(); });
    connect(del, &QToolButton::clicked, this, [onDelete] { onDelete(); });
    h->addWidget(edit);
    h->addWidget(del);
}

}  // namespace zone_schedule_page

ZoneSchedulePage::ZoneSchedulePage(core::AppContext &context, QString zoneId, QString zoneName,
                                   FloorplansController &controller, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_zoneId(std::move(zoneId)),
      m_zoneName(std::move(zoneName)),
      m_controller(&controller),
      m_language(context.localizations()->language()) {
    // The language was read once in the initializer list, so t() and the labels that take
    // m_language keep to one language for the life of the page.
    setObjectName(QStringLiteral("ZoneSchedulePage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new platform::AppBar(t("Zona: ", "Zone: ") + m_zoneName);
    // A QLabel guesses the format of its text by default, so a zone name containing tags would be
    // drawn as markup without this.
    bar->titleLabel()->setTextFormat(Qt::PlainText);
    bar->addBackButton([this] { platform::Navigator::popPageOf(this); }, t("Nazad", "Back"));
    // The button and the scroll area below must exist before the first refresh(), which uses both.
    m_save = new QPushButton(t("Sačuvaj", "Save"));
    m_save->setObjectName(QStringLiteral("zoneScheduleSave"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::startDetached(save(), QStringLiteral("Saving a zone")); });
    bar->addAction(m_save);
    v->addWidget(bar);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("zoneScheduleScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    v->addWidget(m_scroll, 1);
    // Plan names and the choices in the combo box come from the controller, so its changes need a
    // redraw. Only the view is rebuilt; the unsaved edits in m_edit stay.
    connect(&controller, &FloorplansController::changed, this, &ZoneSchedulePage::refresh);
    // Draws the body once before loading starts, so the scroll area is not blank while the zones
    // are fetched.
    refresh();
    platform::startDetached(load(), QStringLiteral("Loading a zone"));
}

// Every language but English gets the first text. Sentences whose Serbian wording differs go
// through the localizations' text() with four variants instead.
QString ZoneSchedulePage::t(const char *bs, const char *en) const {
    return m_language == Language::En ? QString::fromUtf8(en) : QString::fromUtf8(bs);
}

QCoro::Task<> ZoneSchedulePage::load() {
    // The page can be closed while the zones are being fetched. The guarded pointer turns null
    // when that happens, and the coroutine then has to end without reading or writing a member.
    QPointer<ZoneSchedulePage> self(this);
    auto loading = m_controller->getZones();
    const QString unknown = QStringLiteral("Nepoznata greška.");
    const platform::Outcome<QList<ZoneDocRepo>> loaded =
        co_await platform::outcomeOf(std::move(loading), platform::FailureText::Shown, unknown);
    if (!self) co_return;
    // Cleared on success and failure alike; otherwise a failed load would leave the spinner
    // turning and hide the error.
    m_loading = false;
    if (loaded.failure) {
        m_error = loaded.failure;
    } else {
        m_error.reset();
        // Kept beside m_edit because save() needs the zone as it was loaded to tell which fields
        // this page changed.
        m_zones = *loaded.value;
        // If no zone has the id, nothing is put into m_edit; the page then reports the zone as not
        // found and the save button stays disabled.
        for (const ZoneDocRepo &z : m_zones)
            if (z.id == m_zoneId) m_edit.emplace(z);
    }
    refresh();
}

// The one place that brings the screen in line with the members, so whatever changes m_edit,
// m_error or m_loading calls it afterwards. It replaces the body widget, so pointers to widgets
// inside the old body must not be kept across a call.
void ZoneSchedulePage::refresh() {
    m_save->setEnabled(!m_loading && m_edit.has_value());
    // takeWidget passes ownership to the caller, so the old body has to be deleted here. The
    // deletion is deferred because refresh() often runs inside a signal from a button, switch or
    // combo box in that very body; deleting at once would destroy the sender in the middle of its
    // own signal.
    if (QWidget *old = m_scroll->takeWidget()) old->deleteLater();
    m_body = buildBody();
    m_scroll->setWidget(m_body);
}

// The order of the tests decides what is seen: the spinner first, then an error without a zone,
// then a missing zone, and only then the three sections. They read m_edit without checking it, so
// they must stay behind the test for it.
QWidget *ZoneSchedulePage::buildBody() {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("zoneScheduleBody"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(16, 16, 16, 24);
    v->setSpacing(12);
    // Equal stretches above and below keep the widget in the vertical middle of the page.
    const auto centred = [v](QWidget *w) {
        v->addStretch();
        v->addWidget(w, 0, Qt::AlignCenter);
        v->addStretch();
    };
    if (m_loading) {
        centred(new platform::CircularProgress(32));
        return body;
    }
    if (m_error) {
        QLabel *error = platform::plainLabel(t("Greška: ", "Error: ") + *m_error, QStringLiteral("zoneScheduleError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        platform::setRole(error, QStringLiteral("error"));
        // A failed load has no zone to show, so the message stands alone in the middle. After a
        // failed save m_edit is still set and the message goes on top of the sections.
        if (!m_edit) {
            centred(error);
            return body;
        }
        // A failed save keeps the edits on screen under the error, so that nothing is lost.
        v->addWidget(error);
    }
    // Reached when loading ended without an error but the id was not among the zones.
    if (!m_edit) {
        auto *missing = new QLabel(t("Zona nije pronađena.", "Zone was not found."));
        missing->setObjectName(QStringLiteral("zoneScheduleMissing"));
        centred(missing);
        return body;
    }
    v->addWidget(defaultSection());
    v->addWidget(rulesSection());
    v->addWidget(weekSection());
    v->addStretch();
    return body;
}

QWidget *ZoneSchedulePage::defaultSection() {
    const auto l10n = m_context.localizations();
    auto *card = new platform::Card(nullptr, true);
    auto *v = new QVBoxLayout(card);
    v->addWidget(
        heading(l10n->text({QStringLiteral("Default floorplan"), QStringLiteral("Default floorplan"),
                            QStringLiteral("Podrazumevani floorplan"), QStringLiteral("Podrazumijevani floorplan")})));
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("zoneDefaultFloorplan"));
    // This entry carries an invalid QVariant as its data. The handler below reads that as no plan,
    // so the meaning does not hang on the entry's position or text.
    combo->addItem(t("(nije izabran)", "(not selected)"), QVariant());
    // Only active plans are offered, so a stored plan that is inactive or gone is not found and
    // gives index -1.
    const auto active = zone_schedule::activeFloorplans(m_controller->floorplans());
    for (const FloorplanMini &f : active) combo->addItem(f.name, f.id);
    const auto current = m_edit->defaultFloorplanId();
    // A stored plan that cannot be chosen shows no selection and stays until another is chosen.
    combo->setCurrentIndex(current ? combo->findData(*current) : 0);
    // The activated signal answers only to the user, so setting the index above does not write to
    // m_edit. That keeps a stored plan that is not on offer from being cleared just by opening the
    // page.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const QVariant id = combo->itemData(index);
        m_edit->setDefaultFloorplanId(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
        refresh();
    });
    v->addWidget(combo);
    v->addWidget(
        hint(l10n->text({QString::fromUtf8("Ovo je floorplan koji važi ako nijedno override pravilo ne preuzme izbor."),
                         QStringLiteral("This floorplan is used when no override rule replaces it."),
                         QString::fromUtf8("Ovaj floorplan važi ako ga nijedno override pravilo ne zameni."),
                         QString::fromUtf8("Ovaj floorplan važi ako ga nijedno override pravilo ne zamijeni.")})));
    return card;
}

// Rules are known by their position in the list. The buttons capture that index, which stays right
// because the page redraws the rows after its own changes to the list; editRule and deleteRule
// still check the range before they start.
QWidget *ZoneSchedulePage::rulesSection() {
    const auto l10n = m_context.localizations();
    const auto &tokens = platform::ThemeTokens::current();
    auto *card = new platform::Card(nullptr, true);
    auto *v = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    head->addWidget(heading(t("Override pravila", "Override rules")), 1);
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")), t("Dodaj", "Add"));
    add->setObjectName(QStringLiteral("zoneAddRule"));
    platform::setButtonVariant(add, QStringLiteral("text"));
    connect(add, &QPushButton::clicked, this,
            [this] { platform::startDetached(addRule(), QStringLiteral("Adding a rule")); });
    head->addWidget(add);
    v->addLayout(head);
    const QList<FloorplanScheduleRule> rules = m_edit->rules();
    // The hint does not end the method: with no rules the loop below simply runs zero times.
    if (rules.isEmpty()) {
        v->addWidget(hint(
            l10n->text(
                {QString::fromUtf8(
                     "Nema override pravila. Opcionalno dodaj pravilo, na primjer da vikendom koristi Bašta floorplan."),
                 QStringLiteral(
                     "No override rules yet. Optionally add a rule, for example to use the garden floorplan on weekends."),
                 QString::fromUtf8(
                     "Nema override pravila. Opcionalno dodaj pravilo, na primer da vikendom koristi Bašta floorplan."),
                 QString::fromUtf8(
                     "Nema override pravila. Opcionalno dodaj pravilo, na primjer da vikendom koristi Bašta floorplan.")}),
            QStringLiteral("zoneNoRules")));
    }
    for (int i = 0; i < rules.size(); ++i) {
        const FloorplanScheduleRule &r = rules[i];
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("zoneRule:%1").arg(i));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        QLabel *name =
            platform::boldLabel(zone_schedule::floorplanNameById(m_controller->floorplans(), r.floorplanId, m_language),
                                QStringLiteral("zoneRuleName"));
        name->setWordWrap(false);
        // The Ignored policy takes the name's own width out of the layout, so a long plan name
        // gets the space that is left and is cut off there, instead of widening the row and
        // pushing the buttons out of view.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        const QString line = (r.enabled ? t("Uključeno", "Enabled") : t("Isključeno", "Disabled")) +
                             QString::fromUtf8(" • ") + zone_schedule::daysLabel(r.days, m_language) +
                             QString::fromUtf8(" • ") + zone_schedule::fmtMin(r.startMin) + QString::fromUtf8("–") +
                             zone_schedule::fmtMin(r.endMin);
        texts->addWidget(hint(line, QStringLiteral("zoneRuleLine")));
        h->addLayout(texts, 1);
        auto *edit =
            iconButton(QStringLiteral("zoneRuleEdit:%1").arg(i), QStringLiteral("edit"), t("Preimenuj", "Rename"));
        auto *del = iconButton(QStringLiteral("zoneRuleDelete:%1").arg(i), QStringLiteral("delete"),
                               t("Obriši", "Delete"), tokens.error);
        // The index is captured by value, since the loop variable is gone by the time of the
        // click.
        connect(edit, &QToolButton::clicked, this,
                [this, i] { platform::startDetached(editRule(i), QStringLiteral("Editing a rule")); });
        connect(del, &QToolButton::clicked, this,
                [this, i] { platform::startDetached(deleteRule(i), QStringLiteral("Deleting a rule")); });
        h->addWidget(edit);
        h->addWidget(del);
        v->addWidget(row);
    }
    return card;
}

// Draws one card for each key from dayKeys(), in that order, so the order of the week is decided
// there and not here.
QWidget *ZoneSchedulePage::weekSection() {
    const auto l10n = m_context.localizations();
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(
        heading(l10n->text({QStringLiteral("Radno vrijeme (weekly)"), QStringLiteral("Working hours (weekly)"),
                            QStringLiteral("Radno vreme (weekly)"), QStringLiteral("Radno vrijeme (weekly)")})));
    const bool english = m_language == Language::En;
    for (const QString &key : WeeklySchedule::dayKeys()) {
        const DaySchedule day = m_edit->day(key);
        auto *card = new platform::Card(nullptr, true);
        card->setObjectName(QStringLiteral("zoneDay:") + key);
        auto *dv = new QVBoxLayout(card);
        auto *head = new QHBoxLayout;
        auto *name = new QLabel(zone_schedule::dayLabel(key, m_language));
        platform::setRole(name, QStringLiteral("strong"));
        head->addWidget(name, 1);
        auto *sw = new platform::Switch;
        sw->setObjectName(QStringLiteral("zoneDaySwitch:") + key);
        // Set before the signal is connected. The other way round, building an open day could fire
        // toggled, which calls refresh(), which builds the week again from inside itself.
        sw->setChecked(day.enabled);
        // Turning a day on or off changes which widgets its card holds, hence the redraw and not
        // just a new label.
        connect(sw, &platform::Switch::toggled, this, [this, key](bool on) {
            m_edit->setDayEnabled(key, on);
            refresh();
        });
        head->addWidget(sw);
        head->addWidget(new QLabel(day.enabled ? t("Otvoreno", "Open") : t("Zatvoreno", "Closed")));
        dv->addLayout(head);
        if (!day.enabled) {
            dv->addWidget(
                hint(t("Zatvoreno (nema rezervacija)", "Closed (no reservations)"), QStringLiteral("zoneDayClosed")));
        } else {
            // An open day without ranges shows this hint and still gets the add button below it.
            if (day.ranges.isEmpty())
                dv->addWidget(hint(t("Nema intervala. Dodaj bar jedan.", "No intervals yet. Add at least one."),
                                   QStringLiteral("zoneDayEmpty")));
            for (int i = 0; i < day.ranges.size(); ++i) {
                dv->addWidget(new zone_schedule_page::RangeRow(
                    key, i, day.ranges[i], english,
                    [this, key, i] { platform::startDetached(editRange(key, i), QStringLiteral("Editing a range")); },
                    [this, key, i] {
                        m_edit->deleteRange(key, i);
                        refresh();
                    }));
            }
            auto *add =
                new QPushButton(platform::materialIcon(QStringLiteral("add")), t("Dodaj interval", "Add interval"));
            add->setObjectName(QStringLiteral("zoneAddRange:") + key);
            platform::setButtonVariant(add, QStringLiteral("text"));
            connect(add, &QPushButton::clicked, this,
                    [this, key] { platform::startDetached(addRange(key), QStringLiteral("Adding a range")); });
            dv->addWidget(add, 0, Qt::AlignLeft);
        }
        v->addWidget(card);
    }
    return box;
}

// Asks for the start and then the end; cancelling either one drops the whole range, so a caller
// never receives half an answer. The order of the two times is not checked here: 22:00 followed by
// 08:00 comes back as 1320 and 480. The callers pass the range to m_edit, whose return value tells
// them whether to redraw.
QCoro::Task<std::optional<TimeRange>> ZoneSchedulePage::pickRange(TimeRange initial) {
    QPointer<ZoneSchedulePage> self(this);
    const platform::PickerTexts fromTexts{t("Od", "From"), t("Otkaži", "Cancel"), QStringLiteral("OK")};
    // QTime accepts hours 0 to 23, so the remainder brings a start of 1440 back to 00:00 instead
    // of making an invalid time.
    const QTime fromTime(int(initial.startMin / 60) % 24, int(initial.startMin % 60));
    const std::optional<QTime> from = co_await platform::pickTime(this, fromTime, fromTexts);
    // The page is tested first: if it was closed under the picker, neither t() nor a second picker
    // may be used.
    if (!self || !from) co_return std::nullopt;
    const platform::PickerTexts toTexts{t("Do", "To"), t("Otkaži", "Cancel"), QStringLiteral("OK")};
    // The end is held to 1439 first, so a day's end of 1440 opens the picker on 23:59: 1439 / 60
    // is 23, with 59 left over.
    const QTime toTime(int(std::min<qint64>(initial.endMin, 1439) / 60),
                       int(std::min<qint64>(initial.endMin, 1439) % 60));
    const std::optional<QTime> to = co_await platform::pickTime(this, toTime, toTexts);
    if (!self || !to) co_return std::nullopt;
    // Back to minutes since midnight: 08:30 becomes 8 * 60 + 30 = 510.
    co_return TimeRange{from->hour() * 60 + from->minute(), to->hour() * 60 + to->minute()};
}

// The key is taken by value because the button's lambda that holds the original may be destroyed
// by a refresh() while the picker is open.
QCoro::Task<> ZoneSchedulePage::addRange(QString key) {
    QPointer<ZoneSchedulePage> self(this);
    // The pickers start from 08:00 to 22:00 (480 / 60 = 8, 1320 / 60 = 22); this is only a
    // suggestion and nothing is added if the user cancels.
    const TimeRange initial{480, 1320};
    const auto picked = co_await pickRange(initial);
    if (!self || !picked || !m_edit) co_return;
    // The screen is redrawn only when m_edit reports that it took the range.
    if (m_edit->addRange(key, *picked)) refresh();
}

QCoro::Task<> ZoneSchedulePage::editRange(QString key, int index) {
    QPointer<ZoneSchedulePage> self(this);
    if (!m_edit) co_return;
    const QList<TimeRange> ranges = m_edit->day(key).ranges;
    // Checked before the pickers open, so an index without a range asks the user nothing. The
    // range is copied out next, which keeps the starting values independent of m_edit during the
    // wait.
    if (index < 0 || index >= ranges.size()) co_return;
    const TimeRange initial = ranges[index];
    const auto picked = co_await pickRange(initial);
    if (!self || !picked || !m_edit) co_return;
    if (m_edit->editRange(key, index, *picked)) refresh();
}

QCoro::Task<> ZoneSchedulePage::addRule() {
    QPointer<ZoneSchedulePage> self(this);
    const auto active = zone_schedule::activeFloorplans(m_controller->floorplans());
    // A rule needs a floor plan to point to, so without an active plan the click does nothing.
    if (active.isEmpty() || !m_edit) co_return;
    // The empty optional stands for no existing rule; editRule passes the current rule in the same
    // place.
    const std::optional<FloorplanScheduleRule> none;
    const auto rule = co_await ScheduleRuleSheet::open(this, active, none);
    if (!self || !rule || !m_edit) co_return;
    m_edit->addRule(*rule);
    refresh();
}

// The rule is replaced as a whole at its old index, so it keeps its place in the list. Cancelling
// the sheet leaves the stored one untouched.
QCoro::Task<> ZoneSchedulePage::editRule(int index) {
    QPointer<ZoneSchedulePage> self(this);
    if (!m_edit) co_return;
    const QList<FloorplanScheduleRule> rules = m_edit->rules();
    if (index < 0 || index >= rules.size()) co_return;
    const auto active = zone_schedule::activeFloorplans(m_controller->floorplans());
    const std::optional<FloorplanScheduleRule> current = rules[index];
    const auto rule = co_await ScheduleRuleSheet::open(this, active, current);
    // m_edit is tested again after the wait, since the test at the top says nothing about the time
    // in between.
    if (!self || !rule || !m_edit) co_return;
    m_edit->replaceRule(index, *rule);
    refresh();
}

// The index is checked before the question is put, so the user is not asked about a rule that is
// not there. Confirming removes it from the working copy only.
QCoro::Task<> ZoneSchedulePage::deleteRule(int index) {
    QPointer<ZoneSchedulePage> self(this);
    if (!m_edit || index < 0 || index >= m_edit->rules().size()) co_return;
    const auto l10n = m_context.localizations();
    const QString title = t("Obriši pravilo", "Delete rule");
    const QString question = l10n->text({QString::fromUtf8("Da li sigurno želiš obrisati ovo pravilo?"),
                                         QStringLiteral("Are you sure you want to delete this rule?"),
                                         QString::fromUtf8("Da li sigurno želiš da obrišeš ovo pravilo?"),
                                         QString::fromUtf8("Da li sigurno želiš obrisati ovo pravilo?")});
    const QString cancel = t("Otkaži", "Cancel"), confirm = t("Obriši", "Delete");
    const bool yes = co_await platform::showConfirm(this, title, question, cancel, confirm, true);
    if (!self || !yes || !m_edit) co_return;
    m_edit->deleteRule(index);
    refresh();
}

QCoro::Task<> ZoneSchedulePage::save() {
    QPointer<ZoneSchedulePage> self(this);
    if (!m_edit || !m_controller) co_return;
    std::optional<ZoneDocRepo> base;
    for (const ZoneDocRepo &z : m_zones)
        if (z.id == m_zoneId) base = z;
    // Without the zone as loaded there is nothing to compare the edits with, so nothing is
    // written.
    if (!base) co_return;
    // Only what this page changed goes over the zone as stored now: a rename or a switch made
    // elsewhere stays, and a zone deleted meanwhile is not written back.
    const ZoneDocRepo ours = m_edit->zone();
    auto write = m_controller->saveZoneEdit(*base, ours);
    const QString unknown = QStringLiteral("Nepoznata greška.");
    const platform::Outcome<ZoneMerge> saved =
        co_await platform::outcomeOf(std::move(write), platform::FailureText::Shown, unknown);
    if (!self) co_return;
    // On failure the page stays open and m_edit is left alone; refresh() puts the message above
    // the sections and the user can press save again.
    if (saved.failure) {
        m_error = saved.failure;
        refresh();
        co_return;
    }
    const QString notice = saveNotice(*saved.value);
    // Shown on the window and not on the page, because the page is removed in the next step and
    // would take the message with it.
    if (!notice.isEmpty()) platform::Snackbar::show(window(), notice, 6000);
    platform::Navigator::popPageOf(this);
}

// Builds the text save() shows when the merge met changes from elsewhere. The counts are only
// tested for being above zero, so one dropped plan and three read the same. With one dropped plan
// and two rules deleted elsewhere the result is two sentences joined by a space; with no such
// counts it is empty and save() shows nothing.
QString ZoneSchedulePage::saveNotice(const ZoneMerge &merged) const {
    QStringList parts;
    if (merged.droppedFloorplanRefs > 0)
        parts << t("Izabrani floorplan je u međuvremenu obrisan na drugom uređaju i nije sačuvan u ovoj zoni.",
                   "The chosen floorplan was deleted on another device meanwhile and was not saved in this zone.");
    // Both counts lead to the same sentence, so it appears once even when both are above zero.
    if (merged.report.bothChanged > 0 || merged.report.deletedHere > 0)
        parts << t(
            "Ova zona je u međuvremenu izmijenjena i na drugom uređaju; gdje ste mijenjali isto, ostaje tvoja "
            "izmjena.",
            "This zone was changed on another device meanwhile; where you both changed the same thing, your "
            "change was kept.");
    if (merged.report.deletedElsewhere > 0)
        parts << t("Pravila obrisana na drugom uređaju ostaju obrisana.",
                   "Rules deleted on another device stay deleted.");
    return parts.join(QLatin1Char(' '));
}

}  // namespace settings::tables
