// SPDX-License-Identifier: GPL-3.0-or-later
// libxslt's functions that the XML utility calls, forwarded to the library loaded when a plug-in
// first takes an XML utility (core/latelibrary.h).
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "xmlforwards.h"

// Every libxslt function the XML utility calls: return type, name, parameters, arguments.
#define MQ_XSLT_FUNCTIONS(X)                                                                       \
    X(xmlDocPtr, xsltApplyStylesheetUser,                                                          \
      (xsltStylesheetPtr sheet, xmlDocPtr doc, const char **params, const char *output,            \
       FILE *profile, xsltTransformContextPtr c),                                                  \
      (sheet, doc, params, output, profile, c))                                                    \
    X(void, xsltFreeStylesheet, (xsltStylesheetPtr sheet), (sheet))                                \
    X(void, xsltFreeTransformContext, (xsltTransformContextPtr c), (c))                            \
    X(xsltSecurityPrefsPtr, xsltNewSecurityPrefs, (), ())                                          \
    X(xsltTransformContextPtr, xsltNewTransformContext, (xsltStylesheetPtr sheet, xmlDocPtr doc),  \
      (sheet, doc))                                                                                \
    X(xsltStylesheetPtr, xsltParseStylesheetDoc, (xmlDocPtr doc), (doc))                           \
    X(int, xsltQuoteOneUserParam,                                                                  \
      (xsltTransformContextPtr c, const xmlChar *name, const xmlChar *value), (c, name, value))    \
    X(int, xsltSecurityForbid,                                                                     \
      (xsltSecurityPrefsPtr prefs, xsltTransformContextPtr c, const char *value),                  \
      (prefs, c, value))                                                                           \
    X(int, xsltSetCtxtSecurityPrefs, (xsltSecurityPrefsPtr prefs, xsltTransformContextPtr c),      \
      (prefs, c))                                                                                  \
    X(void, xsltSetGenericErrorFunc, (void *c, xmlGenericErrorFunc f), (c, f))                     \
    X(void, xsltSetLoaderFunc, (xsltDocLoaderFunc f), (f))                                         \
    X(int, xsltSetSecurityPrefs,                                                                   \
      (xsltSecurityPrefsPtr prefs, xsltSecurityOption option, xsltSecurityCheck check),            \
      (prefs, option, check))

// MQ_XSLT_FUNCTIONS is passed by name, unexpanded, so the forwarding macro can apply its own X to
// every entry. The types in each entry come from the libxslt headers included above, so an entry
// has to match the library's own prototype. The fourth element is the parameter names without
// types, which is what a forwarding body needs to pass each call on. XsltLibrary names the
// accessor the forwards belong to.
MQ_LATE_FORWARDS(Mq::Formats::Plugins::XsltLibrary, "libxslt", MQ_XSLT_FUNCTIONS,
                 MQ_LATE_NO_VARIABLES)
