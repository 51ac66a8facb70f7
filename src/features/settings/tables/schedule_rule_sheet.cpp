/*
 * Edits one schedule rule (floor plan, days, start and end time, on/off switch) in a modal sheet
 * and hands the result back to whoever awaited open(). The constructor copies the given rule, or
 * defaults for a new one, into members, and the controls then write to those members. refresh()
 * runs one way, from the members to the widgets, after a change that affects what is shown. Saving
 * packs finished() into a map as the overlay's result, and open() turns that map back into a rule.
 * Nothing is stored here; that is left to the caller.
 */
#include "features/settings/tables/schedule_rule_sheet.h"

#include "features/settings/tables/tables_settings_rules.h"
#include "features/settings/tables/zone_schedule_rules.h"
#include "platform/desktop/clock.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"
#include "platform/ui/time_date_pickers.h"

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace settings::tables {

namespace schedule_rule_sheet {

// The day number lives only in the object name, and ScheduleRuleSheet::refresh() reads it back
// from there. The "ruleDay:" prefix must therefore stay the same in both places.
DayChip::DayChip(const QString &label, int day, QWidget *parent) : QPushButton(label, parent) {
    setObjectName(QStringLiteral("ruleDay:%1").arg(day));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    platform::setButtonVariant(this, QStringLiteral("outlined"));
}

// Shows no text until setMinutes() is called, because the label is kept aside and joined with the
// time there.
TimeField::TimeField(const QString &label, const QString &name, QWidget *parent) : QPushButton(parent), m_label(label) {
    setObjectName(name);
    setIcon(platform::materialIcon(QStringLiteral("schedule")));
    setCursor(Qt::PointingHandCursor);
    platform::setButtonVariant(this, QStringLiteral("outlined"));
    setMinimumHeight(48);
}

// Rebuilds the whole text from the stored label each time, so repeated calls do not pile up. The
// value is in minutes since midnight.
void TimeField::setMinutes(qint64 minutes) { setText(m_label + QStringLiteral("   ") + rule_sheet::hhmm(minutes)); }

// Fixes the language to Language::Bs, matching the hard-coded texts of this sheet.
QString daysLabel(const QList<qint64> &days) { return zone_schedule::daysLabel(days, Language::Bs); }

}  // namespace schedule_rule_sheet

ScheduleRuleSheet::ScheduleRuleSheet(QList<FloorplanMini> floorplans, std::optional<FloorplanScheduleRule> rule,
                                     QWidget *parent)
    : QWidget(parent), m_floorplans(std::move(floorplans)), m_rule(std::move(rule)) {
    setObjectName(QStringLiteral("ScheduleRuleSheet"));
    // Tests the member because the parameter has already been moved from. A new rule starts on the
    // first offered floor plan; with no plans the id stays empty, which keeps saving disabled.
    if (m_rule) {
        m_floorplanId = m_rule->floorplanId;
        m_enabled = m_rule->enabled;
        for (qint64 d : m_rule->days) m_days.insert(d);
        m_startMin = m_rule->startMin;
        m_endMin = m_rule->endMin;
    } else if (!m_floorplans.isEmpty()) {
        m_floorplanId = m_floorplans.first().id;
    }
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 12, 20, 20);
    v->setSpacing(10);
    v->addWidget(platform::makeSheetHandle(), 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout;
    auto *title = new QLabel(m_rule ? QStringLiteral("Uredi pravilo") : QStringLiteral("Novo pravilo"));
    title->setObjectName(QStringLiteral("ruleSheetTitle"));
    platform::setRole(title, QStringLiteral("sheetTitle"));
    head->addWidget(title, 1);
    m_switch = new platform::Switch;
    m_switch->setObjectName(QStringLiteral("ruleEnabled"));
    m_switch->setChecked(m_enabled);
    // No refresh() is needed here, since no other widget depends on the switch.
    connect(m_switch, &platform::Switch::toggled, this, [this](bool on) { m_enabled = on; });
    head->addWidget(m_switch);
    v->addLayout(head);

    v->addWidget(new QLabel(QStringLiteral("Floorplan")));
    m_combo = new QComboBox;
    m_combo->setObjectName(QStringLiteral("ruleFloorplan"));
    // The plan's id travels as item data, so plans with equal names remain distinct choices.
    for (const FloorplanMini &f : m_floorplans) m_combo->addItem(f.name, f.id);
    // A rule's plan that is not offered shows no choice and is kept as it is.
    m_combo->setCurrentIndex(m_floorplanId.isEmpty() ? -1 : m_combo->findData(m_floorplanId));
    // activated fires only when the user picks an item, not on setCurrentIndex(). A rule whose
    // plan is missing from the list thus keeps its stored id until another plan is actually
    // chosen.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        m_floorplanId = m_combo->itemData(index).toString();
        refresh();
    });
    v->addWidget(m_combo);

    v->addWidget(new QLabel(QStringLiteral("Dani")));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    static const char *const names[] = {"Pon", "Uto", "Sri", "Čet", "Pet", "Sub", "Ned"};
    // Days are numbered from 1 for "Pon" to 7 for "Ned", hence the d - 1 into the zero-based
    // names.
    for (int d = 1; d <= 7; ++d) {
        auto *chip = new schedule_rule_sheet::DayChip(QString::fromUtf8(names[d - 1]), d);
        // The checkable button has already flipped itself when clicked arrives; toggleDay()
        // changes m_days and refresh() then sets the chip from it, so the set decides.
        connect(chip, &QPushButton::clicked, this, [this, d] { toggleDay(d); });
        chips->addWidget(chip);
    }
    chips->addStretch();
    v->addLayout(chips);
    m_daysLine = new QLabel;
    m_daysLine->setObjectName(QStringLiteral("ruleDaysLine"));
    platform::setRole(m_daysLine, QStringLiteral("hint"));
    v->addWidget(m_daysLine);

    auto *times = new QHBoxLayout;
    m_from = new schedule_rule_sheet::TimeField(QStringLiteral("Od"), QStringLiteral("ruleFrom"));
    m_to = new schedule_rule_sheet::TimeField(QStringLiteral("Do"), QStringLiteral("ruleTo"));
    // A slot cannot await, so the picker coroutine is started detached and outlives this handler.
    connect(m_from, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickTime(true), QStringLiteral("Picking a time")); });
    connect(m_to, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickTime(false), QStringLiteral("Picking a time")); });
    times->addWidget(m_from, 1);
    times->addWidget(m_to, 1);
    v->addLayout(times);
    m_overnight = new QLabel(QString::fromUtf8("Napomena: Ovo pravilo prelazi preko ponoći (npr 21:00 → 02:00)."));
    m_overnight->setObjectName(QStringLiteral("ruleOvernight"));
    m_overnight->setWordWrap(true);
    platform::setRole(m_overnight, QStringLiteral("hint"));
    v->addWidget(m_overnight);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QString::fromUtf8("Otkaži"));
    cancel->setObjectName(QStringLiteral("ruleCancel"));
    platform::setButtonVariant(cancel, QStringLiteral("outlined"));
    // Closes without passing a map, which open() reports as no rule, so the edits are dropped.
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    m_saveButton = new QPushButton(QString::fromUtf8("Sačuvaj"));
    m_saveButton->setObjectName(QStringLiteral("ruleSave"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // Repeats the condition by which refresh() enables the button, so a rule without a floor
        // plan cannot leave the sheet.
        if (m_floorplanId.trimmed().isEmpty()) return;
        platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(finished().toMap()));
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_saveButton, 1);
    v->addLayout(buttons);
    setMinimumWidth(480);
    // Comes last because refresh() writes to the chips, labels, time fields and save button, which
    // must all exist by then.
    refresh();
}

// Sorted ascending, so the result does not depend on the order of clicking: choosing "Pet" and
// then "Pon" gives 1, 5.
QList<qint64> ScheduleRuleSheet::days() const {
    QList<qint64> out(m_days.cbegin(), m_days.cend());
    std::sort(out.begin(), out.end());
    return out;
}

void ScheduleRuleSheet::toggleDay(int day) {
    if (m_days.contains(day)) m_days.remove(day);
    else m_days.insert(day);
    refresh();
}

// Builds the rule from the current members. An edited rule keeps its id, so the caller can match
// it to the one it passed in; a new one gets "r_" and the clock value times 1000, e.g.
// 1700000000000 becomes "r_1700000000000000". An empty day list is kept empty, which the sheet's
// hint presents as every day.
FloorplanScheduleRule ScheduleRuleSheet::finished() const {
    FloorplanScheduleRule r;
    r.id = m_rule ? m_rule->id : QStringLiteral("r_%1").arg(platform::Clock::nowMs() * 1000);
    r.enabled = m_enabled;
    r.floorplanId = m_floorplanId;
    r.days = days();
    r.startMin = m_startMin;
    r.endMin = m_endMin;
    return r;
}

void ScheduleRuleSheet::refresh() {
    for (auto *chip : findChildren<schedule_rule_sheet::DayChip *>()) {
        // Cuts the 8-character prefix off the object name: "ruleDay:3" yields 3.
        const int d = chip->objectName().mid(QStringLiteral("ruleDay:").size()).toInt();
        chip->setChecked(m_days.contains(d));
        platform::setButtonSelected(chip, m_days.contains(d));
    }
    m_daysLine->setText(m_days.isEmpty() ? QStringLiteral("Ako ne izabereš dane -> važi svaki dan.")
                                         : QStringLiteral("Izabrani: ") + schedule_rule_sheet::daysLabel(days()));
    m_from->setMinutes(m_startMin);
    m_to->setMinutes(m_endMin);
    // An end before the start means the rule runs past midnight: 21:00 to 02:00 is 1260 and 120,
    // so the note shows. Equal times do not show it.
    m_overnight->setVisible(m_endMin < m_startMin);
    m_saveButton->setEnabled(!m_floorplanId.trimmed().isEmpty());
}

// Serves both time fields; start selects the title, the initial time and the member that is
// written back.
QCoro::Task<> ScheduleRuleSheet::pickTime(bool start) {
    QPointer<ScheduleRuleSheet> self(this);
    const platform::PickerTexts texts{start ? QStringLiteral("Od") : QStringLiteral("Do"), QString::fromUtf8("Otkaži"),
                                      QStringLiteral("OK")};
    const QTime initial = rule_sheet::pickerTime(start ? m_startMin : m_endMin);
    const std::optional<QTime> picked = co_await platform::pickTime(this, initial, texts);
    // The sheet may have been closed and destroyed while the picker was open, so the guard must be
    // checked before any member is touched. No picked time means the old value stays. Otherwise
    // the time becomes minutes since midnight, e.g. 21:30 gives 21 * 60 + 30 = 1290.
    if (!self || !picked) co_return;
    (start ? m_startMin : m_endMin) = picked->hour() * 60 + picked->minute();
    refresh();
}

// Passing no rule opens the sheet for a new one. The coroutine stays suspended until the overlay
// closes, then returns the finished rule, or nullopt if nothing was saved.
QCoro::Task<std::optional<FloorplanScheduleRule>> ScheduleRuleSheet::open(QWidget *context,
                                                                          QList<FloorplanMini> floorplans,
                                                                          std::optional<FloorplanScheduleRule> rule) {
    auto *sheet = new ScheduleRuleSheet(std::move(floorplans), std::move(rule));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("scheduleRuleOverlay");
    const QVariant value = co_await platform::showSheet(context, sheet, options);
    // Only the save button supplies a map, so a result of another type, including an empty
    // QVariant, counts as cancelled.
    if (value.typeId() != QMetaType::QVariantMap) co_return std::nullopt;
    co_return FloorplanScheduleRule::fromMap(value.toMap());
}

}  // namespace settings::tables
