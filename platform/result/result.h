// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of a call that can fail across a layer: its value, or the reason it failed as a
// whole sentence ready to show, with the line and column of the file where one has them and the
// system's error number where the failure came from the system (0 when neither applies).
// It lives at the bottom layer so that every layer reports in the same type; the core names it
// Core::Result (core/result.h). A caller that needs more than the text (the script engine's
// run-time record: routine, offset, parameter) names its own error type as the second parameter.
#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace Mq::Platform {

struct Error
{
    QString text;
    int line = 0;   // 1-based; 0 when the failure is not at a place in a file
    int column = 0; // 1-based; 0 when unknown
    int code = 0;   // errno of the step that failed; 0 when not a system failure
};

// E has at least a QString member `text`.
template <typename T, typename E = Error> class [[nodiscard]] Result
{
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on success.
    T &value() { return std::get<0>(m_data); }
    const T &value() const { return std::get<0>(m_data); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    // Only on failure.
    const E &failure() const { return std::get<1>(m_data); }
    // Empty on success.
    QString error() const { return ok() ? QString() : failure().text; }

private:
    std::variant<T, E> m_data;
};

template <typename E> class [[nodiscard]] Result<void, E>
{
public:
    Result() = default;
    Result(E error) : m_error(std::move(error)), m_ok(false) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }

    const E &failure() const { return m_error; }
    QString error() const { return m_error.text; }

private:
    E m_error{};
    bool m_ok = true;
};

Result<void> Success();

} // namespace Mq::Platform
