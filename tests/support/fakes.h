// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/common/clock.h"
#include "ui/common/messageboxes.h"
#include "ui/common/printer.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Records every message with the window that opened it, and answers confirmations from a queue (OK when the queue
// is empty).
class FakeMessageBoxes final : public MessageBoxes {
public:
    bool confirm(QWidget* parent, const QString& text) override
    {
        record(parent, text);
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void inform(QWidget* parent, const QString& text) override { record(parent, text); }

    void setNextAnswer(bool ok) { answers << ok; }

    QStringList shown;
    // parents[i] opened shown[i].
    QList<const QWidget*> parents;
    QList<bool> answers;

private:
    void record(QWidget* parent, const QString& text)
    {
        shown << text;
        parents << parent;
    }
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime at = QDateTime(QDate(2003, 11, 5), QTime(9, 7))) : time(std::move(at)) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};

// Answers the print dialog with a settable value and records each printed document's lines.
class FakePrinter final : public Printer {
public:
    bool confirmPrinter(QWidget* asking) override
    {
        ++confirmations;
        window = asking;
        return confirmAnswer;
    }
    core::Status print(const QStringList& lines) override
    {
        if (!failure.isEmpty())
            return core::Status::failure(failure);
        printed << lines;
        return {};
    }

    // When not empty, every print fails with this message and records nothing.
    void failWith(const QString& message) { failure = message; }

    bool confirmAnswer = true;
    int confirmations = 0;
    QWidget* window = nullptr; // the window the last dialog was asked over
    QString failure;
    QList<QStringList> printed;
};
