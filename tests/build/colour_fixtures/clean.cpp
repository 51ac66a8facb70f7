// Colours from the tokens, data colours from documents, selectors that look like hex.
const QString sheet = tokens.fill(QStringLiteral("QFrame#card { background: {cardColor}; }"));
const QColor employee = QColor::fromRgba(QRgb(doc.value("color").toLongLong()));
const QString name = QStringLiteral("QLabel#face2 { }");  // #FF0000 in a comment is fine
