// Sizes from the tokens, pills from their own size, no rounding and sizes scaled from the font.
const QString sheet = tokens.fill(QStringLiteral("QFrame#card { border-radius: {cardRadius}px; font-size: {smallPixelSize}px; }"));
dot->setStyleSheet(QStringLiteral("border-radius: %1px; border-top-left-radius: 0px;").arg(dot->height() / 2));
f.setPixelSize(tokens.captionPixelSize);
f.setPixelSize(std::max(1, int(std::lround(size))));
p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.paneRadius, t.paneRadius);
p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);  // drawRoundedRect(r, 12, 12) in a comment is fine
