// Fills a box with orange at 0.14 opacity, written as literals.
box->setStyleSheet(QStringLiteral("background: rgba(255,152,0,0.14);"));
