// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/screenwindow.h"

#include <QString>
#include <memory>

namespace core {
class Catalogue;
struct EntryTexts;
struct WriteUndo;
template <typename T> class Result;
} // namespace core
class Clock;
class MessageBoxes;
class QTimer;

namespace Ui {
class Form1;
}

// The entry screen: one record in editable boxes. Created afresh at every opening and destroyed by "一覧".
class Form1 : public ScreenWindow {
    Q_OBJECT
public:
    enum class ButtonState { Unwritten, Consumed, Written };

    Form1(core::Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir,
          QWidget* parent = nullptr);
    ~Form1() override;

    // Puts the text into the record box and shows the record it names; false (after a message) when it cannot.
    bool showRecordOf(const QString& recordNoText);

    void stepBack();
    void stepForward();
    void returnToList();
    void blinkHelp();

    ButtonState buttonState() const { return m_state; }
    // Whether "取り消し" has a write to take back.
    bool canTakeBack() const;

Q_SIGNALS:
    // "一覧": the user goes back to the list. The screen may then be closed.
    void returnRequested();
    // "価格の推移": the price chart of the record last shown or written.
    void priceChartRequested(qint32 recordNo);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setUpLook();
    void setUpAccessibility();
    void setUpBoxes();
    void connectControls();
    void startHelpBlink();
    core::EntryTexts texts() const;
    void setTexts(const core::EntryTexts& texts);
    void setButtonState(ButtonState state);
    void stepTo(const core::Result<QString>& next);
    bool step(const QString& newRecordText);
    void putToday();
    void addName(bool category);
    void fillNameList(bool category);
    void writeEntry();
    void consumeOne();
    void clearEntry();
    void sayArrival();
    void takeBack();
    // "取り消し" has nothing more to take back: the screen was stepped, consumed or cleared, or it was used.
    void endTakeBack();

    std::unique_ptr<Ui::Form1> m_ui;
    core::Catalogue& m_catalogue;
    MessageBoxes& m_boxes;
    const Clock& m_clock;
    QString m_workDir;
    // Timer1: the "記" help box blinks.
    QTimer* m_blinkTimer = nullptr;
    ButtonState m_state = ButtonState::Unwritten;
    qint32 m_shownRecordNo = 1; // what the boxes show, whatever the record box now says
    bool m_arrivalSaid = false;
    // What "取り消し" takes back: the last write since the screen was opened, stepped, consumed or cleared.
    std::unique_ptr<core::WriteUndo> m_undo;
    QString m_undoRecordBox; // as the write left it
};
