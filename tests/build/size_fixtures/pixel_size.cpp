// Sets the font to a literal height of 13 pixels.
f.setPixelSize(13);
