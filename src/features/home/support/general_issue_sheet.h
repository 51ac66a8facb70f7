#pragma once

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QPlainTextEdit;
class QPushButton;

namespace core {
class AppContext;
}

namespace home {

// The problem report of the home page: the kind of problem, a description, and the report
// written to the support collection. Closes itself once the report is stored.
class GeneralIssueSheet : public QWidget {
    Q_OBJECT
public:
    explicit GeneralIssueSheet(core::AppContext &context, QWidget *parent = nullptr);

    QString category() const { return m_category; }
    bool isSending() const { return m_sending; }

private:
    void choose(const QString &category);
    QCoro::Task<> submit();
    void showSnack(const QString &text);

    core::AppContext &m_context;
    QString m_category;
    bool m_sending = false;
    QMap<QString, QPushButton *> m_chips;
    QPlainTextEdit *m_description;
    QPushButton *m_send;
};

}  // namespace home
