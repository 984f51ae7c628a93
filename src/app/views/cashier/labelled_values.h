#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

class QLabel;

namespace brisqa {

// The values a figures dialog shows, each under its caption, in the order shown: what lets a
// reader (and a test) find the value of a caption.
class LabelledValues
{
public:
    void add(const QString &caption, QLabel *value) { m_values.append({caption, value}); }
    // nullptr when the caption is not shown.
    QLabel *valueOf(const QString &caption) const
    {
        for (const auto &[text, label] : m_values)
            if (text == caption)
                return label;
        return nullptr;
    }
    QStringList captions() const
    {
        QStringList out;
        for (const auto &value : m_values)
            out << value.first;
        return out;
    }

private:
    QList<QPair<QString, QLabel *>> m_values;
};

} // namespace brisqa
