#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class Catalogue;
class Clock;
class Form2;
class MessageBoxes;
class QTimer;
struct EntryTexts;

namespace Ui {
class Form1;
}

// The entry screen: one record in editable boxes. Created afresh at every opening and destroyed by "一覧".
class Form1 : public QWidget {
    Q_OBJECT
public:
    enum class ButtonState { Unwritten, Consumed, Written };

    Form1(Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock, QString workDir, Form2& list,
          QWidget* parent = nullptr);
    ~Form1() override;

    // Puts the text into the record box and shows the record it names; false (after a message) when it cannot.
    bool showRecordOf(const QString& recordNoText);

    void stepBack();
    void stepForward();
    void returnToList();
    void blinkHelp();

    ButtonState buttonState() const { return m_state; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EntryTexts texts() const;
    void setTexts(const EntryTexts& texts);
    void setButtonState(ButtonState state);
    bool step(const QString& newRecordText);
    void putToday();
    void addName(bool category);
    void fillNameList(bool category);
    void writeEntry();
    void consumeOne();
    void clearEntry();

    std::unique_ptr<Ui::Form1> m_ui;
    Catalogue& m_catalogue;
    MessageBoxes& m_boxes;
    const Clock& m_clock;
    QString m_workDir;
    Form2& m_list;
    QTimer* m_timer1 = nullptr;
    ButtonState m_state = ButtonState::Unwritten;
    bool m_returning = false;
};

// Opens the entry screen on the record the text names: creates it, shows the record, hides the list screen and
// shows the entry screen. Gives nullptr, after a message, when the record cannot be shown.
Form1* openEntryScreen(Form2& list, Catalogue& catalogue, MessageBoxes& boxes, const Clock& clock,
                       const QString& workDir, const QString& recordNoText);
