/*
 * Builds a sheet of check boxes, one per employee, and suspends until it is closed. The boxes, the
 * All and None buttons and the counter work on one shared set of chosen ids, so a tick changes
 * that set and the counter follows. Applying sends the ids through the overlay as a string list,
 * which the coroutine turns back into a set for its caller.
 */
#include "features/calendar/slots/ui/details/overview_employees_filter_sheet.h"

#include "core/app_context.h"
#include "l10n/app_localizations.h"
#include "platform/ui/modal_overlay.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

namespace calendar {

QCoro::Task<std::optional<QSet<QString>>> showOverviewEmployeesFilter(QWidget *context, core::AppContext &app,
                                                                      QList<EmployeeMini> employees,
                                                                      QSet<QString> selected) {
    if (employees.isEmpty()) co_return std::nullopt;
    const auto l10n = app.localizations();
    const bool en = l10n->isEnglish();
    // The list is the coroutine's own copy, so the caller's order stays as it was. Lower sortOrder
    // comes first and equal ones go by name without regard to case: (1, bo), (1, Ana), (0, Ceca)
    // become Ceca, Ana, bo.
    std::stable_sort(employees.begin(), employees.end(), [](const EmployeeMini &a, const EmployeeMini &b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return a.displayName.toLower() < b.displayName.toLower();
    });
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("overviewEmployeesFilterSheet"));
    auto *v = new QVBoxLayout(sheet);
    v->setContentsMargins(20, 16, 20, 16);
    auto *title = new QLabel(l10n->text({QStringLiteral("Radnici"), QStringLiteral("Employees"), QStringLiteral("Zaposleni"),
                                         QStringLiteral("Zaposleni")}));
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
    v->addWidget(title);
    v->addWidget(new QLabel(l10n->text({QString::fromUtf8("Izaberi koga želiš prikazati u rasporedu."),
                                        QStringLiteral("Choose who you want to show in the schedule."),
                                        QString::fromUtf8("Izaberi koga želiš da prikažeš u rasporedu."),
                                        QString::fromUtf8("Izaberi koga želiš da prikažeš u rasporedu.")})));
    auto *tools = new QHBoxLayout;
    auto *all = new QPushButton(en ? QStringLiteral("All") : QStringLiteral("Sve"));
    all->setObjectName(QStringLiteral("employeesFilterAll"));
    auto *none = new QPushButton(en ? QStringLiteral("None") : QString::fromUtf8("Ništa"));
    none->setObjectName(QStringLiteral("employeesFilterNone"));
    auto *count = new QLabel;
    count->setObjectName(QStringLiteral("employeesFilterCount"));
    tools->addWidget(all);
    tools->addWidget(none);
    tools->addStretch(1);
    tools->addWidget(count);
    v->addLayout(tools);
    // The boxes' handlers and the apply button each capture a copy of this pointer, so they share
    // one set, while `selected` itself stays unchanged.
    auto chosen = std::make_shared<QSet<QString>>(selected);
    QList<QCheckBox *> boxes;
    const QString of = en ? QStringLiteral(" of ") : QStringLiteral(" od ");
    const int total = int(employees.size());
    auto refreshCount = [count, chosen, of, total] {
        count->setText(QString::number(chosen->size()) + of + QString::number(total));
    };
    for (const EmployeeMini &e : employees) {
        auto *box = new QCheckBox(e.displayName);
        box->setObjectName(QStringLiteral("employeesFilter_") + e.id);
        box->setChecked(chosen->contains(e.id));
        const QString id = e.id;
        // Connected after setChecked above, so the initial ticks do not run this; the set holds
        // them already. The id is copied because the click comes long after the loop variable is
        // gone.
        QObject::connect(box, &QCheckBox::toggled, box, [chosen, id, refreshCount](bool on) {
            if (on) chosen->insert(id);
            else chosen->remove(id);
            refreshCount();
        });
        boxes.append(box);
        v->addWidget(box);
    }
    // setChecked emits toggled only for a box whose state changes, so the set and the counter are
    // updated through the boxes' own handler and need no code here.
    QObject::connect(all, &QPushButton::clicked, all, [boxes] { for (QCheckBox *b : boxes) b->setChecked(true); });
    QObject::connect(none, &QPushButton::clicked, none, [boxes] { for (QCheckBox *b : boxes) b->setChecked(false); });
    refreshCount();
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *back = new QPushButton(en ? QStringLiteral("Back") : QStringLiteral("Nazad"));
    back->setObjectName(QStringLiteral("employeesFilterBack"));
    auto *apply = new QPushButton(en ? QStringLiteral("Apply") : QStringLiteral("Primijeni"));
    apply->setObjectName(QStringLiteral("employeesFilterApply"));
    QObject::connect(back, &QPushButton::clicked, back, [back] { platform::ModalOverlay::closeOverlayOf(back); });
    QObject::connect(apply, &QPushButton::clicked, apply, [apply, chosen] {
        QStringList ids(chosen->cbegin(), chosen->cend());
        platform::ModalOverlay::closeOverlayOf(apply, QVariant(ids));
    });
    actions->addWidget(back);
    actions->addWidget(apply);
    v->addLayout(actions);
    const platform::ModalOptions options = platform::ModalOptions::sheet();
    const QVariant result = co_await platform::showSheet(context, sheet, options);
    // Back closes without a value, so its result is not a string list and ends here. Applying with
    // nothing ticked still sends an empty QStringList, which passes this check and returns an
    // empty set.
    if (result.typeId() != QMetaType::QStringList) co_return std::nullopt;
    const QStringList ids = result.toStringList();
    co_return QSet<QString>(ids.cbegin(), ids.cend());
}

}  // namespace calendar
