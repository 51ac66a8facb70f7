/*
 * Builds the page that confirms a map point and wires its buttons to a MapPickerState, which holds
 * the point. The two location buttons ask the state for the computer's position; a new point
 * returns through posChanged() and showPos() rewrites both coordinate labels. Messages from the
 * state appear as a snackbar. Back closes the page without a value, and confirm closes it with the
 * current point.
 */
#include "features/settings/business_profile/map_picker_page.h"

#include "core/app_context.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/geolocation.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::detail {

namespace {

// The label is created without a parent; the layout it is added to later gives it one.
QLabel *note(const QString &text) {
    auto *l = new QLabel(text);
    l->setWordWrap(true);
    platform::setRole(l, QStringLiteral("softHint"));
    return l;
}

}  // namespace

// The state is a child of the page and is destroyed with it, so a position request still running
// then finds its state gone and stops.
MapPickerPage::MapPickerPage(core::AppContext &context, MapPoint initial, const QString &title, QWidget *parent)
    : QWidget(parent),
      m_state(new MapPickerState(initial, platform::Geolocation::instance(), context.localizations(), this)) {
    setObjectName(QStringLiteral("MapPickerPage"));
    const auto l10n = context.localizations();
    // The colour is read once, while the page is being built.
    const QColor accent = platform::ThemeTokens::current().primary;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 14, 18, 14);
    col->setSpacing(12);

    // The handlers that close the page or show a snackbar go through this guarded pointer, which
    // becomes null once the page is destroyed.
    QPointer<MapPickerPage> self(this);
    MapPickerState *s = m_state;
    auto *top = new QHBoxLayout;
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("mapPickerBack"));
    back->setIcon(platform::materialIcon(QStringLiteral("arrow_back")));
    back->setFixedSize(42, 42);
    connect(back, &QToolButton::clicked, this, [self] {
        // No value is passed, which is how the caller tells going back from confirming.
        if (self) platform::Navigator::popPageOf(self);
    });
    top->addWidget(back);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("mapPickerTitle"));
    platform::setRole(heading, QStringLiteral("largeHeadline"));
    top->addWidget(heading, 1);
    auto *locate = new QToolButton;
    locate->setObjectName(QStringLiteral("mapPickerLocate"));
    locate->setIcon(platform::materialIcon(QStringLiteral("my_location")));
    locate->setFixedSize(42, 42);
    top->addWidget(locate);
    col->addLayout(top);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("mapPickerCard"));
    platform::setRole(card, QStringLiteral("outlined"));
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(18, 18, 18, 18);
    auto *pin = new platform::Icon(QStringLiteral("location_on"), 56);
    pin->setColor(accent);
    // This stretch and the equal one after the note centre the pin, coordinates and note
    // vertically. The button comes after the second stretch and so stays at the bottom of the
    // card.
    cardCol->addStretch(1);
    cardCol->addWidget(pin, 0, Qt::AlignHCenter);
    auto *coords = new QLabel;
    coords->setObjectName(QStringLiteral("mapPickerCoordinates"));
    coords->setAlignment(Qt::AlignCenter);
    platform::setRole(coords, QStringLiteral("strong"));
    cardCol->addWidget(coords);
    auto *desktopNote = note(QString::fromUtf8(
        "Desktop mapa nije ugrađena na ovoj platformi. Unesi koordinate ručno u profilu ili povuci trenutnu lokaciju."));
    desktopNote->setAlignment(Qt::AlignCenter);
    cardCol->addWidget(desktopNote);
    cardCol->addStretch(1);
    auto *useCurrent =
        new QPushButton(platform::materialIcon(QStringLiteral("my_location")),
                        l10n->text(QStringLiteral("Koristi ovu lokaciju"), QStringLiteral("Use this location")));
    useCurrent->setObjectName(QStringLiteral("mapPickerUseCurrent"));
    platform::setButtonVariant(useCurrent, QStringLiteral("outlined"));
    cardCol->addWidget(useCurrent);
    // The card takes the spare height; the row above and the panel below keep their own.
    col->addWidget(card, 1);

    auto *panel = new QVBoxLayout;
    auto *panelCoords = new QLabel;
    panelCoords->setObjectName(QStringLiteral("mapPickerPanelCoordinates"));
    panel->addWidget(panelCoords);
    panel->addWidget(note(QString::fromUtf8(
        "Koordinate možeš potvrditi ovdje nakon ručnog unosa ili nakon preuzimanja trenutne lokacije.")));
    auto *confirm =
        new QPushButton(platform::materialIcon(QStringLiteral("check")),
                        l10n->text(QStringLiteral("Koristi ovu lokaciju"), QStringLiteral("Use this location")));
    confirm->setObjectName(QStringLiteral("mapPickerConfirm"));
    confirm->setMinimumHeight(52);
    panel->addWidget(confirm);
    // The panel had no parent until now. Adding it to the page's layout makes its labels and the
    // confirm button children of the page.
    col->addLayout(panel);
    // Must be filled before showPos() first runs, since that method writes only to the labels
    // listed here.
    m_coordinates = {coords, panelCoords};

    // This button and the one in the card start the same request. Neither closes the page, so the
    // user can look at the new coordinates before confirming.
    connect(locate, &QToolButton::clicked, this, [s] { s->goMyLocation(); });
    connect(useCurrent, &QPushButton::clicked, this, [s] { s->goMyLocation(); });
    connect(confirm, &QPushButton::clicked, this, [self] {
        // The point is read at the moment of the click, so it includes a position fetched
        // meanwhile. Wrapping it in a QVariant relies on the metatype declaration in the header.
        if (self) platform::Navigator::popPageOf(self, QVariant::fromValue(self->m_state->pos()));
    });
    connect(s, &MapPickerState::posChanged, this, &MapPickerPage::showPos);
    connect(s, &MapPickerState::message, this, [self](const QString &t) {
        if (self) platform::Snackbar::show(self, t);
    });
    // posChanged() is sent only by setPos(), not for the initial point, so the first text has to
    // be set here.
    showPos();
}

void MapPickerPage::showPos() {
    for (QLabel *l : m_coordinates) l->setText(m_state->coordinatesText());
}

}  // namespace settings::detail
