// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace core {

// The outcome of an operation that can fail: success, or a message in Japanese that the screen shows as it stands.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status failure(QString message)
    {
        Status s;
        s.m_ok = false;
        s.m_message = std::move(message);
        return s;
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& message() const { return m_message; }

private:
    bool m_ok = true;
    QString m_message;
};

// A value, or the message of why there is none.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(const Status& failed) : m_message(failed.message()) { Q_ASSERT(!failed.ok()); }
    static Result failure(QString message) { return Result(Status::failure(std::move(message))); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return m_value.has_value(); }
    const QString& message() const { return m_message; }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }

    // The failure of this result as a Status, to pass on to a caller that returns Status.
    Status status() const { return ok() ? Status() : Status::failure(m_message); }

private:
    std::optional<T> m_value;
    QString m_message;
};

} // namespace core
