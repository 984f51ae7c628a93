// Headers nearly every core file reads, compiled once per target (BRISQA_PRECOMPILED_HEADERS).
// QtCore, QtNetwork, QCoro and the standard library only: no widget.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCoroTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
