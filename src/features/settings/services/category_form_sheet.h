#pragma once

// The sheet in which the owner adds a category or renames, (de)activates or deletes one. It
// collects and checks the input and shows progress and failures; the changes themselves are
// made by the callbacks of whoever opened it.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace l10n {
class AppLocalizations;
}
namespace platform {
class Switch;
}

namespace settings {

class CategoryFormSheet : public QFrame {
    Q_OBJECT
public:
    // Called with the trimmed name and the active flag; completes when the change is stored.
    using SaveCallback = std::function<QCoro::Task<>(QString name, bool isActive)>;
    using DeleteCallback = std::function<QCoro::Task<>()>;

    // A sheet for a new category without `name`, an edit sheet with it; only an edit sheet with
    // `onDelete` offers deleting.
    CategoryFormSheet(std::shared_ptr<const l10n::AppLocalizations> l10n, std::optional<QString> name, QString id,
                      bool isActive, SaveCallback onSave, DeleteCallback onDelete = {}, QWidget *parent = nullptr);

    // Opens it as a bottom sheet over `context` and completes when it closes.
    static QCoro::Task<> open(QWidget *context, CategoryFormSheet *sheet);

    bool isEditMode() const { return m_editMode; }
    const QString &categoryId() const { return m_id; }
    bool saving() const { return m_saving; }

    QCoro::Task<> save();
    QCoro::Task<> deleteItem();

private:
    QString t(const QString &bs, const QString &en) const;
    void setSaving(bool saving);
    void closeSheet();

    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    bool m_editMode;
    QString m_id;
    bool m_isActive;
    bool m_saving = false;
    SaveCallback m_onSave;
    DeleteCallback m_onDelete;
    QLineEdit *m_name;
    QLabel *m_nameError;
    platform::Switch *m_active;
    QPushButton *m_saveButton;
    QPushButton *m_deleteButton = nullptr;
};

}  // namespace settings
