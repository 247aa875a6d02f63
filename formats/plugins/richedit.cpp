// SPDX-License-Identifier: GPL-3.0-or-later
// TRicheditPlugin: the script face of the program's one rich-text document. Every object works
// on the same document and the same current table; a script's Free of any of them empties the
// document (a handle merely going out of scope does not).
#include "objectmodel.h"
#include "registration.h"
#include "rtfdocument.h"
#include "streams.h"

#include <core/atomicfile.h>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

// A script-owned handle with no state of its own: every method below reaches
// Rtf::SharedDocument(), so two objects made by Create see and change the same items.
class RicheditObject final : public HostObject
{
public:
    // Clear also drops the current table and sets line spacing back to 100, so after a Free any
    // cell call fails until CreateTable runs again.
    void freedByScript() override { Rtf::SharedDocument().Clear(); }
};

// The script's integer is clamped rather than truncated, so a value such as 2^32 becomes INT_MAX
// and fails the document's own range check with its message, instead of wrapping into a small
// valid index.
int toInt32(CallContext &c, int i)
{
    return int(std::clamp<qint64>(c.toInt(i), INT_MIN, INT_MAX));
}

} // namespace

void RegisterRicheditPlugin(ScriptEngine &e)
{
    const QString cls = S("TRicheditPlugin");
    must(e.addClassFor<RicheditObject>(cls), "TRicheditPlugin");
    // SharedDocument returns the same function-local static each time, so every method captures
    // this lambda and no document pointer is kept.
    auto doc = []() -> Rtf::Document & { return Rtf::SharedDocument(); };
    const std::pair<const char *, HostFunction> methods[] = {
        {"Constructor Create( )",
         [](CallContext &c) {
             c.setResultObject(std::make_shared<RicheditObject>(), Ownership::Script);
         }},
        {"Function SaveToFile( sFileName : WideString) : boolean",
         [doc](CallContext &c) {
             // A failed write yields False rather than a run-time error; the path goes through
             // ScriptPath, and the RTF is produced in full before anything is written.
             c.setResult(bool(Core::WriteFileAtomically(ScriptPath(c.toString(0)), doc().ToRtf())));
         }},
        {"Procedure CreateTable( iColumnCount, iRowCount : integer)",
         [doc](CallContext &c) { doc().CreateTable(toInt32(c, 0), toInt32(c, 1)); }},
        {"Procedure SetCellText( iColumn, iRow : integer; sText : WideString; Alignment : "
         "SubtitleAlignment)",
         [doc](CallContext &c) {
             // The fourth argument, a subtitle alignment, becomes the paragraph style; outside
             // 0..4 the document throws.
             doc().SetCellText(toInt32(c, 0), toInt32(c, 1), c.toString(2), toInt32(c, 3));
         }},
        {"Procedure SetCellWidth( iColumn, iRow : integer; iWidth : integer)",
         [doc](CallContext &c) {
             doc().SetCellWidth(toInt32(c, 0), toInt32(c, 1), toInt32(c, 2));
         }},
        {"Procedure SetLineSpacing( iPercent : integer)",
         [doc](CallContext &c) { doc().SetLineSpacing(toInt32(c, 0)); }},
    };
    for (const auto &[decl, fn] : methods)
        must(e.addMethod(cls, S(decl), fn), decl);
    // An indexed property: the getter reads the index from argument 0, and the setter reads the
    // index from 0 and the text from 1. It indexes document items (paragraphs and tables), not
    // cells.
    must(e.addProperty(
             cls, S("Line"), S("WideString integer"), PropertyAccess::ReadWrite,
             [doc](CallContext &c) { c.setResult(doc().Line(toInt32(c, 0))); },
             [doc](CallContext &c) { doc().SetLine(toInt32(c, 0), c.toString(1)); }),
         "Line");
}

} // namespace Mq::Formats::Plugins
