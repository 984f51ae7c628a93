#pragma once

#include <QObject>

namespace brisqa {

// Whether the back end answers, as the requests of the service client find it: every answer
// (whatever its status) counts as reachable, every request that got none (refused or dropped
// connection, TLS failure, time limit) as unreachable. It starts reachable; nothing is probed,
// so the state changes only with the requests the client makes anyway.
class BackendLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool reachable() const { return m_reachable; }

    // One request answered by the back end.
    void reportAnswered();
    // One request that got no answer.
    void reportUnanswered();

signals:
    // The state changed.
    void reachableChanged(bool reachable);
    // A request was answered (emitted for each one, after reachableChanged when that changed).
    void answered();

private:
    bool m_reachable = true;
};

} // namespace brisqa
