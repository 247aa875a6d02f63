// SPDX-License-Identifier: GPL-3.0-or-later
// TPluginFactory's declarations and bindings, and the host variables.
#include "objectmodel.h"
#include "registration.h"

#include <core/memmanager.h>
#include <platform/locale/localetable.h>

namespace Mq::Formats::Plugins {

using namespace Platform::Script;

namespace {

using namespace Registration;

// Declares the TPluginFactory script class and binds each member to the host's PluginFactory, then
// declares the global variables scripts expect and binds PluginFactory to the host's own instance.
// Fields the host controls (file name, byte code, parent and the add callbacks) can be read, but
// every setter for them is a refuse function that throws. Widgets reach scripts as host-owned
// ControlObject wrappers, while objects a script asks for (a new factory, export entries, subtitle
// lists, locale infos) come back script-owned. Language conversions go through the optional
// ScantitlingLookups callbacks, captured by value. RegisterObjectModel calls this after declaring
// the classes it names.
PluginFactory &factoryOf(CallContext &c)
{
    return self<PluginFactory>(c);
}

// The host's stamp and callbacks: a script that could set them would redirect the registration
// of every later plug-in, or give its entries another plug-in's code.
HostFunction refuse(const char *name)
{
    // Each refused member uses this as its setter, so the member stays readable but any assignment
    // raises a script error naming it. The name pointer is captured as is, so it must outlive the
    // engine; string literals do.
    return [name](CallContext &) {
        throw ScriptException(
            QStringLiteral("PluginFactory.%1 is set by the host only").arg(QLatin1String(name)));
    };
}

void setControl(CallContext &c, QObject *object)
{
    // A null control gives no result at all rather than a wrapper around nothing. The wrapper is
    // host-owned, so the script does not own it.
    if (object)
        c.setResultObject(std::make_shared<ControlObject>(object), Ownership::Host);
}

} // namespace

void registerFactory(ScriptEngine &e, const std::shared_ptr<PluginFactory> &factory,
                     const ScantitlingLookups &scantitling)
{
    const QString cls = S("TPluginFactory");
    must(e.addClassFor<PluginFactory>(cls), "TPluginFactory");
    // These three are declared ReadWrite but get refuse as their setter, so reads return the
    // host's value and writes throw.
    must(e.addProperty(
             cls, S("m_sFileName"), S("WideString"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(factoryOf(c).m_sFileName); }, refuse("m_sFileName")),
         "m_sFileName");
    must(e.addProperty(
             cls, S("m_sPluginByteCode"), S("string"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(factoryOf(c).m_sPluginByteCode); },
             refuse("m_sPluginByteCode")),
         "m_sPluginByteCode");
    must(e.addProperty(
             cls, S("m_pParent"), S("TWinControl"), PropertyAccess::ReadWrite,
             [](CallContext &c) { setControl(c, factoryOf(c).m_pParent); }, refuse("m_pParent")),
         "m_pParent");
    must(e.addMethod(cls, S("Constructor Create( )"),
                     [](CallContext &c) {
                         // A factory of the script's own: no document, no registration.
                         c.setResultObject(std::make_shared<PluginFactory>(), Ownership::Script);
                     }),
         "TPluginFactory.Create");
    // The result is not checked: if the engine drops this declaration, SetPreferences simply stays
    // unknown to scripts instead of aborting through must.
    e.addMethod(cls,
                S("Procedure SetPreferences( var Aowner : TForm; var MemManager : TMemManager; "
                  "var RegistryManager : TRegistryManager)"),
                {});
    // Builds a free-standing entry the same way TExportFile.Create does. The script owns it until
    // it passes the entry to AddExportFile or AddImportFile.
    must(e.addMethod(cls,
                     S("Function CreatePluginTool( PluginType : TPluginType; sName, sCaption, "
                       "sFileType : WideString) : TExportFile"),
                     [](CallContext &c) {
                         auto o = std::make_shared<ExportFileObject>();
                         o->entry = *Registry::TExportFile::Create(
                             Registry::TPluginType(c.toInt(0)), c.toString(1), c.toString(2),
                             c.toString(3));
                         c.setResultObject(o, Ownership::Script);
                     }),
         "CreatePluginTool");
    // One loop registers both procedures. isExport picks the declaration and the factory method
    // that receives the entry; both take an ExportFileObject, since TImportFile is declared as an
    // alias of TExportFile.
    for (const bool isExport : {true, false})
        must(e.addMethod(cls,
                         isExport ? S("Procedure AddExportFile( oExportFile : TExportFile)")
                                  : S("Procedure AddImportFile( oImportFile : TImportFile)"),
                         [isExport](CallContext &c) {
                             auto *entry = c.objectAs<ExportFileObject>(0);
                             // A nil argument raises a script error before the factory is touched.
                             if (!entry)
                                 throw ScriptException(QStringLiteral("The entry is nil"));
                             if (isExport)
                                 factoryOf(c).AddExportFile(*entry);
                             else
                                 factoryOf(c).AddImportFile(*entry);
                         }),
             "AddExportFile");
    // Declared with an empty host function and left unchecked, like SetPreferences, because the
    // callback itself stays with the host.
    e.addMethod(cls, S("Procedure SetFileStatusCallBackProc( Proc : TFileStatusCallBackProc)"), {});
    must(e.addMethod(cls, S("Function GetParent( ) : TWinControl"),
                     [](CallContext &c) { setControl(c, factoryOf(c).m_pParent); }),
         "GetParent");
    // The factory looks the name up. When it finds no control, setControl leaves the result unset.
    must(e.addMethod(cls, S("Function GetControl( sName : WideString) : TWinControl"),
                     [](CallContext &c) { setControl(c, factoryOf(c).GetControl(c.toString(0))); }),
         "GetControl");
    must(e.addMethod(cls, S("Function GetPluginPath( ) : WideString"),
                     [](CallContext &c) { c.setResult(factoryOf(c).PluginPath); }),
         "GetPluginPath");
    must(e.addMethod(cls, S("Function CreateSubtitleList( ) : TSubtitleList"),
                     [](CallContext &c) {
                         // The factory makes the list, and the returned wrapper belongs to the
                         // script.
                         c.setResultObject(factoryOf(c).CreateSubtitleList(), Ownership::Script);
                     }),
         "CreateSubtitleList");
    // SetSubtitleList and the SubtitleList property setter share this, so both reject nil with the
    // same message.
    auto setList = [](CallContext &c) {
        auto *list = c.objectAs<SubtitleListObject>(0);
        if (!list)
            throw ScriptException(QStringLiteral("The subtitle list is nil"));
        factoryOf(c).SetSubtitleList(*list);
    };
    must(e.addMethod(cls, S("Procedure SetSubtitleList( SubtitleList : TSubtitleList)"), setList),
         "SetSubtitleList");
    must(e.addMethod(
             cls, S("Function ScantitlingLanguageToLocale( LangIDSub : byte) : TLocaleInfo"),
             [scantitling](CallContext &c) {
                 // The argument is narrowed to uint8_t, so 300 becomes 44. No result is set if the
                 // host gave no toLocale lookup, the code has no LCID, or the LCID is not in the
                 // locale table. Otherwise the script gets a new LocaleInfoObject that it owns.
                 const auto lcid = scantitling.toLocale ? scantitling.toLocale(uint8_t(c.toInt(0)))
                                                        : std::nullopt;
                 if (const auto *l = lcid ? Platform::Locale::localeByLcid(*lcid) : nullptr)
                     c.setResultObject(std::make_shared<LocaleInfoObject>(*l), Ownership::Script);
             }),
         "ScantitlingLanguageToLocale");
    // Both reverse lookups share this helper. A nil locale throws, while a missing toCode lookup
    // or an LCID without a code both yield 0.
    auto codeOf = [scantitling](CallContext &c) -> int {
        const auto *l = c.objectAs<LocaleInfoObject>(0);
        if (!l)
            throw ScriptException(QStringLiteral("The locale is nil"));
        const auto code = scantitling.toCode ? scantitling.toCode(l->info->lcid) : std::nullopt;
        return code ? int(*code) : 0;
    };
    must(e.addMethod(cls,
                     S("Function LocaleToScantitlingLanguage( LocaleInfo : TLocaleInfo) : byte"),
                     [codeOf](CallContext &c) { c.setResult(codeOf(c)); }),
         "LocaleToScantitlingLanguage");
    // Gives the same number as decimal text, so code 9 becomes "9".
    must(e.addMethod(cls, S("Function LocaleToLanguageCode( LocaleInfo : TLocaleInfo) : string"),
                     [codeOf](CallContext &c) { c.setResult(QString::number(codeOf(c))); }),
         "LocaleToLanguageCode");
    // Write-only with no getter and a refusing setter, so scripts can name these callbacks but can
    // neither read nor set them.
    for (const char *name : {"DoAddExport", "DoAddImport"})
        must(e.addProperty(cls, S(name), S("TDoAddExportCallBackProc"), PropertyAccess::WriteOnly,
                           {}, refuse(name)),
             name);
    must(e.addProperty(
             cls, S("SubtitleList"), S("TSubtitleList"), PropertyAccess::ReadWrite,
             [](CallContext &c) {
                 // Nothing is returned while the factory has no list. A list that is present is
                 // host-owned, unlike the one CreateSubtitleList hands out.
                 if (const auto &list = factoryOf(c).SubtitleList())
                     c.setResultObject(list, Ownership::Host);
             },
             setList),
         "SubtitleList");
    must(e.addProperty(cls, S("ConfigManager"), S("TConfigManager"), PropertyAccess::ReadOnly,
                       [](CallContext &c) {
                           if (const auto &config = factoryOf(c).ConfigManager())
                               c.setResultObject(config, Ownership::Host);
                       },
                       {}),
         "ConfigManager");
    must(e.addProperty(
             cls, S("TrackBarPosition"), S("integer"), PropertyAccess::ReadWrite,
             [](CallContext &c) { c.setResult(factoryOf(c).TrackBarPosition()); },
             [](CallContext &c) { factoryOf(c).SetTrackBarPosition(int(c.toInt(0))); }),
         "TrackBarPosition");
    must(e.addProperty(cls, S("PluginUtility"), S("TPluginUtility"), PropertyAccess::ReadOnly,
                       [](CallContext &c) {
                           c.setResultObject(factoryOf(c).PluginUtility(), Ownership::Host);
                       },
                       {}),
         "PluginUtility");
    // Both integers are plain factory fields reached through member pointers, so the getter and
    // setter read and write them directly. Written values are narrowed to int.
    for (const auto &[name, field] :
         {std::pair{"GuiLineSpacing", &PluginFactory::GuiLineSpacing},
          std::pair{"GuiHorizontalCenter", &PluginFactory::GuiHorizontalCenter}})
        must(e.addProperty(
                 cls, S(name), S("integer"), PropertyAccess::ReadWrite,
                 [f = field](CallContext &c) { c.setResult(factoryOf(c).*f); },
                 [f = field](CallContext &c) { factoryOf(c).*f = int(c.toInt(0)); }),
             name);

    // Application and Self are only declared here. PluginFactory is the one variable this function
    // binds, and it is declared before it is set.
    must(e.addVariable(S("Application"), S("TApplication")), "Application");
    must(e.addVariable(S("Self"), S("TForm")), "Self");
    must(e.addVariable(S("PluginFactory"), cls), "PluginFactory");
    must(e.setVariable(S("PluginFactory"), factory, Ownership::Host), "PluginFactory binding");
}

} // namespace Mq::Formats::Plugins
