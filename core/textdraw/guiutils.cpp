// SPDX-License-Identifier: GPL-3.0-or-later
#include "guiutils.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>

namespace Mq::Core {

namespace {

// These deleters let unique_ptr free each fontconfig object on every early return of findFontFile.
struct FcPatternDeleter
{
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter
{
    void operator()(FcObjectSet *s) const { FcObjectSetDestroy(s); }
};
struct FcFontSetDeleter
{
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};

// The file of the first installed font whose property (family or full name) is exactly name.
QString findFontFile(const char *property, const QByteArray &name)
{
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    if (!pattern)
        return {};
    FcPatternAddString(pattern.get(), property,
                       reinterpret_cast<const FcChar8 *>(name.constData()));
    // Only each match's file and style are asked for, and the variadic list must end with a null
    // pointer.
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FILE, FC_STYLE, static_cast<char *>(nullptr)));
    if (!objects)
        return {};
    std::unique_ptr<FcFontSet, FcFontSetDeleter> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()));
    if (!fonts)
        return {};
    QString best;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        const QString path = QString::fromUtf8(reinterpret_cast<const char *>(file));
        // A family has several files; prefer the upright regular one, as the face name means.
        FcChar8 *style = nullptr;
        const bool regular =
            FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style) == FcResultMatch &&
            (qstrcmp(reinterpret_cast<const char *>(style), "Regular") == 0 ||
             qstrcmp(reinterpret_cast<const char *>(style), "Book") == 0);
        if (regular)
            return path;
        // When there is no Regular or Book face, the alphabetically first path is used, so the
        // result does not depend on the order in which fontconfig lists the files.
        if (best.isEmpty() || path < best)
            best = path;
    }
    return best;
}

} // namespace

// The defaults are set first, so every early return still leaves a usable answer. Those returns
// are: no GUI application, a font without a family, or a size given in pixels, for which
// pointSize() is -1.
void GetUiFont(QString &name, int &height)
{
    name = QStringLiteral("MS Shell Dlg 2");
    height = 8;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (font.family().isEmpty() || font.pointSize() <= 0)
        return;
    name = font.family();
    height = font.pointSize();
}

int ScaleForDpi(int value)
{
    // The DPI is cached once it is positive; until a screen exists, each call tries again and
    // scales by 96, which is no scaling. At 144 DPI, 10 becomes 10 × 144 / 96 = 15. At 120 DPI it
    // becomes 12.5, which nearbyint takes to 12 under the default round-to-even mode.
    static double dpi = 0;
    if (dpi <= 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
    }
    const double used = dpi > 0 ? dpi : 96.0;
    return int(std::nearbyint(value * used / 96.0));
}

QString GetFontFileName(const QString &faceName)
{
    QString face = faceName;
    // Removing "@" means "@X" and "X" find the same file.
    face.remove(QLatin1Char('@'));
    if (face.trimmed().isEmpty() || !FcInit())
        return {};
    const QByteArray name = face.toUtf8();
    // The full name is tried before the family, because a full-name match names one face. The
    // family search may return any of a family's files.
    QString file = findFontFile(FC_FULLNAME, name);
    if (file.isEmpty())
        file = findFontFile(FC_FAMILY, name);
    return file;
}

} // namespace Mq::Core
