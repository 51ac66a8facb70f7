#pragma once

// The views the manual reservation sheet is built from: header, tab selector, the services,
// client and note tabs, the questionnaire's answer tile and the small shared pieces. They hold
// no state of their own beyond what they show: the sheet's state owns the selection, the texts
// and the modes, and the views hand the owner's actions back to it. The services tab and the
// existing clients list each follow their live document while they exist.

#include "features/calendar/manual/manual_reserve_sheet_state.h"
#include "features/calendar/manual/reserve_ui_tokens.h"
#include "platform/docs/listener_registration.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace docs {
class Firestore;
}

namespace calendar::detail {

// A frame that reports a click (press and release inside it).
class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget *parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_pressed = false;
};

class SurfaceCard : public QFrame {
    Q_OBJECT
public:
    SurfaceCard(const ReserveUiTokens &t, int padding, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

class LoadingBox : public QWidget {
    Q_OBJECT
public:
    LoadingBox(const ReserveUiTokens &t, const QString &text, QWidget *parent = nullptr);
};

class EmptyBox : public QLabel {
    Q_OBJECT
public:
    EmptyBox(const ReserveUiTokens &t, const QString &text, QWidget *parent = nullptr);
};

class ErrorBox : public QLabel {
    Q_OBJECT
public:
    ErrorBox(const ReserveUiTokens &t, const QString &text, QWidget *parent = nullptr);
};

// A one-line input with a search icon and a hint.
class TerminSearchField : public QLineEdit {
    Q_OBJECT
public:
    TerminSearchField(const ReserveUiTokens &t, const QString &hint, QWidget *parent = nullptr);
};

// A one-line input with its label above, a leading icon and an optional error under it.
class TerminInput : public QWidget {
    Q_OBJECT
public:
    TerminInput(const ReserveUiTokens &t, const QString &label, const QString &icon, QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    void setErrorText(const QString &error);
    QString errorText() const;

private:
    const ReserveUiTokens &m_t;
    QLineEdit *m_edit;
    QLabel *m_error;
};

class AccentIcon : public QLabel {
    Q_OBJECT
public:
    AccentIcon(const ReserveUiTokens &t, const QString &icon, QWidget *parent = nullptr);
};

class SummaryPill : public QLabel {
    Q_OBJECT
public:
    explicit SummaryPill(const ReserveUiTokens &t, QWidget *parent = nullptr);
    // Hidden when the text is empty.
    void setValues(int durationMin, double price);
};

class SheetHeader : public QWidget {
    Q_OBJECT
public:
    SheetHeader(const ReserveUiTokens &t, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    void setTotals(int durationMin, double price);
    SummaryPill *pill() const { return m_pill; }

private:
    SummaryPill *m_pill;
};

class TabPill : public QPushButton {
    Q_OBJECT
public:
    TabPill(const ReserveUiTokens &t, const QString &label, const QString &icon, QWidget *parent = nullptr);
    void setActive(bool active);

private:
    const ReserveUiTokens &m_t;
};

class TabSelector : public QWidget {
    Q_OBJECT
public:
    TabSelector(const ReserveUiTokens &t, bool english, std::function<void(int)> onTab, QWidget *parent = nullptr);
    void setActiveTab(int tab);

private:
    QList<TabPill *> m_pills;
};

class SelectableServiceTile : public ClickableFrame {
    Q_OBJECT
public:
    SelectableServiceTile(const ReserveUiTokens &t, const ServicePick &entry, bool selected,
                          const std::optional<ServicePick> &selectedEntry, QWidget *parent = nullptr);
};

class SelectedServiceChip : public QFrame {
    Q_OBJECT
public:
    SelectedServiceChip(const ReserveUiTokens &t, const ServicePick &entry, std::function<void(QString)> onRemove,
                        std::function<void(QString, bool)> onAffectsDuration,
                        std::function<void(ServicePick)> onEditDuration, QWidget *parent = nullptr);
};

class QuestionnaireAnswerTile : public ClickableFrame {
    Q_OBJECT
public:
    QuestionnaireAnswerTile(const ServiceQuestionAnswerPick &answer, bool chosen, bool allowMultiple,
                            const std::optional<QString> &singleChoice, std::function<void()> onTap,
                            QWidget *parent = nullptr);
};

// The services tab: the live catalog, its search, the chips of the chosen services and the
// selectable tiles.
class ServicesTab : public QWidget {
    Q_OBJECT
public:
    ServicesTab(const ReserveUiTokens &t, docs::Firestore &firestore, ManualReserveSheetState &state,
                std::function<void(ServicePick)> onTap, std::function<void(ServicePick)> onEditDuration,
                QWidget *parent = nullptr);
    // Parses the latest snapshot again, lets the state sync with it and redraws.
    void refresh();

private:
    enum class Phase { Loading, Ready, Missing, Failed };
    void rebuild(const QList<ServicePick> &catalog);

    const ReserveUiTokens &m_t;
    ManualReserveSheetState &m_state;
    std::function<void(ServicePick)> m_onTap;
    std::function<void(ServicePick)> m_onEditDuration;
    docs::ListenerRegistration m_registration;
    Phase m_phase = Phase::Loading;
    QVariantMap m_data;
    bool m_syncPending = false;
    TerminSearchField *m_search;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout;
};

// The existing clients list: its search and the live clients of the index.
class ExistingClientsList : public QWidget {
    Q_OBJECT
public:
    ExistingClientsList(const ReserveUiTokens &t, const ClientsRepo &repo, ManualReserveSheetState &state,
                        QWidget *parent = nullptr);
    void refresh();

private:
    enum class Phase { Loading, Ready, Failed };
    const ReserveUiTokens &m_t;
    ManualReserveSheetState &m_state;
    docs::ListenerRegistration m_registration;
    Phase m_phase = Phase::Loading;
    QList<ExistingClientPick> m_clients;
    TerminSearchField *m_search;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout;
};

class NewClientForm : public QWidget {
    Q_OBJECT
public:
    NewClientForm(const ReserveUiTokens &t, ManualReserveSheetState &state, QWidget *parent = nullptr);
    void refresh();

private:
    ManualReserveSheetState &m_state;
    TerminInput *m_name;
    TerminInput *m_phone;
    TerminInput *m_email;
};

class MiniModeChip : public QPushButton {
    Q_OBJECT
public:
    MiniModeChip(const ReserveUiTokens &t, const QString &label, QWidget *parent = nullptr);
    void setActive(bool active);

private:
    const ReserveUiTokens &m_t;
};

class ModeSelector : public QWidget {
    Q_OBJECT
public:
    ModeSelector(const ReserveUiTokens &t, const ManualReserveSheetConfig &config, std::function<void(int)> onMode,
                 QWidget *parent = nullptr);
    void setMode(int mode);

private:
    QList<MiniModeChip *> m_chips;
};

class ClientTab : public QWidget {
    Q_OBJECT
public:
    ClientTab(const ReserveUiTokens &t, const ClientsRepo &repo, ManualReserveSheetState &state,
              QWidget *parent = nullptr);
    void refresh();

private:
    const ReserveUiTokens &m_t;
    const ClientsRepo &m_repo;
    ManualReserveSheetState &m_state;
    ModeSelector *m_modes;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    int m_contentMode = -1;
};

class NoteTab : public QWidget {
    Q_OBJECT
public:
    NoteTab(const ReserveUiTokens &t, ManualReserveSheetState &state, QWidget *parent = nullptr);
};

// Rows and tiles are replaced while one of their own buttons may still be handling its click:
// they leave the view now and are deleted once control is back in the event loop.
void discardWidget(QWidget *w);

}  // namespace calendar::detail
