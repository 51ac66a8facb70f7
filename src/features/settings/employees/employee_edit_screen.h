#pragma once

// One employee's profile: names, photo, calendar colour, the active flag and the restriction to
// selected clients. Read once when it opens; Save writes only the fields this screen edits, by
// field path. A chosen photo is uploaded at once and its address written immediately.

#include "features/settings/employees/employee_models.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace core {
class AppContext;
}
namespace platform {
class Switch;
}

namespace settings::employees {

namespace detail {
class EmployeeAvatar;

// The profile's colour grid; the chosen colour, none when cancelled.
class ColorPickerDialog : public QWidget {
    Q_OBJECT
public:
    ColorPickerDialog(qint64 current, bool english, QWidget *parent = nullptr);
    static QCoro::Task<std::optional<qint64>> open(QWidget *context, qint64 current, bool english);
};
}  // namespace detail

class EmployeeEditScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeEditScreen(core::AppContext &context, base::BusinessPath business, QString employeeId,
                       QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isUploading() const { return m_uploading; }
    qint64 color() const { return m_color; }
    QString photoUrl() const { return m_photoUrl; }

    QCoro::Task<> load();
    QCoro::Task<> pickColor();
    QCoro::Task<> pickAndUploadImage();
    QCoro::Task<> save();

signals:
    void loaded();
    void saved();
    void uploadFinished();

private:
    void buildEditor();
    void refreshHero();
    void setSaving(bool saving);
    void snack(const QString &text);
    QString heroName() const;
    QString initial() const;
    QString tag() const;

    core::AppContext &m_context;
    base::BusinessPath m_business;
    QString m_empId;
    bool m_loading = true;
    bool m_saving = false;
    bool m_uploading = false;
    bool m_entryExisted = false;
    QString m_photoUrl;
    qint64 m_color = 0;
    QString m_sortOrder = QStringLiteral("0");
    std::optional<Employee> m_loaded;

    QStackedWidget *m_stack;
    QWidget *m_editor = nullptr;
    QLabel *m_loadError;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    QLineEdit *m_display = nullptr;
    platform::Switch *m_active = nullptr;
    platform::Switch *m_selectedClients = nullptr;
    detail::EmployeeAvatar *m_avatar = nullptr;
    QLabel *m_heroName = nullptr;
    QLabel *m_idPill = nullptr;
    QLabel *m_colorPill = nullptr;
    QToolButton *m_camera = nullptr;
    QWidget *m_colorDot = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_save = nullptr;
};

}  // namespace settings::employees
