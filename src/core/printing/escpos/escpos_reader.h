#pragma once

#include "printing/escpos/paper.h"

#include <QByteArray>

namespace brisqa::escpos {

// Reads ESC/POS bytes back into the paper the receipt printer would make of them. It knows the
// commands our layouts send and a few common neighbours:
//   LF, CR (ignored), ESC @, ESC a n, ESC E n, ESC ! n, ESC $ nL nH, ESC d n, ESC p m t1 t2 (the
//   drawer: nothing on paper), GS ! n, GS V m [n], GS ( k (QR code: model, module size, error
//   correction, store, print, size query), FS . (Kanji mode off);
// printable bytes are ISO-8859-1 characters, wrapped at the paper's right edge. Anything else
// (an unknown command, a control byte, a command cut short by the end of the bytes) becomes a
// marker run where it occurred, so nothing is dropped without a trace; repeats of the same byte
// make one marker with their count. QR symbols are encoded as the printer does: the stored
// bytes in 8-bit mode at the smallest version for the error correction level.
Paper readPaper(const QByteArray &bytes);

// The QR symbol of the data in 8-bit mode; empty (size 0) when the data cannot be encoded.
// `level` is the printer's error correction parameter, 48 (L) to 51 (H).
QrSymbol encodeQr(const QByteArray &data, int level, int moduleDots);

} // namespace brisqa::escpos
