const int widths[] = {12, 14; // a bracket, a semicolon and a backslash \
#define SHEET "a;b[" \
const QString s = QStringLiteral("QLabel { font-size: 11px; }");
