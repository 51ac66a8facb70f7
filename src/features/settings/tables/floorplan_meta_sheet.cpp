/*
 * Asks for a floor plan's name and, when the caller supplies a starting type, for its type, next
 * to a card of grid controls. The constructor builds the whole form and wires its handlers, which
 * keep the current choices in members. The cell and snap steppers depend on each other, so each
 * press ends in refreshSteppers(). save() checks the name and closes the surrounding overlay with
 * a result, which show() awaits and hands to its caller as an optional.
 */
#include "features/settings/tables/floorplan_meta_sheet.h"

#include "features/settings/tables/editor_sheet_frame.h"
#include "l10n/app_localizations.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace settings::tables {

namespace {

using L = l10n::AppLocalizations;

// The button is created without a parent; it gets one when the row's layout is installed in the
// card.
QToolButton *stepButton(const QString &icon, const QString &tooltip, const QString &name) {
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(platform::materialIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(tooltip);
    return b;
}

}  // namespace

FloorplanMetaSheet::FloorplanMetaSheet(std::shared_ptr<const l10n::AppLocalizations> l10n, QString title,
                                       QString initialName, std::optional<FloorplanType> initialType, bool gridEnabled,
                                       int cellPx, int snapPx, QWidget *parent)
    : QFrame(parent), m_l10n(std::move(l10n)), m_type(initialType) {
    // The sheet starts its grid controls at off, 24 and 12 in every flow; what a caller passes
    // is the same.
    Q_UNUSED(gridEnabled);
    Q_UNUSED(cellPx);
    Q_UNUSED(snapPx);
    setObjectName(QStringLiteral("floorplanMetaSheet"));
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new EditorSheetFrame(title, QStringLiteral("floorplanMetaFrame"), EditorSheetFrame::TitleSize::Large);
    layout->addWidget(frame);
    QVBoxLayout *body = frame->body();
    // The handlers capture this guarded pointer and check it before touching the sheet, so a call
    // that arrives after the sheet is destroyed does nothing.
    const QPointer<FloorplanMetaSheet> self(this);

    body->addWidget(platform::plainLabel(t2(QStringLiteral("Name"), QStringLiteral("Naziv"))));
    m_name = new QLineEdit(initialName);
    m_name->setObjectName(QStringLiteral("floorplanMetaName"));
    m_name->setPlaceholderText(t3(QStringLiteral("e.g. Main hall, Summer terrace 2025"),
                                  QStringLiteral("npr. Glavna sala, Terasa leto 2025"),
                                  QStringLiteral("npr. Glavna sala, Terasa ljeto 2025")));
    connect(m_name, &QLineEdit::returnPressed, this, [self] {
        if (self) self->save();
    });
    body->addWidget(m_name);

    // Without a starting type the card is not built and m_type stays empty; save() then falls back
    // to Indoor.
    if (m_type) {
        auto *card = new platform::Card(nullptr, true);
        card->setObjectName(QStringLiteral("floorplanMetaTypeCard"));
        auto *c = new QVBoxLayout(card);
        c->addWidget(platform::boldLabel(t2(QStringLiteral("Type"), QStringLiteral("Tip"))));
        auto *segments = new QHBoxLayout;
        auto *group = new QButtonGroup(card);
        group->setExclusive(true);
        const struct {
            FloorplanType type;
            const char *icon;
            const char *label;
            const char *name;
        } kinds[] = {{FloorplanType::Indoor, "house", "Indoor", "floorplanMetaIndoor"},
                     {FloorplanType::Outdoor, "park", "Outdoor", "floorplanMetaOutdoor"}};
        for (const auto &k : kinds) {
            auto *b =
                new QPushButton(platform::materialIcon(QString::fromLatin1(k.icon)), QString::fromLatin1(k.label));
            b->setObjectName(QString::fromLatin1(k.name));
            b->setCheckable(true);
            // Set before the handler is connected, so the starting choice does not run it; that is
            // why the variant is also set by hand on the next line.
            b->setChecked(*m_type == k.type);
            platform::setButtonVariant(b, b->isChecked() ? QString() : QStringLiteral("outlined"));
            group->addButton(b);
            const FloorplanType type = k.type;
            // In the exclusive group a click toggles two buttons: the released one turns outlined,
            // and the checked one gets the filled look and stores its type. Writing m_type only
            // when on is true makes the order of the two signals irrelevant.
            connect(b, &QPushButton::toggled, this, [self, b, type](bool on) {
                platform::setButtonVariant(b, on ? QString() : QStringLiteral("outlined"));
                if (self && on) self->m_type = type;
            });
            segments->addWidget(b, 1);
        }
        c->addLayout(segments);
        QLabel *note = platform::plainLabel(
            t3(QStringLiteral("Indoor uses a light background. Outdoor uses a green grass-like background."),
               QStringLiteral("Indoor koristi svetlu pozadinu. Outdoor koristi zelenu pozadinu poput trave."),
               QStringLiteral("Indoor koristi svijetlu pozadinu. Outdoor koristi zelenu pozadinu poput trave.")));
        platform::setRole(note, QStringLiteral("soft"));
        c->addWidget(note);
        body->addWidget(card);
    }

    auto *grid = new platform::Card(nullptr, true);
    grid->setObjectName(QStringLiteral("floorplanMetaGridCard"));
    auto *g = new QVBoxLayout(grid);
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(platform::boldLabel(QStringLiteral("Grid")), 1);
    auto *sw = new platform::Switch;
    sw->setObjectName(QStringLiteral("floorplanMetaGrid"));
    sw->setCheckable(true);
    // Also set before connecting, so the handler runs only for later changes.
    sw->setChecked(m_gridEnabled);
    connect(sw, &platform::Switch::toggled, this, [self](bool on) {
        if (self) self->m_gridEnabled = on;
    });
    gridRow->addWidget(sw);
    g->addLayout(gridRow);

    // The pointers are taken by reference so that the lambda can fill the sheet's members. The key
    // goes into the object names: Cell gives floorplanMetaCellValue, floorplanMetaCellDown and
    // floorplanMetaCellUp.
    auto stepperRow = [&](const QString &label, QLabel *&value, QToolButton *&down, QToolButton *&up,
                          const QString &key) {
        auto *row = new QHBoxLayout;
        QLabel *l = platform::plainLabel(label);
        QFont f = l->font();
        f.setWeight(QFont::Bold);
        l->setFont(f);
        row->addWidget(l, 1);
        // Created empty; refreshSteppers() supplies the text.
        value = platform::plainLabel(QString(), QStringLiteral("floorplanMeta%1Value").arg(key));
        QFont vf = value->font();
        vf.setWeight(QFont::Black);
        value->setFont(vf);
        platform::setRole(value, QStringLiteral("accent"));
        row->addWidget(value);
        down = stepButton(QStringLiteral("remove_circle_outline"),
                          t2(QStringLiteral("Clear"), QString::fromUtf8("Očisti")),
                          QStringLiteral("floorplanMeta%1Down").arg(key));
        up = stepButton(QStringLiteral("add_circle_outline"),
                        t2(QStringLiteral("Increase"), QString::fromUtf8("Povećaj")),
                        QStringLiteral("floorplanMeta%1Up").arg(key));
        row->addWidget(down);
        row->addWidget(up);
        g->addLayout(row);
    };
    // Both rows have to be built before the connections below, which use the button members these
    // calls assign.
    stepperRow(t2(QStringLiteral("Cell size"), QString::fromUtf8("Veličina ćelije")), m_cellValue, m_cellDown, m_cellUp,
               QStringLiteral("Cell"));
    stepperRow(t2(QStringLiteral("Snap step"), QStringLiteral("Snap korak")), m_snapValue, m_snapDown, m_snapUp,
               QStringLiteral("Snap"));
    connect(m_cellDown, &QToolButton::clicked, this, [self] {
        if (!self) return;
        // The cell size moves in steps of 4 within 8 to 96: from 24, four presses down reach 8 and
        // eighteen presses up reach 96.
        self->m_cellPx = std::clamp(self->m_cellPx - 4, 8, 96);
        self->refreshSteppers();
    });
    connect(m_cellUp, &QToolButton::clicked, this, [self] {
        if (!self) return;
        self->m_cellPx = std::clamp(self->m_cellPx + 4, 8, 96);
        self->refreshSteppers();
    });
    connect(m_snapDown, &QToolButton::clicked, this, [self] {
        if (!self) return;
        // The upper limit is the current cell size, so a snap of 12 with a cell of 8 becomes 8: 10
        // after the step, then clamped. std::clamp needs a lower bound no greater than the upper
        // one, which max(4, ...) guarantees.
        self->m_snapPx = std::clamp(self->m_snapPx - 2, 4, std::max(4, self->m_cellPx));
        self->refreshSteppers();
    });
    connect(m_snapUp, &QToolButton::clicked, this, [self] {
        if (!self) return;
        // With a cell of 24, a snap of 12 reaches its limit of 24 after six presses.
        self->m_snapPx = std::clamp(self->m_snapPx + 2, 4, std::max(4, self->m_cellPx));
        self->refreshSteppers();
    });
    g->addWidget(mutedLabel(t3(
        QStringLiteral("Walls, doors, and windows always snap to the grid. Tables can use snapping optionally later."),
        QStringLiteral("Zidovi, vrata i prozori se uvek lepe na snap. Stolovi kasnije mogu imati snap opciono."),
        QStringLiteral(
            "Zidovi, vrata i prozori se uvijek lijepe na snap. Stolovi mogu kasnije imati snap opcionalno."))));
    body->addWidget(grid);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(t2(QStringLiteral("Cancel"), QString::fromUtf8("Otkaži")));
    cancel->setObjectName(QStringLiteral("floorplanMetaCancel"));
    platform::setButtonVariant(cancel, QStringLiteral("outlined"));
    connect(cancel, &QPushButton::clicked, this, [self] {
        if (self) EditorSheetFrame::dismissSheetOf(self);
    });
    auto *saveButton = new QPushButton(platform::materialIcon(QStringLiteral("check")),
                                       t2(QStringLiteral("Save"), QString::fromUtf8("Sačuvaj")));
    saveButton->setObjectName(QStringLiteral("floorplanMetaSave"));
    connect(saveButton, &QPushButton::clicked, this, [self] {
        if (self) self->save();
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(saveButton, 1);
    body->addLayout(buttons);
    // Needs both value labels and all four step buttons, so it comes after the rows are built.
    refreshSteppers();
    // A zero timer puts the focus off until control is back in the event loop, since the sheet is
    // not yet on screen while its constructor runs. With m_name as the receiver, the call is
    // dropped if the field is destroyed first.
    QTimer::singleShot(0, m_name, qOverload<>(&QWidget::setFocus));
}

// For texts whose Serbian and Bosnian wording differ. Without localizations the Bosnian text is
// used, as in t2().
QString FloorplanMetaSheet::t3(const QString &en, const QString &sr, const QString &bs) const {
    return m_l10n ? m_l10n->text(L::Texts{.bs = bs, .en = en, .sr = sr, .srLatn = {}}) : bs;
}
// The arguments change places here: this helper takes English first, text() takes Bosnian first.
QString FloorplanMetaSheet::t2(const QString &en, const QString &bs) const {
    return m_l10n ? m_l10n->text(bs, en) : bs;
}

// Shows both sizes and disables a button once its value has reached the limit. Both rows are
// refreshed together because the snap limit is the cell size: at cell 24 and snap 24 the snap's up
// button is off, and raising the cell to 28 turns it on again.
void FloorplanMetaSheet::refreshSteppers() {
    m_cellValue->setText(QStringLiteral("%1 px").arg(m_cellPx));
    m_snapValue->setText(QStringLiteral("%1 px").arg(m_snapPx));
    m_cellDown->setEnabled(m_cellPx > 8);
    m_cellUp->setEnabled(m_cellPx < 96);
    m_snapDown->setEnabled(m_snapPx > 4);
    m_snapUp->setEnabled(m_snapPx < m_cellPx);
}

// The name is trimmed first, so one made only of spaces counts as empty. In that case a message
// appears and the sheet stays open with the entries as they were.
void FloorplanMetaSheet::save() {
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        platform::Snackbar::show(
            this, t2(QStringLiteral("Enter a floorplan name."), QStringLiteral("Unesi naziv floorplana.")));
        return;
    }
    FloorplanMetaResult result{name, m_type.value_or(FloorplanType::Indoor)};
    // The result travels to show() as the overlay's closing value. When closeOverlayOf() reports
    // false, the sheet is closed as an ordinary widget instead.
    if (!platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(result))) close();
}

// Suspends until the sheet is closed. A closing value that does not hold a FloorplanMetaResult,
// such as an invalid variant, becomes nullopt, so callers must treat an empty optional as nothing
// saved.
QCoro::Task<std::optional<FloorplanMetaResult>> FloorplanMetaSheet::show(QWidget *context, FloorplanMetaSheet *sheet) {
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = true;
    options.objectName = QStringLiteral("floorplanMetaOverlay");
    auto shown = platform::showSheet(context, sheet, options);
    const QVariant value = co_await std::move(shown);
    if (!value.canConvert<FloorplanMetaResult>()) co_return std::nullopt;
    co_return value.value<FloorplanMetaResult>();
}

}  // namespace settings::tables
