// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class ChartOutput;
class MessageBoxes;
class QAbstractItemView;
class QChart;
class QChartView;
class QDate;
class QFont;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidgetItem;
class QVBoxLayout;
class QValueAxis;

// ColorBrewer's Dark2: eight colours that stay apart in print and for colour-blind eyes.
inline const QList<QColor> kDark2{QColor(0x1B, 0x9E, 0x77), QColor(0xD9, 0x5F, 0x02), QColor(0x75, 0x70, 0xB3),
                                  QColor(0xE7, 0x29, 0x8A), QColor(0x66, 0xA6, 0x1E), QColor(0xE6, 0xAB, 0x02),
                                  QColor(0xA6, 0x76, 0x1D), QColor(0x66, 0x66, 0x66)};
// What is left over after Dark2's eight.
inline const QColor kRestGrey{0xBD, 0xBD, 0xBD};

// 1,234円; a fraction keeps its digits (98.5円).
QString yenText(double amount);
// 2個, -1個, 1.5個
QString countText(double count);
// 2026年1月
QString monthText(const QDate& month);
// A purchase's store, or "（店舗なし）" for one written without.
QString storeText(const QString& store);
// A table cell that can be read and selected but not edited; numbers aligned right.
QTableWidgetItem* tableCell(const QString& text, bool number);
// The vertical axis of amounts in yen from low to high, in whole yen and the window's font; the top is high times
// above (1.1 leaves a tenth over the highest point).
QValueAxis* yenAxis(const QString& title, double low, double high, double above, const QFont& font);

// The parts every window beside the screens is made of, so that each says and looks the same.
// The headline: plain text (a product's name is the user's), wrapped; large and bold unless plain is asked for.
QLabel* newHeading(QWidget* window, bool large = true);
// Below the headline, hidden until the window sets it to skippedLinesText and shows it.
QLabel* newSkippedLabel(QWidget* window);
// 3行を読み飛ばしました
QString skippedLinesText(qsizetype lines);
// A button of the window's row: Enter on another control never presses it, and a screen reader says its text.
QPushButton* newButton(const QString& text, const QString& objectName, QWidget* window);

// An ordinary window beside the screens: named by its title, closed by Escape as by its "閉じる".
class SideWindow : public QWidget {
    Q_OBJECT
public:
    explicit SideWindow(const QString& title);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// What the chart windows share: a heading, the chart, its numbers as tables for screen readers, and "PNG保存",
// "印刷" and "閉じる".
class ChartWindow : public SideWindow {
    Q_OBJECT
public:
    ChartWindow(MessageBoxes& boxes, ChartOutput& output, const QString& title, const QString& pictureName);

    void savePng();
    void printChart();

    QChartView* chartView() const { return m_chartView; }

protected:
    // The chart takes the screens' font; a text the user wrote is shown as it stands, never as markup.
    QChart* chart() const;
    // The headline is the window's first words, as its first focus; one set while the window is open is said at once.
    void setHeading(const QString& text);
    void setSkippedLines(qsizetype lines);
    // Instead of the chart and its tables.
    void showNothingToChart(const QString& text);
    // A table of the chart's numbers on a tab of its own, which Tab leaves as any list.
    void addTable(QAbstractItemView* table, const QString& tabName);
    // While the history is read: the heading says so, the chart waits; showChart ends it.
    void showLoading();
    void showChart();

    QVBoxLayout* m_layout = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_skipped = nullptr;
    QChartView* m_chartView = nullptr;
    QTabWidget* m_tables = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;

private:
    void describeHeadline();

    MessageBoxes& m_boxes;
    ChartOutput& m_output;
    QString m_pictureName;
};
