#pragma once

#include <QFont>

// The font of every window and dialog. The places and sizes of the controls
// were measured with a compact sans-serif font of Helvetica's widths; Liberation
// Sans has those widths and is installed with the program's dependencies.
QFont windowFont();
