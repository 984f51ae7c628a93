#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace brisqa {

struct AppContext;

// The route table: "/" builds a new login page. The client starts on "/".
struct AppPages {
    using Builder = std::function<QWidget *(AppContext &)>;
    static const QHash<QString, Builder> &routes();
    static inline const QString initial = QStringLiteral("/");
};

} // namespace brisqa
