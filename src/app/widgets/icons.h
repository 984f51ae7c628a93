#pragma once

#include <QColor>
#include <QIcon>

// Small line icons drawn in code, so the client needs no icon theme.
namespace brisqa::icons {

enum class Kind {
    Eye, EyeOff, Calendar, Clock, Menu, Add, Cart, People, Money, Storage, Person, Lock, Exit,
    Wifi, WifiOff, ArrowBack, ChevronLeft, ChevronRight, ExpandMore, ExpandLess,
    Search, Close, CloseCircle, Help, CheckCircle, Delete, List, Computer, Badge, Mail, Phone, Edit,
    ArrowUp, ArrowDown, Remove, Error, Reopen
};

QIcon icon(Kind kind, const QColor &color = Qt::black, int size = 24);

} // namespace brisqa::icons
