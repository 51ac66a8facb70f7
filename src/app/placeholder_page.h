#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace app {

// The page of a route whose screen is not built yet: the page's name in the middle, with the
// values it was opened with below it. Named "placeholderPage:<page name>".
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &pageName, const QStringList &details = {}, QWidget *parent = nullptr);

    QString pageName() const { return m_pageName; }
    QStringList details() const { return m_details; }

private:
    QString m_pageName;
    QStringList m_details;
};

}  // namespace app
