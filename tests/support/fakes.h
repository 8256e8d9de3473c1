#pragma once

#include "clock.h"
#include "messageboxes.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Records every message and answers confirmations from a queue (OK when the queue is empty).
class FakeMessageBoxes final : public MessageBoxes {
public:
    bool confirm(const QString& text) override
    {
        shown << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void inform(const QString& text) override { shown << text; }

    void setNextAnswer(bool ok) { answers << ok; }

    QStringList shown;
    QList<bool> answers;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime at = QDateTime(QDate(2003, 11, 5), QTime(9, 7))) : time(std::move(at)) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};
