#pragma once

// The owner's screen "Usluge i cjenovnik": the location's categories in their order, each with
// its services, reordered by dragging their handles, opened and closed by a tap on the header,
// and the entry points of the category, service and questionnaire editors.

#include "features/settings/services/service_category.h"
#include "features/settings/services/service_item.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include "platform/ui/decorations.h"

#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace platform {
class ReorderableList;
}

namespace settings {

class ServicesController;
class ServicesScreen;

// Opens the editing sheets of the services screen (the category and service forms and the
// questionnaire editor) for it. The screen calls these from its buttons and taps; without an
// opener those buttons are shown disabled and a tap on a row does nothing. Each call gets the
// screen (the sheet's parent) and the screen's controller, through which the sheet writes.
class ServicesSheetOpener {
public:
    virtual ~ServicesSheetOpener() = default;
    virtual void openAddCategory(ServicesScreen *screen, ServicesController &controller) = 0;
    virtual void openEditCategory(ServicesScreen *screen, ServicesController &controller,
                                  const ServiceCategory &category) = 0;
    virtual void openAddService(ServicesScreen *screen, ServicesController &controller,
                                const ServiceCategory &category) = 0;
    virtual void openEditService(ServicesScreen *screen, ServicesController &controller,
                                 const ServiceItem &service) = 0;
    virtual void openEditQuestionnaire(ServicesScreen *screen, ServicesController &controller,
                                       const ServiceItem &service) = 0;
};

namespace detail {

// A frame that reports a left click released inside it (a press caught by a child, such as a
// button or a drag handle, does not count).
class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

// The screen's colours, from the light or dark theme in use.
struct ServicesUi {
    QColor card, outline, row, chip, chipText;
    int radius = platform::ThemeTokens::current().panelRadius;
    static ServicesUi current();
};

// A centred card with a title and a message (the error and empty states).
class StateBox : public QFrame {
    Q_OBJECT
public:
    explicit StateBox(QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &message);
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_title;
    QLabel *m_message;
};

// A small label of a service row ("30 min", "12.50 BAM").
class InfoChip : public platform::Pill {
    Q_OBJECT
public:
    explicit InfoChip(const QString &text, QWidget *parent = nullptr);
};

// The drag handles: a category's Roman numeral, a service's place ("1."), above a drag icon.
class CategoryIndexBadge : public QWidget {
    Q_OBJECT
public:
    CategoryIndexBadge(int place, const QString &categoryId, QWidget *parent = nullptr);
};
class ServiceIndexBadge : public QWidget {
    Q_OBJECT
public:
    ServiceIndexBadge(int place, const QString &serviceId, QWidget *parent = nullptr);
};

// One category with its services, and one service row (built by the screen).
class CategoryBlock : public QFrame {
    Q_OBJECT
public:
    explicit CategoryBlock(const QString &categoryId, QWidget *parent = nullptr);
};
class ServiceRow : public ClickableFrame {
    Q_OBJECT
public:
    explicit ServiceRow(const QString &serviceId, QWidget *parent = nullptr);
};

}  // namespace detail

class ServicesScreen : public QWidget {
    Q_OBJECT
public:
    // The screen owns its controller and disposes it when it goes.
    ServicesScreen(core::AppContext &context, std::unique_ptr<ServicesController> controller,
                   QWidget *parent = nullptr);
    ~ServicesScreen() override;

    ServicesController &controller() const { return *m_controller; }
    // The sheets' opener (not owned; null disables the editing entry points).
    void setSheetOpener(ServicesSheetOpener *opener);
    const QSet<QString> &expandedCategoryIds() const { return m_expanded; }

    // Rebuilds what is shown from the controller's last state.
    void refresh();

private:
    QWidget *buildCategoryBlock(const ServiceCategory &category, int index, bool expanded);
    QWidget *buildServiceRow(const ServiceItem &service, int index);
    void toggleCategory(const QString &categoryId);
    void dropCategory(int oldIndex, int newIndex);
    void dropService(const QString &categoryId, int oldIndex, int newIndex);
    QString tr2(const QString &bs, const QString &en) const;

    core::AppContext &m_context;
    std::unique_ptr<ServicesController> m_controller;
    ServicesSheetOpener *m_opener = nullptr;
    QSet<QString> m_expanded;
    QStringList m_shownCategoryIds;
    QHash<QString, QStringList> m_shownServiceIds;

    QStackedWidget *m_stack;
    QWidget *m_loadingPage;
    detail::StateBox *m_stateBox;
    QWidget *m_statePage;
    QScrollArea *m_scroll;
    QPushButton *m_addCategory;
};

}  // namespace settings
