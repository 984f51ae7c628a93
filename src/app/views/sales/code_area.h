#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace brisqa {

class BarcodeListener;

// The code area of the sale screen's bottom bar. While no code is shown it offers the text
// button "INSERIR CÓDIGO"; a code that was scanned or typed shows as "CÓDIGO: " and the code
// for 5 seconds. Scanned codes are taken only while the area is on screen.
class CodeArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int shownForMs = 5000;

    // `lookUp` receives each taken code read as a whole number; `openCodeDialog` runs with
    // this area when "INSERIR CÓDIGO" is pressed.
    CodeArea(std::function<void(qint64)> lookUp, std::function<void(CodeArea *)> openCodeDialog,
             QWidget *parent = nullptr);

    BarcodeListener *listener() const { return m_listener; }
    std::optional<QString> shownCode() const { return m_shownCode; }
    QString text() const; // what the area shows

    // The visibility detector: true while some part of the area lies in the visible part of
    // its window as laid out and clipped by its ancestors. Dialogs drawn above do not count.
    bool isOnScreen() const;

    // "INSERIR CÓDIGO": the dialog to type a code in.
    void askForCode();

    // A scanned code: taken only while the area is on screen.
    void codeScanned(const QString &code);
    // Shows the code for 5 seconds and looks it up. A code that is not a whole decimal number
    // is ignored.
    void takeCode(const QString &code);

    // The code as a whole decimal number (leading zeros dropped); nullopt for anything else.
    static std::optional<qint64> readCode(const QString &code);

private:
    void showCode(const std::optional<QString> &code);

    std::function<void(qint64)> m_lookUp;
    std::function<void(CodeArea *)> m_openCodeDialog;
    BarcodeListener *m_listener;
    QPushButton *m_button;
    QLabel *m_label;
    std::optional<QString> m_shownCode;
};

} // namespace brisqa
