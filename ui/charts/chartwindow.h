// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class ChartOutput;
class MessageBoxes;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidgetItem;
class QVBoxLayout;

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
// A table cell that can be read and selected but not edited; numbers aligned right.
QTableWidgetItem* tableCell(const QString& text, bool number);

// What both chart windows share: a heading, the chart, its numbers as tables for screen readers, and "PNG保存",
// "印刷" and "閉じる". An ordinary window beside the screens; Escape closes it, as its close button does.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    ChartWindow(MessageBoxes& boxes, ChartOutput& output, const QString& title, const QString& pictureName);

    void savePng();
    void printChart();

    QChartView* chartView() const { return m_chartView; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // The chart takes the screens' font; a text the user wrote is shown as it stands, never as markup.
    QChart* chart() const;
    void setHeading(const QString& text);
    void setSkippedLines(qsizetype lines);
    // Instead of the chart and its tables.
    void showNothingToChart(const QString& text);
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
    MessageBoxes& m_boxes;
    ChartOutput& m_output;
    QString m_pictureName;
};
