/*
 * Searches names without regard to case by comparing text lowered on both sides, and answers with
 * positions rather than names, so an index must be built again when the list it came from changes.
 */
#include "models/name_index.h"

namespace brisqa {

NameIndex::NameIndex(const QList<QString> &names)
{
    m_lowered.reserve(names.size());
    for (const QString &n : names)
        m_lowered.append(n.toLower());
}

QList<qsizetype> NameIndex::matching(const QString &typed) const
{
    QList<qsizetype> rows;
    if (typed.isEmpty()) {
        rows.resize(m_lowered.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            rows[i] = i;
        return rows;
    }
    const QString needle = typed.toLower();
    rows.reserve(m_lowered.size());
    for (qsizetype i = 0; i < m_lowered.size(); ++i) {
        if (m_lowered.at(i).contains(needle))
            rows.append(i);
    }
    return rows;
}

} // namespace brisqa
