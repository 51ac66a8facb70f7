/*
 * Lets the user pick one segment, change its length in steps and see the resulting plan before
 * saving. showSegmentedPlanEditor opens the dialog and turns its closing value into a request; the
 * dialog itself stores nothing. The constructor builds the fixed parts once, while refresh refills
 * the segment rows and the preview after each selection or step. The state is the selected index
 * and the length being edited; m_items keeps the original plan, against which both the preview and
 * the save button are worked out.
 */
#include "features/calendar/details/segmented_plan_editor_dialog.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

using platform::plainLabel;

namespace {

QString hm(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm")); }

// Widgets go through deleteLater because a click on a segment row leads here through select and
// refresh: deleting at once would destroy the button while it is still emitting clicked. Only
// widgets placed directly in the layout are released, not those inside a nested layout.
void clear(QVBoxLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
}

}  // namespace

QCoro::Task<std::optional<SegmentDurationEditRequest>> showSegmentedPlanEditor(QWidget *context,
                                                                               QList<SegmentPlanEditorItem> items,
                                                                               int periodMin) {
    // The dialog reads the first and last items without checking, so an empty plan must not get
    // that far.
    if (items.isEmpty()) co_return std::nullopt;
    auto *dialog = new detail::SegmentedPlanEditorDialog(items, periodMin < 1 ? 5 : periodMin);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.width = 560;
    options.objectName = QStringLiteral("segmentedPlanEditorOverlay");
    const QVariant result = co_await platform::showModalDialog(context, dialog, options);
    // Saving closes the overlay with a list, cancelling with no value, so any other type means
    // that no change was requested. The list holds the segment index first and the new length in
    // minutes second, the order used by the save button.
    if (result.typeId() != QMetaType::QVariantList) co_return std::nullopt;
    const QVariantList pair = result.toList();
    co_return SegmentDurationEditRequest{pair.value(0).toInt(), pair.value(1).toInt()};
}

namespace detail {

// Needs at least one item. The labels, buttons and both inner layouts have to exist before refresh
// is called at the end, since it writes to all of them.
SegmentedPlanEditorDialog::SegmentedPlanEditorDialog(QList<SegmentPlanEditorItem> items, int step, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_range(segmentLengthRange(step)) {
    setObjectName(QStringLiteral("segmentedPlanEditor"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plainLabel(QStringLiteral("Uredi plan segmenata"), QStringLiteral("segmentEditorTitle"),
                                QStringLiteral("headlineBold")));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(420);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 8, 0);
    v->addWidget(
        plainLabel(QStringLiteral("Odaberi segment i promijeni trajanje. Naredni segmenti se pomjeraju automatski.")));
    // Rows get a layout of their own so that refresh can empty it without touching the widgets
    // around it; m_preview serves the same purpose.
    m_rows = new QVBoxLayout;
    v->addLayout(m_rows);
    auto *d1 = new QFrame;
    d1->setFrameShape(QFrame::HLine);
    v->addWidget(d1);
    m_newLength = plainLabel(QString(), QStringLiteral("segmentEditorNewLength"), QStringLiteral("strong"));
    v->addWidget(m_newLength);
    auto *steps = new QHBoxLayout;
    m_minus = new QPushButton(platform::materialIcon(QStringLiteral("remove")), QString());
    m_minus->setObjectName(QStringLiteral("segmentEditorMinus"));
    m_minus->setToolTip(QStringLiteral("Skrati za ") + QString::number(m_range.step) + QStringLiteral(" min"));
    m_plus = new QPushButton(platform::materialIcon(QStringLiteral("add")), QString());
    m_plus->setObjectName(QStringLiteral("segmentEditorPlus"));
    m_plus->setToolTip(QStringLiteral("Produži za ") + QString::number(m_range.step) + QStringLiteral(" min"));
    connect(m_minus, &QPushButton::clicked, this, [this] { changeDuration(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { changeDuration(1); });
    steps->addWidget(m_minus);
    steps->addWidget(plainLabel(QStringLiteral("Korak ") + QString::number(m_range.step) + QStringLiteral(" min"),
                                QStringLiteral("segmentEditorStep")),
                     1);
    steps->addWidget(m_plus);
    v->addLayout(steps);
    v->addWidget(plainLabel(QStringLiteral("Pregled novog plana"), {}, QStringLiteral("strong")));
    m_preview = new QVBoxLayout;
    v->addLayout(m_preview);
    auto *d2 = new QFrame;
    d2->setFrameShape(QFrame::HLine);
    v->addWidget(d2);
    m_summary = plainLabel(QString(), QStringLiteral("segmentEditorSummary"), QStringLiteral("strong"));
    v->addWidget(m_summary);
    v->addWidget(plainLabel(
        QStringLiteral("Pri čuvanju aplikacija ponovo provjerava raspored svih radnika i zauzetost opreme.")));
    v->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Odustani"));
    cancel->setObjectName(QStringLiteral("segmentEditorCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    m_save = new QPushButton(platform::materialIcon(QStringLiteral("save")), QStringLiteral("Sačuvaj plan"));
    m_save->setObjectName(QStringLiteral("segmentEditorSave"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        platform::ModalOverlay::closeOverlayOf(this, QVariantList{m_selectedIndex, m_durationMin});
    });
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    outer->addLayout(actions);
    // Starts on the first segment with its present length, so the save button is disabled until
    // something changes.
    m_selectedIndex = m_items.first().index;
    m_durationMin = m_items.first().lengthMin();
    refresh();
}

// The length in the original plan, not the one being edited; 0 if no item has the selected index.
int SegmentedPlanEditorDialog::currentLength() const {
    for (const SegmentPlanEditorItem &item : m_items)
        if (item.index == m_selectedIndex) return item.lengthMin();
    return 0;
}

// Reloads the length from the original plan, which drops an unsaved change to the segment selected
// before. One save therefore concerns one segment.
void SegmentedPlanEditorDialog::select(int index) {
    m_selectedIndex = index;
    m_durationMin = currentLength();
    refresh();
}

void SegmentedPlanEditorDialog::changeDuration(int direction) {
    if (!m_range.editable()) return;
    // Steps count from the present length and are not snapped to multiples. With a step of 15, a
    // length of 40 goes down to 25, and then to 15 rather than 10, because the range starts at one
    // step.
    m_durationMin = m_range.clamp(m_durationMin + direction * m_range.step);
    refresh();
}

void SegmentedPlanEditorDialog::refresh() {
    clear(m_rows);
    for (const SegmentPlanEditorItem &item : m_items) {
        const bool selected = item.index == m_selectedIndex;
        QString subtitle = hm(item.start) + QString::fromUtf8("–") + hm(item.end) + QString::fromUtf8(" • ") +
                           QString::number(item.lengthMin()) + QStringLiteral(" min");
        if (!item.employeeName.isEmpty()) subtitle += QString::fromUtf8(" • ") + item.employeeName;
        auto *row = new QPushButton(platform::materialIcon(selected ? QStringLiteral("radio_button_checked")
                                                                    : QStringLiteral("radio_button_unchecked")),
                                    item.title() + QStringLiteral("\n") + subtitle + QStringLiteral("   [") +
                                        (item.isPassive() ? QStringLiteral("Pasivni") : QStringLiteral("Aktivni")) +
                                        QStringLiteral("]"));
        row->setObjectName(QStringLiteral("segmentEditorRow_") + QString::number(item.index));
        row->setProperty("zdRole", QStringLiteral("planRow"));
        platform::setButtonSelected(row, selected);
        // The row's callback keeps the segment's own index, which need not equal its position in
        // the list.
        const int index = item.index;
        connect(row, &QPushButton::clicked, this, [this, index] { select(index); });
        m_rows->addWidget(row);
    }
    m_newLength->setText(QStringLiteral("Novo trajanje: ") + QString::number(m_durationMin) + QStringLiteral(" min"));
    m_minus->setEnabled(m_range.canShorten(m_durationMin));
    m_plus->setEnabled(m_range.editable());
    // Compared with the original length, so stepping up and back down disables saving again.
    m_save->setEnabled(m_range.editable() && m_durationMin != currentLength());
    // Computed from the untouched m_items each time, so repeated steps do not add up their shifts.
    const QList<SegmentPlanEditorItem> preview = previewSegmentDurationChange(m_items, m_durationMin, m_selectedIndex);
    clear(m_preview);
    for (const SegmentPlanEditorItem &item : preview)
        m_preview->addWidget(plainLabel(hm(item.start) + QString::fromUtf8("–") + hm(item.end) + QStringLiteral("  ") +
                                            item.title() + QStringLiteral("  ") + QString::number(item.lengthMin()) +
                                            QStringLiteral(" min"),
                                        QStringLiteral("segmentEditorPreviewRow")));
    // Measured from the first start to the last end, so gaps between segments count. Segments at
    // 09:00–09:30 and 09:45–10:15 total 75 minutes; making the first one 15 minutes longer gives
    // 90.
    const qint64 oldTotal = m_items.first().start.secsTo(m_items.last().end) / 60;
    const qint64 newTotal = preview.first().start.secsTo(preview.last().end) / 60;
    m_summary->setText(QStringLiteral("Ukupno: ") + QString::number(oldTotal) + QString::fromUtf8(" → ") +
                       QString::number(newTotal) + QString::fromUtf8(" min • završetak ") + hm(m_items.last().end) +
                       QString::fromUtf8(" → ") + hm(preview.last().end));
}

}  // namespace detail

}  // namespace calendar
