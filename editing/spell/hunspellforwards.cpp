// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of hunspell's C interface that the engine calls, forwarded to the library loaded
// when a spell check first needs a dictionary (core/latelibrary.h). The C interface is the one a
// library loaded by name can offer: the C++ class's members are not functions of their own names.
#include <hunspell.h>

#include "hunspellforwards.h"

// Every hunspell function the engine calls: return type, name, parameters, arguments.
#define MQ_HUNSPELL_FUNCTIONS(X)                                                                   \
    X(Hunhandle *, Hunspell_create, (const char *affPath, const char *dicPath),                    \
      (affPath, dicPath))                                                                          \
    X(void, Hunspell_destroy, (Hunhandle * h), (h))                                                \
    X(int, Hunspell_spell, (Hunhandle * h, const char *word), (h, word))                           \
    X(char *, Hunspell_get_dic_encoding, (Hunhandle * h), (h))                                     \
    X(int, Hunspell_suggest, (Hunhandle * h, char ***list, const char *word), (h, list, word))     \
    X(void, Hunspell_free_list, (Hunhandle * h, char ***list, int n), (h, list, n))                \
    X(int, Hunspell_add, (Hunhandle * h, const char *word), (h, word))                             \
    X(int, Hunspell_remove, (Hunhandle * h, const char *word), (h, word))

MQ_LATE_FORWARDS(Mq::Editing::Spell::HunspellLibrary, "hunspell", MQ_HUNSPELL_FUNCTIONS,
                 MQ_LATE_NO_VARIABLES)
