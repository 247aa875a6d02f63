// SPDX-License-Identifier: GPL-3.0-or-later
// A C library loaded when a use first needs it rather than linked, so that a start which never
// needs it neither loads nor relocates it and what it pulls in.
//
// The functions the program calls are listed once, as X(return type, name, parameters,
// arguments), in a forwards file of the library's user, which ends with MQ_LATE_FORWARDS: it
// defines the library's accessor (a LateLibrary made once and never destroyed: what the library
// made may outlive every caller) and each function under the library's own name, forwarded to the
// real one. That file is compiled with its definitions hidden (mq_late_library in
// cmake/MqHelpers.cmake), so a program that also links the library itself keeps the real names;
// the library's headers check every signature, and a function not listed fails the link.
//
// Every use asks load() before its first call and fails like any other failure of that use when
// the library cannot be loaded: the program goes on, told what is missing.
#pragma once

#include "result.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace Mq::Core {

class LateLibrary
{
public:
    // label names the library in messages ("libtiff"); fileName is what is loaded, normally the
    // name the linker would have recorded (its SONAME); symbols are every name the forwards look
    // up, in the order of their indexes (a variable may stand among the functions).
    LateLibrary(const char *label, const char *fileName,
                std::initializer_list<const char *> symbols);
    LateLibrary(const LateLibrary &) = delete;
    LateLibrary &operator=(const LateLibrary &) = delete;

    // Loads the library and looks up every symbol; succeeds once they all are. A failure says what
    // is missing ("libtiff cannot be loaded (...)", "libtiff (...) lacks TIFFFlush"), keeps
    // nothing, and is tried afresh at the next call (a package installed meanwhile is found).
    // The library stays loaded to the end once it is. Any thread.
    Result<void> load();

    // For the forwards: the symbol at index. Loaded here when no use asked load() first (a test
    // calling the library for itself); where it cannot be, the reason is logged and printed and
    // the program ends.
    QFunctionPointer symbol(int index)
    {
        if (const QFunctionPointer *found = m_loaded.load(std::memory_order_acquire))
            return found[index];
        return loadOrEnd()[index];
    }

    // The file name loaded; a test names one that does not exist to see the failure. Takes effect
    // at the next load that has not succeeded. Returns the name it replaces.
    QString setFileName(const QString &fileName);

private:
    const QFunctionPointer *loadOrEnd();

    const QString m_label;
    const std::vector<const char *> m_names;
    std::mutex m_mutex;
    QString m_fileName;                      // guarded by m_mutex
    std::vector<QFunctionPointer> m_symbols; // filled once, before m_loaded is set
    std::atomic<const QFunctionPointer *> m_loaded{nullptr};
};

} // namespace Mq::Core

// The accessor of a library, declared in its user's header: defined in the forwards file, it is
// reachable from other libraries and programs only when declared with this.
#define MQ_LATE_ACCESSOR __attribute__((visibility("default")))

// Ends a forwards file: defines the accessor (a name declared in the user's header) of the library
// named label in messages, loaded from MQ_LATE_SONAME, and a forward for every function of
// FUNCTIONS, a list of X(return type, name, parameters, arguments). VARIABLES lists, as X(name),
// variables of the library the file reaches itself through mqLateLibrary().symbol(MqLate_<name>);
// MQ_LATE_NO_VARIABLES where there are none.
#define MQ_LATE_FORWARDS(accessor, label, FUNCTIONS, VARIABLES)                                    \
    namespace {                                                                                    \
    enum { FUNCTIONS(MQ_LATE_INDEX) VARIABLES(MQ_LATE_VARIABLE_INDEX) };                           \
    Mq::Core::LateLibrary &mqLateLibrary()                                                         \
    {                                                                                              \
        static auto &library = *new Mq::Core::LateLibrary(                                         \
            label, MQ_LATE_SONAME, {FUNCTIONS(MQ_LATE_NAME) VARIABLES(MQ_LATE_VARIABLE_NAME)});    \
        return library;                                                                            \
    }                                                                                              \
    }                                                                                              \
    Mq::Core::LateLibrary &accessor()                                                              \
    {                                                                                              \
        return mqLateLibrary();                                                                    \
    }                                                                                              \
    FUNCTIONS(MQ_LATE_FORWARD)

#define MQ_LATE_NO_VARIABLES(X)
#define MQ_LATE_INDEX(ret, name, params, args) MqLate_##name,
#define MQ_LATE_NAME(ret, name, params, args) #name,
#define MQ_LATE_VARIABLE_INDEX(name) MqLate_##name,
#define MQ_LATE_VARIABLE_NAME(name) #name,
#define MQ_LATE_FORWARD(ret, name, params, args)                                                   \
    extern "C" ret name params                                                                     \
    {                                                                                              \
        return reinterpret_cast<decltype(&::name)>(mqLateLibrary().symbol(MqLate_##name)) args;    \
    }
