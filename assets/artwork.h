#pragma once

#include <QList>
#include <QPixmap>

// The program's artwork, drawn in code so the repository needs no binary
// pictures: a tin of baked goods for the logo, small glyphs for the buttons,
// and the 22 frames of the activity indicator.
namespace artwork {

constexpr int indicatorFrameCount = 22;
constexpr int indicatorSize = 20;

QPixmap logo(int size);
QPixmap passwordPicture(int size);
QList<QPixmap> indicatorFrames();

enum class Glyph { Refresh, Eject, Restore, Prepare, Backup, Abort };
QPixmap glyph(Glyph which, int size);

} // namespace artwork
