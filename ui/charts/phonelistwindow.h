// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/charts/chartwindow.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class ChartOutput;
class MessageBoxes;
class QLabel;
class QPushButton;

// "スマホに送る": the day's list as QR codes a phone's camera reads as text, one code at a time with "前へ" and
// "次へ" when it takes several.
class PhoneListWindow final : public SideWindow {
    Q_OBJECT
public:
    // lines: what a print would put on paper.
    PhoneListWindow(const QStringList& lines, MessageBoxes& boxes, ChartOutput& output);

    qsizetype codeCount() const { return m_codes.size(); }
    int shownCode() const { return m_shown; }
    const QByteArray& codeText(qsizetype index) const { return m_codes[index]; }
    // The shown code as its picture is saved.
    QImage codeImage() const;

    void showCode(int index);
    void showNext() { showCode(m_shown + 1); }
    void showPrevious() { showCode(m_shown - 1); }
    void savePng();

private:
    MessageBoxes& m_boxes;
    ChartOutput& m_output;
    QList<QByteArray> m_codes;
    int m_shown = 0;
    QLabel* m_heading = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_page = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};
