// Draws the widget's rectangle with literal 12-pixel corner radii both ways.
p.drawRoundedRect(QRectF(rect()), 12, 12);
