#pragma once

#include <QList>
#include <QString>

namespace brisqa {

// The local search by name of a loaded list: the names are put in lower case once, when the
// list arrives, so that each keystroke only lowers what was typed and looks for it in each
// name. Accents are kept: "cafe" does not find "Café".
class NameIndex
{
public:
    NameIndex() = default;
    explicit NameIndex(const QList<QString> &names);

    // The positions, in list order, of the names whose lower case contains `typed` in lower
    // case; every position for an empty text. An empty name only matches an empty text.
    QList<qsizetype> matching(const QString &typed) const;
    qsizetype size() const { return m_lowered.size(); }

    // A list's names, an absent name counting as empty.
    template<typename Record>
    static NameIndex of(const QList<Record> &records)
    {
        QList<QString> names;
        names.reserve(records.size());
        for (const Record &r : records)
            names.append(r.name.value_or(QString()));
        return NameIndex(names);
    }

private:
    QList<QString> m_lowered;
};

} // namespace brisqa
