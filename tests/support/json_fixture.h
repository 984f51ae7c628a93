#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// JSON fixtures written with single quotes ("{'id': 7}"), so that they need neither escapes
// nor raw strings (which moc cannot read).
inline QByteArray jsonText(const char *singleQuoted)
{
    QByteArray text(singleQuoted);
    text.replace('\'', '"');
    return text;
}

inline QJsonValue json(const char *singleQuoted)
{
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText(singleQuoted));
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue(QJsonValue::Undefined);
}
