#pragma once

// The views the client details page is made of: its palette, the section card, the figures,
// the compact summary and the hero card, the phone and tag controls, the count list, the empty
// and whole-page states. Each is drawn from the values the page hands it and keeps no state.

#include "features/clients/client_record_doc.h"

#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace clients::detail {

// The page's ten colours, light or dark by the current theme; the accent is the same in both.
struct ClientDetailsUiTokens {
    QColor gradientTop, gradientBottom, pageBackground, card, softSurface, strongText, mutedText, border, accent,
        softAccent;
    static ClientDetailsUiTokens of();
};

QString cssOf(const QColor &c);
// The colour of a tag on the details page.
QColor detailsTagColor(const QString &tag);

using Action = std::function<void()>;

class PremiumSectionCard : public QFrame {
    Q_OBJECT
public:
    PremiumSectionCard(const QString &title, const QString &subtitle, QWidget *body, QWidget *trailing, bool compact,
                       const QString &name = QStringLiteral("premiumSectionCard"), QWidget *parent = nullptr);
};

class PremiumMetricTile : public QFrame {
    Q_OBJECT
public:
    PremiumMetricTile(const QString &icon, const QString &label, const QString &value, bool highlighted, bool dense,
                      QWidget *parent = nullptr);
};

// The tiles in a grid whose column count follows its own width.
class MetricsGrid : public QWidget {
    Q_OBJECT
public:
    explicit MetricsGrid(QList<PremiumMetricTile *> tiles, QWidget *parent = nullptr);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    QList<PremiumMetricTile *> m_tiles;
    QGridLayout *m_grid;
    int m_columns = 0;
};

class InfoPill : public QFrame {
    Q_OBJECT
public:
    InfoPill(const QString &icon, const QString &label, const QString &value, bool highlighted, bool dense,
             QWidget *parent = nullptr);
};

class EditableClientPhone : public QPushButton {
    Q_OBJECT
public:
    EditableClientPhone(const QString &phone, Action onTap, bool compact, const l10n::AppLocalizations &l10n,
                        QWidget *parent = nullptr);
};

// The four tags in their fixed order; choosing another one than the current calls `onChosen`.
class ClientTagDropdown : public QWidget {
    Q_OBJECT
public:
    ClientTagDropdown(const QString &tag, std::function<void(const QString &)> onChosen,
                      const l10n::AppLocalizations &l10n, QWidget *parent = nullptr);
};

// Counts by key, highest first (equal counts keep their order).
class CountListPremium : public QWidget {
    Q_OBJECT
public:
    CountListPremium(const QVariantMap &counts, std::function<QString(const QString &)> label, bool dense,
                     QWidget *parent = nullptr);
};

class HealthAnswerTile : public QFrame {
    Q_OBJECT
public:
    HealthAnswerTile(const QString &question, const QString &answer, QWidget *parent = nullptr);
};

QWidget *sectionEmptyText(const QString &text);
QWidget *sectionEmptyState(const QString &icon, const QString &title, const QString &message);
// A whole-page state: a card with the icon, the title and the message.
QWidget *stateInfo(const QString &icon, const QString &title, const QString &message);
QWidget *loadingView(bool embedded);

QPushButton *primaryAccentButton(const QString &label, Action action);
QPushButton *secondaryActionButton(const QString &label, const QString &icon, Action action);
QPushButton *ghostActionButton(const QString &label, Action action);

// What the summary views show and offer. An empty action disables its control.
struct ClientSummaryValues {
    QString name, email, phone, tag;
    double loyaltyPercent = 0;
    double loyaltyBalanceKm = 0;
    ClientCounts counts;
    double totalSpent = 0, totalSpentServices = 0, totalSpentSales = 0;
    Action editLoyalty, addLoyalty, subtractLoyalty, editPhone;
    std::function<void(const QString &)> changeTag;
};

QWidget *compactDesktopSummary(const ClientSummaryValues &v, const l10n::AppLocalizations &l10n);
QWidget *heroClientCard(const ClientSummaryValues &v, const l10n::AppLocalizations &l10n);
MetricsGrid *metricsGrid(const ClientSummaryValues &v, const l10n::AppLocalizations &l10n, bool dense);
QWidget *loyaltySection(const ClientSummaryValues &v, const l10n::AppLocalizations &l10n, bool dense);

// The labels of the figures (Bosnian, English, plain Serbian).
QString figureLabel(const QString &figure, const l10n::AppLocalizations &l10n);

}  // namespace clients::detail
