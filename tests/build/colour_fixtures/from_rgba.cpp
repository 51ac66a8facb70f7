// Returns black at alpha 0xDD from an ARGB literal in code.
return QColor::fromRgba(0xDD000000);
