#pragma once

// Pieces the employee screens share: the round avatar that loads an employee photo, the page's
// top bar with its back arrow, a titled card, the bottom button bar, a loading placeholder.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace settings::employees::detail {

// A circle in the employee's colour (12 % opacity) with the photo, else the initial.
class EmployeeAvatar : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeAvatar(int size, QWidget *parent = nullptr);
    void setEmployee(qint64 color, const QString &initial, const QString &photoUrl);
    bool hasPhoto() const { return !m_photo.isNull(); }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

signals:
    void photoLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load(QString address);
    int m_size;
    qint64 m_color = 0xFF9E9E9E;
    QString m_initial;
    QString m_address;
    QPixmap m_photo;
};

// The top bar: a square back button, a title and a subtitle.
QWidget *pageTopBar(const QString &title, const QString &subtitle, std::function<void()> onBack,
                    QWidget *parent = nullptr);
// A rounded card with an optional title and subtitle; returns the card and its body layout.
QFrame *sectionCard(const QString &title, const QString &subtitle, QVBoxLayout **body, QWidget *parent = nullptr);
// A value above a label.
QWidget *miniStat(const QString &label, const QString &value, const QString &objectName);
// Grey rounded blocks of these heights, shown while a page loads.
QWidget *loadingBlocks(const QList<int> &heights, const QString &objectName);
// The stored colour as a style-sheet colour with this alpha.
QString storedColourCss(qint64 argb, double alpha = 1.0);
// Puts a new, empty body in the page's `root` in place of `body` (which goes at the next turn of
// the event loop, hidden at once) and gives the new body's margin-less layout.
QVBoxLayout *replaceBody(QVBoxLayout *root, QWidget *&body);
// Shows a floating message over the page's window.
void snack(QWidget *context, const QString &text);

}  // namespace settings::employees::detail
