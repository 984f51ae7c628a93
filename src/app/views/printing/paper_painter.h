#pragma once

#include "printing/escpos/paper.h"

#include <QImage>

class QPainter;

namespace brisqa {

// Draws the paper a receipt printer makes (escpos::readPaper) one printer dot to one unit:
// font A in a monospaced face, bold, double width and height, the justification, QR codes
// module by module, the cut as a dashed line, and the reader's markers in red boxes.
void paintPaper(QPainter &painter, const escpos::Paper &paper);
// The paper on a white image of 576 dots' width and the paper's height.
QImage paperImage(const escpos::Paper &paper);

} // namespace brisqa
